#include "store/Calc.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

namespace QV::Calc {

namespace {

constexpr double kHectaresPerSquareMetre = 0.0001;

double roundHundredths(double value) { return std::round(value * 100) / 100; }

}  // namespace

std::optional<std::pair<std::string, bool>> fieldForLayer(std::string_view layer) {
    struct Entry {
        std::string_view layer;
        std::string_view column;
        bool length;
    };
    static constexpr Entry kTable[] = {
        {"ZFExistenta", "Arie_ZF", false},
        {"ZFPropusa", "Arie_ZF", false},
        {"ZonaReglementareSuplimentara", "Arie_ZRS", false},
        {"LimitaIntravilanExistenta", "ArieINT", false},
        {"LimitaIntravilanPropusa", "ArieINT", false},
        {"PlanSpatial", "AriePlan", false},
        {"ReteleTehnicoEdilitare", "Lungime", true},
        {"CaiComunicatie", "Lungime", true},
    };
    for (const Entry& e : kTable)
        if (e.layer == layer) return std::pair<std::string, bool>(std::string(e.column), e.length);
    return std::nullopt;
}

std::optional<double> areaFactor(const UnitGroups& groups, std::string_view layer) {
    if (groups.hectare.matches(layer)) return kHectaresPerSquareMetre;
    if (groups.squareMetre.matches(layer)) return 1.0;
    return std::nullopt;
}

FieldValues computeFields(const ContextCalcul& context, const Core::Model::Feature& feature) {
    auto field = fieldForLayer(feature.layer);
    if (!field) return {};
    double value = 0;
    if (field->second) {
        value = Core::Geom::length(feature.geometry);
    } else {
        auto factor = areaFactor(context.unitGroups, feature.layer);
        if (!factor) return {};
        value = Core::Geom::area(feature.geometry) * *factor;
    }
    FieldValues out;
    out.emplace(std::move(field->first), roundHundredths(value));
    return out;
}

double areaHectares(const Core::Geom::Geometry& geometry) {
    return roundHundredths(Core::Geom::area(geometry) * kHectaresPerSquareMetre);
}

ContainerAreas containerAreas(Core::Model::IFeatureCursor& cursor) {
    ContainerAreas totals;
    while (auto feature = cursor.next()) {
        if (feature->layer == "PlanSpatial")
            totals.planHectares += Core::Geom::area(feature->geometry) * kHectaresPerSquareMetre;
        else if (feature->layer == "LimitaIntravilanPropusa")
            totals.intravilanHectares += Core::Geom::area(feature->geometry) * kHectaresPerSquareMetre;
    }
    totals.planHectares = roundHundredths(totals.planHectares);
    totals.intravilanHectares = roundHundredths(totals.intravilanHectares);
    return totals;
}

std::string toJson(const FieldValues& values) {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [column, value] : values) object[column] = value;
    return object.dump();
}

}  // namespace QV::Calc

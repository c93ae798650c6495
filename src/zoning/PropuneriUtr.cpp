#include "zoning/PropuneriUtr.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/geos/GeosGeometry.hpp"
#include "zoning/CoduriZone.hpp"
#include "zoning/UtrDissolve.hpp"

namespace QV::Urban {

namespace {

using Core::GeosGeometry;

constexpr double kCollectiveHousingFootprint = 300;  // m²

bool isAreal(const Core::Geom::Geometry& g) {
    return g.kind() == Core::Geom::Kind::Polygon || g.kind() == Core::Geom::Kind::MultiPolygon;
}

// An inner point with its coordinates, for a cheap envelope test before asking GEOS.
struct InnerPoint {
    GeosGeometry point;
    Core::Geom::Bounds at;
    double area = 0;  // buildings only
};

std::optional<InnerPoint> innerPoint(const Core::GeosContext& context, const Core::Geom::Geometry& g, bool withArea) {
    auto shape = GeosGeometry::fromGeometry(context, g);
    if (!shape) return std::nullopt;
    double area = 0;
    if (withArea) {
        auto a = shape->area();
        if (!a) return std::nullopt;
        area = *a;
    }
    auto point = shape->pointOnSurface();
    if (!point) return std::nullopt;
    const auto at = point->bounds();
    return InnerPoint{std::move(*point), at, area};
}

struct Part {
    GeosGeometry shape;
    Core::Geom::Bounds envelope;
};

bool inEnvelope(const Core::Geom::Bounds& p, const Core::Geom::Bounds& e) {
    return p.minX >= e.minX && p.maxX <= e.maxX && p.minY >= e.minY && p.maxY <= e.maxY;
}

// The first part, in order, that the point lies within; a failed test counts as not within.
std::optional<std::size_t> firstPartHolding(const std::vector<Part>& parts, const InnerPoint& p) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!inEnvelope(p.at, parts[i].envelope)) continue;
        auto inside = p.point.within(parts[i].shape);
        if (inside && *inside) return i;
    }
    return std::nullopt;
}

}  // namespace

std::vector<Subtip> FunctiuniStandard() {
    return {{"Liu", "Locuințe individuale"}, {"Lc", "Locuințe colective"}, {"M", "Zonă mixtă"}};
}

Functiune FunctiuneDinFolosinta(const std::string& landuse) {
    if (landuse == "curti_constructii")
        return {"Liu", "Locuințe individuale", 35, 0.9, true, true, FunctiuniStandard()};
    if (landuse == "industrial") return {"ID", "Industrie și depozitare", 55, 1.5, true, true, {}};
    if (landuse == "arabil" || landuse == "livada" || landuse == "faneata")
        return {"A", "Agricol", 5, 0.05, true, false, {}};
    if (landuse == "padure") return {"PD", "Fond forestier", 0, 0, true, false, {}};
    if (landuse == "apa") return {"H", "Ape", 0, 0, true, false, {}};
    return {"", "Folosință de clasificat", 10, 0.2, false, false, {}};
}

ZonaPropusa PropunereDinFunctiune(const std::string& landuse, const Functiune& functiune, std::int32_t partIndex,
                                  const StatisticaParte& statistica) {
    ZonaPropusa z;
    z.landuseClass = landuse;
    z.patchIndex = partIndex;
    z.code = functiune.code;
    z.label = functiune.label;
    z.potMax = functiune.potMax;
    z.cutMax = functiune.cutMax;
    z.known = functiune.known;
    z.perPart = functiune.perPart;
    z.subtypes = functiune.subtypes;
    z.areaMp = statistica.area;
    z.blockCount = statistica.blockCount;
    z.buildingCount = statistica.buildingCount;
    z.meanBuildingArea =
        statistica.buildingCount > 0 ? statistica.buildingArea / static_cast<double>(statistica.buildingCount) : 0;
    if (!z.subtypes.empty() && z.meanBuildingArea >= kCollectiveHousingFootprint) {
        z.code = "Lc";
        z.label = "Locuințe colective";
    }
    if (auto zf = Zonare::CodZfDinCodUtr(z.code)) {
        z.codZf = zf->cod;
        z.zfLabel = zf->denumire;
    }
    return z;
}

Core::Result<std::vector<ZonaPropusa>> ZoneDinBlocuri(
    const std::map<std::string, std::vector<Core::Geom::Geometry>>& blocuri,
    const std::vector<Core::Geom::Geometry>& cladiri, const Core::GeosContext& context) {
    std::vector<InnerPoint> buildings;
    buildings.reserve(cladiri.size());
    for (const auto& building : cladiri) {
        if (building.isEmpty() || !isAreal(building)) continue;
        if (auto p = innerPoint(context, building, true)) buildings.push_back(std::move(*p));
    }

    std::vector<ZonaPropusa> out;
    for (const auto& [landuse, blocks] : blocuri) {
        if (blocks.empty()) continue;
        const Functiune functiune = FunctiuneDinFolosinta(landuse);
        auto dissolved = QV::UtrDissolve::dissolveBlocks(blocks, context);
        if (!dissolved) return Core::fail(std::move(dissolved.error()));

        std::vector<InnerPoint> blockPoints;
        blockPoints.reserve(blocks.size());
        for (const auto& block : blocks)
            if (auto p = innerPoint(context, block, false)) blockPoints.push_back(std::move(*p));

        std::vector<Part> parts;
        std::vector<StatisticaParte> stats(dissolved->size());
        parts.reserve(dissolved->size());
        for (std::size_t i = 0; i < dissolved->size(); ++i) {
            auto shape = GeosGeometry::fromGeometry(context, (*dissolved)[i]);
            if (!shape) return Core::fail(std::move(shape.error()));
            auto area = shape->area();
            if (!area) return Core::fail(std::move(area.error()));
            stats[i].area = *area;
            const auto envelope = shape->bounds();
            parts.push_back({std::move(*shape), envelope});
        }
        for (const auto& p : blockPoints)
            if (auto i = firstPartHolding(parts, p)) ++stats[*i].blockCount;
        for (const auto& b : buildings)
            if (auto i = firstPartHolding(parts, b)) {
                ++stats[*i].buildingCount;
                stats[*i].buildingArea += b.area;
            }

        if (functiune.perPart) {
            for (std::size_t i = 0; i < stats.size(); ++i)
                out.push_back(PropunereDinFunctiune(landuse, functiune, static_cast<std::int32_t>(i), stats[i]));
        } else {
            StatisticaParte sum;
            for (const auto& s : stats) {
                sum.area += s.area;
                sum.blockCount += s.blockCount;
                sum.buildingCount += s.buildingCount;
                sum.buildingArea += s.buildingArea;
            }
            out.push_back(PropunereDinFunctiune(landuse, functiune, -1, sum));
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const ZonaPropusa& a, const ZonaPropusa& b) {
        if (a.areaMp != b.areaMp) return a.areaMp > b.areaMp;
        if (a.landuseClass != b.landuseClass) return a.landuseClass < b.landuseClass;
        return a.patchIndex < b.patchIndex;
    });
    return out;
}

}  // namespace QV::Urban

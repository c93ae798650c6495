// Adopting host elements as planning features of a template layer.

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "acbridge/common/IAcHost.hpp"
#include "addon/features/FeatureService.hpp"
#include "addon/features/detail/FeatureServiceDetail.hpp"
#include "zoning/AtributeZonare.hpp"
#include "zoning/CoduriZone.hpp"
#include "zoning/PotrivireSimbologie.hpp"

namespace QV::Addon::Svc {

namespace {

using Core::Geom::Kind;
using Core::Model::AttributeMap;

constexpr std::string_view kClassify = "classifyRefs";

enum class GeometryClass { Surface, Line, Point };

std::optional<GeometryClass> classOfType(std::string_view declared) {
    std::string upper(declared);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string_view t = upper;
    if (t.starts_with("MULTIPOLYGON") || t.starts_with("POLYGON")) return GeometryClass::Surface;
    if (t.starts_with("MULTILINESTRING") || t.starts_with("LINESTRING")) return GeometryClass::Line;
    if (t.starts_with("MULTIPOINT") || t.starts_with("POINT")) return GeometryClass::Point;
    return std::nullopt;
}

GeometryClass classOfKind(Kind kind) {
    switch (kind) {
        case Kind::Polygon:
        case Kind::MultiPolygon: return GeometryClass::Surface;
        case Kind::LineString:
        case Kind::MultiLineString: return GeometryClass::Line;
        default: return GeometryClass::Point;
    }
}

AcBridge::Rgb rgb(const Simbologie::Rgb& c) { return {c.r, c.g, c.b}; }

constexpr AcBridge::Rgb kAdoptedGrey{154, 160, 166};

}  // namespace

Core::Result<FeatureService::AdoptResult> FeatureService::classifyRefs(const std::vector<AcBridge::AcGuid>& refs,
                                                                       std::string_view requested,
                                                                       std::string_view stampName,
                                                                       const std::optional<ZoneNaming>& naming) {
    std::string layer;
    GeometryClass wanted = GeometryClass::Surface;
    std::optional<Core::Model::SchemaModel> schema;
    if (schemaProvider_)
        if (auto loaded = schemaProvider_()) schema = std::move(*loaded);
    if (schema) {
        const auto* found = schema->findLayer(requested);
        if (!found) return Core::fail(detail::invalid("'" + std::string(requested) + "' is not a template layer", kClassify));
        if (found->geometryType.empty())
            return Core::fail(detail::invalid(
                "'" + found->name + "' is attribute-only (no geometry) — not a classify target", kClassify));
        const auto cls = classOfType(found->geometryType);
        if (!cls)
            return Core::fail(detail::invalid("template layer '" + found->name +
                                                  "' declares an unrecognized geometry type '" + found->geometryType + "'",
                                              kClassify));
        layer = found->name;
        wanted = *cls;
    } else {
        if (requested != "ZFPropusa" && requested != "ZFExistenta" && requested != "ZonaReglementareSuplimentara")
            return Core::fail(detail::notFound("'" + std::string(requested) +
                                                   "' needs a pinned rule-pack template (only the zone layers can be "
                                                   "classified before the project is configured)",
                                               kClassify));
        layer = std::string(requested);
    }

    std::string code;
    std::string codeColumn;
    AttributeMap derived;
    if (naming) {
        code = std::string(detail::trimCode(naming->cod));
        if (code.empty()) return Core::fail(detail::invalid("zone code must not be empty", kClassify));
        if (!detail::isZoneLayer(layer))
            return Core::fail(detail::invalid(
                "only a zone on ZFExistenta or ZFPropusa can be named while it is classified (asked for '" + layer + "')",
                kClassify));
        codeColumn = std::string(Zonare::ColoanaCod(layer));
        derived = deriveZoneAttributes(layer, code, {}, std::nullopt);
    }

    std::vector<AcBridge::AcGuid> candidates;
    for (const auto& guid : refs) {
        auto record = elementStore_.read(guid);
        if (!record) continue;
        if (record->context && !record->contextZone) continue;
        if (record->userData && !record->contextZone) continue;
        if (classOfKind(record->geometry.kind()) != wanted) continue;
        candidates.push_back(guid);
    }
    if (!candidates.empty())
        if (auto reserved = elementStore_.reserveForEdit(candidates); !reserved)
            return Core::fail(std::move(reserved.error()));

    std::vector<std::pair<std::string, std::string>> fixed;
    if (layer == "PlanSpatial" && localityFallback_)
        if (const auto place = localityFallback_())
            fixed = {{"Judet", place->judet}, {"UAT", place->uat}, {"SIRUTA", place->siruta}};

    std::optional<std::string_view> denumire;
    if (naming && naming->denumire) denumire = *naming->denumire;

    AdoptResult result;
    auto adoptOne = [&](const AcBridge::AcGuid& guid) -> Core::Status {
        auto record = elementStore_.read(guid);
        if (!record) {
            result.skipped.push_back({guid, "unreadable"});
            return {};
        }
        if (record->userData && !record->contextZone) {
            result.skipped.push_back({guid, "already Quorvia"});
            return {};
        }
        if (classOfKind(record->geometry.kind()) != wanted) {
            result.skipped.push_back({guid, "geometry class mismatch"});
            return {};
        }

        Core::UserData identity;
        identity.udVersion = 1;
        identity.featureUuid = Core::Uuid::random();
        identity.schemaLayerId = layer;
        identity.generation = 1;
        if (record->contextZone && record->userData && record->userData->featureUuid != Core::Uuid())
            identity.attributes.set("qv:adoptatDin", record->userData->featureUuid.toString());
        for (const auto& [column, value] : fixed)
            if (!value.empty()) identity.attributes.set(column, value);

        AcBridge::ElementChange change;
        change.targetLayer = layer;
        if (detail::isZoneLayer(layer)) {
            change.fillColour = kAdoptedGrey;
            if (!stampName.empty()) change.zoneName = std::string(stampName);
            if (!code.empty()) {
                change.zoneNumber = code;
                if (denumire) change.zoneName = std::string(*denumire);
                if (const auto colour = Zonare::CuloareOficiala(code, denumire)) change.fillColour = rgb(*colour);
                if (const auto fill = Zonare::UmplereOficiala(code, denumire))
                    change.zoneCategory = AcBridge::ZoneCategorySpec{fill->nume, rgb(fill->culoare)};
                identity.attributes.set(codeColumn, code);
            }
        }
        if (const auto pen = Simbologie::CreionLimitaIntravilan(layer, identity.attributes); pen > 0)
            change.pen = static_cast<std::int16_t>(pen);
        if (const auto style = Simbologie::NumeLimitaIntravilan(layer, identity.attributes); !style.empty())
            change.style = std::string(style);
        if (!detail::isZoneLayer(layer))
            if (const auto fill = Simbologie::UmplereDinStrat(layer, identity.attributes))
                change.zoneCategory = AcBridge::ZoneCategorySpec{fill->nume, rgb(fill->culoare)};
        change.userData = identity;

        if (auto done = elementStore_.change(guid, change); !done) {
            if (done.error().code == Core::ErrorCode::Invalid) {
                result.skipped.push_back({guid, "non-adoptable element"});
                return {};
            }
            return done;
        }

        if (!derived.empty()) {
            std::vector<AcBridge::AuthoredValue> writes;
            for (const auto& [column, value] : derived) writes.push_back({guid, column, value});
            if (propertyWriter_.writeAuthoredValues(writes)) {
                for (const auto& [column, value] : derived) identity.attributes.set(column, value);
                if (auto done = elementStore_.setUserData(guid, identity); !done) return done;
            }
        }
        result.adopted.push_back(guid);
        result.featureUuids.push_back(identity.featureUuid);
        return {};
    };

    auto body = [&]() -> Core::Status {
        for (const auto& guid : refs)
            if (auto done = adoptOne(guid); !done) return done;
        return {};
    };
    if (auto done = host_.runUndoable(detail::pick("Quorvia zones from the selection", "Preluare selectie ca zone Quorvia"),
                                      body);
        !done)
        return Core::fail(std::move(done.error()));
    report(result.adopted, AcBridge::ElementEventCause::PropertyValueChanged);
    return result;
}

Core::Result<ClassifySelectionOutcome> FeatureService::classifySelection(std::string_view layer,
                                                                         std::string_view stampName,
                                                                         const std::optional<ZoneNaming>& naming) {
    auto selection = host_.currentSelection();
    if (!selection) return Core::fail(std::move(selection.error()));
    auto adopted = classifyRefs(*selection, layer, stampName, naming);
    if (!adopted) return Core::fail(std::move(adopted.error()));

    ClassifySelectionOutcome out;
    out.classified = adopted->adopted.size();
    out.skipped = adopted->skipped.size();
    for (const auto& s : adopted->skipped) {
        if (s.reason == "already Quorvia") ++out.skippedAlreadyQv;
        else if (s.reason == "geometry class mismatch") ++out.skippedGeometry;
        else if (s.reason == "unreadable") ++out.skippedUnreadable;
        else if (s.reason == "non-adoptable element") ++out.skippedNonAdoptable;
    }
    if (naming && adopted->featureUuids.size() == 1) out.namedUuid = adopted->featureUuids.front().toString();
    return out;
}

}  // namespace QV::Addon::Svc

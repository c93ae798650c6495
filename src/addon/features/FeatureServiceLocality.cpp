// The plan's locality and outline, and the new shape of the selection.

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "acbridge/common/GeoRef.hpp"
#include "acbridge/common/IAcHost.hpp"
#include "addon/features/FeatureService.hpp"
#include "addon/features/detail/FeatureServiceDetail.hpp"
#include "core/geos/GeosContext.hpp"
#include "core/geos/GeosGeometry.hpp"
#include "store/WorkingStore.hpp"

namespace QV::Addon::Svc {

namespace {

using Core::Geom::Geometry;
using Core::Geom::Kind;
using nlohmann::json;

constexpr std::string_view kCompleteaza = "completeazaLocalitate";
// How far beyond the outline the other elements may reach and still count as inside, metres.
constexpr double kOutlineTolerance = 0.5;

// A string as it is, an integer in decimal digits, anything else empty.
std::string attributeText(const json& attrs, std::string_view key) {
    if (!attrs.is_object()) return {};
    const auto it = attrs.find(key);
    if (it == attrs.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_unsigned()) return std::to_string(it->get<std::uint64_t>());
    if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
    return {};
}

bool isSurface(Kind k) { return k == Kind::Polygon || k == Kind::MultiPolygon; }
bool isLine(Kind k) { return k == Kind::LineString || k == Kind::MultiLineString; }

// A new shape: a context zone, or an element neither on a context layer nor carrying an identity.
bool isNewShape(const AcBridge::ElementRecord& r) {
    return !r.geometry.isEmpty() && (r.contextZone || (!r.context && !r.userData));
}

}  // namespace

Core::Result<LocalitateCitita> FeatureService::planSpatialLocalitate() {
    if (!store_.isOpen())
        return Core::fail(Core::ErrorCode::State, "working store not open", detail::where("planSpatialLocalitate"));
    LocalitateCitita out;
    const Store::ReadSnapshot snapshot = Store::openSnapshot(store_);
    if (!snapshot.isOpen()) return out;
    auto rows = snapshot.attributesOfLayer("PlanSpatial");
    if (!rows || rows->empty()) return out;
    const json& attrs = *rows->front().attributes;
    out.judet = attributeText(attrs, "Judet");
    out.uat = attributeText(attrs, "UAT");
    out.siruta = attributeText(attrs, "SIRUTA");
    out.dataAprobarii = attributeText(attrs, "Data_aprob");
    out.dinPlanSpatial = true;
    return out;
}

Core::Result<LocalitateCitita> FeatureService::readLocality() {
    LocalitateCitita r;
    if (store_.isOpen())
        if (auto read = planSpatialLocalitate()) r = std::move(*read);
    if (!r.dinPlanSpatial && localityFallback_)
        if (auto fallback = localityFallback_()) {
            fallback->dinPlanSpatial = false;
            return std::move(*fallback);
        }
    return r;
}

Core::Result<std::string> FeatureService::locality() {
    auto read = readLocality();
    if (!read) return Core::fail(std::move(read.error()));
    return std::move(read->siruta);
}

FeatureService::LocalityFallback FeatureService::LocalitateDinPini(PinsProvider pins) {
    return [pins = std::move(pins)]() -> std::optional<LocalitateCitita> {
        if (!pins) return std::nullopt;
        auto loaded = pins();
        if (!loaded || loaded->localitateSiruta.empty()) return std::nullopt;
        return LocalitateCitita{loaded->localitateJudet, loaded->localitateUat, loaded->localitateSiruta, {}, false};
    };
}

FeatureService::SchemaProvider FeatureService::SchemaDinPini(PinsProvider pins) {
    return [pins = std::move(pins)]() -> Core::Result<Core::Model::SchemaModel> {
        const std::string where = "FeatureService::schemaProvider";
        if (!pins) return Core::fail(Core::ErrorCode::NotFound, "no rule-pack pinned for this project", where);
        auto loaded = pins();
        if (!loaded) return Core::fail(std::move(loaded.error()));
        if (loaded->rulepackId.empty())
            return Core::fail(Core::ErrorCode::NotFound, "no rule-pack pinned for this project", where);
        return Core::fail(Core::ErrorCode::NotFound, "rule pack '" + loaded->rulepackId + "' is not installed", where);
    };
}

Core::Result<LocalitateCompletata> FeatureService::completeazaLocalitate(std::string_view siruta, std::string_view nume,
                                                                         std::string_view judet) {
    if (!store_.isOpen())
        return Core::fail(detail::notFound("planul nu are inca randul PlanSpatial (depozitul nu e deschis)", kCompleteaza));
    std::string uuidText;
    {
        const Store::ReadSnapshot snapshot = Store::openSnapshot(store_);
        if (!snapshot.isOpen())
            return Core::fail(Core::ErrorCode::State, "store not readable", detail::where(kCompleteaza));
        auto rows = snapshot.attributesOfLayer("PlanSpatial");
        if (!rows || rows->empty()) return Core::fail(detail::notFound("planul nu are inca randul PlanSpatial", kCompleteaza));
        uuidText = rows->front().featureUuid;
    }
    auto uuid = Core::Uuid::parse(uuidText);
    if (!uuid)
        return Core::fail(Core::ErrorCode::State, "randul PlanSpatial are un uuid necitibil", detail::where(kCompleteaza));
    auto feature = readFeature(*uuid);
    if (!feature) return Core::fail(std::move(feature.error()));

    LocalitateCompletata out;
    Core::Model::AttributeMap changes;
    const std::pair<std::string_view, std::string_view> pairs[] = {{"Judet", judet}, {"UAT", nume}, {"SIRUTA", siruta}};
    for (const auto& [column, value] : pairs) {
        if (value.empty()) continue;
        const auto* current = feature->attributes.find(column);
        bool present = false;
        if (current) {
            if (const auto* text = std::get_if<std::string>(current)) present = !text->empty();
            else present = std::holds_alternative<std::int64_t>(*current) || std::holds_alternative<double>(*current);
        }
        if (present) {
            out.pastrate.emplace_back(column);
        } else {
            changes.set(std::string(column), std::string(value));
            out.completate.emplace_back(column);
        }
    }
    if (!out.completate.empty())
        if (auto written = setAttributes(*uuid, changes); !written) return Core::fail(std::move(written.error()));
    return out;
}

Core::Result<OutlineCandidate> FeatureService::planOutlineCandidate() {
    OutlineCandidate out;
    std::vector<Geometry> others;
    for (const auto& guid : elementStore_.ownElements()) {
        auto record = elementStore_.read(guid);
        if (!record || !record->userData) continue;
        if (record->layer == "PlanSpatial") out.hasPlanSpatial = true;
        else if (!record->geometry.isEmpty()) others.push_back(std::move(record->geometry));
    }
    out.others = others.size();

    auto selection = host_.currentSelection();
    if (!selection) return Core::fail(std::move(selection.error()));
    std::optional<Geometry> candidate;
    for (const auto& guid : *selection) {
        auto record = elementStore_.read(guid);
        if (!record || record->userData || record->context) continue;
        if (record->geometry.isEmpty() || !isSurface(record->geometry.kind())) continue;
        if (candidate) return out;  // two new surfaces: neither is the outline
        candidate = std::move(record->geometry);
    }
    if (!candidate || out.hasPlanSpatial || others.empty()) return out;

    const Core::GeosContext geos;
    auto outline = Core::GeosGeometry::fromGeometry(geos, *candidate);
    if (!outline) return OutlineCandidate{false, false, out.others, 0};
    auto grown = outline->bufferDefault(kOutlineTolerance);
    if (!grown) return OutlineCandidate{false, false, out.others, 0};
    for (const auto& other : others) {
        auto g = Core::GeosGeometry::fromGeometry(geos, other);
        if (!g) continue;
        if (auto inside = g->within(*grown); inside && *inside) ++out.contains;
    }
    out.looksLikeOutline = out.contains == out.others;
    return out;
}

Core::Result<NewShapeInfo> FeatureService::newShapeInfo() {
    auto selection = host_.currentSelection();
    if (!selection) return Core::fail(std::move(selection.error()));
    std::optional<NewShapeInfo> line, point;
    for (const auto& guid : *selection) {
        auto record = elementStore_.read(guid);
        if (!record || !isNewShape(*record)) continue;
        const Kind kind = record->geometry.kind();
        if (isSurface(kind)) return NewShapeInfo{0, Core::Geom::area(record->geometry), 0};
        if (isLine(kind)) {
            if (!line) line = NewShapeInfo{1, 0, Core::Geom::length(record->geometry)};
        } else if (!point) {
            point = NewShapeInfo{2, 0, 0};
        }
    }
    if (line) return *line;
    if (point) return *point;
    return Core::fail(detail::notFound("no new (unclassified) shape in the selection", "newShapeInfo"));
}

Core::Result<Core::Geom::Point> FeatureService::newShapeAnchorPointWorld() {
    constexpr std::string_view kOp = "newShapeAnchorPointWorld";
    auto selection = host_.currentSelection();
    if (!selection) return Core::fail(std::move(selection.error()));
    for (const auto& guid : *selection) {
        auto record = elementStore_.read(guid);
        if (!record || !isNewShape(*record) || !isSurface(record->geometry.kind())) continue;
        auto anchor = anchorPointOf(record->geometry, detail::where(kOp));
        if (!anchor) return anchor;
        return geoRef_.modelToWorld(*anchor);
    }
    return Core::fail(detail::notFound("no new (unclassified) zone in the selection", kOp));
}

}  // namespace QV::Addon::Svc

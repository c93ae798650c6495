// Feature geometry and anchors, relations, the plan as GeoJSON, selection and zoom.

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "acbridge/common/GeoRef.hpp"
#include "acbridge/common/IAcHost.hpp"
#include "addon/features/FeatureService.hpp"
#include "addon/features/detail/FeatureServiceDetail.hpp"
#include "core/AttrsJson.hpp"
#include "core/geos/GeosContext.hpp"
#include "core/geos/GeosGeometry.hpp"
#include "import/GeoJsonGeometry.hpp"
#include "store/RelationRepo.hpp"
#include "store/StoreFeatureCursor.hpp"
#include "store/WorkingStore.hpp"
#include "zoning/AtributeZonare.hpp"

namespace QV::Addon::Svc {

namespace {

using Core::Geom::Geometry;
using Core::Geom::Kind;
using Core::Geom::Point;
using nlohmann::json;

constexpr double kZoomFloorMetres = 30;

Geometry toWorld(const Geometry& model, const AcBridge::IGeoRef& geoRef) {
    Geometry out = model;
    const bool points = model.kind() == Kind::Point || model.kind() == Kind::MultiPoint;
    for (auto& part : out.parts()) {
        if (points && !part.empty()) {
            part.resize(1);
            if (part.front().size() > 1) part.front().resize(1);
        }
        for (auto& ring : part)
            for (auto& p : ring) p = geoRef.modelToWorld(p);
    }
    return out;
}

bool usable(const Dreptunghi& r) {
    return std::isfinite(r.minX) && std::isfinite(r.minY) && std::isfinite(r.maxX) && std::isfinite(r.maxY) &&
           r.maxX > r.minX && r.maxY > r.minY;
}

AcBridge::ModelRect modelRect(const Dreptunghi& r) { return {r.minX, r.minY, r.maxX, r.maxY}; }

// The first non-empty JSON string among the keys.
std::string firstText(const json& attrs, std::initializer_list<std::string_view> keys) {
    if (!attrs.is_object()) return {};
    for (std::string_view key : keys) {
        const auto it = attrs.find(key);
        if (it != attrs.end() && it->is_string() && !it->get_ref<const std::string&>().empty()) return it->get<std::string>();
    }
    return {};
}

std::string labelOf(const std::string& layer, const json& attrs, const std::string& peer) {
    std::string label;
    if (layer == "RegulamentLocalUrbanism") label = firstText(attrs, {"Cod_ZF_ZRS"});
    else if (layer == "RegulamentLocalUrbanismDetaliat") label = firstText(attrs, {"Cod_SZF_ZRS_D"});
    if (label.empty())
        if (const std::string_view code = Zonare::ColoanaCod(layer); !code.empty()) label = firstText(attrs, {code});
    if (label.empty()) label = firstText(attrs, {"Denumire", "Nume", "nume", "Denumire_RU"});
    if (!label.empty()) return label;
    return layer.empty() ? peer.substr(0, 8) : layer + " " + peer.substr(0, 8);
}

}  // namespace

Core::Result<Point> FeatureService::anchorPointOf(const Geometry& geometry, std::string_view where) {
    const std::string context(where);
    if (geometry.isEmpty()) return Core::fail(Core::ErrorCode::Invalid, "feature has no geometry to anchor on", context);
    Core::GeosContext geos;
    auto g = Core::GeosGeometry::fromGeometry(geos, geometry);
    if (!g) return Core::fail(std::move(g.error()));
    auto inside = g->pointOnSurface();
    if (!inside) return Core::fail(std::move(inside.error()));
    auto point = inside->toGeometry();
    if (!point) return Core::fail(std::move(point.error()));
    const auto& parts = point->parts();
    if (parts.empty() || parts.front().empty() || parts.front().front().empty())
        return Core::fail(Core::ErrorCode::Invalid, "interior point is empty", context);
    const Point p = parts.front().front().front();
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return Core::fail(Core::ErrorCode::Invalid, "interior point is not finite", context);
    return p;
}

Core::Result<Point> FeatureService::featureAnchorPointWorld(const Core::Uuid& feature) {
    constexpr std::string_view kOp = "featureAnchorPointWorld";
    auto matches = elementsOf(feature, kOp);
    if (!matches) return Core::fail(std::move(matches.error()));
    auto anchor = anchorPointOf(matches->front().record.geometry, detail::where(kOp));
    if (!anchor) return anchor;
    return geoRef_.modelToWorld(*anchor);
}

Core::Result<Geometry> FeatureService::featureGeometryWorld(const Core::Uuid& feature) {
    constexpr std::string_view kOp = "featureGeometryWorld";
    auto matches = findElements(feature);
    if (!matches) return Core::fail(std::move(matches.error()));
    std::vector<Geometry> listed;
    for (const auto& m : *matches) {
        const Geometry& g = m.record.geometry;
        if (g.isEmpty()) continue;
        if (g.kind() != Kind::Polygon && g.kind() != Kind::MultiPolygon)
            return Core::fail(detail::invalid("feature " + feature.toString() + " is not a surface", kOp));
        listed.push_back(toWorld(g, geoRef_));
    }
    if (listed.empty()) return Core::fail(FeatureNotFound(feature, kOp));
    if (listed.size() == 1) return std::move(listed.front());
    std::vector<Geometry> polygons;
    for (auto& g : listed) {
        if (g.kind() == Kind::Polygon) {
            polygons.push_back(std::move(g));
            continue;
        }
        for (auto& part : g.parts()) polygons.push_back(Geometry::fromRings(std::move(part)));
    }
    return Geometry::collect(Kind::MultiPolygon, std::move(polygons));
}

Core::Result<Geometry> FeatureService::readElementGeometry(std::string_view guidText) {
    const auto guid = AcBridge::GuidDinText(guidText);
    if (!guid)
        return Core::fail(Core::ErrorCode::Parse, "not a canonical GUID: " + std::string(guidText),
                          detail::where("readElementGeometry"));
    auto record = elementStore_.read(*guid);
    if (!record) return Core::fail(std::move(record.error()));
    return std::move(record->geometry);
}

Core::Result<std::vector<RelationView>> FeatureService::getRelations(const Core::Uuid& feature) {
    constexpr std::string_view kOp = "getRelations";
    Store::SqliteDb* db = store_.connection();
    if (!db) return Core::fail(Core::ErrorCode::State, "working store not open", detail::where(kOp));
    auto out = Store::RelationRepo::bySrc(*db, feature);
    if (!out) return Core::fail(std::move(out.error()));
    auto in = Store::RelationRepo::byDst(*db, feature);
    if (!in) return Core::fail(std::move(in.error()));
    if (out->empty() && in->empty()) return std::vector<RelationView>{};

    struct Known {
        std::string layer;
        bool hasGeometry = false;
        Store::JsonObjectPtr attrs;
    };
    std::map<std::string, Known> known;
    const Store::ReadSnapshot snapshot = Store::openSnapshot(store_);
    if (snapshot.isOpen()) {
        for (std::string_view layer :
             {"RegulamentLocalUrbanism", "RegulamentLocalUrbanismDetaliat", "ZFPropusa", "ZFExistenta",
              "ZonaReglementareSuplimentara", "PlanSpatial", "LimitaIntravilanExistenta", "LimitaIntravilanPropusa"}) {
            auto rows = snapshot.attributesOfLayer(layer);
            if (!rows) continue;
            for (auto& row : *rows) known.emplace(row.featureUuid, Known{std::string(layer), row.hasGeometry, row.attributes});
        }
    }

    std::vector<RelationView> views;
    auto add = [&](const Store::Relation& r, bool outgoing) {
        RelationView v;
        v.kind = r.kind;
        v.direction = outgoing ? "out" : "in";
        v.peerUuid = outgoing ? r.dst : r.src;
        const std::string peer = v.peerUuid.toString();
        if (const auto it = known.find(peer); it != known.end()) {
            v.layer = it->second.layer;
            v.selectable = it->second.hasGeometry;
            v.attrs = it->second.attrs;
            v.label = labelOf(v.layer, *v.attrs, peer);
        } else {
            v.label = peer.substr(0, 8);
        }
        views.push_back(std::move(v));
    };
    for (const auto& r : *out) add(r, true);
    for (const auto& r : *in) add(r, false);
    return views;
}

Core::Result<json> FeatureService::featuresGeoJson(std::optional<PaginaTrasaturi> pagina) {
    json answer{{"type", "FeatureCollection"}, {"crs", "EPSG:3844"}, {"features", json::array()}};
    // A page tells the plan's total and where it starts (an offset past the end starts there).
    if (pagina) {
        answer["total"] = 0;
        answer["offset"] = 0;
    }
    if (!store_.isOpen() || !schemaProvider_) return answer;
    const Store::ReadSnapshot snapshot = Store::openSnapshot(store_);
    if (!snapshot.isOpen()) return answer;
    // The page tells the change cursor it was read at; a later page of the same list must be read
    // at the same one.
    if (pagina) {
        auto cursor = snapshot.generationSum();
        if (!cursor) return Core::fail(std::move(cursor.error()));
        if (pagina->cursor && *pagina->cursor != *cursor)
            return Core::fail(Core::ErrorCode::Conflict, "the list changed since its first page was read",
                              "FeatureService::featuresGeoJson");
        answer["cursor"] = *cursor;
    }
    auto schema = schemaProvider_();
    if (!schema) return answer;

    std::vector<std::string> layers;
    for (const auto& layer : schema->layers())
        if (!layer.geometryType.empty()) layers.push_back(layer.name);
    auto cursor = pagina ? Store::MultiLayerFeatureCursor::open(snapshot, layers, pagina->offset, pagina->limit)
                         : Store::MultiLayerFeatureCursor::open(snapshot, layers);
    if (!cursor) return Core::fail(std::move(cursor.error()));

    auto& features = answer["features"];
    while (auto feature = cursor->next()) {
        json properties = json::parse(Core::Model::attrsToJson(feature->attributes), nullptr, false);
        if (!properties.is_object()) properties = json::object();
        properties["layer"] = feature->layer;
        properties["featureUuid"] = feature->uuid.toString();
        // A row whose geometry could not be read has none to write.
        json geometry = feature->geometry.isEmpty() ? json(nullptr) : Core::Model::geometryToGeoJson(feature->geometry);
        features.push_back(json{{"type", "Feature"}, {"properties", std::move(properties)}, {"geometry", std::move(geometry)}});
    }
    if (pagina) {
        answer["total"] = cursor->total();
        answer["offset"] = std::min(pagina->offset, cursor->total());
    }
    return answer;
}

Core::Status FeatureService::selectFeature(const Core::Uuid& feature) {
    auto matches = elementsOf(feature, "selectFeature");
    if (!matches) return Core::fail(std::move(matches.error()));
    std::vector<AcBridge::AcGuid> guids;
    for (const auto& m : *matches) guids.push_back(m.guid);
    return host_.selectElements(guids);
}

Core::Result<Dreptunghi> FeatureService::zoomTo(const Core::Uuid& feature, double fraction) {
    constexpr std::string_view kOp = "zoomTo";
    if (!(fraction > 0 && fraction <= 1)) return Core::fail(detail::invalid("zoom fraction must be in (0, 1]", kOp));
    auto matches = elementsOf(feature, kOp);
    if (!matches) return Core::fail(std::move(matches.error()));

    constexpr double inf = std::numeric_limits<double>::infinity();
    Dreptunghi box{inf, inf, -inf, -inf};
    bool any = false, finite = true;
    for (const auto& m : *matches)
        for (const auto& part : m.record.geometry.parts())
            for (const auto& ring : part)
                for (const auto& p : ring) {
                    any = true;
                    if (!std::isfinite(p.x) || !std::isfinite(p.y)) finite = false;
                    box.minX = std::min(box.minX, p.x);
                    box.minY = std::min(box.minY, p.y);
                    box.maxX = std::max(box.maxX, p.x);
                    box.maxY = std::max(box.maxY, p.y);
                }
    if (!any || !finite)
        return Core::fail(detail::invalid("feature " + feature.toString() + " has no finite geometry to zoom to", kOp));

    if (fraction < 1) {
        auto widen = [&](double& lo, double& hi) {
            const double s = hi - lo;
            const double t = std::max(kZoomFloorMetres, s / fraction);
            if (s < t) {
                const double mid = (lo + hi) / 2;
                lo = mid - t / 2;
                hi = mid + t / 2;
            }
        };
        widen(box.minX, box.maxX);
        widen(box.minY, box.maxY);
    }
    if (auto zoomed = host_.zoomToModelRect(modelRect(box)); !zoomed) return Core::fail(std::move(zoomed.error()));
    return box;
}

Core::Status FeatureService::zoomToModelBox(const Dreptunghi& rect) {
    if (!usable(rect)) return Core::fail(detail::invalid("zoom rectangle is empty or not finite", "zoomToModelBox"));
    return host_.zoomToModelRect(modelRect(rect));
}

Core::Status FeatureService::zoomToWorldBox(const Dreptunghi& rect) {
    constexpr std::string_view kOp = "zoomToWorldBox";
    if (!usable(rect)) return Core::fail(detail::invalid("zoom rectangle is empty or not finite", kOp));
    constexpr double inf = std::numeric_limits<double>::infinity();
    Dreptunghi model{inf, inf, -inf, -inf};
    for (const Point corner : {Point{rect.minX, rect.minY}, Point{rect.maxX, rect.minY}, Point{rect.maxX, rect.maxY},
                               Point{rect.minX, rect.maxY}}) {
        const Point p = geoRef_.worldToModel(corner);
        model.minX = std::min(model.minX, p.x);
        model.minY = std::min(model.minY, p.y);
        model.maxX = std::max(model.maxX, p.x);
        model.maxY = std::max(model.maxY, p.y);
    }
    if (!usable(model))
        return Core::fail(detail::invalid("zoom rectangle degenerates once folded into model coordinates", kOp));
    return host_.zoomToModelRect(modelRect(model));
}

}  // namespace QV::Addon::Svc

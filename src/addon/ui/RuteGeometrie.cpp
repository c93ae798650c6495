// The zone geometry operations on the endpoint bus: what the selection offers as operands, the
// preview of an operation and its application. Planning and execution are the geometry
// operations service's; this reads the wire form of a request and writes the answers.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "acbridge/common/IAcHost.hpp"
#include "addon/features/FeatureService.hpp"
#include "addon/features/GeometryOpsService.hpp"
#include "addon/features/ValidationService.hpp"
#include "addon/ui/JsBridgeRouter.hpp"
#include "addon/ui/Replies.hpp"
#include "addon/ui/RuteGeometrie.hpp"
#include "addon/ui/detail/Parametri.hpp"
#include "core/AttrsJson.hpp"
#include "import/GeoJsonGeometry.hpp"
#include "zoning/OperatiiZona.hpp"

namespace QV::Addon::Ui {

using nlohmann::json;

std::optional<Core::Zone::Operatie> parseGeomOpKind(std::string_view text) {
    using Core::Zone::Operatie;
    struct Nume {
        std::string_view text;
        Operatie kind;
    };
    static constexpr Nume kNume[] = {
        {"combine", Operatie::combine},
        {"combineToNew", Operatie::combineToNew},
        {"splitByLine", Operatie::splitByLine},
        {"subtractCorridor", Operatie::subtractCorridor},
        {"corridorFromAxis", Operatie::corridorFromAxis},
        {"bandFromArea", Operatie::bandFromArea},
        {"extendToLine", Operatie::extendToLine},
    };
    for (const Nume& n : kNume)
        if (n.text == text) return n.kind;
    return std::nullopt;
}

namespace {

Core::Error geomOpRequestError(std::string message) {
    return Core::Error(Core::ErrorCode::Invalid, std::move(message), "JsBridgeRouter::parseGeomOpRequest");
}

}  // namespace

Core::Result<Svc::GeometryOpsService::Request> parseGeomOpRequest(const json& params) {
    Svc::GeometryOpsService::Request r;
    const auto kind = parseGeomOpKind(detail::stringParam(params, "kind"));
    if (!kind)
        return std::unexpected(geomOpRequestError(
            "kind must be one of combine/combineToNew/splitByLine/subtractCorridor/corridorFromAxis/bandFromArea"));
    r.kind = static_cast<std::int32_t>(*kind);
    if (const json* f = detail::member(params, "features")) {
        if (!f->is_array()) return std::unexpected(geomOpRequestError("features must be an array of UUIDs"));
        for (const json& e : *f) {
            if (!e.is_string()) return std::unexpected(geomOpRequestError("features must be an array of UUIDs"));
            auto u = Core::Uuid::parse(e.get<std::string>());
            if (!u) return std::unexpected(geomOpRequestError("features carries an invalid UUID"));
            r.features.push_back(*u);
        }
    }
    if (const json* g = detail::member(params, "geometries")) {
        if (!g->is_array()) return std::unexpected(geomOpRequestError("geometries must be an array of GeoJSON geometries"));
        for (const json& e : *g) {
            auto geometry = Core::Import::parseGeoJsonLines(e);
            if (!geometry) return std::unexpected(std::move(geometry.error()));
            r.geometries.push_back(std::move(*geometry));
        }
    }
    if (const json* w = detail::member(params, "widthMeters"); w && w->is_number()) r.widthMeters = w->get<double>();
    if (const json* s = detail::member(params, "singleSided"); s && s->is_boolean()) r.singleSided = s->get<bool>();
    r.targetLayer = detail::stringParam(params, "targetLayer");
    if (const json* p = detail::member(params, "prefill"); p && p->is_object()) r.prefill = Core::Model::attrsFromJson(*p);
    if (const json* p = detail::member(params, "regulationSeed"); p && p->is_object())
        r.regulationSeed = Core::Model::attrsFromJson(*p);
    return r;
}

json JsBridgeRouter::handleGetSelectionSummary(const json&) {
    auto selection = in_.host.currentSelection();
    if (!selection) return errorReply("E_NOT_READY", selection.error().message);
    json operands = json::array();
    std::uint64_t zones = 0, lines = 0, context = 0, polylines = 0, other = 0;
    for (const auto& e : in_.features.selectionZones(*selection)) {
        switch (e.kind) {
            case 0:
                ++zones;
                operands.push_back(
                    json{{"kind", "zone"}, {"featureUuid", e.featureUuid.toString()}, {"layer", e.layer}, {"code", e.code}});
                break;
            case 1:
                ++lines;
                operands.push_back(json{{"kind", "line"},
                                        {"featureUuid", e.featureUuid.toString()},
                                        {"layer", e.layer},
                                        {"geometry", Core::Model::geometryToGeoJson(e.geometry)}});
                break;
            case 2:
                ++context;
                operands.push_back(
                    json{{"kind", "context"}, {"layer", e.layer}, {"geometry", Core::Model::geometryToGeoJson(e.geometry)}});
                break;
            case 3:
                ++polylines;
                operands.push_back(json{{"kind", "polyline"}, {"geometry", Core::Model::geometryToGeoJson(e.geometry)}});
                break;
            default:
                ++other;
                break;
        }
    }
    json data = json::object();
    data["operands"] = std::move(operands);
    data["counts"] = json{{"zones", zones}, {"lines", lines}, {"context", context}, {"polylines", polylines}, {"other", other}};
    return okReply(std::move(data));
}

json JsBridgeRouter::handleGeomPreview(const json& request) {
    auto r = parseGeomOpRequest(request);
    if (!r) return errorReplyFrom("E_INVALID", r.error());
    auto preview = in_.geometryOps.previewPlan(*r);
    if (!preview) return errorReplyFrom(codeOf(preview.error().codeNumber()), preview.error());
    json items = json::array();
    for (const auto& item : preview->items)
        items.push_back(json{{"layer", item.layer},
                             {"code", item.code},
                             {"areaM2", item.areaM2},
                             {"keepsIdentity", item.keepsIdentity},
                             {"geometry", Core::Model::geometryToGeoJson(item.geometry)}});
    json data = json::object();
    data["items"] = std::move(items);
    data["removeCount"] = preview->removeCount;
    data["noOp"] = preview->noOp;
    return okReply(std::move(data));
}

json JsBridgeRouter::handleGeomApply(const json& request) {
    auto withIdentity = [this](json reply) {
        reply["data"] = rulepackIdentity();
        return reply;
    };
    auto r = parseGeomOpRequest(request);
    if (!r) return withIdentity(errorReplyFrom("E_INVALID", r.error()));
    auto result = in_.geometryOps.apply(*r);
    if (!result) return withIdentity(errorReplyFrom(codeOf(result.error().codeNumber()), result.error()));
    if (result->regulationCreated) in_.validation.setNeedFullRun(true);
    json data = rulepackIdentity();
    data["noOp"] = result->noOp;
    data["survivorUuid"] = result->survivorUuid == Core::Uuid() ? json(nullptr) : json(result->survivorUuid.toString());
    json created = json::array();
    for (const auto& u : result->createdFeatures) created.push_back(u.toString());
    data["createdFeatures"] = std::move(created);
    data["updatedElements"] = result->updatedElements;
    data["createdElements"] = result->createdElements;
    data["removedElements"] = result->removedElements;
    data["regulationCreated"] = result->regulationCreated;
    return okReply(std::move(data));
}

}  // namespace QV::Addon::Ui

// The feature editing routes: read one feature, write its attributes and zone code, classify the
// selection, move or duplicate a zone between layers, the layer and approval dates and the plan
// outline question. Each checks its request, calls one feature-service operation and answers it.

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "addon/features/FeatureService.hpp"
#include "addon/features/SyncCoordinator.hpp"
#include "addon/import/ImportService.hpp"
#include "addon/svc/ProjectService.hpp"
#include "addon/ui/JsBridgeRouter.hpp"
#include "addon/ui/Replies.hpp"
#include "addon/ui/detail/Parametri.hpp"
#include "core/AttrsJson.hpp"
#include "store/Calc.hpp"
#include "zoning/AtributeZonare.hpp"
#include "zoning/CoduriZone.hpp"

namespace QV::Addon::Ui {

using nlohmann::json;
using detail::parseUuid;
using detail::stringParam;

namespace {

// An error reply that carries the rule-pack identity beside "ok" and "error".
json cuIdentitate(json reply, json identity) {
    reply["data"] = std::move(identity);
    return reply;
}

json identitateCu(json identity, const Core::Uuid& feature) {
    identity["featureUuid"] = feature.toString();
    return identity;
}

// The codes a handler gives by name; other errors take CodTeamwork's code or the fallback.
json dupaCod(const Core::Error& e, std::initializer_list<std::pair<std::uint16_t, const char*>> byCode,
             const char* fallback, bool withDetails) {
    for (const auto& [code, text] : byCode)
        if (e.codeNumber() == code) return errorReply(text, e.message);
    if (withDetails) return teamworkOrErrorReply(fallback, e);
    return errorReply(fallback, e.message);
}

const std::string* textAttr(const Core::Model::AttributeMap& attrs, std::string_view name) {
    const Core::Model::AttributeValue* v = attrs.find(name);
    return v ? std::get_if<std::string>(v) : nullptr;
}

}  // namespace

json JsBridgeRouter::handleGetFeature(const json& request) {
    const std::string text = stringParam(request, "featureUuid");
    if (text.empty()) return errorReply("E_INVALID", "featureUuid is required");
    const auto uuid = parseUuid(text);
    if (!uuid) return errorReply("E_INVALID", "featureUuid is not a valid UUID");
    auto read = in_.features.readFeature(*uuid);
    if (!read) return errorReply(read.error().codeNumber() == 9 ? "E_NOT_FOUND" : "E_NOT_READY", read.error().message);

    const std::string& layer = read->layer;
    json data = json::object();
    data["featureUuid"] = read->featureUuid.toString();
    data["layer"] = layer;
    data["gen"] = read->generation;
    data["attributes"] = json::parse(Core::Model::attrsToJson(read->attributes));

    json calc = json::object();
    {
        const auto cache = in_.sync.calculationCache();
        if (auto it = cache.find(AcBridge::TextDinGuid(read->acGuid)); it != cache.end())
            for (const auto& [name, value] : it->second) calc[name] = value;
    }

    const auto campCalculat = Calc::fieldForLayer(layer);
    json templateColumns = json::array();
    std::vector<std::string> calculatedColumns;
    // The pinned template's schema, as the import service reads it; without the service the
    // columns stay empty.
    Core::Result<Core::Model::SchemaModel> schema = Core::fail(Core::ErrorCode::NotFound, "no import service", "getFeature");
    if (in_.importService) schema = in_.importService->templateSchema();
    if (schema) {
        if (const Core::Model::SchemaLayer* sl = schema->findLayer(layer)) {
            for (const Core::Model::SchemaColumn& c : sl->columns) {
                const bool calculated = campCalculat && campCalculat->first == c.name;
                if (calculated) calculatedColumns.push_back(c.name);
                templateColumns.push_back(
                    json{{"name", c.name}, {"gdalType", c.typeName}, {"calculated", calculated}, {"vocabKey", ""}});
            }
        }
    }

    const std::string codeColumn(Zonare::ColoanaCod(layer));
    const std::string* roomNo = textAttr(read->attributes, "zone:roomNoStr");
    const bool traditional = codeColumn == "Cod_ZF" && roomNo && !roomNo->empty() && !Zonare::EsteCodOficial(*roomNo);
    const std::string* over = textAttr(read->attributes, "zone:codZfOverride");

    json readonlyColumns = json::array();
    json readonlyReasons = json::object();
    auto marcheaza = [&](const std::string& column, const char* reason) {
        if (column.empty() || readonlyReasons.contains(column)) return;
        readonlyColumns.push_back(column);
        readonlyReasons[column] = reason;
    };
    marcheaza(codeColumn, "code");
    marcheaza(std::string(Zonare::ColoanaTip(layer)), "type");
    if (campCalculat) marcheaza(campCalculat->first, "measured");
    for (const auto& [name, value] : calc.items()) marcheaza(name, "measured");
    for (const std::string& c : calculatedColumns) marcheaza(c, "measured");
    if (traditional) {
        marcheaza("Cod_SZF", "subzone");
        marcheaza("Tip_SZF", "subzone");
    }

    data["calc"] = std::move(calc);
    data["templateColumns"] = std::move(templateColumns);
    data["codeColumn"] = codeColumn;
    data["codeIsTraditional"] = traditional;
    data["codZfOverride"] = over ? *over : std::string();
    data["readonlyColumns"] = std::move(readonlyColumns);
    data["readonlyReasons"] = std::move(readonlyReasons);
    return okReply(std::move(data));
}

json JsBridgeRouter::handleSetAttributes(const json& request) {
    json identity = rulepackIdentity();
    const std::string text = stringParam(request, "featureUuid");
    if (text.empty()) return cuIdentitate(errorReply("E_INVALID", "featureUuid is required"), identity);
    const auto uuid = parseUuid(text);
    if (!uuid) return cuIdentitate(errorReply("E_INVALID", "featureUuid is not a valid UUID"), identity);
    const json* attributes = detail::member(request, "attributes");
    if (!attributes || !attributes->is_object())
        return cuIdentitate(errorReply("E_INVALID", "attributes must be an object"), identity);
    if (auto s = in_.features.setAttributes(*uuid, Core::Model::attrsFromJson(*attributes)); !s)
        return cuIdentitate(dupaCod(s.error(), {{9, "E_NOT_FOUND"}, {12, "E_INVALID"}}, "E_SAVE_FAILED", false),
                            identity);
    return okReply(identitateCu(std::move(identity), *uuid));
}

json JsBridgeRouter::handleSetZoneCode(const json& request) {
    json identity = rulepackIdentity();
    const std::string text = stringParam(request, "featureUuid");
    if (text.empty()) return cuIdentitate(errorReply("E_INVALID", "featureUuid is required"), identity);
    const auto uuid = parseUuid(text);
    if (!uuid) return cuIdentitate(errorReply("E_INVALID", "featureUuid is not a valid UUID"), identity);
    const std::string cod = stringParam(request, "cod");
    if (cod.empty()) return cuIdentitate(errorReply("E_INVALID", "cod is required"), identity);
    const std::optional<std::string> denumire = detail::optionalStringParam(request, "denumire");
    std::optional<std::string_view> name;
    if (denumire) name = *denumire;
    if (auto s = in_.features.setZoneCode(*uuid, cod, name); !s)
        return cuIdentitate(dupaCod(s.error(), {{9, "E_NOT_FOUND"}, {12, "E_INVALID"}}, "E_SAVE_FAILED", true),
                            identity);
    return okReply(identitateCu(std::move(identity), *uuid));
}

json JsBridgeRouter::handleSetZoneCodeOverride(const json& request) {
    json identity = rulepackIdentity();
    // Kept as the pages know it: a malformed UUID is answered like a missing one.
    const auto uuid = parseUuid(stringParam(request, "featureUuid"));
    if (!uuid) return cuIdentitate(errorReply("E_INVALID", "featureUuid is required"), identity);
    if (auto s = in_.features.setZoneCodeOverride(*uuid, stringParam(request, "codZf")); !s)
        return cuIdentitate(dupaCod(s.error(), {{9, "E_NOT_FOUND"}, {12, "E_INVALID"}}, "E_SAVE_FAILED", false),
                            identity);
    return okReply(identitateCu(std::move(identity), *uuid));
}

json JsBridgeRouter::handleClassifySelection(const json& request) {
    std::string layer = stringParam(request, "schemaLayerId");
    if (layer.empty()) layer = "ZFPropusa";
    const std::string stampName = stringParam(request, "stampName");
    const std::string cod = stringParam(request, "cod");
    const std::string denumire = stringParam(request, "denumire");
    std::optional<Svc::FeatureService::ZoneNaming> naming;
    if (!cod.empty()) {
        naming.emplace();
        naming->cod = cod;
        if (!denumire.empty()) naming->denumire = denumire;
    }
    auto r = in_.features.classifySelection(layer, stampName, naming);
    if (!r) return dupaCod(r.error(), {{12, "E_INVALID"}, {9, "E_NOT_READY"}}, "E_SAVE_FAILED", true);
    json data = json::object();
    data["classified"] = r->classified;
    data["skipped"] = r->skipped;
    data["skippedAlreadyQv"] = r->skippedAlreadyQv;
    data["skippedGeometry"] = r->skippedGeometry;
    data["skippedUnreadable"] = r->skippedUnreadable;
    data["skippedNonAdoptable"] = r->skippedNonAdoptable;
    data["namedUuid"] = r->namedUuid;
    return okReply(std::move(data));
}

namespace {

// "featureUuid is required", "schemaLayerId is required", "featureUuid is not a valid UUID", in
// that order.
std::optional<json> verificaMutarea(const json& request, std::optional<Core::Uuid>& uuid, std::string& layer) {
    const std::string text = stringParam(request, "featureUuid");
    if (text.empty()) return errorReply("E_INVALID", "featureUuid is required");
    layer = stringParam(request, "schemaLayerId");
    if (layer.empty()) return errorReply("E_INVALID", "schemaLayerId is required");
    uuid = parseUuid(text);
    if (!uuid) return errorReply("E_INVALID", "featureUuid is not a valid UUID");
    return std::nullopt;
}

}  // namespace

json JsBridgeRouter::handleMoveZoneClass(const json& request) {
    std::optional<Core::Uuid> uuid;
    std::string layer;
    if (auto refuz = verificaMutarea(request, uuid, layer)) return std::move(*refuz);
    auto r = in_.features.moveZoneClass(*uuid, layer);
    if (!r) return dupaCod(r.error(), {{9, "E_NOT_FOUND"}, {12, "E_INVALID"}}, "E_SAVE_FAILED", true);
    json data = json::object();
    data["from"] = r->from;
    data["to"] = r->to;
    data["parts"] = r->parts;
    data["columnsGained"] = r->columnsGained;
    data["columnsDropped"] = r->columnsDropped;
    return okReply(std::move(data));
}

json JsBridgeRouter::handleDuplicateZoneClass(const json& request) {
    std::optional<Core::Uuid> uuid;
    std::string layer;
    if (auto refuz = verificaMutarea(request, uuid, layer)) return std::move(*refuz);
    auto r = in_.features.duplicateZoneToClass(*uuid, layer);
    if (!r) return dupaCod(r.error(), {{9, "E_NOT_FOUND"}, {12, "E_INVALID"}}, "E_SAVE_FAILED", false);
    json data = json::object();
    data["featureUuid"] = r->featureUuid.toString();
    data["from"] = r->from;
    data["to"] = r->to;
    data["parts"] = r->parts;
    data["columnsCarried"] = r->columnsCarried;
    data["columnsToFill"] = r->columnsToFill;
    return okReply(std::move(data));
}

json JsBridgeRouter::handleSetLayerDates(const json& request) {
    const std::string layer = stringParam(request, "schemaLayerId");
    if (layer.empty()) return errorReply("E_INVALID", "schemaLayerId is required");
    const std::optional<std::string> aprob = detail::optionalStringParam(request, "dataAprob");
    const std::optional<std::string> exp = detail::optionalStringParam(request, "dataExp");
    std::optional<std::string_view> a, e;
    if (aprob) a = *aprob;
    if (exp) e = *exp;
    auto r = in_.features.setLayerDates(layer, a, e);
    if (!r) return dupaCod(r.error(), {{12, "E_INVALID"}}, "E_SAVE_FAILED", false);
    json data = json::object();
    data["layer"] = r->layer;
    data["features"] = r->features;
    data["columnsWritten"] = r->columnsWritten;
    data["columnsIgnored"] = r->columnsIgnored;
    return okReply(std::move(data));
}

json JsBridgeRouter::handlePuneDataAprobarii(const json& request) {
    const std::string date = stringParam(request, "data");
    auto r = in_.features.puneDataAprobarii(date, "");
    if (!r) return dupaCod(r.error(), {{9, "E_NOT_FOUND"}, {12, "E_INVALID"}}, "E_SAVE_FAILED", true);
    in_.sync.setForceFlush();
    (void)in_.sync.flushNow();
    json data = json::object();
    data["data"] = date;
    data["zonePropuse"] = r->zonePropuse;
    data["zoneSuplimentare"] = r->zoneSuplimentare;
    return okReply(std::move(data));
}

json JsBridgeRouter::handleConturPlanCandidat(const json&) {
    auto r = in_.features.planOutlineCandidate();
    if (!r) return errorReply("E_NOT_READY", r.error().message);
    json data = json::object();
    data["looksLikeOutline"] = r->looksLikeOutline;
    data["hasPlanSpatial"] = r->hasPlanSpatial;
    data["others"] = r->others;
    data["contains"] = r->contains;
    return okReply(std::move(data));
}

}  // namespace QV::Addon::Ui

// The validation routes: the tier-1 run on request, the status and cursor answers, a template
// column's vocabulary, and the list of installed rule packs.

#include <string>

#include <nlohmann/json.hpp>

#include "acbridge/common/IAcHost.hpp"
#include "addon/app/PacheteReguli.hpp"
#include "addon/features/ValidationService.hpp"
#include "addon/ui/JsBridgeRouter.hpp"
#include "addon/ui/PachetFixat.hpp"
#include "addon/ui/Replies.hpp"

namespace QV::Addon::Ui {

using nlohmann::json;

json JsBridgeRouter::handleRunValidation(const json&) {
    auto run = in_.validation.runTier1();
    if (!run) {
        in_.host.setToolbarStatus(1, false);
        json reply = errorReply("E_NOT_READY", run.error().message);
        reply["data"] = rulepackIdentity();
        return reply;
    }
    in_.host.setToolbarStatus(run->green ? 2 : 3, true);
    json data = rulepackIdentity();
    data["validation"] = Svc::ValidationService::runResultJson(*run);
    return okReply(std::move(data));
}

json JsBridgeRouter::handleGetValidationStatus(const json&) {
    auto cursor = in_.validation.currentCursor();
    if (!cursor) return errorReply("E_NOT_READY", cursor.error().message);
    return okReply(Svc::ValidationService::cursorJson(*cursor));
}

json JsBridgeRouter::handleGetVerificarePeLoc(const json&) { return okReply(in_.validation.statusJson()); }

json JsBridgeRouter::handleGetVocabulary(const json& request) {
    // Read through the JSON library: a request that is no object, or a member that is no text,
    // throws here and the guard answers it.
    const std::string layer = request.value("layerId", std::string());
    const std::string column = request.value("column", std::string());
    if (layer.empty() || column.empty()) return errorReply("E_INVALID", "getVocabulary requires layerId and column");
    auto entries = in_.validation.vocabularyFor(layer, column);
    if (!entries) return errorReply(entries.error().codeNumber() == 9 ? "E_NOT_READY" : "E_INTERNAL", entries.error().message);
    json list = json::array();
    for (const auto& e : *entries) list.push_back(json{{"code", e.code}, {"label", e.label}, {"shortLabel", e.shortLabel}});
    return okReply(json{{"entries", std::move(list)}});
}

json JsBridgeRouter::handleListRulepacks(const json&) {
    return okReply(Svc::RulePacksJson(RadaciniPacheteGazda(in_.host)));
}

}  // namespace QV::Addon::Ui

#include "addon/ui/PachetFixat.hpp"

#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "addon/app/PacheteReguli.hpp"
#include "addon/regulations/AlegerePachet.hpp"
#include "addon/svc/ProjectService.hpp"

namespace QV::Addon::Svc {

nlohmann::json RulePacksJson(const Rules::PackRoots& roots) {
    const std::vector<Rules::PackSummary> packs = Rules::PackResolver::listInstalled(roots);
    nlohmann::json list = nlohmann::json::array();
    for (const Rules::PackSummary& p : packs) {
        nlohmann::json entry = nlohmann::json::object();
        entry["rulepackId"] = p.id;
        entry["planType"] = p.planType;
        entry["implicit"] = p.hasTemplate && bestPackForPlanType(packs, p.planType) == p.id;
        entry["hasTemplate"] = p.hasTemplate;
        entry["templateVersion"] = p.templateVersion;
        entry["validatorLine"] = p.validatorLine;
        list.push_back(std::move(entry));
    }
    return nlohmann::json{{"rulepacks", std::move(list)}};
}

}  // namespace QV::Addon::Svc

namespace QV::Addon::Ui {

namespace {

// The listed pack whose id is the pinned one, byte for byte.
std::optional<Rules::PackSummary> pinnedSummary(const AcBridge::IAcHost& host, Svc::ProjectService& project) {
    auto pins = project.loadPins();
    if (!pins || pins->rulepackId.empty()) return std::nullopt;
    for (Rules::PackSummary& p : Rules::PackResolver::listInstalled(RadaciniPacheteGazda(host)))
        if (p.id == pins->rulepackId) return std::move(p);
    return std::nullopt;
}

}  // namespace

Core::Status ensureRulepackPinned(const AcBridge::IAcHost& host, Svc::ProjectService& project) {
    auto pins = project.loadPins();
    if (!pins) return Core::fail(std::move(pins.error()));
    if (!pins->rulepackId.empty()) return {};
    const std::string chosen = Svc::defaultPackId(Rules::PackResolver::listInstalled(RadaciniPacheteGazda(host)));
    if (chosen.empty())
        return Core::fail(Core::ErrorCode::NotFound, "nu e instalat niciun set de reguli cu sablon",
                          "ensureRulepackPinned");
    if (auto guid = project.projectGuid(); !guid) return Core::fail(std::move(guid.error()));
    auto fresh = project.loadPins();
    if (!fresh) return Core::fail(std::move(fresh.error()));
    fresh->rulepackId = chosen;
    fresh->schemaPackageId = chosen;
    return project.savePins(*fresh);
}

bool hasPinnedRulepack(Svc::ProjectService& project) {
    auto pins = project.loadPins();
    return pins && !pins->rulepackId.empty();
}

std::string pinnedPackPlanType(const AcBridge::IAcHost& host, Svc::ProjectService& project) {
    auto p = pinnedSummary(host, project);
    return p ? p->planType : std::string();
}

std::string pinnedPackTemplateVersion(const AcBridge::IAcHost& host, Svc::ProjectService& project) {
    auto p = pinnedSummary(host, project);
    return p ? p->templateVersion : std::string();
}

bool isPuzOrPud(std::string_view planType) { return planType == "PUZ" || planType == "PUD"; }

}  // namespace QV::Addon::Ui

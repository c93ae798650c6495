#include "addon/ui/PachetFixat.hpp"

#include "addon/app/PacheteReguli.hpp"
#include "addon/regulations/AlegerePachet.hpp"
#include "addon/svc/ProjectService.hpp"
#include "rules/PackResolver.hpp"

namespace QV::Addon::Ui {

Core::Status ensureRulepackPinned(const AcBridge::IAcHost& host, Svc::ProjectService& project) {
    auto pins = project.loadPins();
    if (!pins) return Core::fail(std::move(pins.error()));
    if (!pins->rulepackId.empty()) return {};
    const std::string chosen = Svc::defaultPackId(Rules::PackResolver::listInstalled(RadaciniPacheteGazda(host)));
    if (chosen.empty())
        return Core::fail(Core::ErrorCode::NotFound, "nu e instalat niciun set de reguli cu sablon", "ensureRulepackPinned");
    // The GUID first: asking for it may store the pins once.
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
    auto pins = project.loadPins();
    if (!pins || pins->rulepackId.empty()) return {};
    for (const auto& pack : Rules::PackResolver::listInstalled(RadaciniPacheteGazda(host)))
        if (pack.id == pins->rulepackId) return pack.planType;
    return {};
}

bool isPuzOrPud(std::string_view planType) { return planType == "PUZ" || planType == "PUD"; }

}  // namespace QV::Addon::Ui

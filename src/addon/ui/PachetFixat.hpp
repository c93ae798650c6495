#pragma once
// The rule pack a project pins, as the route handlers ask about it: pinning the best installed
// pack with a template when the project has none, and small questions about the pinned pack.
// Packs are always listed through `Rules::PackResolver` under the add-on's pack roots; a stored id
// is only compared with the ids listed there. Main thread; no state.

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/Error.hpp"
#include "rules/PackResolver.hpp"

namespace QV::AcBridge {
class IAcHost;
}
namespace QV::Addon::Svc {
class ProjectService;

// {"rulepacks": [{"rulepackId", "planType", "implicit", "hasTemplate", "templateVersion",
// "validatorLine"}]}, one entry per installed pack in listing order; "implicit" marks the pack
// that would be chosen for its own plan type.
nlohmann::json RulePacksJson(const Rules::PackRoots& roots);
}  // namespace QV::Addon::Svc

namespace QV::Addon::Ui {

// When the pins load and name no rule pack: pins the installed pack chosen by
// `Svc::defaultPackId` (rulepackId and schemaPackageId), giving the project its GUID first.
// Code 9 "nu e instalat niciun set de reguli cu sablon" when no installed pack has a template;
// the pins' load or save error otherwise.
Core::Status ensureRulepackPinned(const AcBridge::IAcHost& host, Svc::ProjectService& project);
// The pins load and name a rule pack.
bool hasPinnedRulepack(Svc::ProjectService& project);
// The planType / templateVersion of the installed pack whose id is the pinned one; empty text
// when nothing is pinned, the pins cannot be read or that pack is not listed (replaced, removed).
std::string pinnedPackPlanType(const AcBridge::IAcHost& host, Svc::ProjectService& project);
std::string pinnedPackTemplateVersion(const AcBridge::IAcHost& host, Svc::ProjectService& project);
// Exactly "PUZ" or "PUD".
bool isPuzOrPud(std::string_view planType);

}  // namespace QV::Addon::Ui

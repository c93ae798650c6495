#pragma once
// Small questions about the rule pack a project is pinned to, and the pinning of one when an
// import or an export needs a template and the project has none yet.

#include <string>
#include <string_view>

#include "core/Error.hpp"

namespace QV::AcBridge {
class IAcHost;
}
namespace QV::Addon::Svc {
class ProjectService;
}

namespace QV::Addon::Ui {

// Pins the best installed pack with a template (a "PUZ" pack first) when the pins name none.
// Code 9 "nu e instalat niciun set de reguli cu sablon" when no pack qualifies; the pins' load or
// save error otherwise.
Core::Status ensureRulepackPinned(const AcBridge::IAcHost& host, Svc::ProjectService& project);
// The pins load and name a pack.
bool hasPinnedRulepack(Svc::ProjectService& project);
// The plan type of the installed pack the pins name; empty when none is named or installed.
std::string pinnedPackPlanType(const AcBridge::IAcHost& host, Svc::ProjectService& project);
// Exactly "PUZ" or "PUD".
bool isPuzOrPud(std::string_view planType);

}  // namespace QV::Addon::Ui

#pragma once
// The named command "ReadRegulation": the project's local (RLU) and detailed (RLUD) regulation
// rows for automation and the assistant, read from the project's row objects without changing
// anything.

#include <filesystem>
#include <functional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/Error.hpp"

namespace QV::AcBridge {
class ICommandRegistrar;
}
namespace QV::Store {
class WorkingStore;
}

namespace QV::Addon::Svc {

class ProjectService;
class RegulationService;

// Registers "ReadRegulation" (parameters ignored). Success: {"ok": true, "data": identity with
// "rlu" and "rlud"}. A failed listing answers "E_READ_FAILED" with its message and the identity
// as "data"; row objects that do not decode answer "E_READ_FAILED" naming them, with the
// readable rows in "data". Both services must outlive the registration.
Core::Status RegisterReadRegulation(AcBridge::ICommandRegistrar& registrar, RegulationService& regulation,
                                    ProjectService& project);

// The project status the check starts from ({"ready", "projectGuid", "rulepackId", "uat", ...});
// null when it cannot be had.
using StatusFn = std::function<nlohmann::json()>;
// A fresh tier-1 validation of the plan, answered as the run's result object.
using Tier1Fn = std::function<Core::Result<nlohmann::json>()>;

// Registers "ReadProjectChecks": one snapshot of what a check of the plan by its sources
// ("mdlpa", "hg525", "protection", "permits") needs. The pinned pack id of the status is only
// matched against the installed packs under `packRoots`; no path is formed from it.
Core::Status RegisterReadProjectChecks(AcBridge::ICommandRegistrar& registrar, StatusFn status,
                                       RegulationService& regulation, Tier1Fn tier1, Store::WorkingStore& store,
                                       std::vector<std::filesystem::path> packRoots);

}  // namespace QV::Addon::Svc

#pragma once
// The named command "ReadRegulation": the project's local (RLU) and detailed (RLUD) regulation
// rows for automation and the assistant, read from the project's row objects without changing
// anything.

#include "core/Error.hpp"

namespace QV::AcBridge {
class ICommandRegistrar;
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

}  // namespace QV::Addon::Svc

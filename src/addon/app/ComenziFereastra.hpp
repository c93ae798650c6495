#pragma once
// The window commands: named commands that start a feature in its own palette, mostly on behalf
// of the assistant. Each passes its parameters to the feature's hook object from the host-services
// table and answers the hook's answer unchanged; without the hook it answers "E_UNAVAILABLE".

#include "core/Error.hpp"

namespace QV::AcBridge {
class ICommandRegistrar;
struct HostServices;
}  // namespace QV::AcBridge

namespace QV::Addon {

// Registers them in their fixed order; the first refusal ends it and is answered.
Core::Status InregistreazaComenziFereastra(AcBridge::ICommandRegistrar& registrar,
                                           const AcBridge::HostServices& services);

}  // namespace QV::Addon

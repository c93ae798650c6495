#pragma once
// The window commands: named commands that start a feature in its own palette, mostly on behalf
// of the assistant. Each passes its parameters to the feature's hook object from the host-services
// table and answers the hook's answer unchanged; without the hook it answers "E_UNAVAILABLE".

#include <functional>

#include "core/Error.hpp"

namespace QV::AcBridge {
class ICommandRegistrar;
struct HostServices;
}  // namespace QV::AcBridge

namespace QV::Addon::Svc {
class IUrcareGhid;
}

namespace QV::Addon {

// The application's upload service at the moment of a call; null when it has none.
using UrcareCurenta = std::function<Svc::IUrcareGhid*()>;

// Registers them in their fixed order; the first refusal ends it and is answered. The two upload
// commands ask `urcare` for the service at each call (none without it).
Core::Status InregistreazaComenziFereastra(AcBridge::ICommandRegistrar& registrar,
                                           const AcBridge::HostServices& services, UrcareCurenta urcare = {});

}  // namespace QV::Addon

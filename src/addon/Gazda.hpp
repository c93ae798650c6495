#pragma once
// The host the add-on runs in, handed over once by the binding before any entry function runs.

namespace QV::Host {
class Host;
}

namespace QV::Addon {

// Null until the host has bound the add-on.
Host::Host* Gazda();
void SeteazaGazda(Host::Host* gazda);

}  // namespace QV::Addon

#pragma once
// Mirroring and resizing plan elements with the host's own edit, and why an element is left out.

#include <string>

#include "acbridge/common/AcGuid.hpp"
#include "acbridge/common/IAcHost.hpp"

namespace QV::Host {
class Host;
}

namespace QV::AcBridge {

using CerereEditare = IAcHost::CerereEditare;
using RezultatEditare = IAcHost::RezultatEditare;

// Empty when this user can edit the element now; otherwise the English reason, checked in this
// order: missing, on a locked layer, on a hidden layer, locked or held by a colleague.
std::string DeCeNuSeEditeaza(Host::Host& host, const AcGuid& element);

}  // namespace QV::AcBridge

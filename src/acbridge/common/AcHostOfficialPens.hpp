#pragma once
// The add-on's own pen set with the official colours of the planning standard, applied to the
// views that carry the sheets: its state, putting it on and taking it off again.

#include "acbridge/common/IAcHost.hpp"
#include "core/Error.hpp"

namespace QV::Host {
class Host;
}

namespace QV::AcBridge {

using CeCuloriOficiale = IAcHost::CeCuloriOficiale;
using CreionOficial = IAcHost::CreionOficial;
using CuloriOficiale = IAcHost::CuloriOficiale;
using StareCuloriOficiale = IAcHost::StareCuloriOficiale;

// The state of the request's pen set and views; `partajat` is left false.
Core::Result<StareCuloriOficiale> IndexulSetului(Host::Host& host, const CuloriOficiale& cerere);

namespace Creioane {
// Creates or updates the pen set with the official pens and applies it to the views; the state
// read afterwards. Must run inside an undo step.
Core::Result<StareCuloriOficiale> Pune(Host::Host& host, const CuloriOficiale& cerere);
// Gives the views another pen set of the project and deletes the add-on's set; the state read
// afterwards. Must run inside an undo step.
Core::Result<StareCuloriOficiale> Scoate(Host::Host& host, const CuloriOficiale& cerere);
}  // namespace Creioane

}  // namespace QV::AcBridge

#pragma once
// The add-on's own pen set with the official colours of the planning standard and the plan view
// that shows it: its state, putting it on and taking it off again.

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

// The state of the request's pen set and of the views that carry the request's view name (in any
// folder of the view map); `vedereRamasa`, `setNou`, `vedereNoua` and `proiectPartajat` are left
// false.
Core::Result<StareCuloriOficiale> IndexulSetului(Host::Host& host, const CuloriOficiale& cerere);

namespace Creioane {
// Creates or updates the pen set with the official pens, creates the named view of the floor plan
// when the project has none and puts the set on every named view; the state read afterwards, with
// `setNou` and `vedereNoua` telling what was created. Must run inside an undo step.
Core::Result<StareCuloriOficiale> Pune(Host::Host& host, const CuloriOficiale& cerere);
// Gives the named views that use the set another pen set of the project (the current one when it
// is another) and deletes the add-on's set; the views stay. The state read afterwards, with
// `vedereRamasa` true when named views are left. Must run inside an undo step.
Core::Result<StareCuloriOficiale> Scoate(Host::Host& host, const CuloriOficiale& cerere);
}  // namespace Creioane

}  // namespace QV::AcBridge

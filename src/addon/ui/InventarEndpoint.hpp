#pragma once
// The coordinate-inventory route "inventarCoordonate", mounted after the router's routes on every
// pane. It builds its own error replies and has no guard; until the coordinate inventory is in
// this build it answers that it is not available.

#include "acbridge/pane/IBrowserPane.hpp"

namespace QV::Addon::Ui {

void mountInventarEndpoint(AcBridge::IBrowserPane& pane);

}  // namespace QV::Addon::Ui

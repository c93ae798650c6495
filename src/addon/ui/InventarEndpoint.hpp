#pragma once
// The coordinate-inventory route "inventarCoordonate", mounted after the router's routes on every
// pane with the application's inventory service captured. It has no guard: the handler builds its
// own replies and lets no exception out.

#include <nlohmann/json_fwd.hpp>

#include "acbridge/pane/IBrowserPane.hpp"

namespace QV::Addon::Svc {
class InventarService;
}

namespace QV::Addon::Ui {

// The service must outlive every call through the pane.
void mountInventarEndpoint(AcBridge::IBrowserPane& pane, Svc::InventarService& inventar);

// {"ok": true, "data": the sixteen figures} of the selected parcel's inventory; "E_INVENTAR" with
// the service's message when it refuses, "E_INTERNAL" for an exception. The request is not read.
nlohmann::json handleInventarCoordonate(Svc::InventarService& inventar, const nlohmann::json& request);

}  // namespace QV::Addon::Ui

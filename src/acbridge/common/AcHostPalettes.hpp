#pragma once
// The add-on's palettes and windows that the host interface opens belong to the parts of the
// add-on that draw them; each of those fills its entry here when it starts. The host interface
// only forwards to them, and an entry that nobody filled does nothing.

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "acbridge/common/IAcHost.hpp"

namespace QV::Host {
struct LibParam;
}

namespace QV::AcBridge {

struct FerestreAddOn {
    std::function<void(std::string_view ruta)> paletaOpenAt;          // the main web palette
    std::function<void()> toolbarOpen;                               // hide when shown, else show
    std::function<void(std::uint8_t status)> toolbarSetStatus;       // 0, 1 or 2
    std::function<void(bool enabled)> toolbarSetItemsEnabled;
    std::function<void(std::uint8_t mark)> toolbarSetMark;
    std::function<void(std::string_view ruta)> suprafataOpenAt;      // the surface web palette
    std::function<void()> suprafataClose;
    std::function<void()> parcelaRun;                                // the parcel tool window
    std::function<void()> exportRun;                                 // the export window
    std::function<void(std::string_view fisier)> importDeschideCuFisier;   // "" : no file chosen
};

// The one registry of the process; filled and read on the main thread only.
FerestreAddOn& Ferestre();

// One record per host parameter, in the host's order.
std::vector<IAcHost::ParametruPiesa> ParametriiPiesei(std::span<const Host::LibParam> params);

}  // namespace QV::AcBridge

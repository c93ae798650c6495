#pragma once
// What the toolbar's buttons start. Every tool belongs to a feature of its own; the feature puts its
// entry point here when it starts, and a button whose entry is empty does nothing.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace QV::AcBridge {

// One entry of the zones-and-lines flyout, as the zones-and-lines controller offers it for the
// current selection.
struct IntrareSageata {
    std::string eticheta;
    bool inert = false;          // a heading: shown, never runs anything
    bool disponibil = true;      // may be chosen
    bool separator = false;      // a separator line goes before it
    std::optional<std::uint16_t> operatie;   // none: the entry only opens the palette
};

struct ToolbarTinte {
    std::function<void()> parcela;                                   // the parcel palette
    std::function<void()> inventarCoordonate;                        // coordinate table of the selected parcel
    std::function<void(const std::filesystem::path&)> importFisier;  // import palette; empty path: no file
    std::function<void()> exportPaleta;                              // export palette
    std::function<void()> cotaCoordonate;                            // Stereo 70 coordinate dimension
    std::function<void(std::optional<double>)> caroiaj;              // grid; no step from the button, 0 automatic
    std::function<void()> zoneLinii;                                 // zones-and-lines palette
    std::function<std::vector<IntrareSageata>()> operatiiZoneLinii;  // the flyout's entries
    std::function<void(std::optional<std::uint16_t>)> comandaZoneLinii;   // a chosen flyout entry
    std::function<void()> semnare;                                   // signing palette
    std::function<void()> spune;                                     // classification palette
    std::function<void()> ghid;                                      // step-by-step guide
    std::function<void()> traseu;                                    // vehicle-route tool
    std::function<void()> randare;                                   // render palette
    std::function<void()> asistent;                                  // assistant palette
};

// The process-wide entries; read and changed on the main thread only.
ToolbarTinte& TinteleToolbarului();

}  // namespace QV::AcBridge

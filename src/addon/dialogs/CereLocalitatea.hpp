#pragma once
// Asking the user for the plan's locality before a hand-over, an export or an import.
//
// The locality window comes with the geodetic tools; until then the question answers where the
// user sets the locality instead (the plan limit's attributes). Tests put a scripted answer in its
// place.

#include <functional>
#include <string>
#include <string_view>

namespace QV::AcBridge {

struct RezultatLocalitate {
    // The locality and position of the plan were set.
    bool ok = false;
    // The user closed the window without choosing.
    bool cancelled = false;
    // For the user; may be empty.
    std::string message;
};

// Receives the reason shown to the user ("ca să poți preda" / "so you can hand over the package" …).
using IntrebareLocalitate = std::function<RezultatLocalitate(std::string_view motiv)>;

RezultatLocalitate CereLocalitatea(std::string_view motiv);

// Replaces the question and answers the previous one; an empty function restores the default.
IntrebareLocalitate PuneIntrebareaLocalitatii(IntrebareLocalitate intrebare);

}  // namespace QV::AcBridge

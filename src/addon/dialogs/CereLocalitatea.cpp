#include "addon/dialogs/CereLocalitatea.hpp"

#include <utility>

#include "addon/dialogs/TexteComune.hpp"

namespace QV::AcBridge {

namespace {

// Main thread only, like the windows that ask.
IntrebareLocalitate& intrebareaLocalitatii() {
    static IntrebareLocalitate intrebare;
    return intrebare;
}

}  // namespace

RezultatLocalitate CereLocalitatea(std::string_view motiv) {
    if (const auto& intrebare = intrebareaLocalitatii()) return intrebare(motiv);
    return {false, false, TextBilingv("", {"Alegerea localității nu e în acest build.", "Choosing the locality is not in this build."})};
}

IntrebareLocalitate PuneIntrebareaLocalitatii(IntrebareLocalitate intrebare) {
    return std::exchange(intrebareaLocalitatii(), std::move(intrebare));
}

}  // namespace QV::AcBridge

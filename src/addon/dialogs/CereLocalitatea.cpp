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
    // Without the window, the way that is there: the plan limit's own attributes.
    return {false, false,
            TextBilingv("", {"Planul n-are localitate: completează județul, UAT-ul și SIRUTA în atributele limitei "
                             "planului, apoi reia.",
                             "The plan has no locality: fill in the county, the UAT and the SIRUTA code in the "
                             "attributes of the plan limit, then try again."})};
}

IntrebareLocalitate PuneIntrebareaLocalitatii(IntrebareLocalitate intrebare) {
    return std::exchange(intrebareaLocalitatii(), std::move(intrebare));
}

}  // namespace QV::AcBridge

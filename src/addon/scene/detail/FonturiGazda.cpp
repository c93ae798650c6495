#include "addon/scene/detail/FonturiGazda.hpp"

#include <string>

#include "api/Drawing.hpp"

namespace QV::AcBridge::detail {

StilGazda StilPentru(FontPaleta font) {
    switch (font) {
        case FontPaleta::Mic: return {kMarimeMica, false};
        case FontPaleta::MicBold: return {kMarimeMica, true};
        case FontPaleta::Bold:
        case FontPaleta::Titlu: return {kMarimeNormala, true};
        default: return {kMarimeNormala, false};
    }
}

StilGazda StilTitlu() { return {kMarimeNormala * kScaraTitlu, true}; }

double LatimeGazda(std::string_view text, FontPaleta font) {
    // A context of its own per call: a lasting one would outlive the host's font caches at exit.
    // Widths are cached by the palettes, so this runs once per text and font.
    const StilGazda stil = StilPentru(font);
    return Host::DrawingContext(1, 1).measureText(std::string(text), stil.marime, stil.bold).width;
}

}  // namespace QV::AcBridge::detail

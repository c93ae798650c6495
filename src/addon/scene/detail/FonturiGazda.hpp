#pragma once
// The host text styles behind the palette fonts, and the host's measure for code that has no
// drawing context at hand (layout happens before any repaint).

#include <string_view>

#include "addon/scene/ScenaPal.hpp"

namespace QV::AcBridge::detail {

struct StilGazda {
    double marime = 0;  // pixels
    bool bold = false;
};

inline constexpr double kMarimeMica = 11;
inline constexpr double kMarimeNormala = 13;
inline constexpr double kScaraTitlu = 1.2;

// Small, small bold, normal and bold; the title is measured as bold and scaled by the caller, and
// any other value is normal.
StilGazda StilPentru(FontPaleta font);
// The title's own style: bold at 1.2 times the normal size.
StilGazda StilTitlu();

// The host's width of a well-formed text in the font's own style (the title as bold).
double LatimeGazda(std::string_view text, FontPaleta font);

}  // namespace QV::AcBridge::detail

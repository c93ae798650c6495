#pragma once
// Small text functions of the custom-drawn palettes: the ellipsis cut, bilingual string tables
// and the line-end conversions around the host's text edits (which use CR LF; scenes use LF).

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "addon/scene/ScenaPal.hpp"

namespace QV::AcBridge {

// A palette's text width in pixels for a text in one of its fonts (normally served from the
// palette's width cache).
using MasuraText = std::function<float(std::string_view, FontPaleta)>;

// The text when it fits `latimeMaxima`, else its longest cut (by whole characters, trailing blanks
// dropped) that fits with "…" behind it, else "…" alone even when that is wider.
std::string ScurteazaTextul(std::string_view text, FontPaleta font, float latimeMaxima, const MasuraText& masura);

struct RandTabel {
    std::string_view cheie;
    std::string_view ro;
    std::string_view en;
};

// The row's text in the interface language; the key itself when no row has it.
std::string TextDinTabel(std::span<const RandTabel> tabel, std::string_view cheie);

// Text read from a host text edit: CR LF and lone CR become LF, then the text is cut to the
// palettes' limit of 4000 UTF-16 units without splitting a character.
std::string TextDinEditare(std::string_view text);
// Text for a host text edit: a CR before every LF (a CR LF already there becomes CR CR LF).
std::string TextPentruEditare(std::string_view text);

}  // namespace QV::AcBridge

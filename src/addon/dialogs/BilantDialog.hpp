#pragma once
// The territorial balance as a modal table: one row per functional zone with its existing and
// proposed area and their shares, the total row, and notes on the units and on what the hand-over
// writes. The caller fetches and reads the balance and composes the heading; the dialog only lays
// them out, and its own texts are Romanian in both interface languages.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "addon/dialogs/GrupeazaMiile.hpp"

namespace QV::AcBridge {

struct BilantTeritorial;
struct RandBilant;

// Where everything goes, computed before the window is made (pixels; a text line is 18 high).
struct AspectBilant {
    static constexpr std::int32_t kLatime = 544;

    bool tabel = false;                  // a usable balance with at least one row
    std::vector<std::string> noteSus;    // the units note (table only)
    std::vector<std::string> mesaj;      // why there is no table (no table only)
    std::vector<std::string> noteJos;    // coverage remarks, then the hand-over note (table only)
    std::int32_t yNoteSus = 28;
    std::int32_t yColoane = 28;          // column titles
    std::int32_t yLista = 0;
    std::int32_t inaltimeLista = 0;
    std::int32_t randuriVizibile = 0;
    std::int32_t yTotal = 0;
    std::int32_t yMesaj = 28;
    std::int32_t yNoteJos = 0;
    std::int32_t yButon = 0;
    std::int32_t inaltime = 0;           // of the window's client area
};

AspectBilant AsazaBilantul(const BilantTeritorial& bilant, std::string_view esec);

// Column 1 of a row: code, two blanks and name, or whichever of them is not empty.
std::string TextZonaBilant(const RandBilant& rand);

class BilantDialog {
public:
    // Builds the dialog, runs it until the user closes it, destroys it. Needs the host.
    static void Arata(const std::string& antet, const BilantTeritorial& bilant, const std::string& esec);
};

}  // namespace QV::AcBridge

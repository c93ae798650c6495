#pragma once
// The seven geometry operations a planner can run on a selection of zones, lines, context parcels
// and drawn polylines: their wire names, labels and palette groups, whether a selection fits one,
// and the hint keys that say what the selection still lacks.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QV::Core::Zone {

enum class Operatie : std::uint8_t {
    combine = 0,
    combineToNew = 1,
    splitByLine = 2,
    extendToLine = 3,
    subtractCorridor = 4,
    corridorFromAxis = 5,
    bandFromArea = 6,
};

}  // namespace QV::Core::Zone

namespace QV::Zone {

using Core::Zone::Operatie;

struct GrupOperatii {
    std::string name;
    std::vector<Operatie> operatii;
};

// The counts of a selection as the summary gives them; "other" counts selected elements of no
// operand kind.
struct Numaratori {
    std::int32_t zones = 0;
    std::int32_t lines = 0;
    std::int32_t context = 0;
    std::int32_t polylines = 0;
    std::int32_t other = 0;
};

// "combine" … "bandFromArea"; empty for a value outside the enumeration.
std::string_view NumeOperatie(Operatie operatie);
// Exact, case-sensitive.
std::optional<Operatie> OperatieDinNume(std::string_view nume);
// In the interface language; empty for a value outside the enumeration.
std::string EtichetaOperatie(Operatie operatie);
// "zones", "context", "line", "protect", with their operations, built once.
const std::vector<GrupOperatii>& GrupuriOperatii();

bool SelectiaPotriveste(Operatie operatie, const Numaratori& n);
// Keys of the palette's text table; for counts that are not negative the list is empty exactly
// when the selection fits.
std::vector<std::string> MesajeSelectie(Operatie operatie, const Numaratori& n);

}  // namespace QV::Zone

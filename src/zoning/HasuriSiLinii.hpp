#pragma once
// Host-independent definitions of the official hatches and line types, built from a symbology
// style key ("hasura:romburi", "linie:intrerupta:LEA" …), with the name under which the element
// store finds or creates the host attribute. Built on demand; nothing is cached.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QV::Simbologie {

// One family of parallel hatch lines. plin and gol are 0 for a continuous line.
struct LinieHasura {
    double unghi = 0;  // degrees
    double pas = 0;    // distance between neighbouring lines
    double plin = 0;   // drawn piece
    double gol = 0;    // gap after a piece
    friend bool operator==(const LinieHasura&, const LinieHasura&) = default;
};

struct Hasura {
    std::string stil;
    std::string nume;  // prefixed
    std::vector<LinieHasura> linii;
    std::array<std::uint8_t, 8> model{};  // the host fill's 8 x 8 screen pattern, one byte per row

    std::optional<Hasura> take() { return std::optional<Hasura>(std::move(*this)); }
};

// A dash of length 0 draws a dot.
struct Liniuta {
    double lungime = 0;
    double pauza = 0;
    friend bool operator==(const Liniuta&, const Liniuta&) = default;
};

// In the frame of one period: x along the line from the period's start, y across it.
struct Segment {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    friend bool operator==(const Segment&, const Segment&) = default;
};

struct TipLinie {
    std::string stil;
    std::string nume;          // prefixed; empty for the solid line, which names no attribute
    std::int32_t fel = 0;      // 0 solid, 1 dashed, 2 symbol line
    double perioada = 0;       // length of one repeat
    double inaltime = 0;       // band across the line taken by the symbols; 0 for kinds 0 and 1
    std::vector<Liniuta> liniute;   // kind 1 only
    std::vector<Segment> segmente;  // kind 2 only

    std::optional<TipLinie> take() { return std::optional<TipLinie>(std::move(*this)); }
};

// All numbers are in the units of the host's fill and line-type definitions.
std::optional<Hasura> HasuraDinStil(std::string_view stil);
Hasura DefinitieHasura(std::string_view stil, std::string_view numeHasura, std::vector<LinieHasura> linii,
                       std::array<std::uint8_t, 8> model);
std::optional<TipLinie> TipLinieDinStil(std::string_view stil);
// A line lettered with `litere` ("LEA", "T" …) near the end of each period; nothing when a letter
// cannot be drawn.
std::optional<TipLinie> DefinitieTipLinie(std::string_view stil, bool intrerupta, std::string_view litere);
// Appends the strokes of one capital (A, E, G, L, S or T) drawn from x; false, appending nothing,
// for any other byte.
bool SegmenteTipLinie(char litera, double x, std::vector<Segment>& segmente);

}  // namespace QV::Simbologie

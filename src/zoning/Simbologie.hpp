#pragma once
// The graphic standard of order 1022 for urban-planning drawings: how every zone, protection area,
// network, road, water course and boundary is drawn (colour, outline, hatch, line type or symbol,
// official pen), held as constant tables, with the look-ups over them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace QV::Simbologie {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// One row of the symbology table. Texts view read-only static data and are never null.
// `stil` is a style key: "umplere", "contur", "benzi", "hasura:…", "linie:…", "simbol:…";
// `stilPropus` may also be "lipsa-in-ordin" (the order draws no proposed state).
struct Rand {
    std::string_view cheie;
    std::string_view grup;
    std::string_view cod;       // the ZF code, rows of "zonificare" only
    std::string_view varianta;  // "rutiera" … for ZF06, "individuale" … for ZF11
    std::string_view denumire;
    std::string_view stil;
    bool areCuloare = false;    // false only for the mixed zone, drawn as bands
    Rgb culoare;
    bool implicitPentruCod = false;
    std::int32_t creion = 0;        // 0: no pen
    std::int32_t creionPropus = 0;  // 0: no proposed pen
    std::string_view stilPropus;    // empty: no proposed style
};

struct Creion {
    std::int32_t numar = 0;
    Rgb culoare;
    std::string_view eticheta;  // the first row that uses the pen; a label, never looked up
};

// Pens primulCreion..ultimulCreion are the add-on's own; only the first 60 are defined, the rest
// stay reserved so that an element's official pen is recognised by range alone.
struct PaletaCreioane {
    std::span<const Creion> intrari;
    std::int32_t primulCreion = 181;
    std::int32_t ultimulCreion = 255;
};

// The 150 rows in their fixed order (look-ups answer the first match). Pointers into it stay
// valid for the life of the program.
std::span<const Rand> Tabel();
PaletaCreioane TabelCreioane();

// Null for an empty key or a key in no row.
const Rand* CautaDupaCheie(std::string_view cheie);
// The row of a ZF code (exact, case-sensitive) for the housing variant read from `text`: the row
// of that variant, else the code's default row, else its first row; null when the code has none.
const Rand* Cauta(std::string_view cod, std::string_view text);
// "individuale", "semicolective" or "colective" as the words of `text` say; nothing when they
// say none or contradict each other.
std::optional<std::string_view> VariantaLocuinte(std::string_view text);
// ASCII letters lowered, digits kept, Ț/ț/Ţ/ţ read as "t"; every other byte ends a word.
std::vector<std::string> Cuvinte(std::string_view text);
// The row's pen, 0 for an empty key or one in no row.
std::int32_t CreionDupaCheie(std::string_view cheie);

// "QV 1022 · ": the name prefix of every fill, line type and zone category the add-on creates
// from this standard, so that its own attributes are told apart from the user's.
std::string_view Prefix();
std::string NumeCuPrefix(std::string_view text);

}  // namespace QV::Simbologie

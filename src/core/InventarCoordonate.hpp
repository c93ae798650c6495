#pragma once
// The coordinate inventory of a parcel's outline: corners numbered clockwise from the northmost,
// their Stereo 70 coordinates (X = north, Y = east), side lengths, area and perimeter; written as
// a semicolon CSV and as the table that the inventory service draws in the project.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Geometry.hpp"

namespace QV::Core::InventarCoordonate {

struct Rand {
    std::int32_t numar = 0;  // from 1
    double nord = 0;         // metres: the vertex's y
    double est = 0;          // metres: the vertex's x
    double distanta = 0;     // metres, to the next corner (the last one back to the first)
    friend bool operator==(const Rand&, const Rand&) = default;
};

struct Rezultat {
    bool ok = false;
    std::string mesaj;  // why not, in the interface language, when ok is false
    std::vector<Rand> randuri;
    double arie = 0;           // the tabulated body: outer ring less its holes
    double perimetru = 0;      // the sum of the row distances
    double arieTotala = 0;     // every body (the same as arie for a line)
    double lungimeTotala = 0;  // every ring and line of the geometry
    std::uint32_t goluri = 0;  // holes of the tabulated body (not tabulated)
    std::int32_t corpuri = 1;  // parts of the geometry
};

struct TabelInventar {
    std::string nume;   // what the caller gives: the parcel's cadastral reference
    std::string titlu;
    std::vector<std::string> capete;            // column heads
    std::vector<std::vector<std::string>> randuri;  // four texts per row
    std::string linieArie;  // "S = … mp"
    std::string perimetru;
    std::string nota;       // possibly empty
};

// Shoelace over the points, closing edge included; positive counter-clockwise; 0 when empty.
double ArieSemnata(const std::vector<Geom::Point>& puncte);

struct Contur {
    std::vector<Geom::Point> puncte;  // the outer ring, its closing point dropped when closed
    std::uint32_t goluri = 0;
    double arie = 0;
    bool inchis = false;
};
// The part whose outer ring has the largest area (the earlier on ties).
Contur ConturulCorpuluiMare(const Geom::Geometry& g);

// Never fails: a geometry that cannot be inventoried gives ok false and a message.
Rezultat Puncte(const Geom::Geometry& g);

// "Nr;X_Nord;Y_Est;D_i_i1" lines ended by "\n"; empty when the inventory is not ok.
std::string Csv(const Rezultat& r);

// Only A–Z, a–z, 0–9, "-" and "_" of the reference survive, so the name can never leave the
// folder it is written to: "RO 123/4" gives "inventar-coordonate-RO1234.csv".
std::string NumeFisier(std::string_view referintaCadastrala);

// `arieRegistru` is the registered area in square metres, 0 when the parcel has none. Every field
// stays empty when the inventory is not ok.
TabelInventar Raport(const Rezultat& r, std::string_view nume, double arieRegistru);

// Rounded to hundredths (half away from zero of value × 100), point as decimal separator, no
// thousands separator: 345.678 gives "345.68".
std::string DouaZecimale(double v);

}  // namespace QV::Core::InventarCoordonate

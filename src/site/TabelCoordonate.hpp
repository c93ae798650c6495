#pragma once
// The sheet coordinate table of a parcel inventory, laid out in Stereo 70 plan metres: a cross
// with its number on every corner point and, east of the points, a ruled table of their
// coordinates in side-by-side blocks. Only geometry and texts: the caller makes the elements.

#include <cstdint>
#include <string>
#include <vector>

#include "core/Geometry.hpp"
#include "core/InventarCoordonate.hpp"

namespace QV::Site {

struct SegmentPlansa {
    Core::Geom::Point inceput;
    Core::Geom::Point sfarsit;
    friend bool operator==(const SegmentPlansa&, const SegmentPlansa&) = default;
};

struct TextPlansa {
    Core::Geom::Point loc;  // a cell's centre for a text in a cell
    std::string text;
    double marime = 0;      // millimetres on paper
    friend bool operator==(const TextPlansa&, const TextPlansa&) = default;
};

struct MarcajPunct {
    Core::Geom::Point punct;
    SegmentPlansa orizontala;  // west end first
    SegmentPlansa verticala;   // south end first
    Core::Geom::Point locNumar;
    std::string textNumar;     // nothing is drawn for an empty one
};

struct DesenTabelCoordonate {
    std::vector<MarcajPunct> marcaje;
    std::vector<TextPlansa> texte;
    std::vector<SegmentPlansa> segmente;
    std::int32_t blocuri = 0;
    bool desenat = true;          // false when the points exceed the capacity
    std::int32_t capacitate = 0;
};

// Lengths in millimetres on paper; the scale turns them into plan metres (mm × scale / 1000).
struct ParametriTabelCoordonate {
    double scara = 100;
    double bratCruce = 1.0;
    double departareNumar = 2.6;
    double marimeNumar = 3.0;
    double distantaTabel = 8.0;
    double inaltimeRand = 4.5;
    double marimeText = 2.5;
    double latimi[4] = {10.0, 22.0, 22.0, 18.0};
    double inaltimeMaxima = 250.0;
    std::int32_t blocuriMaxime = 6;
    double distantaBlocuri = 4.0;
};

// The y of the table's top edge and the height of one row, metres.
struct GeometrieRanduri {
    double sus = 0;
    double inaltime = 0;
};

// Places one text centred in one cell of row `rand` (0 the top row), between the x of two edges.
// An empty text adds nothing.
struct PuneCelula {
    DesenTabelCoordonate& tabel;
    const GeometrieRanduri& randuri;
    const ParametriTabelCoordonate& parametri;
    void operator()(std::int32_t rand, const std::string& text, double stanga, double dreapta) const;
};

// One inventory point: its number and its Stereo 70 coordinates.
struct PunctTabel {
    std::int32_t numar = 0;
    double nord = 0;
    double est = 0;
};

DesenTabelCoordonate AsazaTabelCoordonate(const std::vector<PunctTabel>& puncte, bool valide,
                                          const Core::InventarCoordonate::TabelInventar& continut,
                                          const ParametriTabelCoordonate& parametri);

// Greedy word wrap; lengths count UTF-8 characters. Width 0 counts as 1; an empty text gives none.
std::vector<std::string> RupeRanduri(const std::string& text, std::size_t latime);

}  // namespace QV::Site

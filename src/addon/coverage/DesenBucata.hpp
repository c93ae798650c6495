#pragma once
// The small drawing the coverage palette shows for one piece of the analysis: the piece filled and
// hatched inside a view box framed around it, with its first neighbouring zones and a label circle
// in each. Pure geometry in view units: the view is 1 wide, x to the right, y downwards.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "addon/coverage/AnalizaAcoperirii.hpp"
#include "core/Error.hpp"
#include "core/Geometry.hpp"

namespace QV::Repair {

struct ParametriDesen {
    double raport = 1.6;          // view width / height
    double latimeMinimaM = 12.0;  // smallest view width
    double margine = 1.6;         // the piece's envelope is enlarged by this to frame it
    double pasHasura = 0.04;      // hatch spacing, share of the view width
    double toleranta = 0.004;     // simplification and label tolerance, share of the view width
    std::uint64_t maxVecini = 4;
};

// The view box in Stereo 70 metres.
struct CadruDesen {
    double stanga = 0, jos = 0, latime = 0, inaltime = 0;
};

struct DesenForma {
    std::vector<Core::Geom::Ring> umplere;   // outlines to fill, holes opened by slits
    std::vector<Core::Geom::Ring> contur;    // every ring, to stroke
};

struct EtichetaDesen {
    double x = 0, y = 0, raza = 0;
};

struct DesenZona {
    DesenForma forma;
    std::optional<EtichetaDesen> eticheta;
};

struct Desen {
    double raport = 0;
    double latimeM = 0;
    std::vector<DesenZona> zone;   // entry k belongs to the piece's neighbour k
    DesenForma bucata;
    std::vector<std::array<double, 4>> hasura;   // x1, y1, x2, y2
};

Core::Result<Desen> DesenBucata(const Core::GeosContext& geos, const Bucata& bucata,
                                const std::vector<Core::Geom::Geometry>& zone, const ParametriDesen& parametri);

// A Polygon of one ring: (left, bottom), (right, bottom), (right, top), (left, top), (left, bottom).
Core::Geom::Geometry Dreptunghi(double stanga, double jos, double dreapta, double sus);

// The rings of a non-empty Polygon or MultiPolygon in view units (exteriors only when asked);
// rings of fewer than four points are left out.
std::vector<Core::Geom::Ring> ContururiInCadru(const Core::Geom::Geometry& g, const CadruDesen& cadru,
                                               bool doarExterioare);

// Fill and outline of a polygonal geometry; each hole is opened by a slit of half-width `a` from
// its highest point up past the view's top, so that the fill needs no holes.
DesenForma DeseneazaForma(const Core::GeosContext& geos, const Core::Geom::Geometry& g, const CadruDesen& cadru,
                          double a);

// The polygonal model geometry of a GEOS result (buffered by 0 when it is of another kind).
Core::Result<Core::Geom::Geometry> CaSuprafata(const Core::GeosGeometry& g);
bool EsteSuprafataNevida(const Core::Geom::Geometry& g);

}  // namespace QV::Repair

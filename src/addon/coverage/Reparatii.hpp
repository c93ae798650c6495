#pragma once
// Repairs of the zone cover, one piece of the coverage analysis at a time, and what they share:
// the refusal record, the tolerance, the verification of a new zone list against the old one, and
// small geometry measures. A repair never touches the store or the host: it returns the whole new
// zone list (or a refusal, which is an ordinary outcome); errors are left to the geometry engine.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "addon/coverage/AnalizaAcoperirii.hpp"
#include "core/Error.hpp"
#include "core/Geometry.hpp"
#include "core/geos/GeosGeometry.hpp"  // the triangle type of the strip split

namespace QV::Repair {

enum class MotivRefuz : std::int32_t {
    ZonaNeatinsaSchimbata = 0,
    ZonaDevenitaInvalida = 1,
    SuprafataSchimbata = 2,
    SuprapunereNoua = 3,
    BucataNepotrivita = 4,
    ZonaInvalida = 5,
    SuprapunereaARamas = 6,
    NiciunDrumVecin = 7,
    BuclaPreaMare = 8,
    RostFaraVecin = 9,
    DeplasarePreaMare = 10,
    GauraLipitaDeContur = 11,
};

struct Refuz {
    MotivRefuz motiv = MotivRefuz::ZonaNeatinsaSchimbata;
    std::uint64_t index = 0;   // the zone the refusal is about
    std::string text;          // Romanian explanation shown to the user
    friend bool operator==(const Refuz&, const Refuz&) = default;
};

// a and b are equal when |a - b| <= max(|a|, |b|) * relativa + absoluta.
struct Toleranta {
    double absoluta = 0.000001;
    double relativa = 0.000000001;
};

struct Reparatie {
    std::vector<Core::Geom::Geometry> zoneNoi;   // every zone after the repair, same order
    std::vector<std::uint64_t> atinse;            // the zones the repair changed
    std::optional<Refuz> refuz;
};

// Numbers in repair messages: printf's "%.9g".
std::string TextNumar(double valoare);

// Exact equality of kind, parts, rings and coordinates.
bool AceeasiForma(const Core::Geom::Geometry& a, const Core::Geom::Geometry& b);
bool EsteSuprafata(const Core::Geom::Geometry& g);
// Absolute area of a ring, closed or not.
double AriaInelului(const Core::Geom::Ring& inel);
// The geometry without polygon parts and holes smaller than `pragMp`; adds the drops to `numarate`.
Core::Geom::Geometry FaraInelePreaMici(const Core::Geom::Geometry& g, double pragMp, std::uint64_t& numarate);

Core::Result<Core::GeosGeometry> GeometrieValida(const Core::GeosContext& geos, const Core::Geom::Geometry& g);
Core::Result<double> ArieIntersectie(const Core::GeosGeometry& a, const Core::GeosGeometry& b);
Core::Result<std::uint64_t> NumarComponente(const Core::GeosContext& geos, const Core::GeosGeometry& g);
// Hausdorff distance between the two outlines.
Core::Result<double> DeplasareaConturului(const Core::GeosContext& geos, const Core::GeosGeometry& inainte,
                                          const Core::GeosGeometry& dupa);

Reparatie RefuzaReparatia(MotivRefuz motiv, std::uint64_t index, std::string text);

// Checks that a repair changed only what it was asked to: untouched zones identical, touched ones
// still valid surfaces, the covered area changed by `schimbareAsteptata` m², no new overlap.
// Empty: accepted.
Core::Result<std::optional<Refuz>> VerificaReparatia(const Core::GeosContext& geos,
                                                     const std::vector<Core::Geom::Geometry>& inainte,
                                                     const std::vector<Core::Geom::Geometry>& dupa,
                                                     const std::vector<std::uint64_t>& atinse,
                                                     double schimbareAsteptata, const Toleranta& toleranta);

// The clean-up every repaired outline passes; replaces `contur` by its cleaned form when accepted.
std::optional<Refuz> FaraTepi(Core::Geom::Geometry& contur, std::uint64_t index);

// Removes a loop from the self-crossing zone it was cut from.
Core::Result<Reparatie> ScoateBucla(const Core::GeosContext& geos, const std::vector<Core::Geom::Geometry>& zone,
                                    const Bucata& bucata, const Toleranta& toleranta);
// Gives the area two zones share to one of them (the second neighbour when `alDoileaPastreaza`).
Core::Result<Reparatie> ImparteSuprapunerea(const Core::GeosContext& geos,
                                            const std::vector<Core::Geom::Geometry>& zone, const Bucata& bucata,
                                            bool alDoileaPastreaza, const Toleranta& toleranta);

// Where a strip goes: to every neighbouring road zone ("ZF06"), or to one chosen neighbour.
struct TintaFasie {
    std::int32_t laDrumuri = 0;
    std::uint64_t zonaAleasa = 0;   // read only when laDrumuri is 0
};

// Gives a strip to the chosen neighbour or to every neighbouring road zone; `coduri` holds the
// zone-function code of each zone. Several road zones share the strip by triangles, each going
// to the road nearest its corners.
Core::Result<Reparatie> LipesteFasia(const Core::GeosContext& geos, const std::vector<Core::Geom::Geometry>& zone,
                                     const std::vector<std::string>& coduri, const Bucata& bucata,
                                     const TintaFasie& tinta, const Toleranta& toleranta);

// The ring with points added so that no segment is longer than `lungimeMaxima`.
Core::Geom::Ring IndesesteInelul(const Core::Geom::Ring& inel, double lungimeMaxima);
// Every ring of every part densified; one part gives a Polygon, others a MultiPolygon.
Core::Geom::Geometry IndesesteConturul(const Core::Geom::Geometry& g, double lungimeMaxima);

// The triangles (or triangle parts) of each target zone: a triangle whose corners lie nearest
// to different targets is cut at its side midpoints. One list per target, in target order.
Core::Result<std::vector<std::vector<Core::GeosGeometry>>> AtribuieTriunghiurile(
    const Core::GeosContext& geos, const std::vector<Core::Geom::Geometry>& zone,
    const std::vector<std::uint64_t>& tinte, const std::vector<Core::GeosGeometry::Triangle>& triunghiuri);

// The piece densified to `pas` m, triangulated (constrained Delaunay) and shared among the targets.
Core::Result<std::vector<std::vector<Core::GeosGeometry>>> ImparteInTriunghiuri(
    const Core::GeosContext& geos, const std::vector<Core::Geom::Geometry>& zone,
    const std::vector<std::uint64_t>& tinte, const Core::Geom::Geometry& bucata, double pas);

}  // namespace QV::Repair

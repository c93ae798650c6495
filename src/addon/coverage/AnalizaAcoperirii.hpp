#pragma once
// How the zones of one zoning layer cover the plan's limit: loops of self-crossing zones, gaps
// inside the limit (thin gaps, strips, wide gaps) and overlaps of two zones, each as a piece with
// its measures and the zones around it. A pure computation in the caller's GEOS context; nothing is
// kept between calls. Coordinates are Stereo 70 metres.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "core/Error.hpp"
#include "core/Geometry.hpp"

namespace QV::Core {
class GeosContext;
class GeosGeometry;
}  // namespace QV::Core

namespace QV::Repair {

struct ParametriAnaliza {
    double arieMinimaMp = 1e-6;   // smaller pieces are only counted (preaMici)
    double latimeRostM = 0.08;    // gaps vanishing under an inward buffer of half this are thin gaps
    double latimeFasieM = 2.0;    // ... of half this are strips; the rest are wide gaps
};

enum class FelBucata : std::int32_t {
    Rost = 0,
    Fasie = 1,
    Gol = 2,
    Suprapunere = 3,
    Bucla = 4,
};

struct Vecin {
    std::uint64_t zona = 0;   // position in the zone list given to the analysis
    double lungimeM = 0;      // shared boundary length; 0 for loops and overlaps
    friend bool operator==(const Vecin&, const Vecin&) = default;
};

struct Bucata {
    std::int32_t fel = 0;
    double arieMp = 0;
    double perimetruM = 0;
    double punctX = 0, punctY = 0;  // a point inside the piece
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::vector<Vecin> vecini;      // gaps: longest shared boundary first; loops: the zone; overlaps: both zones
    double lungimePeLimitaM = 0;    // gaps: boundary length lying on the plan limit
    double arieZonaMp = 0;          // loops: area of the whole repaired zone
    Core::Geom::Geometry forma{Core::Geom::Kind::Polygon, {}};
};

struct Analiza {
    std::vector<Bucata> bucati;       // thin gaps, strips, wide gaps, overlaps, loops; each by area descending
    std::uint64_t preaMici = 0;       // candidates dropped for being below arieMinimaMp
    std::uint64_t zoneNecitite = 0;   // zones that could not be read or made valid
};

// An oriented boundary edge with the interior of its polygon on its left; `proprietar` is the zone
// position, or -1 for the plan limit.
struct Latura {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::int64_t proprietar = 0;
};

// The analysis of `zone` against the union of `limita` (empty: the zones' own outer outline).
// Fails only when the union of the zones, the limit or the gaps cannot be computed.
Core::Result<Analiza> AnalizaAcoperirii(const Core::GeosContext& geos, const std::vector<Core::Geom::Geometry>& zone,
                                        const std::vector<Core::Geom::Geometry>& limita,
                                        const ParametriAnaliza& parametri);

// Appends the oriented edges of every ring: exteriors counter-clockwise, holes clockwise.
void LaturiOrientate(const Core::Geom::Geometry& geometrie, std::int64_t proprietar, std::vector<Latura>& laturi);

// Per owner, the length over which candidate edges run along the boundary of `bucata`: limit
// edges (owner -1) running the same way as the piece edge, zone edges running the other way.
std::map<std::int64_t, double> LungimiComune(const Core::Geom::Geometry& bucata, std::vector<Latura> candidati);

// Rost, Fasie or Gol by the inward buffers of the parameters; nothing when a GEOS step failed.
std::optional<FelBucata> ClasificaGolul(const Core::GeosGeometry& gol, const ParametriAnaliza& parametri);

// Fills the measures, point, envelope and shape of a piece; false when any step failed.
bool CompleteazaBucata(const Core::GeosGeometry& geometrie, Bucata& bucata);

double ArieDeFel(const std::vector<Bucata>& bucati, FelBucata fel);
std::uint64_t NumarDeFel(const std::vector<Bucata>& bucati, FelBucata fel);

}  // namespace QV::Repair

#pragma once
// Splitting a thin gap among the zones that border it, by proximity: points sampled along the gap's
// outline belong to the zone whose outline they lie on, and the Voronoi cells of those points,
// cut to the gap, are united per zone.

#include <cstdint>
#include <vector>

#include "core/Error.hpp"
#include "core/Geometry.hpp"

struct GEOSContextHandle_HS;
struct GEOSPrepGeom_t;

namespace QV::Core {
class GeosContext;
class GeosGeometry;
namespace Geos {
struct Api;
}
}  // namespace QV::Core

namespace QV::Repair {

// The spacing of the sample points for a gap of width `latime` m.
double PasulEsantionarii(double latime);

// The zone position whose prepared outline lies within 1e-6 m of the point (the nearest of several,
// the later one on equal distances), or -1. Only zones whose box, widened by 1e-6 m, holds the
// point are measured. `cutii` holds xmin, ymin, xmax, ymax per zone.
Core::Result<std::int64_t> ZonaCeaMaiApropiata(const Core::Geos::Api& api, GEOSContextHandle_HS* handle,
                                               const std::vector<const GEOSPrepGeom_t*>& pregatite,
                                               const std::vector<Core::Geom::Bounds>& cutii, double x, double y);

// One list per neighbour (in the order of `vecini`) of the polygons of the gap given to it.
Core::Result<std::vector<std::vector<Core::GeosGeometry>>> ImparteRostul(const Core::GeosContext& geos,
                                                                          const std::vector<Core::Geom::Geometry>& zone,
                                                                          const std::vector<std::uint64_t>& vecini,
                                                                          const Core::Geom::Geometry& rost,
                                                                          double latime);

}  // namespace QV::Repair

#pragma once
// Merging of vertices that repeat, or nearly repeat, the vertex kept before them, so that lines
// and rings taken over from imports or from edit results carry no zero-length edges. Stereo 70
// callers pass 1e-9 m.

#include "core/Geometry.hpp"

namespace QV::Core::Geom {

// A cleaned copy (the input is untouched). Along each line and ring a vertex is dropped when it
// lies within `tolerance` (inclusive) of the vertex kept last; a ring whose last kept vertex lies
// within it of the first ends on an exact copy of the first. A line or ring that would fall below
// 2 or 4 points by dropping keeps all its points. LineString, Polygon, MultiLineString and
// MultiPolygon are cleaned; points, empty geometries and geometries with arcs come back as given.
Geometry mergeCloseVertices(const Geometry& geometry, double tolerance);

}  // namespace QV::Core::Geom

#pragma once
// Clean-up of polygons bound for the host, which refuses vertices it counts as one point (closer
// than 0.01 mm), boundaries that fold back on themselves and vertices that touch another side of
// the same polygon; and the ring orientation it expects (outer counter-clockwise, holes
// clockwise). Coordinates and tolerances in metres.
//
// Only Polygon and MultiPolygon values without arcs and with at least one part are cleaned; any
// other value comes back as an unchanged copy with zero counters. Nothing here modifies its input
// or fails. A ring is closed when its first and last points are exactly equal; closed rings stay
// closed and open rings open, and every ring is walked as a cycle.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/Geometry.hpp"

namespace QV::Core {
class GeosContext;
}

namespace QV::Core::Geom {

struct CleanupResult {
    Geometry geometry;
    // removeRedundantVertices: vertices removed; removeShortEdges: vertices removed by its
    // short-edge and redundant-vertex passes; snapVerticesToEdges: vertices moved.
    std::uint64_t adjusted = 0;
    // removeRedundantVertices, removeShortEdges: rings dropped; snapVerticesToEdges: vertices that
    // could be moved to neither side.
    std::uint64_t discarded = 0;
};

// Distance from p to the segment a–b (to a when the segment has no length).
double pointSegmentDistance(Point p, Point a, Point b);

// Whether `cur`, between `prev` and `next`, may go: a duplicate of a neighbour, or the tip of a
// fold narrower than tol. A vertex on the straight line between its neighbours always stays.
bool isRedundantVertex(Point prev, Point cur, Point next, double tol);
bool isRedundantVertexAt(Point prev, Point cur, Point next, double tol);

// The ring without its redundant vertices (and without the flat-tipped folds whose tip edge is
// shorter than tol); adds the number removed to `counter`. A ring of fewer than 3 distinct
// positions comes back unchanged; an empty answer means the ring collapsed.
Ring removeRedundantVerticesInRing(const Ring& ring, double tol, std::uint64_t& counter);
// Every ring cleaned; a collapsed outer ring drops its whole part (all its rings count as
// discarded), a collapsed hole only itself. Nothing left gives an empty Polygon.
CleanupResult removeRedundantVertices(const Geometry& geometry, double tol);

// The ring with each run of points within tol of each other reduced to the run's first point (the
// closing edge included); adds the number removed to `counter`. Fewer than 3 points left gives an
// empty ring.
Ring removeShortEdgesInRing(const Ring& ring, double tol, std::uint64_t& counter);
// Up to 8 passes of short-edge removal, each followed by removeRedundantVertices(redundantTol),
// until a pass changes nothing. Ring dropping as in removeRedundantVertices.
CleanupResult removeShortEdges(const Geometry& geometry, double shortEdgeTol, double redundantTol);

// Moves each vertex that lies closer than tol to another edge of its own part to exactly tol from
// that edge, on its own side first, then across; a move is kept only when GEOS finds the whole
// geometry valid afterwards. Parts of more than 5000 points (closing points counted) are skipped.
// The context must belong to the calling thread.
CleanupResult snapVerticesToEdges(const Geometry& geometry, const GeosContext& context, double tol);

// A Polygon of the first part's rings for Kind::Polygon, otherwise a MultiPolygon of one polygon
// per part.
Geometry rebuildPolygonal(Kind kind, std::vector<Part> parts);

// GEOS validity; empty when the value cannot be converted or GEOS fails.
std::optional<bool> isValidByGeos(const GeosContext& context, const Geometry& geometry);

// Outer rings counter-clockwise, holes clockwise; rings of zero area are left as they are.
Geometry orientRings(const Geometry& geometry);

// Signed area of one ring, positive when counter-clockwise; an open ring gets its closing edge.
double ringSignedArea(const Ring& ring);

}  // namespace QV::Core::Geom

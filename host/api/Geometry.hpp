#pragma once
// Plan geometry as the host keeps it: outlines in 1-based arrays (entry 0 holds no vertex), ring
// end indices and arc records, plus the rules by which the host refuses an outline.

#include <cstdint>
#include <vector>

#include "api/Codes.hpp"

namespace QV::Host {

struct Coord {
    double x = 0;
    double y = 0;
    friend bool operator==(const Coord&, const Coord&) = default;
};

struct Coord3 {
    double x = 0;
    double y = 0;
    double z = 0;
    friend bool operator==(const Coord3&, const Coord3&) = default;
};

struct Box {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    friend bool operator==(const Box&, const Box&) = default;
};

// The edge from coordinate `begin` to coordinate `end` (1-based indices) bends by `angle` radians.
struct PolyArc {
    std::int32_t begin = 0;
    std::int32_t end = 0;
    double angle = 0;
    friend bool operator==(const PolyArc&, const PolyArc&) = default;
};

// coords[0] is a slot without a vertex; ring k spans coords[ends[k-1]+1 .. ends[k]] and, in a
// closed outline, repeats its first vertex at its end. ends[0] is 0. vertexIds and edgeIds are
// kept for polylines only (one more entry than there are vertices).
struct Outline {
    std::vector<Coord> coords;
    std::vector<std::int32_t> ends;
    std::vector<PolyArc> arcs;
    std::vector<std::uint32_t> vertexIds;
    std::vector<std::uint32_t> edgeIds;

    // A closed outline from rings given without their closing vertex (or with it).
    static Outline fromRings(const std::vector<std::vector<Coord>>& rings, bool closed = true);
    std::size_t ringCount() const { return ends.empty() ? 0 : ends.size() - 1; }
    // Ring k (0-based) with its closing vertex, as stored.
    std::vector<Coord> ring(std::size_t k) const;
    bool empty() const { return ringCount() == 0; }
    Box bounds() const;
    friend bool operator==(const Outline&, const Outline&) = default;
};

// Signed area of a ring (counter-clockwise positive); the closing vertex may be present or not.
double signedArea(const std::vector<Coord>& ring);

// What the host refuses in a closed outline. Every distance is in metres.
struct PolygonRules {
    double minVertexDistance = 1e-5;   // neighbouring vertices closer than 0.01 mm
    double touchTolerance = 1e-5;      // a vertex this close to a side it does not end
    bool requireOrientation = true;    // outer ring counter-clockwise, holes clockwise
    bool refuseFolds = true;           // a ring that turns back on itself
    bool refuseCrossings = true;       // sides of any two rings (or one ring) that cross
    bool refuseHoleTouch = true;       // a hole vertex on the outer ring or on another hole
    friend bool operator==(const PolygonRules&, const PolygonRules&) = default;
};

// kOk, kErrBadPolygon when a rule refuses the outline, kErrBadParameter when the arrays do not
// describe closed rings (bad end indices, a ring of fewer than three distinct vertices, an arc
// outside the coordinates).
Code checkClosedOutline(const Outline& outline, const PolygonRules& rules);
// Polylines: a single open ring of at least two vertices; neighbouring vertices must be apart.
Code checkOpenOutline(const Outline& outline, const PolygonRules& rules);

}  // namespace QV::Host

#pragma once
// Why the host may refuse a polygon's holes, and polygons with holes left out for it to try. The
// host refuses a hole that touches its outer ring; the holes of a polygon are ranked for leaving
// out: those touching or leaving the outer ring first, then those with an edge shorter than the
// tolerance, then the rest, each group by increasing area. Planar, in metres; pure functions.

#include <cstdint>
#include <string>
#include <vector>

#include "core/Geometry.hpp"

namespace QV::Core::Geom {

// One hole a candidate leaves out.
struct HoleIssue {
    std::uint64_t part = 0;
    std::uint64_t ring = 0;  // within the part; at least 1
    double area = 0;         // absolute, m²
    double shortestEdge = 0; // between consecutive stored points; 0 below 2 points
    std::string reason;      // "atinge conturul", "muchie sub toleranta" or "cea mai mica gaura ramasa"
    friend bool operator==(const HoleIssue&, const HoleIssue&) = default;
};

struct PolygonCandidate {
    Geometry geometry;
    std::vector<HoleIssue> dropped;  // in the order they were chosen
};

// Whether some point of `ring` lies outside `outer` or within 0.001 m of outer's stored edges.
bool ringNearRing(const Ring& outer, const Ring& ring);

// Whether some hole of a Polygon or MultiPolygon without arcs is near its part's outer ring.
bool holeTouchesOutline(const Geometry& geometry);

// Candidate k leaves out the k worst holes. Empty for a value that is not a Polygon or
// MultiPolygon, has arcs, or has no holes.
std::vector<PolygonCandidate> diagnosePolygon(const Geometry& geometry, double tolerance);

// The value without the rings named by the issues' (part, ring) pairs; a MultiPolygon loses only
// parts whose every ring is named.
Geometry dropRings(const Geometry& geometry, const std::vector<HoleIssue>& issues);

}  // namespace QV::Core::Geom

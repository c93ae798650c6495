#include "core/PolygonDiagnostics.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/GeometryCleanup.hpp"

namespace QV::Core::Geom {

namespace {

// A hole vertex this close to the outer ring counts as touching it.
constexpr double kTouchDistance = 0.001;

constexpr const char* kReasonTouches = "atinge conturul";
constexpr const char* kReasonShortEdge = "muchie sub toleranta";
constexpr const char* kReasonSmallest = "cea mai mica gaura ramasa";

bool isPolygonalWithoutArcs(const Geometry& g) {
    return (g.kind() == Kind::Polygon || g.kind() == Kind::MultiPolygon) && !g.hasArcs();
}

double shortestEdge(const Ring& ring) {
    if (ring.size() < 2) return 0;
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 1; i < ring.size(); ++i)
        best = std::min(best, std::hypot(ring[i].x - ring[i - 1].x, ring[i].y - ring[i - 1].y));
    return best;
}

struct Diagnosis {
    HoleIssue issue;
    int kind = 0;
};

}  // namespace

bool ringNearRing(const Ring& outer, const Ring& ring) {
    for (const Point& p : ring) {
        if (!ringContainsPoint(outer, p.x, p.y)) return true;
        double nearest = std::numeric_limits<double>::infinity();
        for (std::size_t k = 1; k < outer.size(); ++k)
            nearest = std::min(nearest, pointSegmentDistance(p, outer[k - 1], outer[k]));
        if (nearest <= kTouchDistance) return true;
    }
    return false;
}

bool holeTouchesOutline(const Geometry& geometry) {
    if (!isPolygonalWithoutArcs(geometry)) return false;
    for (const auto& part : geometry.parts())
        for (std::size_t k = 1; k < part.size(); ++k)
            if (ringNearRing(part[0], part[k])) return true;
    return false;
}

std::vector<PolygonCandidate> diagnosePolygon(const Geometry& geometry, double tolerance) {
    if (!isPolygonalWithoutArcs(geometry)) return {};
    std::vector<Diagnosis> found;
    const auto& parts = geometry.parts();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        for (std::size_t k = 1; k < parts[i].size(); ++k) {
            const Ring& hole = parts[i][k];
            Diagnosis d;
            d.issue.part = i;
            d.issue.ring = k;
            d.issue.area = std::abs(ringSignedArea(hole));
            d.issue.shortestEdge = shortestEdge(hole);
            if (ringNearRing(parts[i][0], hole)) {
                d.kind = 0;
                d.issue.reason = kReasonTouches;
            } else if (tolerance > d.issue.shortestEdge) {
                d.kind = 1;
                d.issue.reason = kReasonShortEdge;
            } else {
                d.kind = 2;
                d.issue.reason = kReasonSmallest;
            }
            found.push_back(std::move(d));
        }
    }
    if (found.empty()) return {};
    std::stable_sort(found.begin(), found.end(), [](const Diagnosis& a, const Diagnosis& b) {
        if (a.kind != b.kind) return a.kind < b.kind;
        return a.issue.area < b.issue.area;
    });

    std::vector<PolygonCandidate> candidates;
    candidates.reserve(found.size());
    std::vector<HoleIssue> dropped;
    dropped.reserve(found.size());
    for (const auto& d : found) {
        dropped.push_back(d.issue);
        candidates.push_back({dropRings(geometry, dropped), dropped});
    }
    return candidates;
}

Geometry dropRings(const Geometry& geometry, const std::vector<HoleIssue>& issues) {
    // Sorted, so that leaving out many holes of a large polygon stays cheap.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> named;
    named.reserve(issues.size());
    for (const auto& h : issues) named.emplace_back(h.part, h.ring);
    std::sort(named.begin(), named.end());
    auto listed = [&](std::size_t part, std::size_t ring) {
        return std::binary_search(named.begin(), named.end(),
                                  std::pair<std::uint64_t, std::uint64_t>(part, ring));
    };
    std::vector<Part> kept;
    const auto& parts = geometry.parts();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        Part rings;
        for (std::size_t k = 0; k < parts[i].size(); ++k)
            if (!listed(i, k)) rings.push_back(parts[i][k]);
        kept.push_back(std::move(rings));
    }
    if (geometry.kind() == Kind::Polygon) {
        if (kept.empty() || kept.front().empty()) return Geometry(Kind::Polygon, {});
        return Geometry(Kind::Polygon, {std::move(kept.front())});
    }
    std::vector<Part> polygons;
    for (auto& rings : kept)
        if (!rings.empty()) polygons.push_back(std::move(rings));
    return Geometry(Kind::MultiPolygon, std::move(polygons));
}

}  // namespace QV::Core::Geom

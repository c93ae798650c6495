#include "api/Geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace QV::Host {

Outline Outline::fromRings(const std::vector<std::vector<Coord>>& rings, bool closed) {
    Outline o;
    o.coords.push_back(closed ? Coord{0, 0} : Coord{-1, 0});
    o.ends.push_back(0);
    for (const auto& r : rings) {
        for (const auto& c : r) o.coords.push_back(c);
        if (closed && !r.empty() && !(r.front() == r.back())) o.coords.push_back(r.front());
        o.ends.push_back(static_cast<std::int32_t>(o.coords.size() - 1));
    }
    return o;
}

std::vector<Coord> Outline::ring(std::size_t k) const {
    if (k + 1 >= ends.size()) return {};
    auto first = static_cast<std::size_t>(ends[k]) + 1;
    auto last = static_cast<std::size_t>(ends[k + 1]);
    if (first > last || last >= coords.size()) return {};
    return {coords.begin() + static_cast<std::ptrdiff_t>(first), coords.begin() + static_cast<std::ptrdiff_t>(last) + 1};
}

Box Outline::bounds() const {
    Box b{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (std::size_t i = 1; i < coords.size(); ++i) {
        b.xMin = std::min(b.xMin, coords[i].x);
        b.yMin = std::min(b.yMin, coords[i].y);
        b.xMax = std::max(b.xMax, coords[i].x);
        b.yMax = std::max(b.yMax, coords[i].y);
    }
    if (coords.size() < 2) b = {};
    return b;
}

double signedArea(const std::vector<Coord>& ring) {
    double s = 0;
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Coord& a = ring[i];
        const Coord& b = ring[(i + 1) % n];
        s += a.x * b.y - b.x * a.y;
    }
    return s / 2;
}

namespace {

double dist(Coord a, Coord b) { return std::hypot(a.x - b.x, a.y - b.y); }

double distToSegment(Coord p, Coord a, Coord b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    if (len2 == 0) return dist(p, a);
    double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
    t = std::clamp(t, 0.0, 1.0);
    return dist(p, Coord{a.x + t * dx, a.y + t * dy});
}

double orient(Coord a, Coord b, Coord c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// Interiors cross at one point (not counting touches, which the touch rule sees).
bool properCross(Coord a, Coord b, Coord c, Coord d) {
    const double o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
    return ((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0));
}

struct Edge {
    std::size_t ring;
    std::size_t index;  // position of the first vertex inside its ring
    std::size_t count;  // vertices of the ring
    Coord a, b;
    double xMin, xMax;
};

// The rings without their closing vertex; false when the arrays are not closed rings.
bool distinctRings(const Outline& o, std::vector<std::vector<Coord>>& rings) {
    if (o.ends.size() < 2 || o.ends[0] != 0 || o.coords.empty()) return false;
    for (std::size_t k = 1; k < o.ends.size(); ++k) {
        if (o.ends[k] <= o.ends[k - 1] || static_cast<std::size_t>(o.ends[k]) >= o.coords.size()) return false;
        auto r = o.ring(k - 1);
        if (r.size() >= 2 && r.front() == r.back()) r.pop_back();
        if (r.size() < 3) return false;
        rings.push_back(std::move(r));
    }
    for (const auto& arc : o.arcs)
        if (arc.begin < 1 || static_cast<std::size_t>(arc.begin) >= o.coords.size()) return false;
    return true;
}

}  // namespace

Code checkClosedOutline(const Outline& o, const PolygonRules& rules) {
    std::vector<std::vector<Coord>> rings;
    if (!distinctRings(o, rings)) return kErrBadParameter;

    for (std::size_t r = 0; r < rings.size(); ++r) {
        const auto& ring = rings[r];
        const std::size_t n = ring.size();
        for (std::size_t i = 0; i < n; ++i)
            if (dist(ring[i], ring[(i + 1) % n]) < rules.minVertexDistance) return kErrBadPolygon;
        const double area = signedArea(ring);
        if (area == 0) return kErrBadPolygon;
        if (rules.requireOrientation && ((r == 0) != (area > 0))) return kErrBadPolygon;
        if (rules.refuseFolds) {
            for (std::size_t i = 0; i < n; ++i) {
                const Coord p = ring[(i + n - 1) % n], v = ring[i], q = ring[(i + 1) % n];
                const double dot = (v.x - p.x) * (q.x - v.x) + (v.y - p.y) * (q.y - v.y);
                if (dot < 0 && (distToSegment(q, p, v) < rules.touchTolerance ||
                                distToSegment(p, v, q) < rules.touchTolerance))
                    return kErrBadPolygon;
            }
        }
    }

    std::vector<Edge> edges;
    for (std::size_t r = 0; r < rings.size(); ++r) {
        const auto& ring = rings[r];
        for (std::size_t i = 0; i < ring.size(); ++i) {
            Coord a = ring[i], b = ring[(i + 1) % ring.size()];
            edges.push_back({r, i, ring.size(), a, b, std::min(a.x, b.x), std::max(a.x, b.x)});
        }
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.xMin < r.xMin; });
    const double tol = rules.touchTolerance;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const Edge& e = edges[i];
        for (std::size_t j = i + 1; j < edges.size() && edges[j].xMin <= e.xMax + tol; ++j) {
            const Edge& f = edges[j];
            if (std::max(std::min(e.a.y, e.b.y), std::min(f.a.y, f.b.y)) >
                std::min(std::max(e.a.y, e.b.y), std::max(f.a.y, f.b.y)) + tol)
                continue;
            if (e.ring == f.ring) {
                const std::size_t n = e.count;
                const bool adjacent = (e.index + 1) % n == f.index || (f.index + 1) % n == e.index;
                if (adjacent) continue;  // neighbouring sides meet by construction; folds are seen above
                if (rules.refuseCrossings && properCross(e.a, e.b, f.a, f.b)) return kErrBadPolygon;
                if (distToSegment(f.a, e.a, e.b) < tol || distToSegment(f.b, e.a, e.b) < tol ||
                    distToSegment(e.a, f.a, f.b) < tol || distToSegment(e.b, f.a, f.b) < tol)
                    return kErrBadPolygon;
                continue;
            }
            if (rules.refuseCrossings && properCross(e.a, e.b, f.a, f.b)) return kErrBadPolygon;
            if (rules.refuseHoleTouch &&
                (distToSegment(f.a, e.a, e.b) < tol || distToSegment(f.b, e.a, e.b) < tol ||
                 distToSegment(e.a, f.a, f.b) < tol || distToSegment(e.b, f.a, f.b) < tol))
                return kErrBadPolygon;
        }
    }
    return kOk;
}

Code checkOpenOutline(const Outline& o, const PolygonRules& rules) {
    if (o.ends.size() < 2 || o.ends[0] != 0) return kErrBadParameter;
    for (std::size_t k = 1; k < o.ends.size(); ++k)
        if (o.ends[k] <= o.ends[k - 1] || static_cast<std::size_t>(o.ends[k]) >= o.coords.size())
            return kErrBadParameter;
    const auto r = o.ring(0);
    if (r.size() < 2) return kErrBadParameter;
    for (std::size_t i = 0; i + 1 < r.size(); ++i)
        if (dist(r[i], r[i + 1]) < rules.minVertexDistance) return kErrBadPolygon;
    return kOk;
}

}  // namespace QV::Host

#include "core/GeometryCleanup.hpp"

#include <algorithm>
#include <cmath>

#include "core/geos/GeosGeometry.hpp"

namespace QV::Core::Geom {

namespace {

// Below this squared distance (1e-9 m apart) two positions are one vertex.
constexpr double kDuplicateSquared = 1e-18;
// Vertices that may lie in one part before the edge pushing leaves it alone: every trial move
// validates the whole geometry in GEOS.
constexpr std::size_t kMaxPartPointsForEdgePush = 5000;
constexpr int kMaxShortEdgePasses = 8;
// Below this a vertex counts as lying on the edge, whose side is then taken from its direction.
constexpr double kOnEdge = 1e-12;

double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
Point sub(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
double squared(Point d) { return d.x * d.x + d.y * d.y; }
double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool isPolygonal(const Geometry& g) {
    return g.kind() == Kind::Polygon || g.kind() == Kind::MultiPolygon;
}

bool inScope(const Geometry& g) { return !g.isEmpty() && !g.hasArcs() && isPolygonal(g); }

bool isClosed(const Ring& ring) {
    return ring.size() >= 2 && ring.front().x == ring.back().x && ring.front().y == ring.back().y;
}

Point projectOnSegment(Point p, Point a, Point b) {
    const Point d = sub(b, a);
    const double len2 = squared(d);
    if (len2 <= 0) return a;
    double t = dot(sub(p, a), d) / len2;
    if (t >= 1)
        t = 1;
    else if (t <= 0)
        t = 0;
    return {a.x + t * d.x, a.y + t * d.y};
}

// Cleans every ring of every part with `clean`; a collapsed (empty) outer ring drops its part and
// counts all its rings as discarded, a collapsed hole counts one.
template <class CleanRing>
std::vector<Part> cleanParts(const std::vector<Part>& parts, std::uint64_t& discarded,
                             CleanRing&& clean) {
    std::vector<Part> kept;
    kept.reserve(parts.size());
    for (const auto& part : parts) {
        Part rings;
        rings.reserve(part.size());
        bool dropped = false;
        for (std::size_t r = 0; r < part.size(); ++r) {
            Ring cleaned = clean(part[r]);
            if (cleaned.empty()) {
                if (r == 0) {
                    discarded += part.size();
                    dropped = true;
                    break;
                }
                discarded += 1;
                continue;
            }
            rings.push_back(std::move(cleaned));
        }
        if (!dropped && !rings.empty()) kept.push_back(std::move(rings));
    }
    return kept;
}

// A Polygon of the first kept part or a MultiPolygon of every kept part, by the input's kind;
// an empty Polygon when nothing is left.
Geometry rebuildKept(Kind kind, std::vector<Part> kept) {
    if (kept.empty()) return Geometry(Kind::Polygon, {});
    return rebuildPolygonal(kind, std::move(kept));
}

}  // namespace

double pointSegmentDistance(Point p, Point a, Point b) {
    const Point q = projectOnSegment(p, a, b);
    return distance(p, q);
}

bool isRedundantVertex(Point prev, Point cur, Point next, double tol) {
    if (squared(sub(cur, prev)) <= kDuplicateSquared) return true;
    if (squared(sub(cur, next)) <= kDuplicateSquared) return true;
    // A right or obtuse angle at cur, a straight continuation included: the boundary goes on.
    if (dot(sub(next, cur), sub(prev, cur)) <= 0) return false;
    // The boundary turns back at cur: a fold narrower than tol goes.
    return pointSegmentDistance(next, cur, prev) < tol || pointSegmentDistance(prev, cur, next) < tol;
}

bool isRedundantVertexAt(Point prev, Point cur, Point next, double tol) {
    return isRedundantVertex(prev, cur, next, tol);
}

Ring removeRedundantVerticesInRing(const Ring& ring, double tol, std::uint64_t& counter) {
    Ring pts = ring;
    const bool closed = isClosed(pts);
    if (closed) pts.pop_back();
    if (pts.size() < 3) return ring;

    // The walk goes round until it has kept every remaining vertex in a row; after a removal it
    // steps back one place so that the vertex before the removed one is looked at again.
    std::size_t cursor = 0;
    std::size_t keptInRow = 0;
    while (pts.size() >= 3 && keptInRow < pts.size()) {
        const std::size_t n = pts.size();
        std::size_t i = cursor % n;
        const std::size_t prev = (i + n - 1) % n;
        const std::size_t next = (i + 1) % n;
        cursor = i + 1;
        if (isRedundantVertex(pts[prev], pts[i], pts[next], tol)) {
            pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(i));
            counter += 1;
            keptInRow = 0;
            cursor = (i + pts.size() - 1) % pts.size();
            continue;
        }
        if (n > 3) {
            // A flat-tipped fold: a short edge i–next whose neighbouring edges run back the same
            // way, close together.
            const std::size_t nn = (i + 2) % n;
            const bool shortTip = squared(sub(pts[next], pts[i])) < tol * tol;
            if (shortTip && dot(sub(pts[nn], pts[next]), sub(pts[prev], pts[i])) > 0 &&
                (pointSegmentDistance(pts[nn], pts[i], pts[prev]) < tol ||
                 pointSegmentDistance(pts[prev], pts[next], pts[nn]) < tol)) {
                const std::size_t later = std::max(i, next);
                const std::size_t earlier = std::min(i, next);
                pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(later));
                pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(earlier));
                counter += 2;
                if (next < i) i -= 1;
                keptInRow = 0;
                cursor = (i + pts.size() - 1) % pts.size();
                continue;
            }
        }
        keptInRow += 1;
    }

    if (pts.size() < 3) return {};
    if (closed) pts.push_back(pts.front());
    return pts;
}

CleanupResult removeRedundantVertices(const Geometry& geometry, double tol) {
    CleanupResult result{geometry, 0, 0};
    if (!inScope(geometry)) return result;
    auto kept = cleanParts(geometry.parts(), result.discarded, [&](const Ring& ring) {
        return removeRedundantVerticesInRing(ring, tol, result.adjusted);
    });
    if (result.adjusted == 0 && result.discarded == 0) return result;
    result.geometry = rebuildKept(geometry.kind(), std::move(kept));
    return result;
}

Ring removeShortEdgesInRing(const Ring& ring, double tol, std::uint64_t& counter) {
    const bool closed = isClosed(ring);
    const std::size_t walk = closed ? ring.size() - 1 : ring.size();
    Ring kept;
    kept.reserve(walk + 1);
    for (std::size_t i = 0; i < walk; ++i) {
        if (kept.empty() || distance(ring[i], kept.back()) > tol)
            kept.push_back(ring[i]);
        else
            counter += 1;
    }
    // The closing edge: the end of the ring may have crept back to its start.
    while (kept.size() >= 2 && distance(kept.front(), kept.back()) <= tol) {
        kept.pop_back();
        counter += 1;
    }
    if (kept.size() < 3) return {};
    if (closed) kept.push_back(kept.front());
    return kept;
}

CleanupResult removeShortEdges(const Geometry& geometry, double shortEdgeTol, double redundantTol) {
    CleanupResult result{geometry, 0, 0};
    if (!inScope(geometry)) return result;

    Geometry current = geometry;
    for (int pass = 0; pass < kMaxShortEdgePasses; ++pass) {
        std::uint64_t removed = 0;
        auto kept = cleanParts(current.parts(), result.discarded, [&](const Ring& ring) {
            return removeShortEdgesInRing(ring, shortEdgeTol, removed);
        });
        result.adjusted += removed;
        if (kept.empty()) {
            result.geometry = Geometry(Kind::Polygon, {});
            return result;
        }
        Geometry rebuilt = rebuildPolygonal(current.kind(), std::move(kept));
        CleanupResult redundant = removeRedundantVertices(rebuilt, redundantTol);
        result.adjusted += redundant.adjusted;
        result.discarded += redundant.discarded;
        current = std::move(redundant.geometry);
        if ((removed == 0 && redundant.adjusted == 0 && redundant.discarded == 0) || current.isEmpty())
            break;
    }
    if (result.adjusted != 0 || result.discarded != 0) result.geometry = std::move(current);
    return result;
}

CleanupResult snapVerticesToEdges(const Geometry& geometry, const GeosContext& context, double tol) {
    CleanupResult result{geometry, 0, 0};
    if (!inScope(geometry) || !(tol > 0)) return result;

    const Kind kind = geometry.kind();
    std::vector<Part> parts = geometry.parts();
    for (std::size_t pi = 0; pi < parts.size(); ++pi) {
        Part& part = parts[pi];
        if (part.empty()) continue;
        std::size_t points = 0;
        for (const auto& ring : part) points += ring.size();
        if (points > kMaxPartPointsForEdgePush) continue;

        for (std::size_t ri = 0; ri < part.size(); ++ri) {
            if (part[ri].size() < 4) continue;
            const std::size_t f = part[ri].size() - 1;  // the closing point is not a vertex of its own
            for (std::size_t v = 0; v < f; ++v) {
                const Point p = part[ri][v];
                // The nearest edge of the part closer than tol, the vertex's own two edges aside.
                double best = tol;
                bool chosen = false;
                Point proj{}, segA{}, segB{};
                for (std::size_t rj = 0; rj < part.size(); ++rj) {
                    const Ring& other = part[rj];
                    if (other.size() < 2) continue;
                    for (std::size_t l = 1; l < other.size(); ++l) {
                        if (rj == ri && (l - 1 == v || l % f == v)) continue;
                        const Point a = other[l - 1];
                        const Point b = other[l];
                        if (p.x < std::min(a.x, b.x) - best || p.x > std::max(a.x, b.x) + best ||
                            p.y < std::min(a.y, b.y) - best || p.y > std::max(a.y, b.y) + best)
                            continue;
                        const Point q = projectOnSegment(p, a, b);
                        const double d = distance(p, q);
                        if (d < best) {
                            best = d;
                            chosen = true;
                            proj = q;
                            segA = a;
                            segB = b;
                        }
                    }
                }
                if (!chosen) continue;

                Point u = sub(p, proj);
                double len = std::hypot(u.x, u.y);
                if (len <= kOnEdge) {
                    // On the edge: its left-hand normal picks the side.
                    u = {-(segB.y - segA.y), segB.x - segA.x};
                    len = std::hypot(u.x, u.y);
                }
                if (!(len > 0)) continue;

                bool moved = false;
                for (double side : {1.0, -1.0}) {
                    const Point target{proj.x + side * (u.x / len) * tol,
                                       proj.y + side * (u.y / len) * tol};
                    const Point oldClose = part[ri][f];
                    part[ri][v] = target;
                    if (v == 0) part[ri][f] = target;
                    auto valid = isValidByGeos(context, rebuildPolygonal(kind, parts));
                    if (valid && *valid) {
                        moved = true;
                        break;
                    }
                    part[ri][v] = p;
                    if (v == 0) part[ri][f] = oldClose;
                }
                if (moved)
                    result.adjusted += 1;
                else
                    result.discarded += 1;
            }
        }
    }
    if (result.adjusted > 0) result.geometry = rebuildPolygonal(kind, std::move(parts));
    return result;
}

Geometry rebuildPolygonal(Kind kind, std::vector<Part> parts) {
    if (kind == Kind::Polygon) {
        if (parts.empty()) return Geometry(Kind::Polygon, {});
        std::vector<Part> first;
        first.push_back(std::move(parts.front()));
        return Geometry(Kind::Polygon, std::move(first));
    }
    return Geometry(Kind::MultiPolygon, std::move(parts));
}

std::optional<bool> isValidByGeos(const GeosContext& context, const Geometry& geometry) {
    auto g = GeosGeometry::fromGeometry(context, geometry);
    if (!g) return std::nullopt;
    auto valid = g->isValid();
    if (!valid) return std::nullopt;
    return *valid;
}

Geometry orientRings(const Geometry& geometry) {
    if (!inScope(geometry)) return geometry;
    std::vector<Part> parts = geometry.parts();
    for (auto& part : parts) {
        for (std::size_t r = 0; r < part.size(); ++r) {
            const double a = ringSignedArea(part[r]);
            if ((r == 0 && a < 0) || (r > 0 && a > 0)) std::reverse(part[r].begin(), part[r].end());
        }
    }
    return rebuildPolygonal(geometry.kind(), std::move(parts));
}

double ringSignedArea(const Ring& ring) {
    // The shared shoelace counts the closing edge of an open ring too; for a closed ring that
    // edge has no length and the sum is the same.
    return signedArea(ring);
}

}  // namespace QV::Core::Geom

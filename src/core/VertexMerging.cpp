#include "core/VertexMerging.hpp"

#include <utility>

namespace QV::Core::Geom {

namespace {

bool close(Point a, Point b, double tolSquared) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy <= tolSquared;
}

Ring mergeList(const Ring& points, bool closed, double tolSquared) {
    Ring kept;
    kept.reserve(points.size());
    for (const Point& p : points)
        if (kept.empty() || !close(p, kept.back(), tolSquared)) kept.push_back(p);
    if (closed && kept.size() >= 2 && close(kept.back(), kept.front(), tolSquared)) kept.back() = kept.front();
    const std::size_t needed = closed ? 4 : 2;
    // Dropping must not break a shape that was whole; one that was already too short is not
    // made any worse by merging.
    if (kept.size() < needed && kept.size() < points.size()) return points;
    return kept;
}

Geometry mergePolygon(const Part& part, double tolSquared) {
    std::vector<Ring> rings;
    rings.reserve(part.size());
    for (const Ring& ring : part) rings.push_back(mergeList(ring, true, tolSquared));
    return Geometry::fromRings(std::move(rings));
}

}  // namespace

Geometry mergeCloseVertices(const Geometry& geometry, double tolerance) {
    if (geometry.isEmpty() || geometry.hasArcs()) return geometry;
    const double tolSquared = tolerance * tolerance;
    const auto& parts = geometry.parts();
    switch (geometry.kind()) {
        case Kind::LineString: {
            const Ring none;
            const Ring& line = parts.front().empty() ? none : parts.front().front();
            return Geometry::fromLine(mergeList(line, false, tolSquared));
        }
        case Kind::Polygon:
            return mergePolygon(parts.front(), tolSquared);
        case Kind::MultiLineString: {
            std::vector<Geometry> lines;
            lines.reserve(parts.size());
            for (const Part& part : parts)
                lines.push_back(Geometry::fromLine(part.empty() ? Ring{} : mergeList(part.front(), false, tolSquared)));
            return Geometry::collect(Kind::MultiLineString, std::move(lines));
        }
        case Kind::MultiPolygon: {
            std::vector<Geometry> polygons;
            polygons.reserve(parts.size());
            for (const Part& part : parts) polygons.push_back(mergePolygon(part, tolSquared));
            return Geometry::collect(Kind::MultiPolygon, std::move(polygons));
        }
        default:
            return geometry;
    }
}

}  // namespace QV::Core::Geom

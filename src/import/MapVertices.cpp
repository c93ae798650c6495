#include "import/MapVertices.hpp"

namespace QV::Core::Geom {

namespace {

Point mapPoint(const Point& p, const VertexMapping& map) {
    auto [x, y] = map({p.x, p.y});
    return {x, y};
}

Ring mapRing(const Ring& ring, const VertexMapping& map) {
    Ring out;
    out.reserve(ring.size());
    for (const auto& p : ring) out.push_back(mapPoint(p, map));
    return out;
}

Point firstPointOf(const Part& part) {
    if (part.empty() || part.front().empty()) return {0, 0};
    return part.front().front();
}

Ring firstRingOf(const Part& part, const VertexMapping& map) {
    if (part.empty()) return {};
    return mapRing(part.front(), map);
}

std::vector<Ring> ringsOf(const Part& part, const VertexMapping& map) {
    std::vector<Ring> rings;
    rings.reserve(part.size());
    for (const auto& ring : part) rings.push_back(mapRing(ring, map));
    return rings;
}

}  // namespace

Geometry mapVertices(const Geometry& g, const VertexMapping& map) {
    if (g.isEmpty()) return g;
    const auto& parts = g.parts();
    Geometry out;
    switch (g.kind()) {
        case Kind::Point:
            out = Geometry::fromPoint(mapPoint(firstPointOf(parts.front()), map));
            break;
        case Kind::LineString:
            out = Geometry::fromLine(firstRingOf(parts.front(), map));
            break;
        case Kind::Polygon:
            out = Geometry::fromRings(ringsOf(parts.front(), map));
            break;
        case Kind::MultiPoint:
        case Kind::MultiLineString:
        case Kind::MultiPolygon: {
            std::vector<Geometry> members;
            members.reserve(parts.size());
            for (const auto& part : parts) {
                if (g.kind() == Kind::MultiPoint)
                    members.push_back(Geometry::fromPoint(mapPoint(firstPointOf(part), map)));
                else if (g.kind() == Kind::MultiLineString)
                    members.push_back(Geometry::fromLine(firstRingOf(part, map)));
                else
                    members.push_back(Geometry::fromRings(ringsOf(part, map)));
            }
            out = Geometry::collect(g.kind(), std::move(members));
            break;
        }
    }
    out.arcs() = g.arcs();
    return out;
}

}  // namespace QV::Core::Geom

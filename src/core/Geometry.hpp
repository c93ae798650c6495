#pragma once
// The system's own plain geometry value: planar coordinates in metres, parts of rings of points,
// and the host's circular arcs kept beside the straight rings so that they survive a round trip.

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace QV::Core::Geom {

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

using Ring = std::vector<Point>;
using Part = std::vector<Ring>;

// The edge that starts at `vertex` (counted from 0 over the rings in stored order) is a circular
// arc of `angle` (the host's value, kept unchanged).
struct Arc {
    std::int64_t vertex = 0;
    double angle = 0;
    friend bool operator==(const Arc&, const Arc&) = default;
};

enum class Kind : std::int32_t {
    Point = 0,
    LineString = 1,
    Polygon = 2,
    MultiPoint = 3,
    MultiLineString = 4,
    MultiPolygon = 5,
};

struct Bounds {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    friend bool operator==(const Bounds&, const Bounds&) = default;
};

// Rings are stored unchanged: nothing here closes, orients or validates them.
// Point and LineString: one part with one ring. Polygon: one part, outer ring first.
// Multi kinds: one part per member. No parts means empty, whatever the kind.
class Geometry {
public:
    Geometry() = default;
    Geometry(Kind kind, std::vector<Part> parts, std::vector<Arc> arcs = {})
        : kind_(kind), parts_(std::move(parts)), arcs_(std::move(arcs)) {}

    static Geometry fromPoint(Point p);
    static Geometry fromLine(Ring points);
    static Geometry fromRings(std::vector<Ring> rings);
    // Parts and arcs of every input in order; arc indices are not renumbered.
    static Geometry collect(Kind kind, std::vector<Geometry> geometries);

    Kind kind() const { return kind_; }
    void setKind(Kind k) { kind_ = k; }
    const std::vector<Part>& parts() const { return parts_; }
    std::vector<Part>& parts() { return parts_; }
    const std::vector<Arc>& arcs() const { return arcs_; }
    std::vector<Arc>& arcs() { return arcs_; }

    bool isEmpty() const { return parts_.empty(); }
    bool hasArcs() const { return !arcs_.empty(); }
    // Over every point; all zero when there is none.
    Bounds bounds() const;

    // "Point" … "MultiPolygon", as GeoJSON names them; "Unknown" otherwise.
    static std::string_view kindName(Kind kind);

    friend bool operator==(const Geometry&, const Geometry&) = default;

private:
    Kind kind_ = Kind::Point;
    std::vector<Part> parts_;
    std::vector<Arc> arcs_;
};

// Shoelace over consecutive points, as if the ring were closed (a ring stored without its
// closing point still gets its closing edge). Positive when counter-clockwise; 0 below 3 points.
double signedArea(const Ring& ring);

// Planar area (Polygon and MultiPolygon only; holes subtracted whatever their orientation).
double area(const Geometry& g);
// Sum of the straight segments of every ring; no closing segment is added. Arcs count as chords.
double length(const Geometry& g);

// Two-dimensional little-endian OGC WKB of the straight rings (arcs are never written).
std::vector<std::uint8_t> toWkb(const Geometry& g);

// Even-odd crossing test without tolerance: a point on an edge may fall either way.
bool ringContainsPoint(const Ring& ring, double x, double y);

}  // namespace QV::Core::Geom

namespace QV::Core::Model {
// SHA-256 of the geometry's WKB: a feature's geometry hash.
std::array<std::uint8_t, 32> geometryHash(const Geom::Geometry& g);
}  // namespace QV::Core::Model

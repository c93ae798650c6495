#pragma once
// Owner of one GEOS geometry, made in some GeosContext and converted from the system's own
// geometry value through WKB. Each operation answers a Result whose failure is code 4 with the
// failed GEOS step's text and "GeosGeometry::<operation>" as context.
//
// Every GeosGeometry is destroyed before the context it was made in. Two-operand operations call
// GEOS with the left operand's handle, so both operands must come from the same context.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Error.hpp"
#include "core/Geometry.hpp"

// GEOS's own opaque types (GEOSContextHandle_t and GEOSGeometry point to them); declared here so
// that the GEOS header stays out of this one.
struct GEOSContextHandle_HS;
struct GEOSGeom_t;
struct GEOSCoordSeq_t;

namespace QV::Core {

class GeosContext;

namespace Geos {
struct Api;
}

class GeosGeometry {
public:
    // Reads WKB in the context. Fails with "GEOS context not initialized" (null handle),
    // "empty WKB", "WKB reader create failed" or "WKB parse failed" (the last two followed by
    // ": " and the context's last GEOS message when there is one).
    static Result<GeosGeometry> fromWkb(const GeosContext& context, std::span<const std::uint8_t> wkb);
    // The value written as WKB (arcs travel only as their chords) and read back with fromWkb;
    // its errors are fromWkb's.
    static Result<GeosGeometry> fromGeometry(const GeosContext& context, const Geom::Geometry& geometry);

    // The triangles of a triangulation, each as the first three points of its ring.
    struct Triangle {
        std::array<Geom::Point, 3> points;
        friend bool operator==(const Triangle&, const Triangle&) = default;
    };

    // Back to the own value: x and y only (Z and M dropped), rings with their closing point.
    // Geometry collections are refused. An empty polygon (or multipolygon member) gives no part,
    // so that a result GEOS left empty is empty here too; an empty point gives a point at (0, 0).
    Result<Geom::Geometry> toGeometry() const;
    // Two-dimensional WKB in the writer's default byte order.
    Result<std::vector<std::uint8_t>> toWkb() const;

    Result<double> area() const;
    Result<double> length() const;
    Result<double> distance(const GeosGeometry& other) const;
    // Never fails: an extent GEOS does not report (an empty geometry) stays 0.
    Geom::Bounds bounds() const;

    Result<bool> hasZ() const;
    // False where the library cannot hold M ordinates (GEOS before 3.12 has no GEOSHasM_r).
    Result<bool> hasM() const;
    Result<bool> isEmpty() const;
    // GEOS validity. With `reason`, also GEOS's explanation (empty when it gives none).
    Result<bool> isValid(std::string* reason = nullptr) const;
    Result<bool> intersects(const GeosGeometry& other) const;
    Result<bool> touches(const GeosGeometry& other) const;
    // Whether this geometry lies within `other`.
    Result<bool> within(const GeosGeometry& other) const;

    Result<GeosGeometry> boundary() const;
    // Buffer with the given segments per quarter circle, made on the same context.
    Result<GeosGeometry> buffer(double distance, int quadrantSegments) const;
    // Buffer with 8 segments per quarter circle.
    Result<GeosGeometry> bufferDefault(double distance) const;
    // End caps in GEOS's codes (1 round, 2 flat, 3 square); single-sided puts a positive distance
    // on the left of the line's direction. Joins stay GEOS's default (round).
    Result<GeosGeometry> bufferStyled(double distance, int quadrantSegments, int endCapStyle,
                                      bool singleSided) const;
    Result<GeosGeometry> difference(const GeosGeometry& other) const;
    Result<GeosGeometry> intersection(const GeosGeometry& other) const;
    Result<GeosGeometry> node() const;
    Result<GeosGeometry> pointOnSurface() const;
    Result<GeosGeometry> maximumInscribedCircleCenter(double tolerance) const;
    Result<GeosGeometry> simplifyPreservingTopology(double tolerance) const;
    Result<GeosGeometry> snappedTo(const GeosGeometry& other, double tolerance) const;
    // GEOS's structure repair (polygons rebuilt from their rings); parts that collapse are dropped.
    Result<GeosGeometry> makeValidStructure() const;
    Result<std::vector<Triangle>> constrainedDelaunayTriangles() const;

    // The unary union of clones of every input, made in `context`; the inputs stay usable.
    static Result<GeosGeometry> unionAll(const GeosContext& context, std::span<const GeosGeometry> geometries);
    // The polygons closed by the linework, as independent geometries in GEOS's order.
    static Result<std::vector<GeosGeometry>> polygonize(const GeosContext& context, const GeosGeometry& linework);
    // Clones of the non-empty members, in order; a geometry that is not a collection is its own
    // one member.
    static Result<std::vector<GeosGeometry>> components(const GeosContext& context, const GeosGeometry& geometry);

    // A code-4 error with the given message and context "GeosGeometry::<where>".
    static Error error(std::string message, std::string_view where);
    // The same, the message followed by ": " and the context's last GEOS message when there is one.
    static Error errorWithMessage(const GeosContext& context, std::string message, std::string_view where);

    GeosGeometry(GeosGeometry&& other) noexcept;
    // Destroys the geometry held before (self-assignment changes nothing).
    GeosGeometry& operator=(GeosGeometry&& other) noexcept;
    GeosGeometry(const GeosGeometry&) = delete;
    GeosGeometry& operator=(const GeosGeometry&) = delete;
    ~GeosGeometry();

    // The context handle it was made with (kept after a move) and the owned geometry (null after
    // a move), for GEOS calls of other parts of the system.
    GEOSContextHandle_HS* handle() const { return handle_; }
    const GEOSGeom_t* raw() const { return geometry_; }
    const Geos::Api* api() const { return api_; }

private:
    GeosGeometry(const Geos::Api* api, GEOSContextHandle_HS* handle, GEOSGeom_t* geometry)
        : api_(api), handle_(handle), geometry_(geometry) {}

    // The geometry GEOS answered for this operand, owned by a new value on this handle, or the
    // operation's failure when GEOS answered null.
    Result<GeosGeometry> adopt(GEOSGeom_t* made, const char* message, std::string_view where) const;
    // One Point, LineString, LinearRing or Polygon (GEOS type ids 0 to 3).
    Result<Geom::Geometry> simpleToGeometry(const GEOSGeom_t* g) const;
    Geom::Ring pointsOfSequence(const GEOSCoordSeq_t* sequence) const;

    const Geos::Api* api_ = nullptr;
    GEOSContextHandle_HS* handle_ = nullptr;
    GEOSGeom_t* geometry_ = nullptr;
};

}  // namespace QV::Core

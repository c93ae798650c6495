#pragma once
// Owner of one GEOS geometry, made in some GeosContext and converted from the system's own
// geometry value through WKB. Each operation answers a Result whose failure is code 4 with the
// failed GEOS step's text and "GeosGeometry::<operation>" as context.
//
// Every GeosGeometry is destroyed before the context it was made in. Two-operand operations call
// GEOS with the left operand's handle, so both operands must come from the same context.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/Error.hpp"
#include "core/Geometry.hpp"

// GEOS's own opaque types (GEOSContextHandle_t and GEOSGeometry point to them); declared here so
// that the GEOS header stays out of this one.
struct GEOSContextHandle_HS;
struct GEOSGeom_t;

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

    // GEOS validity. With `reason`, also GEOS's explanation (empty when it gives none).
    Result<bool> isValid(std::string* reason = nullptr) const;
    // Buffer with the given segments per quarter circle, made on the same context.
    Result<GeosGeometry> buffer(double distance, int quadrantSegments) const;
    // Buffer with 8 segments per quarter circle.
    Result<GeosGeometry> bufferDefault(double distance) const;
    // Whether this geometry lies within `other`.
    Result<bool> within(const GeosGeometry& other) const;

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

    const Geos::Api* api_ = nullptr;
    GEOSContextHandle_HS* handle_ = nullptr;
    GEOSGeom_t* geometry_ = nullptr;
};

}  // namespace QV::Core

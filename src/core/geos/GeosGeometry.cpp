#include "core/geos/GeosGeometry.hpp"

#include <geos_c.h>  // prototypes only: the library itself is opened with dlopen

#include <utility>

#include "core/geos/GeosContext.hpp"
#include "core/geos/detail/GeosApi.hpp"

namespace QV::Core {

namespace {

constexpr int kDefaultQuadrantSegments = 8;

// GEOS predicates answer 1 (true), 0 (false) or 2 (exception).
Result<bool> predicateAnswer(char answer, const char* message, std::string_view where) {
    if (answer == 2) return fail(GeosGeometry::error(message, where));
    return answer == 1;
}

}  // namespace

Error GeosGeometry::error(std::string message, std::string_view where) {
    return Error(ErrorCode::Geos, std::move(message), "GeosGeometry::" + std::string(where));
}

Error GeosGeometry::errorWithMessage(const GeosContext& context, std::string message,
                                     std::string_view where) {
    auto last = context.lastError();
    if (!last.empty()) message += ": " + last;
    return error(std::move(message), where);
}

Result<GeosGeometry> GeosGeometry::fromWkb(const GeosContext& context,
                                           std::span<const std::uint8_t> wkb) {
    const Geos::Api* api = context.api();
    GEOSContextHandle_t h = context.handle();
    if (!h || !api) return fail(error("GEOS context not initialized", "fromWkb"));
    if (wkb.empty()) return fail(error("empty WKB", "fromWkb"));
    GEOSWKBReader* reader = api->GEOSWKBReader_create_r(h);
    if (!reader) return fail(errorWithMessage(context, "WKB reader create failed", "fromWkb"));
    GEOSGeometry* g = api->GEOSWKBReader_read_r(h, reader, wkb.data(), wkb.size());
    api->GEOSWKBReader_destroy_r(h, reader);
    if (!g) return fail(errorWithMessage(context, "WKB parse failed", "fromWkb"));
    return GeosGeometry(api, h, g);
}

Result<GeosGeometry> GeosGeometry::fromGeometry(const GeosContext& context,
                                                const Geom::Geometry& geometry) {
    const auto wkb = Geom::toWkb(geometry);
    return fromWkb(context, wkb);
}

Result<GeosGeometry> GeosGeometry::adopt(GEOSGeometry* made, const char* message,
                                         std::string_view where) const {
    if (!made) return fail(error(message, where));
    return GeosGeometry(api_, handle_, made);
}

// Every member below first refuses a moved-from value: GEOS would dereference the null geometry.

Result<double> GeosGeometry::area() const {
    double value = 0;
    if (!geometry_ || api_->GEOSArea_r(handle_, geometry_, &value) == 0)
        return fail(error("GEOSArea exception", "area"));
    return value;
}

Result<double> GeosGeometry::length() const {
    double value = 0;
    if (!geometry_ || api_->GEOSLength_r(handle_, geometry_, &value) == 0)
        return fail(error("GEOSLength exception", "length"));
    return value;
}

Result<double> GeosGeometry::distance(const GeosGeometry& other) const {
    double value = 0;
    if (!geometry_ || !other.geometry_ ||
        api_->GEOSDistance_r(handle_, geometry_, other.geometry_, &value) == 0)
        return fail(error("GEOSDistance exception", "distance"));
    return value;
}

Geom::Bounds GeosGeometry::bounds() const {
    Geom::Bounds b;
    if (!geometry_) return b;
    // Each extent is written only on success, so a failed one keeps its 0.
    api_->GEOSGeom_getXMin_r(handle_, geometry_, &b.minX);
    api_->GEOSGeom_getYMin_r(handle_, geometry_, &b.minY);
    api_->GEOSGeom_getXMax_r(handle_, geometry_, &b.maxX);
    api_->GEOSGeom_getYMax_r(handle_, geometry_, &b.maxY);
    return b;
}

Result<bool> GeosGeometry::hasZ() const {
    if (!geometry_) return fail(error("GEOSHasZ exception", "hasZ"));
    return predicateAnswer(api_->GEOSHasZ_r(handle_, geometry_), "GEOSHasZ exception", "hasZ");
}

Result<bool> GeosGeometry::hasM() const {
    if (!geometry_) return fail(error("GEOSHasM exception", "hasM"));
    return predicateAnswer(Geos::hasM(*api_, handle_, geometry_), "GEOSHasM exception", "hasM");
}

Result<bool> GeosGeometry::isEmpty() const {
    if (!geometry_) return fail(error("GEOSisEmpty exception", "isEmpty"));
    return predicateAnswer(api_->GEOSisEmpty_r(handle_, geometry_), "GEOSisEmpty exception", "isEmpty");
}

Result<bool> GeosGeometry::isValid(std::string* reason) const {
    if (!geometry_) return fail(error("GEOSisValid exception", "isValid"));
    if (reason) {
        char* text = api_->GEOSisValidReason_r(handle_, geometry_);
        if (text) {
            reason->assign(text);
            api_->GEOSFree_r(handle_, text);
        } else {
            reason->clear();
        }
    }
    return predicateAnswer(api_->GEOSisValid_r(handle_, geometry_), "GEOSisValid exception", "isValid");
}

Result<bool> GeosGeometry::intersects(const GeosGeometry& other) const {
    if (!geometry_ || !other.geometry_) return fail(error("GEOSIntersects exception", "intersects"));
    return predicateAnswer(api_->GEOSIntersects_r(handle_, geometry_, other.geometry_),
                           "GEOSIntersects exception", "intersects");
}

Result<bool> GeosGeometry::touches(const GeosGeometry& other) const {
    if (!geometry_ || !other.geometry_) return fail(error("GEOSTouches exception", "touches"));
    return predicateAnswer(api_->GEOSTouches_r(handle_, geometry_, other.geometry_), "GEOSTouches exception",
                           "touches");
}

Result<bool> GeosGeometry::within(const GeosGeometry& other) const {
    if (!geometry_ || !other.geometry_) return fail(error("GEOSWithin exception", "within"));
    return predicateAnswer(api_->GEOSWithin_r(handle_, geometry_, other.geometry_), "GEOSWithin exception",
                           "within");
}

Result<GeosGeometry> GeosGeometry::buffer(double distance, int quadrantSegments) const {
    if (!geometry_) return fail(error("GEOSBuffer failed", "buffer"));
    return adopt(api_->GEOSBuffer_r(handle_, geometry_, distance, quadrantSegments), "GEOSBuffer failed",
                 "buffer");
}

Result<GeosGeometry> GeosGeometry::bufferDefault(double distance) const {
    return buffer(distance, kDefaultQuadrantSegments);
}

GeosGeometry::GeosGeometry(GeosGeometry&& other) noexcept
    : api_(other.api_), handle_(other.handle_), geometry_(std::exchange(other.geometry_, nullptr)) {}

GeosGeometry& GeosGeometry::operator=(GeosGeometry&& other) noexcept {
    if (this == &other) return *this;
    if (geometry_ && handle_ && api_) api_->GEOSGeom_destroy_r(handle_, geometry_);
    api_ = other.api_;
    handle_ = other.handle_;
    geometry_ = std::exchange(other.geometry_, nullptr);
    return *this;
}

GeosGeometry::~GeosGeometry() {
    if (geometry_ && handle_ && api_) api_->GEOSGeom_destroy_r(handle_, geometry_);
}

}  // namespace QV::Core

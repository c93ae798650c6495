#include "core/geos/GeosGeometry.hpp"

#include <geos_c.h>  // prototypes only: the library itself is opened with dlopen

#include <utility>

#include "core/geos/GeosContext.hpp"
#include "core/geos/detail/GeosApi.hpp"

namespace QV::Core {

namespace {

constexpr int kDefaultQuadrantSegments = 8;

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

Result<bool> GeosGeometry::isValid(std::string* reason) const {
    // A moved-from value has nothing to ask GEOS about (GEOS would dereference null).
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
    char answer = api_->GEOSisValid_r(handle_, geometry_);
    if (answer == 2) return fail(error("GEOSisValid exception", "isValid"));
    return answer == 1;
}

Result<GeosGeometry> GeosGeometry::buffer(double distance, int quadrantSegments) const {
    if (!geometry_) return fail(error("GEOSBuffer failed", "buffer"));
    GEOSGeometry* g = api_->GEOSBuffer_r(handle_, geometry_, distance, quadrantSegments);
    if (!g) return fail(error("GEOSBuffer failed", "buffer"));
    return GeosGeometry(api_, handle_, g);
}

Result<GeosGeometry> GeosGeometry::bufferDefault(double distance) const {
    return buffer(distance, kDefaultQuadrantSegments);
}

Result<bool> GeosGeometry::within(const GeosGeometry& other) const {
    if (!geometry_ || !other.geometry_) return fail(error("GEOSWithin exception", "within"));
    char answer = api_->GEOSWithin_r(handle_, geometry_, other.geometry_);
    if (answer == 2) return fail(error("GEOSWithin exception", "within"));
    return answer == 1;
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

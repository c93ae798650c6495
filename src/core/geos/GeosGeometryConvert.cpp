// GeosGeometry's conversions out of GEOS: to the own geometry value and to WKB.

#include "core/geos/GeosGeometry.hpp"

#include <geos_c.h>  // prototypes only: the library itself is opened with dlopen

#include <utility>

#include "core/geos/detail/GeosApi.hpp"

namespace QV::Core {

namespace {

constexpr const char* kUnsupported = "unsupported geometry type for decode";

}  // namespace

Geom::Ring GeosGeometry::pointsOfSequence(const GEOSCoordSequence* sequence) const {
    Geom::Ring points;
    unsigned int size = 0;
    if (!sequence || api_->GEOSCoordSeq_getSize_r(handle_, sequence, &size) == 0) return points;
    points.reserve(size);
    for (unsigned int i = 0; i < size; ++i) {
        Geom::Point p;
        double x = 0, y = 0;
        if (api_->GEOSCoordSeq_getXY_r(handle_, sequence, i, &x, &y) != 0) p = {x, y};
        points.push_back(p);
    }
    return points;
}

Result<Geom::Geometry> GeosGeometry::simpleToGeometry(const GEOSGeometry* g) const {
    switch (api_->GEOSGeomTypeId_r(handle_, g)) {
        case GEOS_POINT: {
            Geom::Ring points = pointsOfSequence(api_->GEOSGeom_getCoordSeq_r(handle_, g));
            return Geom::Geometry::fromPoint(points.empty() ? Geom::Point{} : points.front());
        }
        case GEOS_LINESTRING:
        case GEOS_LINEARRING:
            return Geom::Geometry::fromLine(pointsOfSequence(api_->GEOSGeom_getCoordSeq_r(handle_, g)));
        case GEOS_POLYGON: {
            std::vector<Geom::Ring> rings;
            const GEOSGeometry* exterior = api_->GEOSGetExteriorRing_r(handle_, g);
            Geom::Ring outer =
                exterior ? pointsOfSequence(api_->GEOSGeom_getCoordSeq_r(handle_, exterior)) : Geom::Ring{};
            // GEOS's empty polygon is a shell without coordinates. Kept as a ring it would make a
            // geometry that reports itself non-empty yet has nothing to draw, so it has no part.
            if (outer.empty()) return Geom::Geometry(Geom::Kind::Polygon, {});
            const int holes = api_->GEOSGetNumInteriorRings_r(handle_, g);
            rings.reserve(1 + static_cast<std::size_t>(holes > 0 ? holes : 0));
            rings.push_back(std::move(outer));
            for (int i = 0; i < holes; ++i) {
                const GEOSGeometry* hole = api_->GEOSGetInteriorRingN_r(handle_, g, i);
                rings.push_back(hole ? pointsOfSequence(api_->GEOSGeom_getCoordSeq_r(handle_, hole))
                                     : Geom::Ring{});
            }
            return Geom::Geometry::fromRings(std::move(rings));
        }
        default:
            return fail(error(kUnsupported, "toGeometry"));
    }
}

Result<Geom::Geometry> GeosGeometry::toGeometry() const {
    if (!geometry_) return fail(error(kUnsupported, "toGeometry"));
    const int type = api_->GEOSGeomTypeId_r(handle_, geometry_);
    if (type > GEOS_MULTIPOLYGON) return fail(error(kUnsupported, "toGeometry"));
    if (type < GEOS_MULTIPOINT) return simpleToGeometry(geometry_);

    const int count = api_->GEOSGetNumGeometries_r(handle_, geometry_);
    std::vector<Geom::Geometry> members;
    members.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        const GEOSGeometry* member = api_->GEOSGetGeometryN_r(handle_, geometry_, i);
        if (!member) return fail(error(kUnsupported, "toGeometry"));
        auto decoded = simpleToGeometry(member);
        if (!decoded) return fail(std::move(decoded.error()));
        members.push_back(std::move(*decoded));
    }
    const Geom::Kind kind = type == GEOS_MULTIPOINT        ? Geom::Kind::MultiPoint
                            : type == GEOS_MULTILINESTRING ? Geom::Kind::MultiLineString
                                                           : Geom::Kind::MultiPolygon;
    return Geom::Geometry::collect(kind, std::move(members));
}

Result<std::vector<std::uint8_t>> GeosGeometry::toWkb() const {
    if (!geometry_) return fail(error("WKBWriter write failed", "toWkb"));
    GEOSWKBWriter* writer = api_->GEOSWKBWriter_create_r(handle_);
    if (!writer) return fail(error("WKBWriter create failed", "toWkb"));
    api_->GEOSWKBWriter_setOutputDimension_r(handle_, writer, 2);
    std::size_t size = 0;
    unsigned char* bytes = api_->GEOSWKBWriter_write_r(handle_, writer, geometry_, &size);
    api_->GEOSWKBWriter_destroy_r(handle_, writer);
    if (!bytes) return fail(error("WKBWriter write failed", "toWkb"));
    std::vector<std::uint8_t> out(bytes, bytes + size);
    api_->GEOSFree_r(handle_, bytes);
    return out;
}

}  // namespace QV::Core

// GeosGeometry's constructive operations and the static operations over lists.

#include "core/geos/GeosGeometry.hpp"

#include <geos_c.h>  // prototypes only: the library itself is opened with dlopen

#include <utility>

#include "core/geos/GeosContext.hpp"
#include "core/geos/detail/GeosApi.hpp"

namespace QV::Core {

namespace {

constexpr const char* kNoContext = "GEOS context not initialized";

}  // namespace

Result<GeosGeometry> GeosGeometry::boundary() const {
    if (!geometry_) return fail(error("GEOSBoundary failed", "boundary"));
    return adopt(api_->GEOSBoundary_r(handle_, geometry_), "GEOSBoundary failed", "boundary");
}

Result<GeosGeometry> GeosGeometry::bufferStyled(double distance, int quadrantSegments, int endCapStyle,
                                                bool singleSided) const {
    if (!geometry_) return fail(error("GEOSBufferWithParams failed", "bufferStyled"));
    GEOSBufferParams* params = api_->GEOSBufferParams_create_r(handle_);
    if (!params) return fail(error("GEOSBufferParams_create failed", "bufferStyled"));
    api_->GEOSBufferParams_setQuadrantSegments_r(handle_, params, quadrantSegments);
    api_->GEOSBufferParams_setEndCapStyle_r(handle_, params, endCapStyle);
    api_->GEOSBufferParams_setSingleSided_r(handle_, params, singleSided ? 1 : 0);
    GEOSGeometry* made = api_->GEOSBufferWithParams_r(handle_, geometry_, params, distance);
    api_->GEOSBufferParams_destroy_r(handle_, params);
    return adopt(made, "GEOSBufferWithParams failed", "bufferStyled");
}

Result<GeosGeometry> GeosGeometry::difference(const GeosGeometry& other) const {
    if (!geometry_ || !other.geometry_) return fail(error("GEOSDifference failed", "difference"));
    return adopt(api_->GEOSDifference_r(handle_, geometry_, other.geometry_), "GEOSDifference failed",
                 "difference");
}

Result<GeosGeometry> GeosGeometry::intersection(const GeosGeometry& other) const {
    if (!geometry_ || !other.geometry_) return fail(error("GEOSIntersection failed", "intersection"));
    return adopt(api_->GEOSIntersection_r(handle_, geometry_, other.geometry_), "GEOSIntersection failed",
                 "intersection");
}

Result<GeosGeometry> GeosGeometry::node() const {
    if (!geometry_) return fail(error("GEOSNode failed", "node"));
    return adopt(api_->GEOSNode_r(handle_, geometry_), "GEOSNode failed", "node");
}

Result<GeosGeometry> GeosGeometry::pointOnSurface() const {
    if (!geometry_) return fail(error("GEOSPointOnSurface failed", "pointOnSurface"));
    return adopt(api_->GEOSPointOnSurface_r(handle_, geometry_), "GEOSPointOnSurface failed",
                 "pointOnSurface");
}

Result<GeosGeometry> GeosGeometry::maximumInscribedCircleCenter(double tolerance) const {
    constexpr const char* kWhere = "maximumInscribedCircleCenter";
    if (!geometry_) return fail(error("GEOSMaximumInscribedCircle failed", kWhere));
    // GEOS answers the line from the centre to the nearest boundary point.
    GEOSGeometry* line = api_->GEOSMaximumInscribedCircle_r(handle_, geometry_, tolerance);
    if (!line) return fail(error("GEOSMaximumInscribedCircle failed", kWhere));
    GEOSGeometry* centre = api_->GEOSGeomGetStartPoint_r(handle_, line);
    api_->GEOSGeom_destroy_r(handle_, line);
    return adopt(centre, "GEOSGeomGetStartPoint failed", kWhere);
}

Result<GeosGeometry> GeosGeometry::simplifyPreservingTopology(double tolerance) const {
    constexpr const char* kWhere = "simplifyPreservingTopology";
    if (!geometry_) return fail(error("GEOSTopologyPreserveSimplify failed", kWhere));
    return adopt(api_->GEOSTopologyPreserveSimplify_r(handle_, geometry_, tolerance),
                 "GEOSTopologyPreserveSimplify failed", kWhere);
}

Result<GeosGeometry> GeosGeometry::snappedTo(const GeosGeometry& other, double tolerance) const {
    if (!geometry_ || !other.geometry_) return fail(error("GEOSSnap failed", "snappedTo"));
    return adopt(api_->GEOSSnap_r(handle_, geometry_, other.geometry_, tolerance), "GEOSSnap failed",
                 "snappedTo");
}

Result<GeosGeometry> GeosGeometry::makeValidStructure() const {
    if (!geometry_) return fail(error("MakeValid failed", "makeValidStructure"));
    GEOSMakeValidParams* params = api_->GEOSMakeValidParams_create_r(handle_);
    if (!params) return fail(error("MakeValidParams create failed", "makeValidStructure"));
    api_->GEOSMakeValidParams_setMethod_r(handle_, params, GEOS_MAKE_VALID_STRUCTURE);
    api_->GEOSMakeValidParams_setKeepCollapsed_r(handle_, params, 0);
    GEOSGeometry* made = api_->GEOSMakeValidWithParams_r(handle_, geometry_, params);
    api_->GEOSMakeValidParams_destroy_r(handle_, params);
    return adopt(made, "MakeValid failed", "makeValidStructure");
}

Result<std::vector<GeosGeometry::Triangle>> GeosGeometry::constrainedDelaunayTriangles() const {
    constexpr const char* kFailed = "GEOSConstrainedDelaunayTriangulation failed";
    if (!geometry_) return fail(error(kFailed, "constrainedDelaunayTriangles"));
    GEOSGeometry* result = api_->GEOSConstrainedDelaunayTriangulation_r(handle_, geometry_);
    if (!result) return fail(error(kFailed, "constrainedDelaunayTriangles"));
    std::vector<Triangle> triangles;
    const int count = api_->GEOSGetNumGeometries_r(handle_, result);
    triangles.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        const GEOSGeometry* member = api_->GEOSGetGeometryN_r(handle_, result, i);
        const GEOSGeometry* ring = member ? api_->GEOSGetExteriorRing_r(handle_, member) : nullptr;
        const GEOSCoordSequence* seq = ring ? api_->GEOSGeom_getCoordSeq_r(handle_, ring) : nullptr;
        unsigned int size = 0;
        // A closed triangle has four coordinates.
        if (!seq || api_->GEOSCoordSeq_getSize_r(handle_, seq, &size) == 0 || size <= 3) continue;
        Triangle t;
        bool read = true;
        for (unsigned int k = 0; k < 3 && read; ++k)
            read = api_->GEOSCoordSeq_getXY_r(handle_, seq, k, &t.points[k].x, &t.points[k].y) != 0;
        if (read) triangles.push_back(t);
    }
    api_->GEOSGeom_destroy_r(handle_, result);
    return triangles;
}

Result<GeosGeometry> GeosGeometry::unionAll(const GeosContext& context, std::span<const GeosGeometry> geometries) {
    const Geos::Api* api = context.api();
    GEOSContextHandle_t h = context.handle();
    if (!h || !api) return fail(error(kNoContext, "unionAll"));
    if (geometries.empty()) return fail(error("empty geometry set", "unionAll"));
    std::vector<GEOSGeometry*> clones;
    clones.reserve(geometries.size());
    for (const auto& g : geometries) {
        GEOSGeometry* clone = g.geometry_ ? api->GEOSGeom_clone_r(h, g.geometry_) : nullptr;
        if (!clone) {
            for (GEOSGeometry* c : clones) api->GEOSGeom_destroy_r(h, c);
            return fail(error("clone failed", "unionAll"));
        }
        clones.push_back(clone);
    }
    // The collection owns the clones from this call on, also when it fails (GEOS destroys them
    // then), so they are not destroyed here a second time.
    GEOSGeometry* collection = api->GEOSGeom_createCollection_r(h, GEOS_GEOMETRYCOLLECTION, clones.data(),
                                                                static_cast<unsigned int>(clones.size()));
    if (!collection) return fail(error("createCollection failed", "unionAll"));
    GEOSGeometry* unioned = api->GEOSUnaryUnion_r(h, collection);
    api->GEOSGeom_destroy_r(h, collection);
    if (!unioned) return fail(error("GEOSUnaryUnion failed", "unionAll"));
    return GeosGeometry(api, h, unioned);
}

Result<std::vector<GeosGeometry>> GeosGeometry::polygonize(const GeosContext& context,
                                                           const GeosGeometry& linework) {
    const Geos::Api* api = context.api();
    GEOSContextHandle_t h = context.handle();
    if (!h || !api) return fail(error(kNoContext, "polygonize"));
    if (!linework.geometry_) return fail(error("GEOSPolygonize failed", "polygonize"));
    const GEOSGeometry* const inputs[] = {linework.geometry_};
    GEOSGeometry* polygons = api->GEOSPolygonize_r(h, inputs, 1);
    if (!polygons) return fail(error("GEOSPolygonize failed", "polygonize"));
    std::vector<GeosGeometry> out;
    const int count = api->GEOSGetNumGeometries_r(h, polygons);
    out.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        const GEOSGeometry* member = api->GEOSGetGeometryN_r(h, polygons, i);
        GEOSGeometry* clone = member ? api->GEOSGeom_clone_r(h, member) : nullptr;
        if (!clone) {
            api->GEOSGeom_destroy_r(h, polygons);
            return fail(error("clone failed", "polygonize"));
        }
        out.push_back(GeosGeometry(api, h, clone));
    }
    api->GEOSGeom_destroy_r(h, polygons);
    return out;
}

Result<std::vector<GeosGeometry>> GeosGeometry::components(const GeosContext& context,
                                                           const GeosGeometry& geometry) {
    const Geos::Api* api = context.api();
    GEOSContextHandle_t h = context.handle();
    if (!h || !api) return fail(error(kNoContext, "components"));
    std::vector<GeosGeometry> out;
    if (!geometry.geometry_) return out;
    const int count = api->GEOSGetNumGeometries_r(h, geometry.geometry_);
    out.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        const GEOSGeometry* member = api->GEOSGetGeometryN_r(h, geometry.geometry_, i);
        if (!member || api->GEOSisEmpty_r(h, member) == 1) continue;
        GEOSGeometry* clone = api->GEOSGeom_clone_r(h, member);
        if (!clone) return fail(error("clone failed", "components"));
        out.push_back(GeosGeometry(api, h, clone));
    }
    return out;
}

}  // namespace QV::Core

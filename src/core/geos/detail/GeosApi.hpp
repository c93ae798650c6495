#pragma once
// The one table of GEOS C functions that every GEOS call in the system goes through. GEOS is
// loaded at run time (dlopen), so nothing links it; the prototypes come from its C header, which
// each translation unit that calls GEOS includes itself, before this header, so that the header
// stays out of every other file's include graph.

#ifndef GEOS_C_H_INCLUDED
#error "include the GEOS C API header before core/geos/detail/GeosApi.hpp"
#endif

#include <string>
#include <type_traits>
#include <vector>

#include "core/Error.hpp"

// Functions the loader must find; loading fails without any of them.
// Adding a GEOS function is one line here; call it as `api.GEOSxxx_r(...)`.
#define QV_GEOS_REQUIRED_ENTRIES(X)          \
    X(GEOS_init_r)                           \
    X(GEOS_finish_r)                         \
    X(GEOSContext_setErrorMessageHandler_r)  \
    X(GEOSContext_setNoticeMessageHandler_r) \
    X(GEOSFree_r)                            \
    X(GEOSGeom_destroy_r)                    \
    X(GEOSWKBReader_create_r)                \
    X(GEOSWKBReader_read_r)                  \
    X(GEOSWKBReader_destroy_r)               \
    X(GEOSisValid_r)                         \
    X(GEOSisValidReason_r)                   \
    X(GEOSBuffer_r)                          \
    X(GEOSWithin_r)                          \
    X(GEOSRelatePattern_r)                   \
    X(GEOSPrepare_r)                         \
    X(GEOSPreparedGeom_destroy_r)            \
    X(GEOSWKBWriter_create_r)                \
    X(GEOSWKBWriter_setOutputDimension_r)    \
    X(GEOSWKBWriter_write_r)                 \
    X(GEOSWKBWriter_destroy_r)               \
    X(GEOSGeomTypeId_r)                      \
    X(GEOSGetNumGeometries_r)                \
    X(GEOSGetGeometryN_r)                    \
    X(GEOSGeom_getCoordSeq_r)                \
    X(GEOSGetExteriorRing_r)                 \
    X(GEOSGetNumInteriorRings_r)             \
    X(GEOSGetInteriorRingN_r)                \
    X(GEOSCoordSeq_getSize_r)                \
    X(GEOSCoordSeq_getXY_r)                  \
    X(GEOSArea_r)                            \
    X(GEOSLength_r)                          \
    X(GEOSDistance_r)                        \
    X(GEOSGeom_getXMin_r)                    \
    X(GEOSGeom_getXMax_r)                    \
    X(GEOSGeom_getYMin_r)                    \
    X(GEOSGeom_getYMax_r)                    \
    X(GEOSHasZ_r)                            \
    X(GEOSisEmpty_r)                         \
    X(GEOSIntersects_r)                      \
    X(GEOSTouches_r)                         \
    X(GEOSBoundary_r)                        \
    X(GEOSBufferParams_create_r)             \
    X(GEOSBufferParams_setQuadrantSegments_r) \
    X(GEOSBufferParams_setEndCapStyle_r)     \
    X(GEOSBufferParams_setSingleSided_r)     \
    X(GEOSBufferParams_destroy_r)            \
    X(GEOSBufferWithParams_r)                \
    X(GEOSDifference_r)                      \
    X(GEOSIntersection_r)                    \
    X(GEOSGeom_clone_r)                      \
    X(GEOSGeom_createCollection_r)           \
    X(GEOSUnaryUnion_r)                      \
    X(GEOSNode_r)                            \
    X(GEOSPolygonize_r)                      \
    X(GEOSPointOnSurface_r)                  \
    X(GEOSMaximumInscribedCircle_r)          \
    X(GEOSGeomGetStartPoint_r)               \
    X(GEOSTopologyPreserveSimplify_r)        \
    X(GEOSSnap_r)                            \
    X(GEOSMakeValidParams_create_r)          \
    X(GEOSMakeValidParams_setMethod_r)       \
    X(GEOSMakeValidParams_setKeepCollapsed_r) \
    X(GEOSMakeValidParams_destroy_r)         \
    X(GEOSMakeValidWithParams_r)             \
    X(GEOSConstrainedDelaunayTriangulation_r) \
    X(GEOSSTRtree_create_r)                  \
    X(GEOSSTRtree_insert_r)                  \
    X(GEOSSTRtree_query_r)                   \
    X(GEOSSTRtree_destroy_r)                 \
    X(GEOSGeom_createRectangle_r)            \
    X(GEOSGeomToWKB_buf_r)                   \
    X(GEOSGeomFromWKB_buf_r)                 \
    X(GEOSPreparedIntersects_r)              \
    X(GEOSPreparedContains_r)                \
    X(GEOSPreparedDistance_r)                \
    X(GEOSHausdorffDistance_r)               \
    X(GEOSGeom_createPointFromXY_r)          \
    X(GEOSVoronoiDiagram_r)                  \
    X(GEOSMakeValid_r)                       \
    X(GEOSSTRtree_nearest_generic_r)         \
    X(GEOSSTRtree_iterate_r)

// Functions newer than Debian's GEOS 3.11: null when the library lacks them, and every use goes
// through the fallback below. Their prototypes are written here (as the newer headers declare
// them) because the 3.11 header does not declare them.
#define QV_GEOS_OPTIONAL_ENTRIES(X)                                                  \
    X(GEOSHasM_r, char (*)(GEOSContextHandle_t, const GEOSGeometry*))                \
    X(GEOSPreparedRelatePattern_r, char (*)(GEOSContextHandle_t, const GEOSPreparedGeometry*, \
                                            const GEOSGeometry*, const char*))

namespace QV::Core::Geos {

struct Api {
#define QV_GEOS_REQUIRED_FIELD(name) decltype(&::name) name = nullptr;
#define QV_GEOS_OPTIONAL_FIELD(name, type) std::type_identity_t<type> name = nullptr;
    QV_GEOS_REQUIRED_ENTRIES(QV_GEOS_REQUIRED_FIELD)
    QV_GEOS_OPTIONAL_ENTRIES(QV_GEOS_OPTIONAL_FIELD)
#undef QV_GEOS_REQUIRED_FIELD
#undef QV_GEOS_OPTIONAL_FIELD

    // The file name that was loaded (as tried, not resolved).
    std::string library;
};

// The process-wide table, loaded on first use from libraryCandidates() and kept (never unloaded)
// for the life of the process; every later call answers the first outcome. A failure is code 4.
Result<const Api*> api();

// Loads a table from the first candidate that opens and has every required function; each
// candidate is a path or a bare soname for the dynamic loader's own search. Never unloads what it
// loaded. The error names each candidate with the reason it was refused.
Result<Api> loadApi(const std::vector<std::string>& candidates);

// GEOSHasM_r, or 0 (no M) where the library lacks it: GEOS 3.11 keeps no M ordinates, so every
// geometry it holds answers false. 2 is GEOS's exception answer, as from GEOSHasM_r.
char hasM(const Api& api, GEOSContextHandle_t handle, const GEOSGeometry* g);

// GEOSPreparedRelatePattern_r, or GEOSRelatePattern_r on the geometry that was prepared where the
// library lacks it (same answer, without the prepared speed-up). Answers as GEOS: 1, 0 or 2.
char preparedRelatePattern(const Api& api, GEOSContextHandle_t handle,
                           const GEOSPreparedGeometry* prepared, const GEOSGeometry* preparedSource,
                           const GEOSGeometry* other, const char* pattern);

}  // namespace QV::Core::Geos

#pragma once
// Reprojection of one geometry between two coordinate reference systems, through PROJ.

#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "core/Error.hpp"
#include "core/Geometry.hpp"

namespace QV::Core::Geom {

// Owns one PROJ context (PROJ types stay out of this header: the context is held opaque).
// An operation is normalised so that both sides read x = east (or longitude) and y = north (or
// latitude) whatever axis order the CRS declares. Each normalised operation is kept, keyed by its
// (source, target) texts, for the transformer's life: creating one costs about 17 ms, which an
// import of thousands of features would otherwise pay per feature. A failed creation is not kept.
// One thread at a time: calls on one transformer must not overlap.
class CoordTransformer {
public:
    CoordTransformer();
    // A transformer that holds no PROJ context: every non-empty transform fails. It stands for the
    // case where PROJ could not give a context.
    struct NoContext {};
    explicit CoordTransformer(NoContext);
    ~CoordTransformer();

    CoordTransformer(const CoordTransformer&) = delete;
    CoordTransformer& operator=(const CoordTransformer&) = delete;
    CoordTransformer(CoordTransformer&& other) noexcept;
    CoordTransformer& operator=(CoordTransformer&& other) noexcept;

    bool hasContext() const { return ctx_ != nullptr; }

    // Moves every vertex of `g` from `source` to `target` (any text proj_create_crs_to_crs
    // accepts: "EPSG:3844", a WKT, a PROJ string). On failure `g` is left exactly as it was.
    // Errors are code Proj; a point far outside the CRS's area of use is not an error.
    Status transform(Geometry& g, std::string_view source, std::string_view target);

    // How many operations are kept (for tests of the cache).
    std::size_t cachedOperations() const { return ops_.size(); }

private:
    void release() noexcept;

    void* ctx_ = nullptr;  // PJ_CONTEXT*
    std::map<std::pair<std::string, std::string>, void*> ops_;  // PJ*, normalised
};

}  // namespace QV::Core::Geom

#pragma once
// Candidate search over many rectangles: the identifiers of the indexed rectangles that intersect
// a query rectangle, so that a check over many features compares candidate pairs only. A GEOS
// STR-tree built in the caller's GeosContext.
//
// Fill it first, then query: GEOS builds the tree on the first query, and later inserts are
// refused. The index never fails its caller; every refusal or loss is logged under
// "EnvelopeIndex" and sets degraded(), after which the caller must not rely on the candidates
// (compare every pair instead).

#include <memory>
#include <vector>

#include "core/Geometry.hpp"
#include "core/Uuid.hpp"

// GEOS's own opaque types; declared here so that the GEOS header stays out of this one.
struct GEOSSTRtree_t;
struct GEOSGeom_t;

namespace QV::Core {
class GeosContext;
}

namespace QV {

class EnvelopeIndex {
public:
    struct Entry {
        Core::Uuid id;
        GEOSGeom_t* rect = nullptr;  // owned by the index
    };

    // The context must outlive the index.
    explicit EnvelopeIndex(const Core::GeosContext& context);
    ~EnvelopeIndex();
    EnvelopeIndex(const EnvelopeIndex&) = delete;
    EnvelopeIndex& operator=(const EnvelopeIndex&) = delete;
    // The source keeps nothing: it answers empty lists and refuses inserts.
    EnvelopeIndex(EnvelopeIndex&& other) noexcept;
    EnvelopeIndex& operator=(EnvelopeIndex&&) = delete;

    void insert(const Core::Uuid& id, const Core::Geom::Bounds& bounds);
    // Edges and corners that only touch count as intersecting. A hit is answered once per entry,
    // in the tree's order, so an identifier inserted twice may come twice.
    std::vector<Core::Uuid> query(const Core::Geom::Bounds& bounds);
    bool degraded() const { return degraded_; }
    // Frees the tree and the entries; the flags stay.
    void release();

    // GEOS's query callback: `item` is an Entry, `userdata` the query's collection record.
    static void collectHit(void* item, void* userdata);

private:
    const Core::GeosContext* context_;
    GEOSSTRtree_t* tree_ = nullptr;
    // One allocation per entry: the tree holds their addresses while the list grows.
    std::vector<std::unique_ptr<Entry>> entries_;
    bool queried_ = false;
    bool degraded_ = false;
};

}  // namespace QV

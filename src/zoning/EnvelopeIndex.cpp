#include "zoning/EnvelopeIndex.hpp"

#include <geos_c.h>  // prototypes only: the library itself is opened with dlopen

#include <string>
#include <utility>

#include "core/Log.hpp"
#include "core/geos/GeosContext.hpp"
#include "core/geos/detail/GeosApi.hpp"

namespace QV {

namespace {

constexpr const char* kCategory = "EnvelopeIndex";
constexpr std::size_t kNodeCapacity = 10;

struct Collection {
    std::vector<Core::Uuid>* ids = nullptr;
    bool truncated = false;
};

}  // namespace

EnvelopeIndex::EnvelopeIndex(const Core::GeosContext& context) : context_(&context) {
    const Core::Geos::Api* api = context.api();
    if (api && context.handle()) tree_ = api->GEOSSTRtree_create_r(context.handle(), kNodeCapacity);
    if (!tree_) {
        Log::error(kCategory, "GEOSSTRtree_create_r failed: " + context.lastError());
        degraded_ = true;
    }
}

EnvelopeIndex::EnvelopeIndex(EnvelopeIndex&& other) noexcept
    : context_(other.context_),
      tree_(std::exchange(other.tree_, nullptr)),
      entries_(std::move(other.entries_)),
      queried_(other.queried_),
      degraded_(other.degraded_) {
    other.entries_.clear();
}

EnvelopeIndex::~EnvelopeIndex() { release(); }

void EnvelopeIndex::release() {
    const Core::Geos::Api* api = context_->api();
    GEOSContextHandle_t h = context_->handle();
    if (tree_) {
        api->GEOSSTRtree_destroy_r(h, tree_);
        tree_ = nullptr;
    }
    for (auto& entry : entries_)
        if (entry->rect) api->GEOSGeom_destroy_r(h, std::exchange(entry->rect, nullptr));
    entries_.clear();
}

void EnvelopeIndex::insert(const Core::Uuid& id, const Core::Geom::Bounds& bounds) {
    if (!tree_) {
        Log::error(kCategory, "insert on a moved-from/failed index ignored");
        degraded_ = true;
        return;
    }
    if (queried_) {
        Log::error(kCategory, "insert after first query ignored (STRtree already built): id " + id.toString());
        degraded_ = true;
        return;
    }
    const Core::Geos::Api* api = context_->api();
    GEOSContextHandle_t h = context_->handle();
    entries_.push_back(std::make_unique<Entry>(Entry{id, nullptr}));
    GEOSGeometry* rect = api->GEOSGeom_createRectangle_r(h, bounds.minX, bounds.minY, bounds.maxX, bounds.maxY);
    if (!rect) {
        entries_.pop_back();
        Log::error(kCategory, "GEOSGeom_createRectangle_r failed: " + context_->lastError());
        degraded_ = true;
        return;
    }
    Entry* entry = entries_.back().get();
    entry->rect = rect;
    api->GEOSSTRtree_insert_r(h, tree_, rect, entry);
}

std::vector<Core::Uuid> EnvelopeIndex::query(const Core::Geom::Bounds& bounds) {
    std::vector<Core::Uuid> ids;
    if (!tree_) return ids;
    const Core::Geos::Api* api = context_->api();
    GEOSContextHandle_t h = context_->handle();
    GEOSGeometry* rect = api->GEOSGeom_createRectangle_r(h, bounds.minX, bounds.minY, bounds.maxX, bounds.maxY);
    if (!rect) {
        Log::error(kCategory, "GEOSGeom_createRectangle_r failed: " + context_->lastError());
        degraded_ = true;
        return ids;
    }
    queried_ = true;
    Collection collection{&ids, false};
    api->GEOSSTRtree_query_r(h, tree_, rect, &EnvelopeIndex::collectHit, &collection);
    api->GEOSGeom_destroy_r(h, rect);
    if (collection.truncated) {
        Log::error(kCategory, "candidate collection truncated (allocation failure)");
        degraded_ = true;
    }
    return ids;
}

void EnvelopeIndex::collectHit(void* item, void* userdata) {
    auto* collection = static_cast<Collection*>(userdata);
    if (!collection || !collection->ids || !item) return;
    // Called from inside GEOS: nothing may escape.
    try {
        collection->ids->push_back(static_cast<const Entry*>(item)->id);
    } catch (...) {
        collection->truncated = true;
    }
}

}  // namespace QV

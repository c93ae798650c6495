#pragma once
// Feature cursors over the rows of a read snapshot. Every row is read when the cursor is made, so
// a cursor holds no statement or connection: it may outlive its snapshot and move to another
// thread. `next` only decodes one row and never fails: a malformed UUID gives the nil UUID, an
// unreadable geometry blob an empty Polygon, an attribute of another kind is left out. The
// features carry generation 0 and a zero content hash: those are never read by this path.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Error.hpp"
#include "store/FeatureCursor.hpp"
#include "store/ReadSnapshot.hpp"

namespace QV::Store {

class StoreFeatureCursor final : public Core::Model::IFeatureCursor {
public:
    StoreFeatureCursor(std::vector<LayerFeatureRow> rows, std::string layer);
    std::optional<Core::Model::Feature> next() override;
    std::size_t size() const noexcept { return rows_.size(); }

private:
    std::vector<LayerFeatureRow> rows_;
    std::string layer_;
    std::size_t position_ = 0;
};

// One StoreFeatureCursor per requested layer, drained in the order of the names.
class MultiLayerFeatureCursor final : public Core::Model::IFeatureCursor {
public:
    // Reads every layer now; the first layer that cannot be read fails the whole call with the
    // snapshot's error.
    static Core::Result<MultiLayerFeatureCursor> open(const ReadSnapshot& snapshot,
                                                      const std::vector<std::string>& layers);
    // One page of the same sequence: the features from the `offset`-th on (0-based, across the
    // layers in order), at most `limit` of them (0: all the rest). The rows before the page are
    // counted in the store, never read or decoded, and a layer wholly outside it is not read.
    static Core::Result<MultiLayerFeatureCursor> open(const ReadSnapshot& snapshot,
                                                      const std::vector<std::string>& layers, std::uint64_t offset,
                                                      std::uint64_t limit);
    std::optional<Core::Model::Feature> next() override;
    // Every feature of the layers, on the page or not.
    std::uint64_t total() const noexcept { return total_; }

private:
    MultiLayerFeatureCursor(std::vector<StoreFeatureCursor> cursors, std::uint64_t total)
        : cursors_(std::move(cursors)), total_(total) {}

    std::vector<StoreFeatureCursor> cursors_;
    std::size_t current_ = 0;
    std::uint64_t total_ = 0;
};

}  // namespace QV::Store

#pragma once
// Feature cursors over the rows of a read snapshot. Every row is read when the cursor is made, so
// a cursor holds no statement or connection: it may outlive its snapshot and move to another
// thread. `next` only decodes one row and never fails: a malformed UUID gives the nil UUID, an
// unreadable geometry blob an empty Polygon, an attribute of another kind is left out. The
// features carry generation 0 and a zero content hash: those are never read by this path.

#include <cstddef>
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
    std::optional<Core::Model::Feature> next() override;

private:
    explicit MultiLayerFeatureCursor(std::vector<StoreFeatureCursor> cursors) : cursors_(std::move(cursors)) {}

    std::vector<StoreFeatureCursor> cursors_;
    std::size_t current_ = 0;
};

}  // namespace QV::Store

#pragma once
// Iteration over planning features, one at a time. The store gives cursors over the layers of a
// read snapshot (store/StoreFeatureCursor.hpp); other parts of the system walk vectors of
// features in memory through the same interface.

#include <optional>

#include "store/Feature.hpp"

namespace QV::Core::Model {

class IFeatureCursor {
public:
    virtual ~IFeatureCursor() = default;
    // The next feature, or nothing once the cursor is exhausted (and on every call after that).
    virtual std::optional<Feature> next() = 0;
};

}  // namespace QV::Core::Model

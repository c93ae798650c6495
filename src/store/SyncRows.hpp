#pragma once
// The rows that the element sync reads from and writes to the working store.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace QV::Store {

// What the store knows about the feature an element carries.
struct SyncLookupRow {
    std::int64_t generation = 0;
    std::array<std::uint8_t, 32> contentHash{};  // all zero when the stored blob is not 32 bytes
    bool orphaned = false;
};

// A copy of the active feature row that an element carries.
struct LinkedFeatureRow {
    std::string featureUuid;
    std::int64_t generation = 0;
    std::string layerName;
    std::array<std::uint8_t, 32> contentHash{};
    std::vector<std::uint8_t> geometry;  // GeoPackage blob; empty when NULL
    std::string attributes;              // "{}" when the stored text is empty
    std::string calc;
    friend bool operator==(const LinkedFeatureRow&, const LinkedFeatureRow&) = default;
};

struct SyncUpsertOutcome {
    // The different active feature the element carried and this call orphaned, as it was.
    std::optional<LinkedFeatureRow> replacedRow;
    // The element carried another feature whose row could not be read; it was orphaned all the same.
    bool replacedRowUnreadable = false;
    // The generation the feature row holds after the write: the feature's own generation, unless
    // the row already stood at or above it (a feature coming back after being orphaned and
    // re-created at 1, say); then one above the row's old generation, so generations never go back.
    std::int64_t generation = 0;
    // The feature's content hash after the write: over the whole geometry, every part of it.
    std::array<std::uint8_t, 32> contentHash{};
    // Features that lost this element as one of their parts and stay active with the others:
    // each as it stands after the write, its geometry made of the parts left, one generation up.
    std::vector<LinkedFeatureRow> reshaped;
};

}  // namespace QV::Store

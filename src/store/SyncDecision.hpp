#pragma once
// The rule by which the model sync chooses, for one host element, between doing nothing,
// updating, creating or orphaning the element's feature, and which generation it gets.

#include <array>
#include <cstdint>
#include <optional>

#include "core/Uuid.hpp"
#include "store/SyncRows.hpp"

namespace QV::Store::Sync {

// What the sync read from one element.
struct ElementView {
    bool present = false;   // the element could be read
    bool context = false;   // a context element (the host's reader marks it)
    Core::Uuid featureUuid;  // from the element's user data; all zero when it carries none
    std::array<std::uint8_t, 32> contentHash{};  // FeatureHash::compute of its current state
};

enum class Action : int {
    Nothing = 0,
    Update = 1,
    Create = 2,
    OrphanGone = 3,          // the element is gone or unreadable
    OrphanIdentityLost = 4,  // the element lost its feature identity
};

struct Decision {
    Action action = Action::Nothing;
    std::uint64_t generation = 0;
    friend bool operator==(const Decision&, const Decision&) = default;
};

// `link` is WorkingStore::syncLookup's answer for the element (absent: no link row). First match
// wins: not present → 3; context → 0; no identity → 4 when linked, else 0; identity without link
// → 2 at generation 1; linked with another content hash → 1 at stored + 1. Linked with the same
// hash but to an orphaned feature → 1 at stored + 1 as well, so that a feature one of whose
// elements is still there comes back instead of staying orphaned; otherwise 0.
Decision decide(const ElementView& element, const std::optional<SyncLookupRow>& link);

}  // namespace QV::Store::Sync

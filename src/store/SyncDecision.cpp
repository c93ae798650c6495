#include "store/SyncDecision.hpp"

namespace QV::Store::Sync {

Decision decide(const ElementView& element, const std::optional<SyncLookupRow>& link) {
    const std::uint64_t stored = link ? static_cast<std::uint64_t>(link->generation) : 0;
    if (!element.present) return {Action::OrphanGone, stored};
    if (element.context) return {Action::Nothing, stored};
    if (element.featureUuid == Core::Uuid()) {
        if (link) return {Action::OrphanIdentityLost, stored};
        return {Action::Nothing, 0};
    }
    if (!link) return {Action::Create, 1};
    if (link->contentHash != element.contentHash || link->orphaned) return {Action::Update, stored + 1};
    return {Action::Nothing, stored};
}

}  // namespace QV::Store::Sync

#include "addon/features/ValidationService.hpp"

#include <utility>

#include "core/Ceas.hpp"

namespace QV::Addon::Svc {

ValidationService::ZoneTypeResolver ValidationService::zoneTypeResolver() const { return {}; }

void ValidationService::noteChangedFeatures(std::span<const FeatureChange> changes) {
    for (const auto& c : changes) changes_[c.layer].insert(c.featureUuid);
}

ValidationService::ChangeSet ValidationService::drainChanges() { return std::exchange(changes_, {}); }

void ValidationService::noteChange() {
    lastChange_ = Ceas::SteadyNanos();
    resultStale_ = true;
}

}  // namespace QV::Addon::Svc

#pragma once
// The validation service as far as the model sync needs it: the zone-type resolver the flush
// derives zone types with, the scope of features changed since the last revalidation, the flags
// that ask for a full revalidation or mark the last result stale, the time of the last model
// change and the hook run before every full validation run. The rule runs themselves come with
// the rule packs. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/Uuid.hpp"

namespace QV::Addon::Svc {

class ValidationService {
public:
    // A zone code to its zone type, or nothing. May be empty (no callable).
    using ZoneTypeResolver = std::function<std::optional<std::string>(std::string_view code)>;

    // What a store flush changed about one feature.
    enum class ChangeKind : std::uint8_t { Geometry = 0, Attributes = 1, Classification = 2, Removed = 3, Created = 4 };
    struct FeatureChange {
        Core::Uuid featureUuid;
        std::string layer;
        ChangeKind kind = ChangeKind::Geometry;
        std::uint64_t generation = 0;
        friend bool operator==(const FeatureChange&, const FeatureChange&) = default;
    };

    // Layer name to the features of it that changed, both in byte order.
    using ChangeSet = std::map<std::string, std::set<Core::Uuid>>;

    ValidationService() = default;
    ValidationService(const ValidationService&) = delete;
    ValidationService& operator=(const ValidationService&) = delete;

    // Empty until rule packs can say which type a code has.
    ZoneTypeResolver zoneTypeResolver() const;

    // Merges the flush's changes into the scope of the next revalidation.
    void noteChangedFeatures(std::span<const FeatureChange> changes);
    const ChangeSet& changeSet() const { return changes_; }
    // The scope, emptied.
    ChangeSet drainChanges();
    void clearChanges() { changes_.clear(); }

    // While set, the next revalidation covers every feature, not only the changed ones.
    void setNeedFullRun(bool on) { needFullRun_ = on; }
    bool needFullRun() const { return needFullRun_; }
    // Set when the model changed after the last result was made.
    void setResultStale(bool on) { resultStale_ = on; }
    bool resultStale() const { return resultStale_; }

    // Records the time of a model change (steady nanoseconds) and marks the result stale.
    void noteChange();
    std::optional<std::int64_t> lastChange() const { return lastChange_; }

    // Run first by every full validation run (the application flushes own changes there).
    void setBeforeFullRun(std::function<void()> hook) { beforeFullRun_ = std::move(hook); }
    void runBeforeFullRun() const {
        if (beforeFullRun_) beforeFullRun_();
    }

private:
    ChangeSet changes_;
    bool needFullRun_ = false;
    bool resultStale_ = false;
    std::optional<std::int64_t> lastChange_;
    std::function<void()> beforeFullRun_;
};

}  // namespace QV::Addon::Svc

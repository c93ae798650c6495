#include "addon/features/SyncCoordinator.hpp"

#include <algorithm>
#include <exception>
#include <utility>

#include "acbridge/common/MainThreadExecutor.hpp"
#include "addon/features/detail/SyncCounters.hpp"
#include "core/Ceas.hpp"

namespace QV::Addon::Svc {

std::string_view JournalKindOfCause(AcBridge::ElementEventCause cause) {
    using C = AcBridge::ElementEventCause;
    switch (cause) {
    case C::Created: return JournalKind::kAdopt;
    case C::Deleted: return JournalKind::kOrphan;
    case C::Reclassified: return JournalKind::kReclassify;
    case C::Copied: return JournalKind::kCopyIdentity;
    case C::PropertyValueChanged: return JournalKind::kDirtyAttrs;
    default: return JournalKind::kDirty;
    }
}

SyncCoordinator::SyncCoordinator(AcBridge::IElementStore& elements, AcBridge::IAcHost& host, AcBridge::IGeoRef& geoRef,
                                 AcBridge::IPropertyReader& properties, Store::WorkingStore& store,
                                 Calc::ContextCalcul& calc, ValidationService& validation, JournalService& journal,
                                 ProjectService& project, Core::Threads::IMainThreadExecutor& mainThread,
                                 Core::WorkerPool& pool)
    : elements_(elements), host_(host), geoRef_(geoRef), properties_(properties), store_(store), calc_(calc),
      validation_(validation), journal_(journal), project_(project), mainThread_(mainThread), pool_(pool),
      lifetime_(std::make_shared<int>(0)), counters_(std::make_unique<Counters>()) {}

SyncCoordinator::~SyncCoordinator() {
    stopping_.store(true);
    {
        std::unique_lock lock(backgroundMutex_);
        backgroundDone_.wait(lock, [this] { return backgroundJobs_ == 0; });
    }
    lifetime_.reset();
}

std::int64_t SyncCoordinator::nowMs() { return Ceas::SteadyNanos() / 1'000'000; }

void SyncCoordinator::mark(std::string key, std::string_view kind, std::int64_t at) {
    pending_.mark(Store::PendingChange{std::move(key), std::string(kind), at});
}

void SyncCoordinator::onElementEvent(const AcBridge::ElementEvent& event) {
    std::string key = AcBridge::TextDinGuid(event.guid);
    const std::string_view kind = JournalKindOfCause(event.cause);
    const bool undo = event.cause == AcBridge::ElementEventCause::UndoneOrRedone;
    if (event.own) {
        rememberOwnChange(key);
        ++counters_->ownChanges;
    } else if (undo || isRecentOwnChange(key)) {
        requeueOwn_.store(true);
    }
    if (undo) {
        ++counters_->undoRedoEvents;
        undoSeen_.store(true);
    }
    // A copy reported as created is told apart from a new element at the flush; the attach scan's
    // and the add-on's own elements never are copies.
    if (event.cause == AcBridge::ElementEventCause::Created && !event.own && !attaching_) hostCreated_.insert(key);
    mark(std::move(key), kind, event.time);
    lastEventMs_.store(event.time / 1'000'000);
    ++counters_->elementEvents;
    scheduleFlush();
}

void SyncCoordinator::scheduleFlush() {
    if (flushScheduled_.exchange(true)) return;
    ++counters_->flushesPosted;
    try {
        std::weak_ptr<int> alive = lifetime_;
        mainThread_.post([this, alive] {
            if (!alive.lock()) return;
            flushScheduled_.store(false);
            (void)flushNow();
        });
    } catch (...) {
        flushScheduled_.store(false);
    }
}

void SyncCoordinator::rememberOwnChange(const std::string& key) {
    std::lock_guard lock(ownMutex_);
    if (auto it = std::find(ownChanges_.begin(), ownChanges_.end(), key); it != ownChanges_.end()) ownChanges_.erase(it);
    ownChanges_.push_front(key);
    if (ownChanges_.size() > kOwnChangeLimit) ownChanges_.pop_back();
}

bool SyncCoordinator::isRecentOwnChange(const std::string& key) const {
    std::lock_guard lock(ownMutex_);
    return std::find(ownChanges_.begin(), ownChanges_.end(), key) != ownChanges_.end();
}

void SyncCoordinator::forgetOwnChange(const std::string& key) {
    std::lock_guard lock(ownMutex_);
    if (auto it = std::find(ownChanges_.begin(), ownChanges_.end(), key); it != ownChanges_.end()) ownChanges_.erase(it);
    if (planOutlineKey_ == key) planOutlineKey_.clear();
}

void SyncCoordinator::rememberPlanOutline(const std::string& key) {
    std::lock_guard lock(ownMutex_);
    if (std::find(ownChanges_.begin(), ownChanges_.end(), key) != ownChanges_.end()) planOutlineKey_ = key;
}

void SyncCoordinator::requeueOwnChanges() {
    std::vector<std::string> keys;
    {
        std::lock_guard lock(ownMutex_);
        keys.assign(ownChanges_.begin(), ownChanges_.end());
    }
    const std::int64_t now = Ceas::SteadyNanos();
    for (auto& key : keys) mark(key, JournalKind::kDirty, now);
    ++counters_->requeueRuns;
    counters_->requeuedEntries += keys.size();
}

void SyncCoordinator::flushOwnChanges() {
    {
        std::lock_guard lock(ownMutex_);
        if (ownChanges_.empty()) return;
    }
    if (flushing_.load()) {
        requeueOwn_.store(true);
        scheduleFlush();
        return;
    }
    requeueOwnChanges();
    forceFlush_.store(true);
    (void)flushNow();
}

void SyncCoordinator::resyncPlanOutline() {
    std::string key;
    {
        std::lock_guard lock(ownMutex_);
        key = planOutlineKey_;
    }
    if (key.empty()) return;
    mark(key, JournalKind::kDirty, Ceas::SteadyNanos());
    ++counters_->requeueRuns;
    ++counters_->requeuedEntries;
    if (flushing_.load()) {
        requeueOwn_.store(true);
        scheduleFlush();
        return;
    }
    forceFlush_.store(true);
    (void)flushNow();
}

void SyncCoordinator::clearOwnChanges() {
    requeueOwn_.store(false);
    std::lock_guard lock(ownMutex_);
    ownChanges_.clear();
    planOutlineKey_.clear();
}

std::vector<std::string> SyncCoordinator::ownChangeList() const {
    std::lock_guard lock(ownMutex_);
    return {ownChanges_.begin(), ownChanges_.end()};
}

std::string SyncCoordinator::planOutlineKey() const {
    std::lock_guard lock(ownMutex_);
    return planOutlineKey_;
}

void SyncCoordinator::setOnFlushed(std::function<void()> callback) { onFlushed_ = std::move(callback); }
void SyncCoordinator::setOnModelChanged(std::function<void()> callback) { onModelChanged_ = std::move(callback); }
void SyncCoordinator::setProjectEventObserver(std::function<void(AcBridge::ProjectEvent)> callback) {
    projectEventObserver_ = std::move(callback);
}

SyncCoordinator::Stats SyncCoordinator::stats() const {
    const Counters& c = *counters_;
    Stats s;
    s.elementEvents = c.elementEvents;
    s.projectEvents = c.projectEvents;
    s.flushesPosted = c.flushesPosted;
    s.flushesRun = c.flushesRun;
    s.flushesDeferred = c.flushesDeferred;
    s.entriesDrained = c.entriesDrained;
    s.rowsInserted = c.rowsInserted;
    s.rowsUpdated = c.rowsUpdated;
    s.rowsOrphanedGone = c.rowsOrphanedGone;
    s.rowsOrphanedIdentityLost = c.rowsOrphanedIdentityLost;
    s.entriesUnchanged = c.entriesUnchanged;
    s.copiesSeen = c.copiesSeen;
    s.copiesGivenIdentity = c.copiesGivenIdentity;
    s.dimensionsRenumbered = c.dimensionsRenumbered;
    s.renumberFailures = c.renumberFailures;
    s.readErrors = c.readErrors;
    s.storeWriteErrors = c.storeWriteErrors;
    s.journalRowsRecorded = c.journalRowsRecorded;
    s.journalFailures = c.journalFailures;
    s.requeueRuns = c.requeueRuns;
    s.requeuedEntries = c.requeuedEntries;
    s.undoRedoEvents = c.undoRedoEvents;
    s.ownChanges = c.ownChanges;
    s.observersStarted = observersStarted_.load();
    return s;
}

std::map<std::string, Calc::FieldValues> SyncCoordinator::calculationCache() const { return calcCache_; }

}  // namespace QV::Addon::Svc

// Project events, observers, the per-project stores and the journal's checkpoint.

#include <exception>
#include <utility>

#include "acbridge/common/GeoRef.hpp"
#include "acbridge/common/IElementStore.hpp"
#include "acbridge/common/MainThreadExecutor.hpp"
#include "addon/features/JournalService.hpp"
#include "addon/features/detail/SyncCounters.hpp"
#include "addon/svc/ProjectService.hpp"
#include "core/Ceas.hpp"
#include "core/Log.hpp"
#include "store/WorkingStore.hpp"

namespace QV::Addon::Svc {

void SyncCoordinator::resetProjectState() {
    calcCache_.clear();
    clearOwnChanges();
    store_.close();
    projectGuid_.reset();
    // What is pending belongs to the project that is gone: an "Orphan" left over would orphan a
    // live row of the next project wherever the two share element GUIDs (a copy of a project
    // does). The reconcile after the next open repairs whatever this drops.
    (void)pending_.take();
    hostCreated_.clear();
    hostCreatedKept_.clear();
    requeueOwn_.store(false);
    undoSeen_.store(false);
}

void SyncCoordinator::onProjectEvent(AcBridge::ProjectEvent event) {
    using E = AcBridge::ProjectEvent;
    ++counters_->projectEvents;
    switch (event) {
    case E::AllInputFinished:
        forceFlush_.store(true);
        scheduleFlush();
        break;
    case E::NewProject:
    case E::Opened:
        if (auto refreshed = geoRef_.refresh(); !refreshed)
            Log::warn("SyncCoordinator::onProjectEvent", refreshed.error().message);
        resetProjectState();
        requestAttachScan();
        journal_.close();
        requestJournalRestore();
        postProjectEventObserver(event);
        break;
    case E::Closed:
    case E::Quitting:
        resetProjectState();
        journal_.close();
        break;
    case E::AboutToSave: checkpointJournalOnPreSave(); break;
    case E::Saved:
    case E::TeamworkSent:
    case E::TeamworkReceived: postProjectEventObserver(event); break;
    default: break;
    }
}

Core::Status SyncCoordinator::startObservers(AcBridge::IObserverHub& hub) {
    hub_ = &hub;
    auto started = hub.start(this);
    observersStarted_.store(started.has_value());
    return started;
}

void SyncCoordinator::stopObservers() {
    if (hub_ != nullptr) {
        hub_->stop();
        hub_ = nullptr;
    }
    observersStarted_.store(false);
}

Core::Result<std::size_t> SyncCoordinator::attachScan() {
    if (hub_ == nullptr) return Core::fail(Core::ErrorCode::State, "observers not started", "SyncCoordinator::attachScan");
    const std::vector<AcBridge::AcGuid> own = elements_.ownElements();
    if (auto observed = hub_->observeElements(own); !observed) return Core::fail(std::move(observed.error()));
    attaching_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{attaching_};
    for (const auto& guid : own) {
        AcBridge::ElementEvent event;
        event.guid = guid;
        event.cause = AcBridge::ElementEventCause::Created;
        event.time = Ceas::SteadyNanos();
        event.own = false;
        onElementEvent(event);
    }
    forceFlush_.store(true);
    scheduleFlush();
    return own.size();
}

void SyncCoordinator::requestAttachScan() {
    try {
        std::weak_ptr<int> alive = lifetime_;
        mainThread_.post([this, alive] {
            if (alive.lock()) (void)attachScan();
        });
    } catch (...) {
    }
}

void SyncCoordinator::requestJournalRestore() {
    try {
        std::weak_ptr<int> alive = lifetime_;
        mainThread_.post([this, alive] {
            if (alive.lock()) restoreJournalOnOpen();
        });
    } catch (...) {
    }
}

void SyncCoordinator::restoreJournalOnOpen() {
    constexpr const char* kCategory = "SyncCoordinator::restoreJournalOnOpen";
    try {
        if (!project_.hasProjectObject()) return;
        const auto guid = cachedPins();
        if (!guid) {
            Log::warn(kCategory, "the project's pins cannot be read: the journal stays closed");
            return;
        }
        if (auto opened = journal_.ensureOpen(*guid); !opened) {
            Log::warn(kCategory, opened.error().message);
            return;
        }
        if (auto restored = journal_.restoreFromCheckpoint(); !restored) Log::warn(kCategory, restored.error().message);
    } catch (...) {
    }
}

void SyncCoordinator::checkpointJournalOnPreSave() {
    try {
        if (!journal_.isOpen()) return;
        if (auto written = journal_.checkpointOnPreSave(); !written)
            Log::warn("SyncCoordinator::checkpointJournalOnPreSave", written.error().message);
    } catch (...) {
    }
}

bool SyncCoordinator::openStores() {
    if (store_.isOpen()) return true;
    const auto guid = cachedPins();
    if (!guid) return false;
    if (!store_.openForProject(*guid, Store::OpenOptions{false, 5000})) return false;
    if (!journal_.ensureOpen(*guid)) return false;
    // Journal rows an earlier session committed with the store but could not move (a crash, a
    // failing disk, a closed journal) go now.
    deliverJournalOutbox();
    return true;
}

std::optional<Core::Uuid> SyncCoordinator::cachedPins() {
    if (projectGuid_) return projectGuid_;
    // A project whose pins cannot be read gets no folder at all: a stand-in GUID would put the
    // stores of every such project in one folder.
    auto guid = project_.projectGuid();
    if (!guid) return std::nullopt;
    projectGuid_ = *guid;
    return projectGuid_;
}

void SyncCoordinator::postProjectEventObserver(AcBridge::ProjectEvent event) {
    if (!projectEventObserver_) return;
    try {
        std::weak_ptr<int> alive = lifetime_;
        mainThread_.post([this, alive, event] {
            if (alive.lock() && projectEventObserver_) projectEventObserver_(event);
        });
    } catch (...) {
    }
}

}  // namespace QV::Addon::Svc

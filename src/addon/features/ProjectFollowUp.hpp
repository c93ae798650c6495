#pragma once
// What the application does after a project event (new, opened, Teamwork send and receive), after
// an undo or redo the sync coordinator noticed and before a full validation run: make sure the
// stores are open, rebuild the store's regulation features from the project's row objects,
// repair the store against the model (after project events only) and tell the palettes when
// something changed. It shows nothing and never fails: each run leaves a small log in memory,
// with the steps that failed under "erori".
//
// Main thread only. Runs call out into the coordinator, which may call back in (a repair flushes,
// and a flush after an undo asks for a refresh): a call that arrives during a run is remembered
// and picked up by that run, never nested. Guarded by a flag, not a lock.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "acbridge/common/ObserverHub.hpp"
#include "addon/features/ReconcileService.hpp"
#include "addon/features/RegulationService.hpp"
#include "core/Error.hpp"

namespace QV::Addon::Svc {

class ProjectService;

class ProjectFollowUp {
public:
    // Each may be empty; an empty one is skipped.
    struct Callables {
        std::function<bool()> hasProject;
        std::function<bool()> openStores;
        std::function<Core::Result<ReconcileReport>()> reconcile;
        std::function<Core::Result<RefacereRegulament>()> rebuildRegulation;
        std::function<void()> notifyChanged;
    };

    static constexpr std::size_t kHistory = 16;

    explicit ProjectFollowUp(Callables callables);
    ~ProjectFollowUp();
    ProjectFollowUp(const ProjectFollowUp&) = delete;
    ProjectFollowUp& operator=(const ProjectFollowUp&) = delete;

    // Acts on new (0), opened (1), Teamwork send (6) and receive (7) only. During a run the
    // event waits for it to end; a later one replaces an earlier one.
    void onProjectEvent(AcBridge::ProjectEvent event);
    // Rebuilds the regulation features ("regulament" when no reason is given). During a run it
    // only asks the run after a project event to rebuild once more before it notifies.
    void refreshRegulation(std::optional<std::string_view> reason = std::nullopt);

    bool running() const { return running_; }
    std::uint64_t runCount() const { return runs_; }
    // The last run's log (null before the first run) and the last 16, oldest first.
    nlohmann::json lastRunLog() const;
    std::vector<nlohmann::json> history() const;

private:
    struct Logs;

    void afterProjectEvent(AcBridge::ProjectEvent event);
    void runPendingEvents();
    bool reimportRegulation(nlohmann::json& log, nlohmann::json& errors);
    void storeRunLog(nlohmann::json log);

    Callables callables_;
    bool running_ = false;
    std::optional<AcBridge::ProjectEvent> pendingEvent_;
    bool pendingRefresh_ = false;
    std::uint64_t runs_ = 0;
    std::unique_ptr<Logs> logs_;
};

// The identity object of named-command answers: {"projectGuid", "rulepackId", "schemaVersion": 1},
// each of the first two null when the project has no project object or its look-up fails. Asking
// for the GUID gives a configured project without one a GUID of its own (stored).
nlohmann::json ProjectIdentityJson(ProjectService& project);

}  // namespace QV::Addon::Svc

#include "addon/features/ProjectFollowUp.hpp"

#include <deque>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "addon/svc/ProjectService.hpp"
#include "core/Ceas.hpp"

namespace QV::Addon::Svc {

namespace {

using Json = nlohmann::json;

std::int64_t nowMs() { return Ceas::SteadyNanos() / 1'000'000; }

bool handled(AcBridge::ProjectEvent event) {
    using E = AcBridge::ProjectEvent;
    return event == E::NewProject || event == E::Opened || event == E::TeamworkSent || event == E::TeamworkReceived;
}

const char* eventName(AcBridge::ProjectEvent event) {
    using E = AcBridge::ProjectEvent;
    switch (event) {
    case E::NewProject: return "New";
    case E::Opened: return "Open";
    case E::TeamworkSent: return "Send";
    case E::TeamworkReceived: return "Receive";
    default: return "altul";
    }
}

Json stepError(const Core::Error& error, const char* step) {
    return Json{{"cod", error.codeNumber()}, {"mesaj", error.message}, {"pas", step}};
}

// Clears the running flag however the run ends.
struct RunningScope {
    bool& flag;
    explicit RunningScope(bool& f) : flag(f) { flag = true; }
    ~RunningScope() { flag = false; }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;
};

}  // namespace

struct ProjectFollowUp::Logs {
    Json last;  // null until the first run
    std::deque<Json> history;
};

ProjectFollowUp::ProjectFollowUp(Callables callables)
    : callables_(std::move(callables)), logs_(std::make_unique<Logs>()) {}

ProjectFollowUp::~ProjectFollowUp() = default;

Json ProjectFollowUp::lastRunLog() const { return logs_->last; }

std::vector<Json> ProjectFollowUp::history() const { return {logs_->history.begin(), logs_->history.end()}; }

void ProjectFollowUp::onProjectEvent(AcBridge::ProjectEvent event) {
    if (!handled(event)) return;
    if (running_) {
        pendingEvent_ = event;
        return;
    }
    {
        RunningScope scope(running_);
        afterProjectEvent(event);
    }
    runPendingEvents();
}

void ProjectFollowUp::runPendingEvents() {
    while (pendingEvent_) {
        RunningScope scope(running_);
        const AcBridge::ProjectEvent event = *pendingEvent_;
        pendingEvent_.reset();
        afterProjectEvent(event);
    }
}

void ProjectFollowUp::refreshRegulation(std::optional<std::string_view> reason) {
    if (running_) {
        pendingRefresh_ = true;
        return;
    }
    {
        RunningScope scope(running_);
        const std::int64_t started = nowMs();
        Json log{{"ev", reason ? std::string(*reason) : std::string("regulament")}, {"t", started}};
        ++runs_;
        if (!callables_.hasProject || !callables_.hasProject()) {
            log["sarit"] = "proiect neconfigurat";
        } else {
            Json errors = Json::array();
            if (callables_.openStores && !callables_.openStores())
                errors.push_back(Json{{"mesaj", "depozitul nu s-a deschis"}, {"pas", "deschide"}});
            if (reimportRegulation(log, errors) && callables_.notifyChanged) callables_.notifyChanged();
            if (!errors.empty()) log["erori"] = std::move(errors);
            log["ms"] = nowMs() - started;
        }
        storeRunLog(std::move(log));
    }
    runPendingEvents();
}

void ProjectFollowUp::afterProjectEvent(AcBridge::ProjectEvent event) {
    const std::int64_t started = nowMs();
    Json log{{"ev", eventName(event)}, {"t", started}};
    ++runs_;
    if (!callables_.hasProject || !callables_.hasProject()) {
        log["sarit"] = "proiect neconfigurat";
        storeRunLog(std::move(log));
        return;
    }
    Json errors = Json::array();
    if (callables_.openStores && !callables_.openStores())
        errors.push_back(Json{{"mesaj", "depozitul nu s-a deschis"}, {"pas", "deschide"}});

    bool changed = reimportRegulation(log, errors);

    if (callables_.reconcile) {
        auto report = callables_.reconcile();
        if (report) {
            log["reconcile"] = Json{{"checked", report->checked},         {"orphanedRows", report->orphanedRows},
                                    {"unadopted", report->unadopted},     {"unsynced", report->unsynced},
                                    {"requeued", report->requeued},       {"orphanQueued", report->orphanQueued},
                                    {"readErrors", report->readErrors}};
        } else {
            errors.push_back(stepError(report.error(), "reconcile"));
        }
    }

    // An undo during the repair asked for a refresh: the features it brought back are rebuilt now.
    if (pendingRefresh_) {
        pendingRefresh_ = false;
        if (reimportRegulation(log, errors)) changed = true;
    }
    if (changed && callables_.notifyChanged) callables_.notifyChanged();

    if (!errors.empty()) log["erori"] = std::move(errors);
    log["ms"] = nowMs() - started;
    storeRunLog(std::move(log));
}

bool ProjectFollowUp::reimportRegulation(Json& log, Json& errors) {
    if (!callables_.rebuildRegulation) return false;
    auto rebuilt = callables_.rebuildRegulation();
    if (!rebuilt) {
        errors.push_back(stepError(rebuilt.error(), "regulament"));
        return false;
    }
    log["regulament"] = Json{{"inserate", rebuilt->inserate},
                             {"actualizate", rebuilt->actualizate},
                             {"orfane", rebuilt->orfane},
                             {"neschimbate", rebuilt->neschimbate}};
    return rebuilt->inserate + rebuilt->actualizate + rebuilt->orfane != 0;
}

void ProjectFollowUp::storeRunLog(Json log) {
    logs_->last = log;
    logs_->history.push_back(std::move(log));
    while (logs_->history.size() > kHistory) logs_->history.pop_front();
}

Json ProjectIdentityJson(ProjectService& project) {
    Json out{{"schemaVersion", 1}, {"projectGuid", nullptr}, {"rulepackId", nullptr}};
    if (!project.hasProjectObject()) return out;
    if (auto guid = project.projectGuid()) out["projectGuid"] = guid->toString();
    if (auto pins = project.loadPins()) out["rulepackId"] = pins->rulepackId;
    return out;
}

}  // namespace QV::Addon::Svc

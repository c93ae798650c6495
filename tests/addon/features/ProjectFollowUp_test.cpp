// The follow-up after project events, undo and full validation runs, over recording callables;
// and the identity object over the stand-in's add-on objects.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "acbridge/common/detail/AddOnObjectStoreImpl.hpp"
#include "acbridge/common/detail/GeoRefImpl.hpp"
#include "addon/features/ProjectFollowUp.hpp"
#include "addon/svc/ProjectService.hpp"
#include "api/Host.hpp"
#include "core/Ceas.hpp"
#include "store/ProjectRecords.hpp"

namespace QV::Addon::Svc {
namespace {

using Event = AcBridge::ProjectEvent;
using nlohmann::json;

class FollowUp : public ::testing::Test {
protected:
    // What the callables saw, in order.
    std::vector<std::string> calls;
    bool project = true;
    bool storesOpen = true;
    std::vector<Core::Result<RefacereRegulament>> rebuilds;  // answered in order; then "unchanged"
    Core::Result<ReconcileReport> repair = ReconcileReport{};
    std::function<void()> duringRepair;
    std::function<void()> duringRebuild;

    ProjectFollowUp followUp{ProjectFollowUp::Callables{
        [this] {
            calls.push_back("hasProject");
            return project;
        },
        [this] {
            calls.push_back("openStores");
            return storesOpen;
        },
        [this]() -> Core::Result<ReconcileReport> {
            calls.push_back("reconcile");
            if (duringRepair) duringRepair();
            return repair;
        },
        [this]() -> Core::Result<RefacereRegulament> {
            calls.push_back("rebuild");
            if (duringRebuild) std::exchange(duringRebuild, nullptr)();
            if (rebuilds.empty()) return RefacereRegulament{0, 0, 0, 3};
            auto r = rebuilds.front();
            rebuilds.erase(rebuilds.begin());
            return r;
        },
        [this] { calls.push_back("notify"); }}};

    void SetUp() override {
        std::int64_t now = 5'000'000'000;
        Ceas::SeteazaSursa([now]() mutable { return now += 2'000'000; });
    }
    void TearDown() override { Ceas::SeteazaSursa({}); }

    static std::vector<std::string> keys(const json& log) {
        std::vector<std::string> out;
        for (const auto& [k, v] : log.items()) out.push_back(k);
        return out;
    }
};

TEST_F(FollowUp, onlyNewOpenAndTeamworkEventsStartARun) {
    const struct {
        Event event;
        const char* name;  // nullptr: no run
    } cases[] = {
        {Event::NewProject, "New"},   {Event::Opened, "Open"},        {Event::Closed, nullptr},
        {Event::Quitting, nullptr},   {Event::AboutToSave, nullptr},  {Event::Saved, nullptr},
        {Event::TeamworkSent, "Send"}, {Event::TeamworkReceived, "Receive"}, {Event::Other, nullptr},
        {Event::AllInputFinished, nullptr}, {Event::WorkingUnitsChanged, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.event));
        const std::uint64_t runs = followUp.runCount();
        calls.clear();
        followUp.onProjectEvent(c.event);
        if (!c.name) {
            EXPECT_EQ(runs, followUp.runCount());
            EXPECT_TRUE(calls.empty());
            continue;
        }
        EXPECT_EQ(runs + 1, followUp.runCount());
        EXPECT_EQ((std::vector<std::string>{"hasProject", "openStores", "rebuild", "reconcile"}), calls)
            << "nothing changed: no notice";
        const json log = followUp.lastRunLog();
        EXPECT_EQ(c.name, log["ev"]);
        EXPECT_EQ((std::vector<std::string>{"ev", "ms", "reconcile", "regulament", "t"}), keys(log));
        EXPECT_TRUE(log["t"].is_number_integer());
        EXPECT_EQ((json{{"inserate", 0}, {"actualizate", 0}, {"orfane", 0}, {"neschimbate", 3}}), log["regulament"]);
        EXPECT_EQ((std::vector<std::string>{"checked", "orphanQueued", "orphanedRows", "readErrors", "requeued",
                                            "unadopted", "unsynced"}),
                  keys(log["reconcile"]));
        EXPECT_FALSE(followUp.running());
    }
}

TEST_F(FollowUp, anUnconfiguredProjectIsSkippedWithoutOpeningAnything) {
    project = false;
    followUp.onProjectEvent(Event::Opened);
    followUp.refreshRegulation("anulare");
    EXPECT_EQ((std::vector<std::string>{"hasProject", "hasProject"}), calls);
    for (const auto& [log, ev] : {std::pair{followUp.history()[0], "Open"}, std::pair{followUp.history()[1], "anulare"}}) {
        EXPECT_EQ((std::vector<std::string>{"ev", "sarit", "t"}), keys(log));
        EXPECT_EQ(ev, log["ev"]);
        EXPECT_EQ("proiect neconfigurat", log["sarit"]);
    }
}

// A failing step is written down and the run goes on: the stores that did not open stop neither
// the rebuild nor the repair.
TEST_F(FollowUp, failingStepsAreLoggedAndTheRunGoesOn) {
    storesOpen = false;
    rebuilds.push_back(Core::fail(Core::ErrorCode::NotFound, "no working store", "RegulationService::remirrorAll"));
    repair = Core::fail(Core::ErrorCode::NotFound, "no working store open — open and sync a project first", "ReconcileService");
    followUp.onProjectEvent(Event::Opened);
    EXPECT_EQ((std::vector<std::string>{"hasProject", "openStores", "rebuild", "reconcile"}), calls);
    const json log = followUp.lastRunLog();
    EXPECT_EQ((std::vector<std::string>{"erori", "ev", "ms", "t"}), keys(log));
    EXPECT_EQ((json::array({{{"mesaj", "depozitul nu s-a deschis"}, {"pas", "deschide"}},
                            {{"cod", 9}, {"mesaj", "no working store"}, {"pas", "regulament"}},
                            {{"cod", 9},
                             {"mesaj", "no working store open — open and sync a project first"},
                             {"pas", "reconcile"}}})),
              log["erori"]);
}

TEST_F(FollowUp, onlyARebuildThatChangedSomethingNotifies) {
    const struct {
        RefacereRegulament rebuilt;
        bool notifies;
    } cases[] = {
        {{0, 0, 0, 5}, false}, {{1, 0, 0, 0}, true}, {{0, 2, 0, 1}, true}, {{0, 0, 1, 0}, true},
    };
    for (const auto& c : cases) {
        calls.clear();
        rebuilds = {c.rebuilt};
        followUp.refreshRegulation("verificare");
        std::vector<std::string> expected{"hasProject", "openStores", "rebuild"};
        if (c.notifies) expected.push_back("notify");
        EXPECT_EQ(expected, calls);
        EXPECT_EQ("verificare", followUp.lastRunLog()["ev"]);
    }
    followUp.refreshRegulation();
    EXPECT_EQ("regulament", followUp.lastRunLog()["ev"]);
}

// A repair flushes, and a flush after an undo asks for a refresh: no nested run; the project
// event's run rebuilds once more and then notifies once. Events that arrive meanwhile wait, and
// only the latest runs.
TEST_F(FollowUp, callsDuringARunWaitForItInsteadOfNesting) {
    rebuilds = {RefacereRegulament{0, 0, 0, 1}, RefacereRegulament{0, 1, 0, 0}};
    duringRepair = [this] {
        duringRepair = nullptr;
        EXPECT_TRUE(followUp.running());
        followUp.refreshRegulation("anulare");
        followUp.onProjectEvent(Event::TeamworkSent);
        followUp.onProjectEvent(Event::TeamworkReceived);
        followUp.onProjectEvent(Event::Saved);
    };
    followUp.onProjectEvent(Event::Opened);
    EXPECT_EQ((std::vector<std::string>{"hasProject", "openStores", "rebuild", "reconcile", "rebuild", "notify",
                                        "hasProject", "openStores", "rebuild", "reconcile"}),
              calls);
    EXPECT_EQ(2u, followUp.runCount());
    const auto history = followUp.history();
    ASSERT_EQ(2u, history.size());
    EXPECT_EQ("Open", history[0]["ev"]);
    EXPECT_EQ(1, history[0]["regulament"]["actualizate"]) << "the second rebuild's counts";
    EXPECT_EQ("Receive", history[1]["ev"]);
    EXPECT_FALSE(followUp.running());
}

// A refresh asked for during a refresh waits for the next run after a project event.
TEST_F(FollowUp, anEventDuringARefreshRunsRightAfterItAndTakesTheWaitingRefresh) {
    duringRebuild = [this] {
        followUp.refreshRegulation("anulare");
        followUp.onProjectEvent(Event::Opened);
    };
    followUp.refreshRegulation("verificare");
    EXPECT_EQ((std::vector<std::string>{"hasProject", "openStores", "rebuild", "hasProject", "openStores", "rebuild",
                                        "reconcile", "rebuild"}),
              calls);
    const auto history = followUp.history();
    ASSERT_EQ(2u, history.size());
    EXPECT_EQ("verificare", history[0]["ev"]);
    EXPECT_EQ("Open", history[1]["ev"]);
    EXPECT_FALSE(followUp.running());
}

TEST_F(FollowUp, theHistoryKeepsTheLastSixteenRuns) {
    for (int i = 0; i < 20; ++i) followUp.refreshRegulation(std::to_string(i));
    const auto history = followUp.history();
    ASSERT_EQ(ProjectFollowUp::kHistory, history.size());
    EXPECT_EQ("4", history.front()["ev"]);
    EXPECT_EQ("19", history.back()["ev"]);
    EXPECT_EQ(history.back(), followUp.lastRunLog());
    EXPECT_EQ(20u, followUp.runCount());
}

class IdentityObject : public ::testing::Test {
protected:
    Host::Host host;
    AcBridge::detail::AddOnObjectStoreImpl objects{host};
    AcBridge::detail::GeoRefImpl geoRef{host};
    ProjectService project{objects, geoRef};
};

TEST_F(IdentityObject, membersAreNullUnlessTheProjectCarriesReadablePins) {
    EXPECT_EQ((json{{"projectGuid", nullptr}, {"rulepackId", nullptr}, {"schemaVersion", 1}}), ProjectIdentityJson(project));
    EXPECT_FALSE(project.hasProjectObject()) << "asking gave an unconfigured project no object";

    Core::Model::ProjectPins pins;
    pins.rulepackId = "ro.pug.2025";
    ASSERT_TRUE(project.savePins(pins).has_value());
    const json configured = ProjectIdentityJson(project);
    auto guid = project.projectGuid();
    ASSERT_TRUE(guid.has_value());
    EXPECT_NE(Core::Uuid{}, *guid) << "the first ask gave the project a GUID of its own";
    EXPECT_EQ((json{{"projectGuid", guid->toString()}, {"rulepackId", "ro.pug.2025"}, {"schemaVersion", 1}}), configured);
    EXPECT_EQ(configured, ProjectIdentityJson(project)) << "and kept it";

    const std::uint8_t garbage[] = {0xFF, 0x00};
    ASSERT_TRUE(objects.writeUnique(Core::Model::kProjectPinsObject, garbage).has_value());
    EXPECT_EQ((json{{"projectGuid", nullptr}, {"rulepackId", nullptr}, {"schemaVersion", 1}}), ProjectIdentityJson(project));
}

}  // namespace
}  // namespace QV::Addon::Svc

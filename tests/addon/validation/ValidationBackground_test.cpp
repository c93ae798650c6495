// Debounced background revalidation: the quiet period, one job per quiet spell, reruns, the order
// of results by generation and the end of the service with work still queued or running.
#include <atomic>
#include <chrono>
#include <thread>

#include "addon/validation/ValidationFixture.hpp"

namespace QV::Addon::Svc::ValTest {
namespace {

using Change = ValidationService::FeatureChange;

class ValidationBackground : public ValidationFixture {};

TEST_F(ValidationBackground, tenChangesHalfASecondApartStartOneJobTwoSecondsAfterTheLast) {
    readyProject();
    const std::int64_t first = 10'000;
    for (int i = 0; i < 10; ++i) {
        advanceTo(first + 500 * i);
        service->noteChange();
    }
    const std::int64_t last = first + 500 * 9;
    advanceTo(last + 1'999);
    EXPECT_EQ(0, started);
    advanceTo(last + 2'000);
    EXPECT_EQ(1, started);
    // The check slept until the quiet period could have ended, instead of re-posting itself on
    // every pass of the main loop.
    EXPECT_LE(main.delayedPosts, 5);
    EXPECT_GE(main.delayedPosts, 2);

    ASSERT_EQ(1u, finished.size());
    ASSERT_TRUE(finished[0].has_value());
    EXPECT_EQ(1u, finished[0]->runId);
    EXPECT_EQ("mic", finished[0]->packId);
    EXPECT_TRUE(finished[0]->green);
    EXPECT_TRUE(finished[0]->reportPath.empty());
    ASSERT_NE(nullptr, service->lastResult());
    EXPECT_EQ(*finished[0], *service->lastResult());
    EXPECT_FALSE(service->running());

    // Quiet from then on: nothing more runs.
    advanceTo(last + 60'000);
    EXPECT_EQ(1, started);
}

TEST_F(ValidationBackground, nothingStartsWithoutAStorePinOrPack) {
    struct Case {
        const char* what;
        bool openTheStore;
        const char* pack;  // pinned id; nullptr: no pins at all
        bool zeroGuid;
    };
    const Case cases[] = {
        {"no pins", true, nullptr, false},
        {"no store", false, "mic", false},
        {"empty pin", true, "", false},
        {"stale pin", true, "nu-exista", false},
        {"guid not minted", true, "mic", true},
    };
    installPack("mic", smallRules());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.pack) pin(c.pack, c.zeroGuid ? std::optional<Core::Uuid>(Core::Uuid()) : std::nullopt);
        if (c.openTheStore) openStore();
        service->noteChange();
        advanceTo(clockMs + 5'000);
        EXPECT_EQ(0, started);
        EXPECT_EQ(nullptr, service->lastResult());
        store.close();
    }
}

TEST_F(ValidationBackground, aChangeDuringARunRerunsRightAfterItWithTheChangesNotedMeanwhile) {
    readyProject();
    service->noteChange();
    clockMs += 2'000;
    main.runDueDelayedOnly();  // the job ran; its end waits on the main thread's queue
    ASSERT_EQ(1, started);
    ASSERT_TRUE(service->running());

    const Change during{Store::TestUtil::uuidOf(7), "ZFPropusa"};
    service->noteChangedFeatures(std::span(&during, 1));
    service->noteChange();
    clockMs += 2'000;
    main.runDueDelayedOnly();
    EXPECT_EQ(1, started) << "only a rerun is asked for while the first run's end is not handled";

    main.runDue();  // the first run ends and the rerun starts at once, without a quiet period
    EXPECT_EQ(2, started);
    ASSERT_EQ(2u, finished.size());
    EXPECT_TRUE(service->changeSet().empty()) << "the rerun took the change noted meanwhile";
    EXPECT_EQ(2u, service->lastResult()->runId);
}

TEST_F(ValidationBackground, aJobPreparedBeforeATier1RunDoesNotReplaceItsResult) {
    readyProject();
    service->noteChange();
    clockMs += 2'000;
    main.runDueDelayedOnly();
    ASSERT_EQ(1, started);
    auto tier1 = service->runTier1();
    ASSERT_TRUE(tier1.has_value()) << tier1.error().message;

    main.runDue();
    ASSERT_EQ(1u, finished.size()) << "the job still ends and is announced";
    ASSERT_NE(nullptr, service->lastResult());
    EXPECT_EQ(*tier1, *service->lastResult());

    // A job prepared after the tier-1 run is newer and replaces it.
    service->noteChange();
    advanceTo(clockMs + 2'000);
    ASSERT_EQ(2u, finished.size());
    EXPECT_TRUE(service->lastResult()->reportPath.empty());
}

TEST_F(ValidationBackground, aFailedRunIsAnnouncedWithoutASummaryAndMakesTheNextRunFull) {
    readyProject();
    int kept = 0;
    service->onResultKept = [&] { ++kept; };
    struct Case {
        const char* what;
        int refusedPosts;  // of the worker's posts, in order
        bool summary;
    };
    const Case cases[] = {
        {"every post taken", 0, true},
        {"the result's post refused: kept by the finishing step", 1, true},
        {"result and finishing posts refused: the failure is handed back", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        finished.clear();
        kept = 0;
        service->noteChange();
        clockMs += 2'000;
        main.failPosts = c.refusedPosts;  // the inline pool posts while the check runs
        main.runDueDelayedOnly();
        main.failPosts = 0;
        main.runDue();
        ASSERT_EQ(1u, finished.size());
        EXPECT_EQ(c.summary, finished[0].has_value());
        EXPECT_EQ(c.summary ? 1 : 0, kept);
        EXPECT_EQ(!c.summary, service->needFullRun());
        EXPECT_FALSE(service->running());
    }
}

TEST_F(ValidationBackground, theAfterRunHookRunsOnTheWorkerAndItsFailureDoesNotFailTheRun) {
    readyProject();
    std::vector<std::uint64_t> cursors;
    service->afterRunHook = [&](const Store::ReadSnapshot& snapshot, const Rules::RulePackPtr& pack,
                                const Core::Uuid& guid, std::uint64_t cursor)
        -> std::vector<std::pair<std::string, std::int64_t>> {
        EXPECT_TRUE(snapshot.isOpen());
        EXPECT_EQ("mic", pack->packId);
        EXPECT_EQ(projectGuid, guid);
        cursors.push_back(cursor);
        throw std::runtime_error("bilant");
    };
    service->noteChange();
    advanceTo(clockMs + 2'000);
    ASSERT_EQ(1u, finished.size());
    ASSERT_TRUE(finished[0].has_value());
    EXPECT_EQ((std::vector<std::uint64_t>{finished[0]->changeCursor}), cursors);
    EXPECT_NE(0u, finished[0]->changeCursor);
}

TEST_F(ValidationBackground, queuedTasksDoNothingOnceTheServiceIsGone) {
    readyProject();
    service->noteChange();
    clockMs += 2'000;
    main.runDueDelayedOnly();  // a job ran; its continuations are queued
    service->noteChange();     // and a check is waiting
    ASSERT_GE(main.queued(), 3u);
    service.reset();
    clockMs += 10'000;
    main.runDue();
    EXPECT_TRUE(finished.empty());
    EXPECT_EQ(0u, main.queued());
}

TEST_F(ValidationBackground, destroyedWithQueuedTasksAndARunningJob) {
    usePool(2);
    readyProject();
    std::atomic<int> hookRuns{0};
    service->afterRunHook = [&](const Store::ReadSnapshot&, const Rules::RulePackPtr&, const Core::Uuid&,
                                std::uint64_t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ++hookRuns;
        return std::vector<std::pair<std::string, std::int64_t>>{};
    };
    service->noteChange();
    clockMs += 2'000;
    main.runDue();  // the job starts on a worker
    ASSERT_EQ(1, started);
    service->noteChange();  // a check queued for later
    service.reset();        // waits for the running job
    EXPECT_EQ(1, hookRuns.load());
    // Everything still queued finds the service gone.
    clockMs += 10'000;
    main.runDue();
    EXPECT_TRUE(finished.empty());
    EXPECT_EQ(0u, main.queued());
}

}  // namespace
}  // namespace QV::Addon::Svc::ValTest

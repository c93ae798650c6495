// Element events, the pending changes' flush scheduling and the own-change list.

#include <gtest/gtest.h>

#include "SyncFixture.hpp"

namespace QV::Addon::Svc::SyncTest {
namespace {

using Cause = AcBridge::ElementEventCause;

TEST(SyncCoordinatorKinds, eachCauseQueuesItsJournalKind) {
    const std::pair<int, std::string_view> cases[] = {
        {0, "Adopt"}, {1, "Dirty"}, {2, "Orphan"}, {3, "Reclassify"}, {4, "CopyIdentity"},
        {5, "DirtyAttrs"}, {6, "Dirty"}, {7, "Dirty"}, {8, "Dirty"}, {255, "Dirty"},
    };
    for (const auto& [cause, kind] : cases)
        EXPECT_EQ(kind, JournalKindOfCause(static_cast<Cause>(cause))) << cause;
}

using SyncEvents = SyncFixture;

TEST_F(SyncEvents, aBurstPostsOneFlushThatWaitsForQuiet) {
    const auto layerIndex = ownLayer("ZFPropusa");
    const auto a = zone(layerIndex, rect(0, 0, 10, 10), Core::Uuid::random());
    const auto b = zone(layerIndex, rect(20, 0, 30, 10), Core::Uuid::random());
    for (int i = 0; i < 5; ++i) {
        own(i % 2 ? a : b, Cause::Changed);
        advanceMs(40);
        pump(3);
    }
    auto s = sync->stats();
    EXPECT_EQ(5u, s.elementEvents);
    EXPECT_EQ(0u, s.flushesRun) << "events 40 ms apart never leave 150 ms of quiet";
    EXPECT_GT(s.flushesDeferred, 0u);
    EXPECT_EQ(1u, s.flushesPosted - s.flushesDeferred) << "the burst itself posted one flush";

    advanceMs(109);  // 149 ms after the last event
    pump(3);
    EXPECT_EQ(0u, sync->stats().flushesRun);
    advanceMs(2);
    pump(3);
    s = sync->stats();
    EXPECT_EQ(1u, s.flushesRun);
    EXPECT_EQ(2u, s.entriesDrained) << "one entry per element";
    EXPECT_EQ(2u, s.rowsInserted);
    EXPECT_EQ(0u, host.loop().pending());
}

TEST_F(SyncEvents, allInputFinishedForcesTheNextFlush) {
    const auto g = zone(ownLayer("ZFPropusa"), rect(0, 0, 10, 10), Core::Uuid::random());
    own(g, Cause::Changed);
    sync->onProjectEvent(AcBridge::ProjectEvent::AllInputFinished);
    pump(3);
    EXPECT_EQ(1u, sync->stats().flushesRun) << "no quiet period once all input finished";
    EXPECT_EQ(1u, sync->stats().rowsInserted);
}

TEST_F(SyncEvents, theOwnChangeListKeepsTheLatest64MostRecentFirst) {
    std::vector<AcBridge::AcGuid> guids(66);
    for (std::size_t i = 0; i < guids.size(); ++i) guids[i].bytes[0] = static_cast<std::uint8_t>(i + 1);
    for (std::size_t i = 0; i < 65; ++i) own(guids[i], Cause::Changed);
    auto list = sync->ownChangeList();
    ASSERT_EQ(64u, list.size());
    EXPECT_EQ(key(guids[64]), list.front());
    EXPECT_EQ(key(guids[1]), list.back()) << "the 65th drops the oldest";
    EXPECT_FALSE(sync->isRecentOwnChange(key(guids[0])));

    own(guids[10], Cause::Changed);
    list = sync->ownChangeList();
    EXPECT_EQ(64u, list.size());
    EXPECT_EQ(key(guids[10]), list.front()) << "a repeated own change moves to the front";
    EXPECT_EQ(64u, std::set<std::string>(list.begin(), list.end()).size());
    EXPECT_EQ(66u, sync->stats().ownChanges);
}

TEST_F(SyncEvents, hostChangesOfOwnElementsAndUndoRequeueTheOwnChanges) {
    const auto layerIndex = ownLayer("ZFPropusa");
    const auto mine = zone(layerIndex, rect(0, 0, 10, 10), Core::Uuid::random());
    const auto other = zone(layerIndex, rect(20, 0, 30, 10), Core::Uuid::random());
    own(mine, Cause::Changed);
    settle();
    ASSERT_EQ(1u, sync->stats().flushesRun);

    struct Case {
        const char* name;
        AcBridge::AcGuid guid;
        Cause cause;
        bool requeues;
        bool undo;
    };
    const Case cases[] = {
        {"a host change of an own element", mine, Cause::Changed, true, false},
        {"a host change of another element", other, Cause::Changed, false, false},
        {"an undo of anything", other, Cause::UndoneOrRedone, true, true},
    };
    for (const auto& c : cases) {
        const auto before = sync->stats();
        const int modelChanged = modelChangedCalls;
        hostEvent(c.guid, c.cause);
        settle();
        const auto after = sync->stats();
        EXPECT_EQ(c.requeues ? 1u : 0u, after.requeueRuns - before.requeueRuns) << c.name;
        EXPECT_EQ(c.undo ? 1u : 0u, after.undoRedoEvents - before.undoRedoEvents) << c.name;
        EXPECT_EQ(c.undo ? 1 : 0, modelChangedCalls - modelChanged) << c.name;
    }
}

TEST_F(SyncEvents, anUndoTellsTheModelChangedOnceAfterItsFlush) {
    const auto g = zone(ownLayer("ZFPropusa"), rect(0, 0, 10, 10), Core::Uuid::random());
    hostEvent(g, Cause::UndoneOrRedone);
    settle();
    EXPECT_EQ(1, modelChangedCalls);
    EXPECT_EQ(1, flushedCalls);
    settle();
    EXPECT_EQ(1, modelChangedCalls);
}

TEST_F(SyncEvents, flushOwnChangesAndThePlanOutlineResyncFlushAtOnce) {
    sync->flushOwnChanges();
    sync->resyncPlanOutline();
    EXPECT_EQ(0u, sync->stats().flushesRun) << "nothing own and no outline: nothing to do";

    const auto outline = zone(ownLayer("PlanSpatial"), rect(0, 0, 100, 100), Core::Uuid::random());
    own(outline, Cause::Created);
    EXPECT_EQ("", sync->planOutlineKey()) << "known only once it has been through a flush";
    sync->flushOwnChanges();
    EXPECT_EQ(1u, sync->stats().flushesRun) << "forced: no quiet period";
    EXPECT_EQ(key(outline), sync->planOutlineKey());

    sync->resyncPlanOutline();
    const auto s = sync->stats();
    EXPECT_EQ(2u, s.flushesRun);
    EXPECT_EQ(1u, s.entriesUnchanged);
}

}  // namespace
}  // namespace QV::Addon::Svc::SyncTest

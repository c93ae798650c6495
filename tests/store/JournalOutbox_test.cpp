// The journal rows of a store batch: staged in the batch's own transaction, delivered to the
// journal after it, each staged batch exactly once whatever fails between the two files.

#include <gtest/gtest.h>

#include "StoreTestUtil.hpp"
#include "store/Journal.hpp"
#include "store/JournalOutbox.hpp"

namespace QV::Store {
namespace {

using TestUtil::OpenStore;
using TestUtil::intOf;

JournalRow row(const std::string& cause) {
    JournalRow r;
    r.uuid = "0f0e0d0c-0b0a-4909-8807-060504030201";
    r.gen = 1;
    r.kind = "create";
    r.new_blob = {1, 2, 3};
    r.author = "{}";
    r.ts = "2026-03-02T10:11:12Z";
    r.cause = cause;
    return r;
}

struct Both : OpenStore {
    Journal journal;
    Both() {
        auto j = journal.open(dir.path() / "journal.sqlite");
        if (!j) ADD_FAILURE() << j.error().message;
    }
    std::int64_t staged() { return intOf(db(), "SELECT count(*) FROM qv_journal_outbox").value_or(-1); }
    std::int64_t history() { return intOf(*journal.connection(), "SELECT count(*) FROM qv_history").value_or(-1); }
};

TEST(JournalOutbox, rowsStagedInABatchGoWithItsCommitOrItsRollback) {
    Both b;
    const JournalRow rows[] = {row("a"), row("b")};
    ASSERT_TRUE(b.store.beginBatch().has_value());
    ASSERT_TRUE(stageJournalRows(b.store, rows).has_value());
    b.store.rollbackBatch();
    EXPECT_EQ(0, b.staged()) << "a batch rolled back keeps no journal rows";

    ASSERT_TRUE(b.store.beginBatch().has_value());
    auto batch = stageJournalRows(b.store, rows);
    ASSERT_TRUE(batch.has_value());
    EXPECT_EQ(36u, batch->size());
    auto inside = deliverJournalOutbox(b.store, b.journal);
    ASSERT_FALSE(inside.has_value()) << "no delivery from inside a batch";
    EXPECT_EQ(10, inside.error().codeNumber());
    ASSERT_TRUE(b.store.commitBatch().has_value());
    EXPECT_EQ(2, b.staged());

    auto delivered = deliverJournalOutbox(b.store, b.journal);
    ASSERT_TRUE(delivered.has_value()) << delivered.error().message;
    EXPECT_EQ(2u, *delivered);
    EXPECT_EQ(0, b.staged());
    EXPECT_EQ(2, b.history());
    EXPECT_EQ(std::vector<std::string>({"a", "b"}),
              (std::vector<std::string>{*TestUtil::textOf(*b.journal.connection(), "SELECT cause FROM qv_history WHERE seq=1"),
                                        *TestUtil::textOf(*b.journal.connection(), "SELECT cause FROM qv_history WHERE seq=2")}));
    EXPECT_TRUE(stageJournalRows(b.store, {}).value_or("x").empty());
}

// The journal took the rows, then the store could not forget them (a crash there, a failing
// disk): the next delivery appends nothing and forgets them then.
TEST(JournalOutbox, aDeliveryMadeAgainAppendsNothing) {
    Both b;
    const JournalRow rows[] = {row("a"), row("b"), row("c")};
    ASSERT_TRUE(stageJournalRows(b.store, rows).has_value());
    ASSERT_TRUE(b.db().exec("CREATE TEMP TRIGGER keep BEFORE DELETE ON qv_journal_outbox BEGIN SELECT RAISE(ABORT, 'disk'); END")
                    .has_value());
    ASSERT_FALSE(deliverJournalOutbox(b.store, b.journal).has_value());
    EXPECT_EQ(3, b.history());
    EXPECT_EQ(3, b.staged());

    ASSERT_TRUE(b.db().exec("DROP TRIGGER keep").has_value());
    auto again = deliverJournalOutbox(b.store, b.journal);
    ASSERT_TRUE(again.has_value()) << again.error().message;
    EXPECT_EQ(0u, *again);
    EXPECT_EQ(3, b.history()) << "no row twice";
    EXPECT_EQ(0, b.staged());

    // A journal that refuses the rows keeps none of them, and the store keeps them all.
    ASSERT_TRUE(stageJournalRows(b.store, rows).has_value());
    ASSERT_TRUE(b.journal.connection()
                    ->exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON qv_history WHEN NEW.cause = 'c'"
                           " BEGIN SELECT RAISE(ABORT, 'disk'); END")
                    .has_value());
    ASSERT_FALSE(deliverJournalOutbox(b.store, b.journal).has_value());
    EXPECT_EQ(3, b.history());
    EXPECT_EQ(3, b.staged());
}

}  // namespace
}  // namespace QV::Store

#include "store/Journal.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

#include "store/JournalTestUtil.hpp"
#include "support/CrossCheck.hpp"

namespace QV::Store {
namespace {

using namespace JournalTest;

TEST(Journal, openingANewPathCreatesTheFolderChainAndSchema) {
    OpenJournal j;
    ASSERT_TRUE(std::filesystem::exists(j.file));
    EXPECT_EQ(j.journal.path(), j.file);
    EXPECT_EQ(intOf(j.db(), "PRAGMA user_version"), 1);
    EXPECT_EQ(textsOf(j.db(), "SELECT name FROM sqlite_master WHERE type IN ('table','index') AND name LIKE 'qv_%' ORDER BY name"),
              (std::vector<std::string>{"qv_history", "qv_history_uuid", "qv_journal_deliveries", "qv_journal_imports", "qv_journal_meta",
                                        "qv_journal_segments"}));
    EXPECT_EQ(textsOf(j.db(), "SELECT key FROM qv_journal_meta"), std::vector<std::string>{"journal_instance_id"});
    auto id = j.journal.meta("journal_instance_id");
    ASSERT_TRUE(id);
    auto parsed = Core::Uuid::parse(*id);
    ASSERT_TRUE(parsed) << *id;
    EXPECT_EQ(parsed->bytes()[6] >> 4, 4);
    EXPECT_EQ(textsOf(j.db(), "PRAGMA journal_mode"), std::vector<std::string>{"delete"});
}

TEST(Journal, sqliteCliSeesTheSchemaOfANewFile) {
    QV_NEEDS(::QV::Test::missingProgram("sqlite3"));
    OpenJournal j;
    ASSERT_TRUE(j.journal.append(row(1, 1)));
    j.journal.close();
    std::string out;
    ASSERT_EQ(QV::Test::runCommand("sqlite3 '" + j.file.string() + "' 'PRAGMA user_version;' '.tables' 'PRAGMA integrity_check;'", &out), 0);
    EXPECT_EQ(out.substr(0, 2), "1\n") << out;
    for (const char* t : {"qv_history", "qv_journal_imports", "qv_journal_meta", "qv_journal_segments"})
        EXPECT_NE(out.find(t), std::string::npos) << t << " in " << out;
    EXPECT_NE(out.find("\nok\n"), std::string::npos) << out;
}

TEST(Journal, reopeningKeepsTheInstanceIdAndTheSamePathIsANoOp) {
    OpenJournal j;
    const std::string id = *j.journal.meta("journal_instance_id");
    // Opening the path already open must not run the schema again.
    ASSERT_TRUE(j.db().exec("DROP TABLE qv_journal_segments"));
    ASSERT_TRUE(j.journal.open(j.file));
    EXPECT_EQ(intOf(j.db(), "SELECT count(*) FROM sqlite_master WHERE name='qv_journal_segments'"), 0);

    j.journal.close();
    EXPECT_FALSE(j.journal.isOpen());
    EXPECT_TRUE(j.journal.path().empty());
    ASSERT_TRUE(j.journal.open(j.file));
    EXPECT_EQ(*j.journal.meta("journal_instance_id"), id);
    EXPECT_EQ(intOf(j.db(), "SELECT count(*) FROM sqlite_master WHERE name='qv_journal_segments'"), 1);
}

TEST(Journal, openingAnotherPathClosesTheFirstEvenWhenItFails) {
    OpenJournal j;
    const auto second = j.dir.path() / "other" / "journal.sqlite";
    ASSERT_TRUE(j.journal.open(second));
    EXPECT_EQ(j.journal.path(), second);
    EXPECT_TRUE(std::filesystem::exists(second));

    // A regular file where the folder should be: the folder cannot be made, the open fails.
    QV::Test::writeFile(j.dir.path() / "blocker", "x");
    auto failed = j.journal.open(j.dir.path() / "blocker" / "journal.sqlite");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, Core::ErrorCode::Sqlite);
    EXPECT_FALSE(j.journal.isOpen());
    EXPECT_TRUE(j.journal.path().empty());
}

TEST(Journal, appendAssignsSeqsAndStoresEmptyBlobsAsNull) {
    OpenJournal j;
    const std::vector<JournalRow> rows = {row(1, 1), row(1, 2, "attrs", {1, 2, 3}, {9}), row(2, 1, "create", {7})};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto seq = j.journal.append(rows[i]);
        ASSERT_TRUE(seq) << seq.error().message;
        EXPECT_EQ(*seq, static_cast<std::int64_t>(i + 1));
    }
    EXPECT_EQ(intOf(j.db(), "SELECT count(*) FROM qv_history WHERE old_blob IS NULL AND new_blob IS NULL"), 1);
    EXPECT_EQ(intOf(j.db(), "SELECT count(*) FROM qv_history WHERE old_blob IS NULL"), 2);

    auto back = j.journal.readByUuid(featureUuid(1), 1, 0);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, (std::vector<JournalRow>{stored(rows[0], 1), stored(rows[1], 2)}));
}

TEST(Journal, rowUuidTextIsStoredInLowercase) {
    OpenJournal j;
    JournalRow r = row(0xAB, 1);
    for (char& c : r.uuid) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_TRUE(j.journal.append(r));
    auto back = j.journal.readByUuid(featureUuid(0xAB), 1, 0);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 1u);
    EXPECT_EQ(back->front().uuid, featureUuid(0xAB).toString());
}

TEST(Journal, readByUuidBoundsAreInclusiveAndZeroMeansOpenEnded) {
    OpenJournal j;
    // Seqs 1..6 alternate between features 1 and 2: feature 1 holds 1, 3, 5.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(j.journal.append(row(i % 2 == 0 ? 1 : 2, i)));
    struct Case {
        std::uint8_t feature;
        std::int64_t from, to;
        std::vector<std::int64_t> seqs;
    } cases[] = {
        {1, 1, 0, {1, 3, 5}}, {1, 3, 0, {3, 5}},  {1, 1, -7, {1, 3, 5}}, {1, 3, 5, {3, 5}},
        {1, 2, 4, {3}},       {1, 4, 4, {}},      {2, 1, 0, {2, 4, 6}},  {9, 1, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.feature) << " " << c.from << ".." << c.to);
        auto rows = j.journal.readByUuid(featureUuid(c.feature), c.from, c.to);
        ASSERT_TRUE(rows);
        std::vector<std::int64_t> seqs;
        for (const auto& r : *rows) {
            seqs.push_back(r.seq);
            EXPECT_EQ(r.uuid, featureUuid(c.feature).toString());
        }
        EXPECT_EQ(seqs, c.seqs);
    }
}

TEST(Journal, aBatchIsAllOrNothing) {
    OpenJournal j;
    ASSERT_TRUE(j.journal.append(row(1, 1)));
    ASSERT_TRUE(j.db().exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON qv_history WHEN NEW.kind = 'bad' "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    auto failed = j.journal.appendBatch(std::vector<JournalRow>{row(2, 1), row(3, 1), row(4, 1, "bad")});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, Core::ErrorCode::Sqlite);
    EXPECT_EQ(historyCount(j.db()), 1);
    EXPECT_NE(sqlite3_get_autocommit(j.db().native()), 0) << "a transaction was left open";

    ASSERT_TRUE(j.journal.appendBatch(std::vector<JournalRow>{row(2, 1), row(3, 1)}));
    EXPECT_EQ(historyCount(j.db()), 3);
}

TEST(Journal, anEmptyBatchTouchesNothing) {
    OpenJournal j;
    // Another connection holds the write lock: any statement of ours would fail at once.
    auto other = SqliteDb::open(j.file, SqliteDb::OpenMode::ReadWrite);
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->exec("BEGIN IMMEDIATE"));
    EXPECT_TRUE(j.journal.appendBatch({}));
    auto busy = j.journal.appendBatch(std::vector<JournalRow>{row(1, 1)});
    ASSERT_FALSE(busy);
    EXPECT_EQ(busy.error().nativeCode, SQLITE_BUSY);
    EXPECT_NE(sqlite3_get_autocommit(j.db().native()), 0);
    ASSERT_TRUE(other->exec("ROLLBACK"));
    EXPECT_TRUE(j.journal.appendBatch(std::vector<JournalRow>{row(1, 1)}));
}

// A COMMIT refused because another connection still reads must not leave the transaction open:
// the next BEGIN IMMEDIATE would fail and later single appends would join it and be lost when
// the connection closes.
TEST(Journal, aFailedCommitIsRolledBackAndLaterAppendsLand) {
    struct Case {
        const char* name;
        std::function<Core::Status(Journal&)> write;
    } cases[] = {
        {"appendBatch",
         [](Journal& jj) { return jj.appendBatch(std::vector<JournalRow>{row(5, 1), row(6, 1)}); }},
        {"confirmCheckpoint",
         [](Journal& jj) -> Core::Status {
             auto cp = jj.checkpointSegment({});
             if (!cp) return std::unexpected(cp.error());
             return jj.confirmCheckpoint(*cp);
         }},
        {"restore",
         [](Journal& jj) -> Core::Status {
             // Another journal's checkpoint, so that the replay writes rows.
             QV::Test::TempDir d;
             Journal foreign;
             if (auto o = foreign.open(d / "j.sqlite"); !o) return o;
             (void)foreign.append(row(7, 1));
             auto cp = foreign.checkpointSegment({});
             if (!cp) return std::unexpected(cp.error());
             auto r = jj.restore(cp->payload);
             if (!r) return std::unexpected(r.error());
             return {};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenJournal j;
        ASSERT_TRUE(j.journal.append(row(1, 1)));
        const auto segmentsBefore = intOf(j.db(), "SELECT count(*) FROM qv_journal_segments");

        auto reader = SqliteDb::open(j.file, SqliteDb::OpenMode::ReadOnly);
        ASSERT_TRUE(reader);
        ASSERT_TRUE(reader->exec("BEGIN"));
        auto read = reader->prepare("SELECT count(*) FROM qv_history");
        ASSERT_TRUE(read);
        ASSERT_TRUE(read->step());  // the shared lock is held until the read transaction ends

        auto failed = c.write(j.journal);
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().code, Core::ErrorCode::Sqlite);
        EXPECT_EQ(failed.error().nativeCode, SQLITE_BUSY);
        EXPECT_NE(sqlite3_get_autocommit(j.db().native()), 0) << "a transaction was left open";

        read = {};
        ASSERT_TRUE(reader->exec("COMMIT"));
        EXPECT_EQ(historyCount(j.db()), 1);
        EXPECT_EQ(intOf(j.db(), "SELECT count(*) FROM qv_journal_segments"), segmentsBefore);
        EXPECT_EQ(j.journal.meta("last_checkpoint_id").value_or("?"), "");

        // The next append lands and survives closing the connection.
        ASSERT_TRUE(j.journal.append(row(2, 1)));
        ASSERT_TRUE(j.journal.appendBatch(std::vector<JournalRow>{row(3, 1)}));
        j.journal.close();
        auto check = SqliteDb::open(j.file, SqliteDb::OpenMode::ReadOnly);
        ASSERT_TRUE(check);
        EXPECT_EQ(historyCount(*check), 3);
    }
}

TEST(Journal, setProjectGuidKeepsTheFirstGuid) {
    OpenJournal j;
    const auto first = featureUuid(0x51), second = featureUuid(0x52);
    ASSERT_TRUE(j.journal.setProjectGuid(first));
    ASSERT_TRUE(j.journal.setProjectGuid(second));
    EXPECT_EQ(*j.journal.meta("project_guid"), first.toString());
}

TEST(Journal, metaReadsEmptyForAnAbsentKeyAndSetMetaReplaces) {
    OpenJournal j;
    EXPECT_EQ(j.journal.meta("nothing").value_or("?"), "");
    ASSERT_TRUE(j.journal.setMeta("k", "1"));
    ASSERT_TRUE(j.journal.setMeta("k", "2"));
    EXPECT_EQ(j.journal.meta("k").value_or("?"), "2");
}

TEST(Journal, everyOperationOnAClosedJournalSaysNotOpen) {
    Journal journal;
    const std::vector<std::uint8_t> payload{0xA0};
    struct Case {
        const char* where;
        std::function<std::optional<Core::Error>()> call;
    } cases[] = {
        {"Journal::append", [&] { auto r = journal.append(row(1, 1)); return r ? std::nullopt : std::optional(r.error()); }},
        {"Journal::appendBatch",
         [&] {
             auto r = journal.appendBatch(std::vector<JournalRow>{row(1, 1)});
             return r ? std::nullopt : std::optional(r.error());
         }},
        {"Journal::readByUuid",
         [&] { auto r = journal.readByUuid(featureUuid(1), 1, 0); return r ? std::nullopt : std::optional(r.error()); }},
        {"Journal::setProjectGuid",
         [&] { auto r = journal.setProjectGuid(featureUuid(1)); return r ? std::nullopt : std::optional(r.error()); }},
        {"Journal::meta", [&] { auto r = journal.meta("k"); return r ? std::nullopt : std::optional(r.error()); }},
        {"Journal::setMeta", [&] { auto r = journal.setMeta("k", "v"); return r ? std::nullopt : std::optional(r.error()); }},
        {"Journal::checkpointSegment",
         [&] { auto r = journal.checkpointSegment({}); return r ? std::nullopt : std::optional(r.error()); }},
        {"Journal::confirmCheckpoint",
         [&] { auto r = journal.confirmCheckpoint({}); return r ? std::nullopt : std::optional(r.error()); }},
        {"Journal::restore", [&] { auto r = journal.restore(payload); return r ? std::nullopt : std::optional(r.error()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        auto e = c.call();
        ASSERT_TRUE(e.has_value());
        expectError(*e, Core::ErrorCode::Sqlite, "journal not open", c.where);
        EXPECT_FALSE(e->nativeCode.has_value());
        EXPECT_TRUE(e->subiect.empty());
    }
}

}  // namespace
}  // namespace QV::Store

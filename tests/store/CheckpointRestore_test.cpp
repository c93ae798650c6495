// Replaying a checkpoint from the host project into the local journal.

#include <gtest/gtest.h>

#include "core/Cbor.hpp"
#include "core/Dosare.hpp"
#include "store/JournalTestUtil.hpp"

namespace QV::Store {
namespace {

using namespace JournalTest;
using Bytes = std::vector<std::uint8_t>;

const std::vector<JournalRow> kRows = {row(1, 1, "create", {1}), row(2, 1, "create", {2}), row(1, 2, "geometry", {3}, {1}),
                                       row(3, 1, "attrs")};

Bytes payloadOf(Journal& j, Bytes previous = {}) {
    auto cp = j.checkpointSegment(previous);
    EXPECT_TRUE(cp) << cp.error().message;
    return cp ? cp->payload : Bytes{};
}

TEST(JournalRestore, restoringOwnPayloadInsertsNothing) {
    OpenJournal j;
    j.appendAll(kRows);
    const Bytes payload = payloadOf(j.journal);
    for (int pass = 0; pass < 2; ++pass) {
        auto r = j.journal.restore(payload);
        ASSERT_TRUE(r) << r.error().message;
        EXPECT_EQ(r->ownInserted, 0);
        EXPECT_EQ(r->ownPresent, 4);
        EXPECT_TRUE(r->droppedOwnSeqs.empty());
    }
    EXPECT_EQ(historyCount(j.db()), 4);
}

TEST(JournalRestore, lostOwnRowsComeBackUnderTheirSeq) {
    OpenJournal j;
    j.appendAll(kRows);
    const auto before = allRows(j.db());
    const Bytes payload = payloadOf(j.journal);
    ASSERT_TRUE(j.db().exec("DELETE FROM qv_history WHERE seq IN (2, 3)"));
    auto r = j.journal.restore(payload);
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->ownInserted, 2);
    EXPECT_EQ(r->ownPresent, 2);
    EXPECT_EQ(allRows(j.db()), before);
    EXPECT_EQ(intOf(j.db(), "SELECT count(*) FROM qv_journal_imports"), 0);
}

TEST(JournalRestore, aForeignPayloadIsImportedOnce) {
    OpenJournal other;
    other.appendAll(kRows);
    const Bytes payload = payloadOf(other.journal);
    const std::string otherId = *other.journal.meta("journal_instance_id");

    OpenJournal j;
    auto r = j.journal.restore(payload);
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->importedInserted, 4);
    EXPECT_EQ(allRows(j.db()), allRows(other.db()));  // seqs 1.. in payload order
    EXPECT_EQ(textsOf(j.db(), "SELECT local_seq || '<-' || src_instance || ':' || src_seq FROM qv_journal_imports ORDER BY local_seq"),
              (std::vector<std::string>{"1<-" + otherId + ":1", "2<-" + otherId + ":2", "3<-" + otherId + ":3",
                                        "4<-" + otherId + ":4"}));

    auto again = j.journal.restore(payload);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->importedInserted, 0);
    EXPECT_EQ(again->importedSkipped, 4);
    EXPECT_EQ(historyCount(j.db()), 4);

    // Local rows written after the import follow the imported ones.
    auto seq = j.journal.append(row(5, 1));
    ASSERT_TRUE(seq);
    EXPECT_EQ(*seq, 5);
}

TEST(JournalRestore, streamsAreImportedInPayloadOrder) {
    // Journal A's checkpoint, carried on by B: A's stream first, then B's.
    OpenJournal a, b, target;
    a.appendAll({row(1, 1), row(1, 2)});
    const Bytes first = payloadOf(a.journal);
    b.appendAll({row(7, 1)});
    const Bytes both = payloadOf(b.journal, first);

    auto r = target.journal.restore(both);
    ASSERT_TRUE(r) << r.error().message;
    std::vector<std::string> uuids;
    for (const auto& x : allRows(target.db())) uuids.push_back(x.uuid);
    EXPECT_EQ(uuids, (std::vector<std::string>{featureUuid(1).toString(), featureUuid(1).toString(),
                                               featureUuid(7).toString()}));
}

// An own row whose seq now holds a different row cannot come back; the local row stays, and the
// loss is told rather than hidden.
TEST(JournalRestore, ownRowsThatCannotComeBackAreReported) {
    OpenJournal j;
    j.appendAll(kRows);
    const Bytes payload = payloadOf(j.journal);
    ASSERT_TRUE(j.db().exec("UPDATE qv_history SET kind = 'rewritten' WHERE seq = 3"));

    auto r = j.journal.restore(payload);
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->droppedOwnSeqs, std::vector<std::int64_t>{3});
    EXPECT_EQ(r->ownPresent, 3);
    EXPECT_EQ(textsOf(j.db(), "SELECT kind FROM qv_history WHERE seq = 3"), std::vector<std::string>{"rewritten"});
    const std::string log = QV::Test::readText(Dosare::FisierulDeLog());
    EXPECT_NE(log.find("WARN store.journal"), std::string::npos) << log;
    EXPECT_NE(log.find("first seq 3"), std::string::npos) << log;
}

TEST(JournalRestore, damagedOrForeignPayloadsLeaveTheJournalUnchanged) {
    OpenJournal source;
    ASSERT_TRUE(source.journal.setProjectGuid(featureUuid(0x70)));
    source.appendAll(kRows);
    const Bytes good = payloadOf(source.journal);
    auto cp = Journal::decodeCheckpoint(good, "test");
    ASSERT_TRUE(cp);
    const auto& seg = cp->streams.at(0).segments.at(0);

    // Positions of the segment's data and digest inside the payload.
    const auto find = [&](const Bytes& needle) {
        auto it = std::search(good.begin(), good.end(), needle.begin(), needle.end());
        EXPECT_NE(it, good.end());
        return static_cast<std::size_t>(it - good.begin());
    };
    const std::size_t dataAt = find(seg.data);
    const std::size_t shaAt = find(seg.sha256);
    const auto flipped = [&](std::size_t at) {
        Bytes b = good;
        b[at] ^= 0x01;
        return b;
    };
    Bytes newer = good;
    newer.back() = 0x02;

    struct Case {
        const char* name;
        Bytes payload;
        std::optional<std::uint8_t> localProject;
        Core::ErrorCode code;
        const char* message;
    } cases[] = {
        {"a flipped byte in the compressed data", flipped(dataAt + seg.data.size() / 2), std::nullopt,
         Core::ErrorCode::Integrity, nullptr},
        {"a flipped byte in the Adler-32", flipped(dataAt + seg.data.size() - 1), std::nullopt,
         Core::ErrorCode::Integrity, "checkpoint segment deflate stream corrupt"},
        {"a flipped byte in sha256", flipped(shaAt + 5), std::nullopt, Core::ErrorCode::Integrity,
         "checkpoint segment sha256 mismatch"},
        {"udVersion 2", newer, std::nullopt, Core::ErrorCode::Invalid, "checkpoint payload udVersion not supported"},
        {"empty payload", Bytes{}, std::nullopt, Core::ErrorCode::Parse, "empty checkpoint blob"},
        // Refused before anything is inflated: the data is broken as well.
        {"another project", flipped(dataAt + 2), 0x71, Core::ErrorCode::Conflict, "checkpoint belongs to another project"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenJournal j;
        if (c.localProject) {
            ASSERT_TRUE(j.journal.setProjectGuid(featureUuid(*c.localProject)));
        }
        j.appendAll({row(1, 1)});
        auto r = j.journal.restore(c.payload);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code, c.code) << r.error().message;
        if (c.message) {
            EXPECT_EQ(r.error().message, c.message);
        }
        EXPECT_EQ(r.error().where, "Journal::restore");
        EXPECT_EQ(historyCount(j.db()), 1);
        EXPECT_EQ(intOf(j.db(), "SELECT count(*) FROM qv_journal_imports"), 0);
        EXPECT_EQ(j.journal.meta("project_guid").value_or("?"),
                  c.localProject ? featureUuid(*c.localProject).toString() : "");
    }
}

TEST(JournalRestore, projectBindingFollowsThePayload) {
    OpenJournal unbound, bound;
    ASSERT_TRUE(bound.journal.setProjectGuid(featureUuid(0x70)));
    bound.appendAll({row(1, 1)});
    unbound.appendAll({row(2, 1)});
    const Bytes withProject = payloadOf(bound.journal);
    const Bytes withoutProject = payloadOf(unbound.journal);

    // A journal without a project adopts the payload's.
    OpenJournal fresh;
    ASSERT_TRUE(fresh.journal.restore(withProject));
    EXPECT_EQ(fresh.journal.meta("project_guid").value_or(""), featureUuid(0x70).toString());
    // A payload without a project goes into any journal and binds nothing.
    OpenJournal other;
    ASSERT_TRUE(other.journal.setProjectGuid(featureUuid(0x33)));
    ASSERT_TRUE(other.journal.restore(withoutProject));
    EXPECT_EQ(other.journal.meta("project_guid").value_or(""), featureUuid(0x33).toString());
    OpenJournal none;
    ASSERT_TRUE(none.journal.restore(withoutProject));
    EXPECT_EQ(none.journal.meta("project_guid").value_or("?"), "");
}

// Every segment may pass its own 64 MiB ceiling while the payload as a whole would still take
// gigabytes once inflated and decoded: the sum is bounded too, before anything is inflated.
TEST(JournalRestore, theTotalDecodedSizeIsBounded) {
    const auto payloadWithSegments = [](int count, std::int64_t rawSize) {
        Cbor::Writer w;
        w.beginMap(3);
        w.writeText("checkpointId");
        w.writeText("c1");
        w.writeText("streams");
        w.beginArray(1);
        w.beginMap(2);
        w.writeText("instanceId");
        w.writeText("elsewhere");
        w.writeText("segments");
        w.beginArray(static_cast<std::uint64_t>(count));
        for (int i = 0; i < count; ++i) {
            w.beginMap(4);
            w.writeText("data");
            w.writeBytes(Bytes{0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});  // deflate of nothing
            w.writeText("rawSize");
            w.writeUInt(static_cast<std::uint64_t>(rawSize));
            w.writeText("segmentId");
            w.writeText("s");
            w.writeText("sha256");
            w.writeBytes(Bytes(32, 0));
        }
        w.writeText("udVersion");
        w.writeUInt(1);
        return w.take();
    };
    OpenJournal j;
    const int segments = static_cast<int>(kCheckpointTotalCeiling / kCheckpointSegmentCeiling) + 1;
    auto r = j.journal.restore(payloadWithSegments(segments, kCheckpointSegmentCeiling));
    ASSERT_FALSE(r);
    expectError(r.error(), Core::ErrorCode::Integrity, "checkpoint exceeds the total size ceiling", "Journal::restore");

    // Within the total the same segments get as far as their digests.
    auto within = j.journal.restore(payloadWithSegments(segments - 1, kCheckpointSegmentCeiling));
    ASSERT_FALSE(within);
    EXPECT_EQ(within.error().message, "checkpoint segment sha256 mismatch");
    EXPECT_EQ(historyCount(j.db()), 0);
}

// Outside bytes: whatever single byte of a payload is damaged, the restore either succeeds or
// fails with a decoding, version or integrity error, never reading past what it was given.
TEST(JournalRestore, everyDamagedByteIsHandled) {
    OpenJournal source;
    source.appendAll({row(1, 1, "create", {1, 2}), row(2, 1)});
    const Bytes good = payloadOf(source.journal);
    OpenJournal j;
    for (std::size_t at = 0; at < good.size(); ++at) {
        for (std::uint8_t mask : {std::uint8_t{0x01}, std::uint8_t{0x80}}) {
            Bytes damaged = good;
            damaged[at] ^= mask;
            auto r = j.journal.restore(damaged);
            if (r) continue;
            const auto code = r.error().code;
            EXPECT_TRUE(code == Core::ErrorCode::Parse || code == Core::ErrorCode::Invalid ||
                        code == Core::ErrorCode::Integrity)
                << "byte " << at << ": " << r.error().message;
        }
        // Every shorter payload too.
        auto cut = j.journal.restore(std::span(good).first(at));
        EXPECT_FALSE(cut) << "prefix of " << at << " bytes";
    }
}

TEST(JournalRestore, aRestoredJournalCheckpointsItsOwnRowsOnly) {
    // Round trip through a project file: A saves, B opens and adds rows, B saves, A opens.
    OpenJournal a, b;
    a.appendAll({row(1, 1), row(1, 2)});
    const Bytes fromA = payloadOf(a.journal);
    ASSERT_TRUE(b.journal.restore(fromA));
    b.appendAll({row(2, 1)});
    const Bytes fromB = payloadOf(b.journal, fromA);

    auto r = a.journal.restore(fromB);
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->ownPresent, 2);
    EXPECT_EQ(r->importedInserted, 1);
    const auto rows = allRows(a.db());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].uuid, featureUuid(2).toString());

    // A's next checkpoint adds nothing to A's stream and carries B's unchanged.
    auto next = a.journal.checkpointSegment(fromB);
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->segments.empty());
    auto c = Journal::decodeCheckpoint(next->payload, "test");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->streams, Journal::decodeCheckpoint(fromB, "test")->streams);
}

}  // namespace
}  // namespace QV::Store

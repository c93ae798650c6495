// Writing journal checkpoints for the host project and confirming them.

#include <gtest/gtest.h>

#include "core/Digest.hpp"
#include "core/Dosare.hpp"
#include "store/JournalTestUtil.hpp"
#include "support/CrossCheck.hpp"

namespace QV::Store {
namespace {

using namespace JournalTest;
using Bytes = std::vector<std::uint8_t>;

Checkpoint decoded(const Bytes& payload) {
    auto cp = Journal::decodeCheckpoint(payload, "test");
    EXPECT_TRUE(cp) << cp.error().message;
    return cp ? std::move(*cp) : Checkpoint{};
}

std::vector<std::pair<std::int64_t, std::int64_t>> rangesOf(const CheckpointStream& s) {
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    for (const auto& seg : s.segments) out.emplace_back(seg.firstSeq, seg.lastSeq);
    return out;
}

std::string instanceOf(Journal& j) { return j.meta("journal_instance_id").value_or(""); }

TEST(JournalCheckpoint, nothingToStoreGivesAnEmptyResult) {
    OpenJournal j;
    auto cp = j.journal.checkpointSegment({});
    ASSERT_TRUE(cp);
    EXPECT_TRUE(cp->payload.empty());
    EXPECT_TRUE(cp->checkpointId.empty());
    EXPECT_TRUE(cp->segments.empty());
    EXPECT_EQ(cp->coveredSeq, 0);
    EXPECT_FALSE(cp->previousDiscarded.has_value());
}

TEST(JournalCheckpoint, aChainOfCheckpointsGrowsTheOwnStream) {
    OpenJournal j;
    ASSERT_TRUE(j.journal.setProjectGuid(featureUuid(0x70)));
    j.appendAll({row(1, 1), row(2, 1, "create", {1, 2}), row(1, 2)});

    auto first = j.journal.checkpointSegment({});
    ASSERT_TRUE(first) << first.error().message;
    Checkpoint one = decoded(first->payload);
    EXPECT_EQ(one.checkpointId, first->checkpointId);
    EXPECT_TRUE(one.prevCheckpointId.empty());
    EXPECT_EQ(one.projectGuid, featureUuid(0x70).toString());
    EXPECT_EQ(one.compactionHorizon, 0);
    ASSERT_EQ(one.streams.size(), 1u);
    EXPECT_EQ(one.streams[0].instanceId, instanceOf(j.journal));
    EXPECT_EQ(rangesOf(one.streams[0]), (std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 3}}));
    ASSERT_EQ(first->segments.size(), 1u);
    EXPECT_EQ(first->segments[0].segmentId, one.streams[0].segments[0].segmentId);
    EXPECT_EQ(first->coveredSeq, 3);
    // The payload is laid out in the documented key order, prevCheckpointId null.
    EXPECT_EQ(first->payload[0], 0xA6);
    const Bytes nullPrev = {0x70, 'p', 'r', 'e', 'v', 'C', 'h', 'e', 'c', 'k', 'p', 'o', 'i', 'n', 't', 'I', 'd', 0xF6};
    EXPECT_NE(std::search(first->payload.begin(), first->payload.end(), nullPrev.begin(), nullPrev.end()),
              first->payload.end());

    ASSERT_TRUE(j.journal.confirmCheckpoint(*first));
    EXPECT_EQ(intOf(j.db(), "SELECT count(*) FROM qv_journal_segments WHERE first_seq = 1 AND last_seq = 3 "
                            "AND length(sha256) = 32 AND checkpointed_ts LIKE '____-__-__T__:__:__.___Z'"),
              1);
    EXPECT_EQ(j.journal.meta("last_checkpointed_seq").value_or(""), "3");
    EXPECT_EQ(j.journal.meta("last_checkpoint_id").value_or(""), first->checkpointId);

    // No new rows: the same stream and segment under a new id that names the old one.
    auto second = j.journal.checkpointSegment(first->payload);
    ASSERT_TRUE(second);
    Checkpoint two = decoded(second->payload);
    EXPECT_NE(two.checkpointId, one.checkpointId);
    EXPECT_EQ(two.prevCheckpointId, one.checkpointId);
    EXPECT_EQ(two.streams, one.streams);
    EXPECT_TRUE(second->segments.empty());
    EXPECT_EQ(second->coveredSeq, 3);

    // Rows 4 and 5 make a second segment after the first, in the same stream.
    j.appendAll({row(3, 1), row(3, 2)});
    auto third = j.journal.checkpointSegment(second->payload);
    ASSERT_TRUE(third);
    Checkpoint three = decoded(third->payload);
    ASSERT_EQ(three.streams.size(), 1u);
    EXPECT_EQ(rangesOf(three.streams[0]), (std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 3}, {4, 5}}));
    EXPECT_EQ(three.streams[0].segments[0], one.streams[0].segments[0]);
    EXPECT_EQ(third->coveredSeq, 5);
    ASSERT_EQ(third->segments.size(), 1u);
    EXPECT_EQ(third->segments[0].firstSeq, 4);
}

TEST(JournalCheckpoint, everyNewSegmentInflatesToItsSizeAndDigest) {
    OpenJournal j;
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(j.journal.append(row(static_cast<std::uint8_t>(i), i, "geometry", Bytes(30000, std::uint8_t(i)))));
    auto cp = j.journal.checkpointSegment({});
    ASSERT_TRUE(cp);
    Checkpoint c = decoded(cp->payload);
    ASSERT_EQ(c.streams.size(), 1u);
    ASSERT_GT(c.streams[0].segments.size(), 1u);
    ASSERT_EQ(cp->segments.size(), c.streams[0].segments.size());
    std::int64_t next = 1;
    for (std::size_t i = 0; i < cp->segments.size(); ++i) {
        const auto& seg = c.streams[0].segments[i];
        auto raw = Journal::inflate(seg.data, seg.rawSize, "test");
        ASSERT_TRUE(raw);
        EXPECT_EQ(static_cast<std::int64_t>(raw->size()), seg.rawSize);
        const auto digest = Core::sha256(*raw);
        EXPECT_EQ(Bytes(digest.begin(), digest.end()), seg.sha256);
        EXPECT_EQ(cp->segments[i].sha256, digest);
        auto rows = Journal::decodeRows(*raw, "test");
        ASSERT_TRUE(rows);
        EXPECT_EQ(rows->front().seq, next);
        EXPECT_EQ(rows->front().seq, seg.firstSeq);
        EXPECT_EQ(rows->back().seq, seg.lastSeq);
        next = seg.lastSeq + 1;
    }
    EXPECT_EQ(next, 41);
}

TEST(JournalCheckpoint, rowsAreCutIntoSegmentsOfAtMost512KiB) {
    // A row whose encoding is exactly `size` bytes.
    const auto rowOfSize = [](std::size_t size, std::int64_t seq) {
        JournalRow r = stored(row(1, 1), seq);
        std::size_t blob = size;
        for (;;) {
            r.new_blob.assign(blob, 1);
            const std::size_t got = Journal::encodeRow(r).size();
            if (got == size) return r;
            blob = blob + size - got;
        }
    };
    ASSERT_EQ(Journal::encodeRow(rowOfSize(100000, 8)).size(), 100000u);

    OpenJournal j;
    for (std::int64_t seq = 1; seq <= 6; ++seq) ASSERT_TRUE(j.journal.append(rowOfSize(100000, 1)));
    ASSERT_TRUE(j.journal.append(rowOfSize(600000, 1)));
    ASSERT_TRUE(j.journal.append(rowOfSize(100000, 1)));
    auto cp = j.journal.checkpointSegment({});
    ASSERT_TRUE(cp);
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    for (const auto& s : cp->segments) ranges.emplace_back(s.firstSeq, s.lastSeq);
    // 5 x 100,000 <= 524,288 < 6 x 100,000; a row above the threshold stands alone.
    EXPECT_EQ(ranges, (std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 5}, {6, 6}, {7, 7}, {8, 8}}));
}

TEST(JournalCheckpoint, importedRowsStayInTheirOwnStream) {
    OpenJournal other;
    other.appendAll({row(9, 1), row(9, 2)});
    auto foreign = other.journal.checkpointSegment({});
    ASSERT_TRUE(foreign);

    OpenJournal j;
    ASSERT_TRUE(j.journal.restore(foreign->payload));  // local seqs 1 and 2, imported
    j.appendAll({row(1, 1), row(1, 2)});                // own seqs 3 and 4
    auto cp = j.journal.checkpointSegment(foreign->payload);
    ASSERT_TRUE(cp);
    Checkpoint c = decoded(cp->payload);
    ASSERT_EQ(c.streams.size(), 2u);
    EXPECT_EQ(c.streams[0], decoded(foreign->payload).streams[0]);
    EXPECT_EQ(c.streams[1].instanceId, instanceOf(j.journal));
    EXPECT_EQ(rangesOf(c.streams[1]), (std::vector<std::pair<std::int64_t, std::int64_t>>{{3, 4}}));
    EXPECT_EQ(cp->coveredSeq, 4);

    // And once more with no previous payload: the imported rows still stay out.
    auto alone = j.journal.checkpointSegment({});
    ASSERT_TRUE(alone);
    EXPECT_EQ(rangesOf(decoded(alone->payload).streams.at(0)),
              (std::vector<std::pair<std::int64_t, std::int64_t>>{{3, 4}}));
}

TEST(JournalCheckpoint, aPreviousPayloadOfAnotherProjectIsRefused) {
    struct Case {
        const char* name;
        std::optional<std::uint8_t> previousProject, localProject;
        bool refused;
    } cases[] = {
        {"same project", 1, 1, false},
        {"different projects", 1, 2, true},
        {"previous without project", std::nullopt, 2, false},
        {"local without project", 1, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenJournal writer;
        if (c.previousProject) {
            ASSERT_TRUE(writer.journal.setProjectGuid(featureUuid(*c.previousProject)));
        }
        writer.appendAll({row(1, 1)});
        auto previous = writer.journal.checkpointSegment({});
        ASSERT_TRUE(previous);

        OpenJournal j;
        if (c.localProject) {
            ASSERT_TRUE(j.journal.setProjectGuid(featureUuid(*c.localProject)));
        }
        auto cp = j.journal.checkpointSegment(previous->payload);
        if (c.refused) {
            ASSERT_FALSE(cp);
            expectError(cp.error(), Core::ErrorCode::Conflict, "checkpoint belongs to another project",
                        "Journal::checkpointSegment");
        } else {
            ASSERT_TRUE(cp) << cp.error().message;
            // The payload carries the local project, not the previous one.
            EXPECT_EQ(decoded(cp->payload).projectGuid,
                      c.localProject ? featureUuid(*c.localProject).toString() : std::string());
        }
    }
}

TEST(JournalCheckpoint, aJournalWithoutInstanceIdIsRefused) {
    OpenJournal j;
    j.appendAll({row(1, 1)});
    ASSERT_TRUE(j.db().exec("DELETE FROM qv_journal_meta WHERE key = 'journal_instance_id'"));
    auto cp = j.journal.checkpointSegment(Bytes{0xFF});  // not even looked at
    ASSERT_FALSE(cp);
    expectError(cp.error(), Core::ErrorCode::Integrity, "journal_instance_id missing", "Journal::checkpointSegment");
}

// An unreadable "Quorvia.Journal" object would otherwise fail every save of the project for good.
TEST(JournalCheckpoint, anUnreadablePreviousPayloadStartsAFreshChain) {
    OpenJournal j;
    j.appendAll({row(1, 1), row(2, 1)});
    auto good = j.journal.checkpointSegment({});
    ASSERT_TRUE(good);
    Bytes truncated(good->payload.begin(), good->payload.begin() + good->payload.size() / 2);

    for (const Bytes& broken : {truncated, Bytes{0x01}, Bytes{0xA1, 0x60}}) {
        SCOPED_TRACE(Core::toHex(Bytes(broken.begin(), broken.begin() + std::min<std::size_t>(broken.size(), 4))));
        auto cp = j.journal.checkpointSegment(broken);
        ASSERT_TRUE(cp) << cp.error().message;
        ASSERT_TRUE(cp->previousDiscarded.has_value());
        EXPECT_EQ(cp->previousDiscarded->code, Core::ErrorCode::Parse);
        Checkpoint c = decoded(cp->payload);
        EXPECT_TRUE(c.prevCheckpointId.empty());
        ASSERT_EQ(c.streams.size(), 1u);
        EXPECT_EQ(rangesOf(c.streams[0]), (std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 2}}));
        EXPECT_EQ(cp->coveredSeq, 2);
    }
    const std::string log = QV::Test::readText(Dosare::FisierulDeLog());
    EXPECT_NE(log.find("WARN store.journal"), std::string::npos) << log;
    EXPECT_NE(log.find("cannot be read"), std::string::npos) << log;

    // A payload of a newer format is not overwritten.
    Bytes newer = good->payload;
    ASSERT_EQ(newer.back(), 0x01);  // "udVersion" 1 is the last pair
    newer.back() = 0x02;
    auto refused = j.journal.checkpointSegment(newer);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, Core::ErrorCode::Invalid);
}

TEST(JournalCheckpoint, confirmingRecordsEverySegment) {
    OpenJournal j;
    CheckpointResult r;
    r.checkpointId = "c-1";
    r.coveredSeq = -4;
    r.segments.push_back({"s1", 1, 2, {}});
    r.segments.push_back({"s2", 3, 9, {}});
    r.segments[1].sha256.fill(0xAB);
    ASSERT_TRUE(j.journal.confirmCheckpoint(r));
    std::string ab;
    for (int i = 0; i < 32; ++i) ab += "AB";
    EXPECT_EQ(textsOf(j.db(), "SELECT segment_id || ':' || first_seq || '-' || last_seq || ':' || hex(sha256) "
                              "FROM qv_journal_segments ORDER BY segment_id"),
              (std::vector<std::string>{"s1:1-2:" + std::string(64, '0'), "s2:3-9:" + ab}));
    EXPECT_EQ(j.journal.meta("last_checkpointed_seq").value_or(""), "-4");
    EXPECT_EQ(j.journal.meta("last_checkpoint_id").value_or(""), "c-1");
}

// The payload is plain CBOR and zlib: tools we did not write read it and find the stated sizes
// and digests.
TEST(JournalCheckpoint, pythonCbor2AndZlibReadThePayload) {
    const std::string python = QV::Test::systemPython();
    QV_NEEDS(::QV::Test::missingPython("cbor2, zlib"));

    OpenJournal j;
    ASSERT_TRUE(j.journal.setProjectGuid(featureUuid(0x70)));
    j.appendAll({row(1, 1), row(2, 3, "attrs", {1, 2, 3}, {4}), row(1, 2, "orphan", {}, {5})});
    auto cp = j.journal.checkpointSegment({});
    ASSERT_TRUE(cp);
    const auto file = j.dir.path() / "payload.cbor";
    QV::Test::writeFile(file, std::string(cp->payload.begin(), cp->payload.end()));
    const auto script = j.dir.path() / "check.py";
    QV::Test::writeFile(script, R"py(
import cbor2, hashlib, sys, zlib
p = cbor2.loads(open(sys.argv[1], 'rb').read())
print(','.join(p.keys()), p['udVersion'], p['compactionHorizon'], p['prevCheckpointId'], p['projectGuid'])
for s in p['streams']:
    for g in s['segments']:
        raw = zlib.decompress(g['data'])
        rows = cbor2.loads(raw)
        print(','.join(g.keys()), len(raw) == g['rawSize'], hashlib.sha256(raw).digest() == g['sha256'],
              g['firstSeq'], g['lastSeq'], [r['seq'] for r in rows], [','.join(r.keys()) for r in rows][1],
              rows[1]['new'].hex(), rows[2]['old'].hex())
)py");
    std::string out;
    ASSERT_EQ(QV::Test::runCommand(python + " '" + script.string() + "' '" + file.string() + "'", &out), 0) << out;
    EXPECT_EQ(out, "checkpointId,compactionHorizon,prevCheckpointId,projectGuid,streams,udVersion 1 0 None " +
                       featureUuid(0x70).toString() +
                       "\ndata,firstSeq,lastSeq,rawSize,segmentId,sha256 True True 1 3 [1, 2, 3] "
                       "author,cause,gen,kind,new,old,seq,ts,uuid 010203 05\n");
}

}  // namespace
}  // namespace QV::Store

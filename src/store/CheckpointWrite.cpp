// Writing a checkpoint of the journal for the host project, and recording it once stored.

#include <algorithm>
#include <string>
#include <utility>

#include "core/Cbor.hpp"
#include "core/Digest.hpp"
#include "core/Log.hpp"
#include "store/Journal.hpp"
#include "store/detail/HistoryRow.hpp"

namespace QV::Store {

namespace {

constexpr std::string_view kOp = "Journal::checkpointSegment";

struct NewSegment {
    std::int64_t firstSeq = 0;
    std::int64_t lastSeq = 0;
    std::uint64_t rowCount = 0;
    std::vector<std::uint8_t> rows;  // the row maps one after another
};

void writeSegment(Cbor::Writer& w, const CheckpointSegment& s) {
    w.beginMap(6);
    w.writeText("data");
    w.writeBytes(s.data);
    w.writeText("firstSeq");
    w.writeUInt(static_cast<std::uint64_t>(s.firstSeq));
    w.writeText("lastSeq");
    w.writeUInt(static_cast<std::uint64_t>(s.lastSeq));
    w.writeText("rawSize");
    w.writeUInt(static_cast<std::uint64_t>(s.rawSize));
    w.writeText("segmentId");
    w.writeText(s.segmentId);
    w.writeText("sha256");
    w.writeBytes(s.sha256);
}

void writeStream(Cbor::Writer& w, const std::string& instanceId, const std::vector<CheckpointSegment>& first,
                 const std::vector<CheckpointSegment>& then) {
    w.beginMap(2);
    w.writeText("instanceId");
    w.writeText(instanceId);
    w.writeText("segments");
    w.beginArray(first.size() + then.size());
    for (const auto& s : first) writeSegment(w, s);
    for (const auto& s : then) writeSegment(w, s);
}

}  // namespace

Core::Result<CheckpointResult> Journal::checkpointSegment(std::span<const std::uint8_t> previousPayload) {
    if (!db_.isOpen()) return std::unexpected(notOpen(kOp));

    auto instance = meta("journal_instance_id");
    if (!instance) return std::unexpected(std::move(instance.error()));
    if (instance->empty())
        return std::unexpected(Core::Error(Core::ErrorCode::Integrity, "journal_instance_id missing", std::string(kOp)));
    auto project = meta("project_guid");
    if (!project) return std::unexpected(std::move(project.error()));

    CheckpointResult result;
    std::optional<Checkpoint> previous;
    if (!previousPayload.empty()) {
        auto decoded = decodeCheckpoint(previousPayload, kOp);
        if (decoded) {
            previous = std::move(*decoded);
        } else if (decoded.error().code == Core::ErrorCode::Parse) {
            // An unreadable object would otherwise fail every save from now on, and nothing in it
            // can be recovered: start a new chain with this journal's whole own history. Other
            // journals write their rows again at their next save, as the new payload lacks them.
            Log::warn("store.journal", "the project's journal checkpoint cannot be read and is replaced by a new one: " +
                                           Core::describe(decoded.error()));
            result.previousDiscarded = std::move(decoded.error());
        } else {
            // A newer format is not ours to overwrite.
            return std::unexpected(std::move(decoded.error()));
        }
    }
    if (previous && !previous->projectGuid.empty() && !project->empty() && previous->projectGuid != *project)
        return std::unexpected(
            Core::Error(Core::ErrorCode::Conflict, "checkpoint belongs to another project", std::string(kOp)));

    std::int64_t horizon = 0;
    CheckpointStream* ownStream = nullptr;
    if (previous) {
        for (auto& stream : previous->streams) {
            if (stream.instanceId != *instance) continue;
            if (ownStream == nullptr) ownStream = &stream;
            for (const auto& seg : stream.segments) horizon = std::max(horizon, seg.lastSeq);
        }
    }

    // ---- the new rows, cut into segments ----
    std::vector<NewSegment> cut;
    {
        auto st = db_.prepare(
            "SELECT seq, uuid, gen, kind, old_blob, new_blob, author, ts, cause FROM qv_history "
            "WHERE seq > ?1 AND seq NOT IN (SELECT local_seq FROM qv_journal_imports) ORDER BY seq");
        if (!st) return std::unexpected(std::move(st.error()));
        if (auto b = st->bindInt64(1, horizon); !b) return std::unexpected(std::move(b.error()));
        for (;;) {
            auto r = st->step();
            if (!r) return std::unexpected(std::move(r.error()));
            if (!*r) break;
            const JournalRow row = detail::historyRowFrom(*st);

            const auto bytes = encodeRow(row);
            if (cut.empty() || (cut.back().rowCount > 0 && cut.back().rows.size() + bytes.size() > kCheckpointSegmentBytes))
                cut.emplace_back();
            NewSegment& seg = cut.back();
            if (seg.rowCount == 0) seg.firstSeq = row.seq;
            seg.lastSeq = row.seq;
            ++seg.rowCount;
            seg.rows.insert(seg.rows.end(), bytes.begin(), bytes.end());
        }
    }

    if (cut.empty() && !previous) return result;

    std::vector<CheckpointSegment> fresh;
    fresh.reserve(cut.size());
    for (auto& c : cut) {
        Cbor::Writer head;
        head.beginArray(c.rowCount);
        std::vector<std::uint8_t> raw = head.take();
        raw.insert(raw.end(), c.rows.begin(), c.rows.end());
        c.rows = {};

        CheckpointSegment seg;
        seg.segmentId = Core::Uuid::random().toString();
        seg.firstSeq = c.firstSeq;
        seg.lastSeq = c.lastSeq;
        const Core::Sha256Digest digest = Core::sha256(raw);
        seg.sha256.assign(digest.begin(), digest.end());
        seg.rawSize = static_cast<std::int64_t>(raw.size());
        auto data = deflate(raw, kOp);
        if (!data) return std::unexpected(std::move(data.error()));
        seg.data = std::move(*data);

        result.segments.push_back({seg.segmentId, seg.firstSeq, seg.lastSeq, digest});
        result.coveredSeq = std::max(result.coveredSeq, seg.lastSeq);
        fresh.push_back(std::move(seg));
    }
    result.coveredSeq = std::max(result.coveredSeq, horizon);
    result.checkpointId = Core::Uuid::random().toString();

    Cbor::Writer w;
    w.beginMap(6);
    w.writeText("checkpointId");
    w.writeText(result.checkpointId);
    w.writeText("compactionHorizon");
    w.writeUInt(0);
    w.writeText("prevCheckpointId");
    if (previous) w.writeText(previous->checkpointId);
    else w.writeNull();
    w.writeText("projectGuid");
    w.writeText(*project);
    w.writeText("streams");
    const std::size_t previousStreams = previous ? previous->streams.size() : 0;
    const bool addOwnStream = ownStream == nullptr && !fresh.empty();
    w.beginArray(previousStreams + (addOwnStream ? 1 : 0));
    static const std::vector<CheckpointSegment> kNone;
    if (previous) {
        for (const auto& stream : previous->streams)
            writeStream(w, stream.instanceId, stream.segments, &stream == ownStream ? fresh : kNone);
    }
    if (addOwnStream) writeStream(w, *instance, fresh, kNone);
    w.writeText("udVersion");
    w.writeUInt(1);
    result.payload = w.take();
    return result;
}

Core::Status Journal::confirmCheckpoint(const CheckpointResult& result) {
    if (!db_.isOpen()) return std::unexpected(notOpen("Journal::confirmCheckpoint"));
    if (auto b = db_.exec("BEGIN IMMEDIATE"); !b) return b;

    for (const auto& seg : result.segments) {
        auto st = db_.prepare(
            "INSERT OR REPLACE INTO qv_journal_segments(segment_id, first_seq, last_seq, sha256, checkpointed_ts) "
            "VALUES(?1, ?2, ?3, ?4, strftime('%Y-%m-%dT%H:%M:%fZ','now'))");
        if (!st) return rollbackGuard(std::move(st.error()));
        Core::Status b = st->bindText(1, seg.segmentId);
        if (b) b = st->bindInt64(2, seg.firstSeq);
        if (b) b = st->bindInt64(3, seg.lastSeq);
        if (b) b = st->bindBlob(4, seg.sha256);
        if (!b) return rollbackGuard(std::move(b.error()));
        if (auto r = st->step(); !r) return rollbackGuard(std::move(r.error()));
    }
    if (auto m = setMeta("last_checkpoint_id", result.checkpointId); !m) return rollbackGuard(std::move(m.error()));
    if (auto m = setMeta("last_checkpointed_seq", std::to_string(result.coveredSeq)); !m)
        return rollbackGuard(std::move(m.error()));
    return commitOrRollback();
}

}  // namespace QV::Store

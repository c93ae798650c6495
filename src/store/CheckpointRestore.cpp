// Replaying a checkpoint found in the host project into the local journal.

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/Digest.hpp"
#include "core/Log.hpp"
#include "store/GuidText.hpp"
#include "store/Journal.hpp"

namespace QV::Store {

namespace {

constexpr std::string_view kOp = "Journal::restore";

Core::Error restoreError(Core::ErrorCode code, std::string message) {
    return Core::Error(code, std::move(message), std::string(kOp));
}

struct DecodedStream {
    const std::string* instanceId = nullptr;
    std::vector<JournalRow> rows;  // every segment's rows, in segment then row order
};

bool sameBlob(const SqliteStmt& st, int column, const std::vector<std::uint8_t>& blob) {
    if (st.columnIsNull(column)) return blob.empty();
    const auto stored = st.columnBlob(column);
    return stored.size() == blob.size() && (blob.empty() || std::memcmp(stored.data(), blob.data(), blob.size()) == 0);
}

}  // namespace

Core::Result<RestoreReport> Journal::restore(std::span<const std::uint8_t> payload) {
    if (!db_.isOpen()) return std::unexpected(notOpen(kOp));
    if (payload.empty()) return std::unexpected(restoreError(Core::ErrorCode::Parse, "empty checkpoint blob"));

    auto decoded = decodeCheckpoint(payload, kOp);
    if (!decoded) return std::unexpected(std::move(decoded.error()));
    const Checkpoint& cp = *decoded;

    auto project = meta("project_guid");
    if (!project) return std::unexpected(std::move(project.error()));
    if (!cp.projectGuid.empty() && !project->empty() && cp.projectGuid != *project)
        return std::unexpected(restoreError(Core::ErrorCode::Conflict, "checkpoint belongs to another project"));
    auto instance = meta("journal_instance_id");
    if (!instance) return std::unexpected(std::move(instance.error()));

    // The declared sizes are checked as a whole before anything is inflated, the inflated sizes
    // as they come: both stay under the total ceiling.
    const auto totalTooLarge = [] {
        return restoreError(Core::ErrorCode::Integrity, "checkpoint exceeds the total size ceiling");
    };
    std::int64_t declared = 0;
    for (const auto& stream : cp.streams)
        for (const auto& seg : stream.segments) {
            if (seg.rawSize < 0 || seg.rawSize > kCheckpointTotalCeiling - declared)
                return std::unexpected(totalTooLarge());
            declared += seg.rawSize;
        }

    // ---- verify and decode everything before writing anything ----
    std::vector<DecodedStream> streams;
    streams.reserve(cp.streams.size());
    std::int64_t inflatedTotal = 0;
    for (const auto& stream : cp.streams) {
        DecodedStream out;
        out.instanceId = &stream.instanceId;
        for (const auto& seg : stream.segments) {
            auto raw = inflate(seg.data, seg.rawSize, kOp);
            if (!raw) return std::unexpected(std::move(raw.error()));
            if (static_cast<std::int64_t>(raw->size()) > kCheckpointTotalCeiling - inflatedTotal)
                return std::unexpected(totalTooLarge());
            inflatedTotal += static_cast<std::int64_t>(raw->size());
            const Core::Sha256Digest digest = Core::sha256(*raw);
            if (seg.sha256.size() != digest.size() || !std::equal(digest.begin(), digest.end(), seg.sha256.begin()))
                return std::unexpected(
                    restoreError(Core::ErrorCode::Integrity, "checkpoint segment sha256 mismatch"));
            auto rows = decodeRows(*raw, kOp);
            if (!rows) return std::unexpected(std::move(rows.error()));
            raw = {};
            if (out.rows.empty()) out.rows = std::move(*rows);
            else std::move(rows->begin(), rows->end(), std::back_inserter(out.rows));
        }
        streams.push_back(std::move(out));
    }

    // ---- replay in one transaction ----
    if (auto b = db_.exec("BEGIN IMMEDIATE"); !b) return std::unexpected(std::move(b.error()));

    // Rows imported before, by source journal: read once here rather than looked up row by row,
    // which would scan the whole table for each row.
    std::unordered_map<std::string, std::unordered_set<std::int64_t>> imported;
    {
        auto st = db_.prepare("SELECT src_instance, src_seq FROM qv_journal_imports");
        if (!st) return rollbackGuard(std::move(st.error()));
        for (;;) {
            auto r = st->step();
            if (!r) return rollbackGuard(std::move(r.error()));
            if (!*r) break;
            imported[std::string(st->columnText(0))].insert(st->columnInt64(1));
        }
    }

    auto insertOwn = db_.prepare(
        "INSERT OR IGNORE INTO qv_history(seq, uuid, gen, kind, old_blob, new_blob, author, ts, cause) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    if (!insertOwn) return rollbackGuard(std::move(insertOwn.error()));
    auto readOwn = db_.prepare(
        "SELECT uuid, gen, kind, old_blob, new_blob, author, ts, cause FROM qv_history WHERE seq = ?1");
    if (!readOwn) return rollbackGuard(std::move(readOwn.error()));
    auto insertForeign = db_.prepare(
        "INSERT INTO qv_history(uuid, gen, kind, old_blob, new_blob, author, ts, cause) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    if (!insertForeign) return rollbackGuard(std::move(insertForeign.error()));
    auto insertImport = db_.prepare("INSERT INTO qv_journal_imports(local_seq, src_instance, src_seq) VALUES(?1, ?2, ?3)");
    if (!insertImport) return rollbackGuard(std::move(insertImport.error()));

    RestoreReport report;
    for (const auto& stream : streams) {
        const bool own = !instance->empty() && *stream.instanceId == *instance;
        auto& seen = imported[*stream.instanceId];
        for (const JournalRow& row : stream.rows) {
            if (own) {
                insertOwn->reset();
                Core::Status b = insertOwn->bindInt64(1, row.seq);
                if (b) b = bindRow(*insertOwn, row, 2);
                if (!b) return rollbackGuard(std::move(b.error()));
                if (auto r = insertOwn->step(); !r) return rollbackGuard(std::move(r.error()));
                if (db_.changes() > 0) {
                    ++report.ownInserted;
                    continue;
                }
                // The seq is taken: the same row (restored before, or never lost), or another
                // row that got this seq meanwhile, which stays as it is.
                readOwn->reset();
                if (auto rb = readOwn->bindInt64(1, row.seq); !rb) return rollbackGuard(std::move(rb.error()));
                auto r = readOwn->step();
                if (!r) return rollbackGuard(std::move(r.error()));
                const bool same = *r && readOwn->columnText(0) == guidText(row.uuid) &&
                                  readOwn->columnInt64(1) == row.gen && readOwn->columnText(2) == row.kind &&
                                  sameBlob(*readOwn, 3, row.old_blob) && sameBlob(*readOwn, 4, row.new_blob) &&
                                  readOwn->columnText(5) == row.author && readOwn->columnText(6) == row.ts &&
                                  readOwn->columnText(7) == row.cause;
                readOwn->reset();
                if (same) ++report.ownPresent;
                else report.droppedOwnSeqs.push_back(row.seq);
                continue;
            }

            if (seen.contains(row.seq)) {
                ++report.importedSkipped;
                continue;
            }
            insertForeign->reset();
            if (auto b = bindRow(*insertForeign, row, 1); !b) return rollbackGuard(std::move(b.error()));
            if (auto r = insertForeign->step(); !r) return rollbackGuard(std::move(r.error()));
            const std::int64_t local = db_.lastInsertRowid();
            insertImport->reset();
            Core::Status b = insertImport->bindInt64(1, local);
            if (b) b = insertImport->bindText(2, *stream.instanceId);
            if (b) b = insertImport->bindInt64(3, row.seq);
            if (!b) return rollbackGuard(std::move(b.error()));
            if (auto r = insertImport->step(); !r) return rollbackGuard(std::move(r.error()));
            seen.insert(row.seq);
            ++report.importedInserted;
        }
    }

    if (project->empty() && !cp.projectGuid.empty()) {
        auto st = db_.prepare("INSERT OR IGNORE INTO qv_journal_meta(key, value) VALUES('project_guid', ?1)");
        if (!st) return rollbackGuard(std::move(st.error()));
        if (auto b = st->bindText(1, cp.projectGuid); !b) return rollbackGuard(std::move(b.error()));
        if (auto r = st->step(); !r) return rollbackGuard(std::move(r.error()));
    }

    insertOwn = {};
    readOwn = {};
    insertForeign = {};
    insertImport = {};
    if (auto c = commitOrRollback(); !c) return std::unexpected(std::move(c.error()));

    if (!report.droppedOwnSeqs.empty()) {
        Log::warn("store.journal",
                  "journal restore kept " + std::to_string(report.droppedOwnSeqs.size()) +
                      " local rows whose seq the checkpoint gives to a different row of this journal (first seq " +
                      std::to_string(report.droppedOwnSeqs.front()) + "); the checkpoint's rows were not restored");
    }
    return report;
}

}  // namespace QV::Store

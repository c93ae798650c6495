#pragma once
// The durable, append-only change journal of one project: "journal.sqlite" in the project's
// folder. History rows are only ever added; the file also keeps its own random identity (its
// instance id), the project it belongs to, the record of checkpoints handed to the host project
// and the origin of rows copied in from other journals.
//
// One thread at a time; the caller serialises. The connection sets no busy time-out, so a file
// whose write lock is held elsewhere fails at once. Every transaction that fails, its COMMIT
// included, is rolled back before the error is returned, so no transaction is ever left open to
// swallow later appends.
//
// Every operation but open and close fails on a closed journal with code 2 "journal not open"
// and the operation's name as context. SQLite failures are the wrapper's errors, unchanged.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Error.hpp"
#include "core/Uuid.hpp"
#include "store/Checkpoint.hpp"
#include "store/JournalRow.hpp"
#include "store/SqliteDb.hpp"

namespace QV::Cbor {
class Reader;
}

namespace QV::Store {

class Journal {
public:
    Journal() = default;
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // ---- the store ----

    // Opens or creates the file (and its folder chain) and its schema; gives a new file its
    // instance id. The path already open succeeds at once; any other path closes the current
    // file first. Every failure leaves the journal closed.
    Core::Status open(const std::filesystem::path& path);
    void close();

    bool isOpen() const noexcept { return db_.isOpen(); }
    const std::filesystem::path& path() const noexcept { return path_; }
    // The connection, for tests and diagnostics; null while closed.
    SqliteDb* connection() noexcept { return db_.isOpen() ? &db_ : nullptr; }

    // Inserts one row in autocommit mode and returns its seq.
    Core::Result<std::int64_t> append(const JournalRow& row);
    // All rows in one BEGIN IMMEDIATE transaction, or none. An empty batch touches nothing.
    Core::Status appendBatch(std::span<const JournalRow> rows);
    // The rows of one delivery (a batch staged elsewhere, JournalOutbox.hpp) in one BEGIN
    // IMMEDIATE transaction together with the delivery's id, so that a delivery made again (after
    // a crash, or a COMMIT reported failed that was kept all the same) appends nothing: answers
    // false then, true when the rows were appended.
    Core::Result<bool> appendDelivery(std::string_view deliveryId, std::span<const JournalRow> rows);
    // Rows of `uuid` with fromSeq <= seq and, when toSeq > 0, seq <= toSeq, ascending.
    Core::Result<std::vector<JournalRow>> readByUuid(const Core::Uuid& uuid, std::int64_t fromSeq,
                                                     std::int64_t toSeq);
    // Binds the journal to a project the first time; later calls keep the first GUID.
    Core::Status setProjectGuid(const Core::Uuid& guid);

    // A meta value; empty text when the key is absent.
    Core::Result<std::string> meta(std::string_view key);
    Core::Status setMeta(std::string_view key, std::string_view value);

    // ---- checkpoints (written before a save, confirmed after it, replayed on open) ----

    // Builds the payload that replaces `previousPayload` (empty when the project holds none):
    // every earlier stream and segment, plus new segments of this journal's own rows above the
    // highest seq the previous payload holds for it. Reads only. A previous payload that cannot
    // be decoded is logged and replaced by a fresh chain (see CheckpointResult::previousDiscarded);
    // one of an unknown format version or of another project is refused.
    Core::Result<CheckpointResult> checkpointSegment(std::span<const std::uint8_t> previousPayload);
    // Records the new segments and the checkpoint once the host stored the payload.
    Core::Status confirmCheckpoint(const CheckpointResult& result);
    // Verifies the whole payload (structure, project, every segment's size, zlib stream and
    // digest, and the total size) before writing anything, then replays it in one transaction:
    // own rows come back under their seq, rows of other journals are copied in once.
    Core::Result<RestoreReport> restore(std::span<const std::uint8_t> payload);

    // ---- checkpoint format ----

    // The row map of one row ("new"/"old" only when not empty).
    static std::vector<std::uint8_t> encodeRow(const JournalRow& row);
    // A raw segment: an array of row maps. `op` is the context of the errors raised here.
    static Core::Result<std::vector<JournalRow>> decodeRows(std::span<const std::uint8_t> raw,
                                                            std::string_view op);
    static Core::Result<Checkpoint> decodeCheckpoint(std::span<const std::uint8_t> payload,
                                                     std::string_view op);
    static Core::Result<CheckpointSegment> decodeSegment(Cbor::Reader& reader, std::string_view op);
    // zlib stream at the default level.
    static Core::Result<std::vector<std::uint8_t>> deflate(std::span<const std::uint8_t> raw,
                                                           std::string_view op);
    // Bounded by kCheckpointSegmentCeiling for the declared and the inflated size; the expected
    // size only sizes the reservation.
    static Core::Result<std::vector<std::uint8_t>> inflate(std::span<const std::uint8_t> compressed,
                                                           std::int64_t expectedSize, std::string_view op);

    // Runs ROLLBACK (its outcome ignored) and hands back `error` as a failed result.
    std::unexpected<Core::Error> rollbackGuard(Core::Error error);

private:
    static Core::Error notOpen(std::string_view where);
    // COMMIT; a failure is rolled back before it is returned.
    Core::Status commitOrRollback();
    // Binds the row's fields from `first` on, in the order uuid, gen, kind, old, new, author,
    // ts, cause (empty blobs as NULL).
    static Core::Status bindRow(SqliteStmt& stmt, const JournalRow& row, int first);
    // Inserts `rows` in the caller's transaction: one statement, rebound per row (the same inserts
    // as single appends without compiling it again). The caller rolls back on a failure.
    Core::Status insertRows(std::span<const JournalRow> rows);

    SqliteDb db_;
    std::filesystem::path path_;
};

}  // namespace QV::Store

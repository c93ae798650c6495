#pragma once
// The journal checkpoint that travels inside the host project as the add-on object
// "Quorvia.Journal": its decoded form, what writing one returns, and what restoring one reports.
//
// A payload holds one stream per journal file that ever contributed rows (keyed by that file's
// "journal_instance_id"); each stream is a list of segments, a segment being a zlib-compressed
// CBOR array of row maps protected by the SHA-256 of the uncompressed bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Digest.hpp"
#include "core/Error.hpp"

namespace QV::Store {

// Rows are cut into segments of at most this many encoded bytes (bar a single larger row).
inline constexpr std::size_t kCheckpointSegmentBytes = 524'288;
// No segment inflates, or claims to inflate, to more than this.
inline constexpr std::int64_t kCheckpointSegmentCeiling = 67'108'864;
// zlib takes its input length as a 32-bit count.
inline constexpr std::uint64_t kCheckpointMaxCompressed = 4'294'967'295ULL;
// A restore inflates and holds every segment of a payload before it writes: the sum of the
// segments' sizes, declared and inflated, stays under this so that a hostile or runaway payload
// cannot exhaust memory through many segments that each pass the per-segment ceiling.
inline constexpr std::int64_t kCheckpointTotalCeiling = 536'870'912;
// The row vector is never reserved beyond this, whatever count an array head announces.
inline constexpr std::uint64_t kCheckpointRowReserveCap = 4096;

struct CheckpointSegment {
    std::string segmentId;
    std::int64_t firstSeq = 0;
    std::int64_t lastSeq = 0;
    std::int64_t rawSize = 0;
    std::vector<std::uint8_t> sha256;  // 32 bytes once decoded
    std::vector<std::uint8_t> data;    // zlib stream (RFC 1950)
    friend bool operator==(const CheckpointSegment&, const CheckpointSegment&) = default;
};

struct CheckpointStream {
    std::string instanceId;
    std::vector<CheckpointSegment> segments;
    friend bool operator==(const CheckpointStream&, const CheckpointStream&) = default;
};

struct Checkpoint {
    std::int64_t udVersion = 0;
    std::string projectGuid;
    std::string checkpointId;
    std::string prevCheckpointId;  // empty for the first checkpoint of a project (null on disk)
    std::int64_t compactionHorizon = 0;
    std::vector<CheckpointStream> streams;
};

struct CheckpointSegmentInfo {
    std::string segmentId;
    std::int64_t firstSeq = 0;
    std::int64_t lastSeq = 0;
    Core::Sha256Digest sha256{};
};

struct CheckpointResult {
    std::vector<std::uint8_t> payload;  // empty: nothing to store
    std::string checkpointId;           // empty with an empty payload
    std::vector<CheckpointSegmentInfo> segments;  // the segments this call created, in order
    std::int64_t coveredSeq = 0;        // highest own seq the payload holds
    // Set when the previous payload could not be decoded and was replaced by a fresh chain
    // (prevCheckpointId null, this journal's rows from seq 1): the decoding failure, so that the
    // caller can tell the user the project's old checkpoint was unreadable.
    std::optional<Core::Error> previousDiscarded;
};

// What a restore did. Rows of this journal whose seq is already held by a different row are
// dropped (the local row wins); they are listed here and logged rather than lost in silence.
struct RestoreReport {
    std::int64_t ownInserted = 0;      // own rows put back under their seq
    std::int64_t ownPresent = 0;       // own rows already held, identical
    std::int64_t importedInserted = 0; // rows of other journals copied in
    std::int64_t importedSkipped = 0;  // rows of other journals copied in before
    std::vector<std::int64_t> droppedOwnSeqs;  // own rows whose seq holds a different row
};

}  // namespace QV::Store

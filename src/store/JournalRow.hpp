#pragma once
// One history row of the change journal, as it is stored in "journal.sqlite" and carried in
// checkpoints. An empty byte vector stands for a NULL blob both ways.

#include <cstdint>
#include <string>
#include <vector>

namespace QV::Store {

struct JournalRow {
    std::int64_t seq = 0;   // assigned by the journal; ignored by append
    std::string uuid;       // canonical lowercase text of the feature, or the project GUID
    std::int64_t gen = 0;   // the subject's generation as the caller gives it (0 for project rows)
    std::string kind;
    std::vector<std::uint8_t> old_blob;
    std::vector<std::uint8_t> new_blob;
    std::string author;     // the author identity text
    std::string ts;         // "%Y-%m-%dT%H:%M:%SZ" in UTC, as the callers write it
    std::string cause;

    friend bool operator==(const JournalRow&, const JournalRow&) = default;
};

}  // namespace QV::Store

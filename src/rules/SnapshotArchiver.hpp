#pragma once
// Keeps a dated copy of what a validation run or an export produced: one new folder per call under
// "<base>/Quorvia_Arhiva", named by the local time of the call and the kind, holding "raport.csv",
// "snapshot.gpkg" and "manifest.json" as far as given. Nothing is overwritten, merged or pruned.
// A call that fails leaves no run folder behind.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

#include "core/Error.hpp"

namespace QV::Rules {

class SnapshotArchiver {
public:
    // 0 "tier1", 1 "tier2", 2 "export", anything else "run".
    using Kind = std::int32_t;

    struct Input {
        std::filesystem::path snapshotPath;  // copied as "snapshot.gpkg" when given and present
        std::filesystem::path reportPath;    // copied as "raport.csv" when given
        std::string manifestText;            // written as "manifest.json" when not empty
    };

    // The new folder, or code 1 (context "SnapshotArchiver::archive").
    static Core::Result<std::filesystem::path> archive(Kind kind, const Input& input, const std::filesystem::path& base);
    // The same at a given moment (its local time names the folder).
    static Core::Result<std::filesystem::path> archiveAt(Kind kind, const Input& input,
                                                         const std::filesystem::path& base, std::time_t now);

    static const char* kindName(Kind kind);
};

}  // namespace QV::Rules

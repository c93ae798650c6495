#pragma once
// The entries of the hand-in ZIP archive, planned from a staged deliverable before anything is
// written. Every name lies below the archive's single root folder; a staged path that would leave
// it is refused. The ZIP rules of the rule packs read the same names, so their order and form are
// a contract with them.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/Error.hpp"
#include "export/ExportStage.hpp"

namespace QV::Core::Export {

struct ZipEntry {
    std::string archiveName;  // "root/folder/file" with "/" only; a folder's name ends in "/"
    std::filesystem::path sourcePath;  // empty for a folder
    std::uint64_t sizeBytes = 0;
    bool isDirectory = false;
};

namespace ZipPlan {

// Files first, then the subfolders, sorted stably by the rank of their first segment among the
// keys of `folderTree` (an object; any other value ranks everything 0), then by name byte-wise.
// Two entries of one name are refused ("repeated entry name in the archive: <name>"): extraction
// would keep only one of them. Failures: code 1, context "ZipPlan::planZipEntries", nothing planned.
Result<std::vector<ZipEntry>> planZipEntries(const ExportStage& stage, const nlohmann::json& folderTree);

}  // namespace ZipPlan

}  // namespace QV::Core::Export

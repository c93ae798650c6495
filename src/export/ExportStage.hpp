#pragma once
// The staged deliverable of one export: the folder tree and files that go into the hand-in ZIP
// archive, as the export flow lays them out on disk before it writes the archive. The export
// gate's rule run reads it (the ZIP rules check the layout the archive will have).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace QV::Core::Export {

struct ExportStage {
    struct StagedFile {
        // Below the archive's root folder, e.g. "0_Seturi_date_spatiale/CJ_CLUJ_NAPOCA_....gpkg";
        // "\" counts as a separator too.
        std::filesystem::path relativePath;
        std::filesystem::path sourcePath;  // the staged copy on disk
        std::uint64_t sizeBytes = 0;
    };

    // The export's temporary folder, which holds the staged copies.
    std::filesystem::path stagingDir;
    // The one root folder of the archive (the deliverable's name); empty when there is none.
    std::string archiveRootName;
    // In staging order: the GeoPackage first, then the attached documents.
    std::vector<StagedFile> stagedFiles;
    // Top-level folders that get a folder entry of their own ("0_Seturi_date_spatiale" …).
    std::vector<std::string> subfolders;
    // File-name prefix of permit documents: "7_" for a PATJ plan, "4_" otherwise.
    std::string avizePrefix;
    // The written ZIP file; empty until the archive has been assembled.
    std::filesystem::path zipPath;
};

}  // namespace QV::Core::Export

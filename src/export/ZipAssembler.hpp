#pragma once
// Writes the hand-in ZIP archive from a staged deliverable: plans the entries (ZipPlan), then
// packs them in plan order, folders stored and files deflated at the best level, read in chunks.
// The archive is written beside its final name and moved over it only when complete, so a failed
// or cancelled assembly leaves no partial archive and keeps an earlier archive of that name.

#include <filesystem>

#include <nlohmann/json_fwd.hpp>

#include "core/Error.hpp"
#include "export/ExportStage.hpp"
#include "store/Threads.hpp"

namespace QV::Core::Export {

class ZipAssembler {
public:
    // Answers the archive path once the archive is complete. Planning errors come back unchanged;
    // writer failures are code 1, context "ZipAssembler", the writer's result as native code; a set
    // cancel flag, read before each entry, gives code 11 "export cancelled during ZIP assembly",
    // context "ZipAssembler::assemble". The staged files are never touched.
    Result<std::filesystem::path> assemble(const ExportStage& stage, const nlohmann::json& folderTree,
                                           const std::filesystem::path& archivePath,
                                           Threads::CancelToken cancel) const;
};

}  // namespace QV::Core::Export

#pragma once
// File helpers around attached documents: the local copy of a chosen PDF, whole-file reads,
// digests, the attachment folder's confinement, and turning an attachment entry into a file on
// this computer for the export (the local copy when unchanged, else the bytes kept in the project).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Error.hpp"
#include "export/Attachment.hpp"

namespace QV::Core {

// The SHA-256 of the bytes as 64 lower-case hex digits.
std::string sha256Hex(std::span<const std::uint8_t> bytes);

}  // namespace QV::Core

namespace QV::Core::Export {

// The whole file. Code 1, context "readFileBytes": "cannot open <path>", "cannot read <path>".
Result<std::vector<std::uint8_t>> readFileBytes(const std::filesystem::path& path);

// True when the file can be read and its hex digest equals `hex` exactly (no case folding).
bool fileMatchesSha256(const std::filesystem::path& path, std::string_view hex);

// The attachment list travels with the project to every Teamwork member, so a path written in it
// is not trusted: it counts only when it names a regular file directly in `folder`, both compared
// after resolving links (a link inside the folder that leads out does not count). Answers the
// resolved path, or an empty path.
std::filesystem::path fileInAttachmentFolder(std::string_view sourcePath, const std::filesystem::path& folder);

// A copy of `source` in `stagingFolder` named "<random uuid>.pdf". Code 1, context
// "stageDeliverablePdf".
Result<std::filesystem::path> stageDeliverablePdf(const std::filesystem::path& source,
                                                  const std::filesystem::path& stagingFolder);

using BlobReader = std::function<Result<std::vector<std::uint8_t>>(std::string_view blobName)>;

// A file on this computer with the entry's content, for the export. `stagingFolder` is the
// project's attachment folder: the entry's `sourcePath` counts as its local copy only there
// (fileInAttachmentFolder); bytes read from the project are placed there under the blob's UUID and
// ".pdf" (through "<name>.partial") after their digest was checked. Context "resolveAttachmentFile";
// code 23 (with the entry's title as subject) when the document is in neither place, code 1 for
// file failures.
Result<std::filesystem::path> resolveAttachmentFile(const Attachment& entry, const std::filesystem::path& stagingFolder,
                                                    const BlobReader& readBlob);

}  // namespace QV::Core::Export

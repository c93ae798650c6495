#include "export/AttachmentFiles.hpp"

#include <fstream>
#include <system_error>

#include "core/Digest.hpp"
#include "core/Uuid.hpp"

namespace QV::Core {

std::string sha256Hex(std::span<const std::uint8_t> bytes) {
    const Sha256Digest digest = sha256(bytes);
    return toHex(digest);
}

}  // namespace QV::Core

namespace QV::Core::Export {

namespace fs = std::filesystem;

namespace {

constexpr const char* kResolveWhere = "resolveAttachmentFile";
constexpr const char* kStageWhere = "stageDeliverablePdf";

std::unexpected<Error> missingDocument(std::string message, const Attachment& entry) {
    return fail(ErrorCode::DocumentMissing, std::move(message), kResolveWhere, std::nullopt, entry.title);
}

}  // namespace

Result<std::vector<std::uint8_t>> readFileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(ErrorCode::Io, "cannot open " + path.string(), "readFileBytes");
    std::vector<std::uint8_t> bytes;
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (!ec) bytes.reserve(static_cast<std::size_t>(size));
    char chunk[1 << 16];
    while (in) {
        in.read(chunk, sizeof chunk);
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    }
    if (in.bad() || !in.eof()) return fail(ErrorCode::Io, "cannot read " + path.string(), "readFileBytes");
    return bytes;
}

bool fileMatchesSha256(const fs::path& path, std::string_view hex) {
    if (hex.empty()) return false;
    auto bytes = readFileBytes(path);
    return bytes && sha256Hex(*bytes) == hex;
}

fs::path fileInAttachmentFolder(std::string_view sourcePath, const fs::path& folder) {
    if (sourcePath.empty() || folder.empty()) return {};
    std::error_code ec;
    const fs::path file = fs::weakly_canonical(fs::path(sourcePath), ec);
    if (ec) return {};
    const fs::path root = fs::weakly_canonical(folder, ec);
    if (ec || file.parent_path() != root) return {};
    if (!fs::is_regular_file(fs::symlink_status(file, ec)) || ec) return {};
    return file;
}

Result<fs::path> stageDeliverablePdf(const fs::path& source, const fs::path& stagingFolder) {
    std::error_code ec;
    if (!fs::is_regular_file(source, ec))
        return fail(ErrorCode::Io, "attachment source does not exist: " + source.string(), kStageWhere);
    fs::create_directories(stagingFolder, ec);
    if (ec) return fail(ErrorCode::Io, "cannot create attachment staging dir: " + stagingFolder.string(), kStageWhere);
    const fs::path copy = stagingFolder / (Uuid::random().toString() + ".pdf");
    fs::copy_file(source, copy, fs::copy_options::overwrite_existing, ec);
    if (ec) return fail(ErrorCode::Io, "cannot stage attachment to " + copy.string() + ": " + ec.message(), kStageWhere);
    return copy;
}

Result<fs::path> resolveAttachmentFile(const Attachment& entry, const fs::path& stagingFolder,
                                       const BlobReader& readBlob) {
    const fs::path local = fileInAttachmentFolder(entry.sourcePath, stagingFolder);
    if (entry.blob.empty()) {
        if (!local.empty()) return local;
        return missingDocument(
            "attachment was added on another computer before 0.5.20 and is not in the project: " + entry.sourcePath,
            entry);
    }
    if (!local.empty() && (entry.sha256.empty() || fileMatchesSha256(local, entry.sha256))) return local;

    std::string name = entry.blob.starts_with(kBlobPrefix) ? entry.blob.substr(kBlobPrefix.size()) : entry.sha256;
    if (name.empty() || name.find_first_of("/\\:") != std::string::npos) name = entry.sha256;
    const fs::path staged = stagingFolder / (name + ".pdf");
    std::error_code ec;
    if (!entry.sha256.empty() && fs::is_regular_file(fs::symlink_status(staged, ec)) &&
        fileMatchesSha256(staged, entry.sha256))
        return staged;

    auto bytes = readBlob(entry.blob);
    if (!bytes)
        return missingDocument("attachment is not on this computer and its blob is not in the project (" + entry.blob +
                                   "): " + bytes.error().message,
                               entry);
    if (!entry.sha256.empty() && sha256Hex(*bytes) != entry.sha256)
        return missingDocument("attachment blob bytes do not match the manifest: " + entry.blob, entry);

    fs::create_directories(stagingFolder, ec);
    if (ec) return fail(ErrorCode::Io, "cannot create attachment staging dir: " + stagingFolder.string(), kResolveWhere);
    const fs::path partial = stagingFolder / (name + ".partial");
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (out) out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
        if (out) out.flush();
        if (!out) {
            out.close();
            fs::remove(partial, ec);
            return fail(ErrorCode::Io, "cannot write " + partial.string(), kResolveWhere);
        }
    }
    fs::rename(partial, staged, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(staged, ignored);
        fs::rename(partial, staged, ec);
        if (ec) {
            fs::remove(partial, ignored);
            return fail(ErrorCode::Io, "cannot place " + staged.string() + ": " + ec.message(), kResolveWhere);
        }
    }
    return staged;
}

}  // namespace QV::Core::Export

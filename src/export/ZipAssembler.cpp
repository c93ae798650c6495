#include "export/ZipAssembler.hpp"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <system_error>
#include <vector>

// Debian's minizip 1.1, included without its own include folder (see src/export/CMakeLists.txt).
#include <minizip/zip.h>

#include "core/Uuid.hpp"
#include "export/ZipPlan.hpp"

namespace QV::Core::Export {

namespace {

namespace fs = std::filesystem;

constexpr const char* kAssemblerWhere = "ZipAssembler";
// Host system 10 (NTFS) with ZIP 4.5, as the archives handed in so far carry; the attributes hold
// the Unix mode in their high half and the MS-DOS attribute in their low half.
constexpr uLong kVersionMadeBy = 0x0A2D;
constexpr uLong kUtf8Names = 0x0800;
constexpr uLong kFolderAttributes = 0x41ED0010;  // 040755, MS-DOS folder
constexpr uLong kFileAttributes = 0x81A40020;    // 0100644, MS-DOS archive
constexpr int kBestLevel = 9;
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

tm_zip zipTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    tm_zip out{};
    out.tm_sec = static_cast<uInt>(local.tm_sec);
    out.tm_min = static_cast<uInt>(local.tm_min);
    out.tm_hour = static_cast<uInt>(local.tm_hour);
    out.tm_mday = static_cast<uInt>(local.tm_mday);
    out.tm_mon = static_cast<uInt>(local.tm_mon);
    out.tm_year = static_cast<uInt>(local.tm_year + 1900);
    return out;
}

std::time_t modificationTime(const fs::path& file) {
    std::error_code ec;
    const auto when = fs::last_write_time(file, ec);
    if (ec) return std::time(nullptr);
    const auto system = std::chrono::file_clock::to_sys(when);
    return std::chrono::system_clock::to_time_t(std::chrono::time_point_cast<std::chrono::system_clock::duration>(system));
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The open archive of one call; anything but a committed archive is closed and removed.
class OpenArchive {
public:
    OpenArchive(zipFile handle, fs::path partial) : handle_(handle), partial_(std::move(partial)) {}
    ~OpenArchive() {
        if (handle_) zipClose(handle_, nullptr);
        if (!kept_) {
            std::error_code ec;
            fs::remove(partial_, ec);
        }
    }
    OpenArchive(const OpenArchive&) = delete;
    OpenArchive& operator=(const OpenArchive&) = delete;

    zipFile handle() const { return handle_; }
    int close() {
        const int rc = zipClose(handle_, nullptr);
        handle_ = nullptr;
        return rc;
    }
    void keep() { kept_ = true; }

private:
    zipFile handle_;
    fs::path partial_;
    bool kept_ = false;
};

Status addFolder(zipFile zip, const ZipEntry& entry) {
    zip_fileinfo info{};
    info.tmz_date = zipTime(std::time(nullptr));
    info.external_fa = kFolderAttributes;
    int rc = zipOpenNewFileInZip4_64(zip, entry.archiveName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0,
                                     -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, kVersionMadeBy,
                                     kUtf8Names, 0);
    if (rc == ZIP_OK) rc = zipCloseFileInZip(zip);
    if (rc != ZIP_OK)
        return fail(ErrorCode::Io, "mz_zip_writer_add_buffer dir '" + entry.archiveName + "'", kAssemblerWhere, rc);
    return {};
}

Status addFile(zipFile zip, const ZipEntry& entry, std::vector<char>& buffer) {
    const std::string source = entry.sourcePath.string();
    const auto failed = [&](int rc) {
        return fail(ErrorCode::Io, "mz_zip_writer_add_file '" + source + "' as '" + entry.archiveName + "'",
                    kAssemblerWhere, rc);
    };
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(source.c_str(), "rb"));
    if (!in) return failed(ZIP_ERRNO);
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(entry.sourcePath, ec);
    if (ec) return failed(ZIP_ERRNO);

    zip_fileinfo info{};
    info.tmz_date = zipTime(modificationTime(entry.sourcePath));
    info.external_fa = kFileAttributes;
    const int zip64 = size >= 0xFFFFFFFFull ? 1 : 0;
    int rc = zipOpenNewFileInZip4_64(zip, entry.archiveName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                     Z_DEFLATED, kBestLevel, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                     nullptr, 0, kVersionMadeBy, kUtf8Names, zip64);
    if (rc != ZIP_OK) return failed(rc);
    while (true) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), in.get());
        if (got > 0) {
            rc = zipWriteInFileInZip(zip, buffer.data(), static_cast<unsigned>(got));
            if (rc != ZIP_OK) break;
        }
        if (got < buffer.size()) {
            if (std::ferror(in.get())) rc = ZIP_ERRNO;
            break;
        }
    }
    const int closed = zipCloseFileInZip(zip);
    if (rc == ZIP_OK) rc = closed;
    if (rc != ZIP_OK) return failed(rc);
    return {};
}

}  // namespace

Result<fs::path> ZipAssembler::assemble(const ExportStage& stage, const nlohmann::json& folderTree,
                                        const fs::path& archivePath, Threads::CancelToken cancel) const {
    auto plan = ZipPlan::planZipEntries(stage, folderTree);
    if (!plan) return fail(std::move(plan.error()));

    std::error_code ec;
    if (archivePath.has_parent_path()) fs::create_directories(archivePath.parent_path(), ec);

    const std::string target = archivePath.string();
    // Beside the final name, so that the move over it stays on one file system.
    fs::path partial = archivePath;
    partial += ".partial-" + Uuid::random().toString().substr(0, 8);
    zipFile handle = zipOpen64(partial.string().c_str(), APPEND_STATUS_CREATE);
    if (!handle) {
        fs::remove(partial, ec);
        return fail(ErrorCode::Io, "mz_zip_writer_open_file '" + target + "'", kAssemblerWhere, ZIP_ERRNO);
    }
    OpenArchive archive(handle, partial);

    std::vector<char> buffer(kChunkBytes);
    for (const ZipEntry& entry : *plan) {
        if (cancel.isCancelled())
            return fail(ErrorCode::Cancelled, "export cancelled during ZIP assembly", "ZipAssembler::assemble");
        auto added = entry.isDirectory ? addFolder(archive.handle(), entry) : addFile(archive.handle(), entry, buffer);
        if (!added) return fail(std::move(added.error()));
    }
    if (const int rc = archive.close(); rc != ZIP_OK)
        return fail(ErrorCode::Io, "mz_zip_writer_close '" + target + "'", kAssemblerWhere, rc);
    fs::rename(partial, archivePath, ec);
    if (ec)
        return fail(ErrorCode::Io, "cannot place " + target + ": " + ec.message(), kAssemblerWhere, ec.value());
    archive.keep();
    return archivePath;
}

}  // namespace QV::Core::Export

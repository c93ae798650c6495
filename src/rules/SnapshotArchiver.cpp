#include "rules/SnapshotArchiver.hpp"

#include <fstream>
#include <system_error>

#include "core/Dosare.hpp"

namespace QV::Rules {

namespace fs = std::filesystem;

namespace {

constexpr const char* kWhere = "SnapshotArchiver::archive";

// Removes the half-made folder and answers the error.
std::unexpected<Core::Error> abandon(const fs::path& folder, std::string message) {
    std::error_code ec;
    fs::remove_all(folder, ec);
    return Core::fail(Core::ErrorCode::Io, std::move(message), kWhere);
}

}  // namespace

const char* SnapshotArchiver::kindName(Kind kind) {
    switch (kind) {
        case 0: return "tier1";
        case 1: return "tier2";
        case 2: return "export";
        default: return "run";
    }
}

Core::Result<fs::path> SnapshotArchiver::archive(Kind kind, const Input& input, const fs::path& base) {
    return archiveAt(kind, input, base, std::time(nullptr));
}

Core::Result<fs::path> SnapshotArchiver::archiveAt(Kind kind, const Input& input, const fs::path& base,
                                                   std::time_t now) {
    const fs::path root = Dosare::Arhiva(base);
    std::error_code ec;
    fs::create_directories(root, ec);
    if (ec) return Core::fail(Core::ErrorCode::Io, "cannot create archive root: " + ec.message(), kWhere);

    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string baseName = std::string(stamp) + "_" + kindName(kind);

    // The name is claimed by creating the folder, so two calls can never share one.
    fs::path folder;
    for (int n = 0; n <= 1001; ++n) {
        const fs::path candidate = root / (n == 0 ? baseName : baseName + "-" + std::to_string(n));
        std::error_code createEc;
        if (fs::create_directory(candidate, createEc)) {
            folder = candidate;
            break;
        }
        // Taken: a folder of that name (no error) or anything else of that name.
        if (createEc && createEc != std::errc::file_exists)
            return Core::fail(Core::ErrorCode::Io, "cannot create archive dir: " + createEc.message(), kWhere);
    }
    if (folder.empty()) return Core::fail(Core::ErrorCode::Io, "could not allocate a unique archive dir", kWhere);

    if (!input.reportPath.empty()) {
        std::error_code copyEc;
        fs::copy_file(input.reportPath, folder / "raport.csv", fs::copy_options::overwrite_existing, copyEc);
        if (copyEc) return abandon(folder, "cannot copy raport.csv: " + copyEc.message());
    }
    if (!input.snapshotPath.empty()) {
        std::error_code existsEc;
        if (fs::exists(input.snapshotPath, existsEc)) {
            std::error_code copyEc;
            fs::copy_file(input.snapshotPath, folder / "snapshot.gpkg", fs::copy_options::overwrite_existing, copyEc);
            if (copyEc) return abandon(folder, "cannot copy snapshot.gpkg: " + copyEc.message());
        }
    }
    if (!input.manifestText.empty()) {
        std::ofstream out(folder / "manifest.json", std::ios::binary | std::ios::trunc);
        if (out) out.write(input.manifestText.data(), static_cast<std::streamsize>(input.manifestText.size()));
        if (out) out.flush();
        if (!out) return abandon(folder, "cannot write manifest.json");
    }
    return folder;
}

}  // namespace QV::Rules

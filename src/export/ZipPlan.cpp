#include "export/ZipPlan.hpp"

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

namespace QV::Core::Export::ZipPlan {

namespace {

constexpr const char* kWhere = "ZipPlan::planZipEntries";

std::string slashes(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

struct Ranked {
    ZipEntry entry;
    std::size_t rank = 0;
};

}  // namespace

Result<std::vector<ZipEntry>> planZipEntries(const ExportStage& stage, const nlohmann::json& folderTree) {
    if (stage.archiveRootName.empty())
        return fail(ErrorCode::Io, "empty archiveRootName: a deliverable needs exactly one root directory", kWhere);

    std::map<std::string, std::size_t, std::less<>> ranks;
    std::size_t unranked = 0;
    if (folderTree.is_object()) {
        for (const auto& [key, value] : folderTree.items()) ranks.emplace(key, ranks.size());
        unranked = ranks.size();
    }
    const auto rankOf = [&](const std::string& segment) {
        if (!folderTree.is_object()) return std::size_t{0};
        auto it = ranks.find(segment);
        return it == ranks.end() ? unranked : it->second;
    };

    std::vector<Ranked> planned;
    planned.reserve(stage.stagedFiles.size() + stage.subfolders.size());
    for (const auto& file : stage.stagedFiles) {
        const std::string text = slashes(file.relativePath.string());
        if (text.size() >= 2 && text[1] == ':')
            return fail(ErrorCode::Io, "absolute path not allowed in the archive: " + text, kWhere);
        std::vector<std::string> kept;
        std::size_t start = 0;
        while (true) {
            const std::size_t slash = text.find('/', start);
            std::string segment = text.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            if (segment == "..") return fail(ErrorCode::Io, "path escapes the archive root: " + text, kWhere);
            if (!segment.empty() && segment != ".") kept.push_back(std::move(segment));
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        if (kept.empty()) return fail(ErrorCode::Io, "empty relative path in the staged tree", kWhere);
        std::string name = stage.archiveRootName;
        for (const auto& segment : kept) name += "/" + segment;
        planned.push_back({ZipEntry{std::move(name), file.sourcePath, file.sizeBytes, false}, rankOf(kept.front())});
    }
    for (const auto& given : stage.subfolders) {
        std::string name = slashes(given);
        const auto first = name.find_first_not_of('/');
        if (first == std::string::npos) return fail(ErrorCode::Io, "empty subfolder name in the staged tree", kWhere);
        name = name.substr(first, name.find_last_not_of('/') - first + 1);
        if (name.find('/') != std::string::npos || name == "." || name == "..")
            return fail(ErrorCode::Io, "invalid subfolder name in the staged tree: " + given, kWhere);
        const std::size_t rank = rankOf(name);
        planned.push_back({ZipEntry{stage.archiveRootName + "/" + name + "/", {}, 0, true}, rank});
    }

    // std::string compares as unsigned bytes (char_traits<char>::compare), a prefix first.
    std::stable_sort(planned.begin(), planned.end(), [](const Ranked& a, const Ranked& b) {
        if (a.rank != b.rank) return a.rank < b.rank;
        return a.entry.archiveName < b.entry.archiveName;
    });
    // Extraction would keep only one of two entries of one name: a document would be lost.
    for (std::size_t i = 1; i < planned.size(); ++i)
        if (planned[i].entry.archiveName == planned[i - 1].entry.archiveName)
            return fail(ErrorCode::Io, "repeated entry name in the archive: " + planned[i].entry.archiveName, kWhere);
    std::vector<ZipEntry> out;
    out.reserve(planned.size());
    for (auto& r : planned) out.push_back(std::move(r.entry));
    return out;
}

}  // namespace QV::Core::Export::ZipPlan

#include "rules/exec/ZipViews.hpp"

#include <fstream>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "export/ZipPlan.hpp"
#include "store/ParseInt64.hpp"

namespace QV::Rules::Exec::Zip {

std::vector<std::string> plannedEntryNames(const Core::Export::ExportStage& stage) {
    std::vector<std::string> out;
    auto plan = Core::Export::ZipPlan::planZipEntries(stage, nlohmann::json::object());
    if (!plan) return out;
    out.reserve(plan->size());
    for (auto& e : *plan) out.push_back(std::move(e.archiveName));
    return out;
}

std::string pathComponent(std::string_view name, std::size_t n) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t slash = name.find('/', start);
        if (slash == std::string_view::npos) return {};
        start = slash + 1;
    }
    const std::size_t end = name.find('/', start);
    return std::string(name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

std::vector<std::string> distinctNonEmpty(const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    for (const auto& t : texts)
        if (!t.empty() && seen.insert(t).second) out.push_back(t);
    return out;
}

std::vector<std::string> rootNames(const std::vector<std::string>& entries) {
    std::vector<std::string> parts;
    for (const auto& e : entries) parts.push_back(pathComponent(e, 0));
    return distinctNonEmpty(parts);
}

std::vector<std::string> topLevelNames(const std::vector<std::string>& entries) {
    std::vector<std::string> parts;
    for (const auto& e : entries) parts.push_back(pathComponent(e, 1));
    return distinctNonEmpty(parts);
}

std::string nameBelowTopFolder(std::string_view name) {
    const std::size_t first = name.find('/');
    if (first == std::string_view::npos) return std::string(name);
    const std::size_t second = name.find('/', first + 1);
    if (second == std::string_view::npos) return std::string(name.substr(first + 1));
    return std::string(name.substr(second + 1));
}

std::vector<std::string> avizeNames(const Core::Export::ExportStage& stage, const std::vector<std::string>& entries) {
    std::vector<std::string> out;
    if (stage.avizePrefix.empty()) return out;
    std::vector<std::string> below;
    for (const auto& e : entries) below.push_back(nameBelowTopFolder(e));
    for (auto& n : distinctNonEmpty(below))
        if (n.starts_with(stage.avizePrefix)) out.push_back(std::move(n));
    return out;
}

std::string baseName(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

std::vector<std::string> pdfBaseNames(const std::vector<std::string>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries)
        if (endsWith(e, ".pdf")) out.push_back(baseName(e));
    return out;
}

std::string stagedFileName(const Core::Export::ExportStage::StagedFile& file) {
    const std::string path = file.relativePath.string();
    const std::size_t sep = path.find_last_of("/\\");
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::vector<std::string> stagedGpkgNames(const Core::Export::ExportStage& stage) {
    std::vector<std::string> out;
    for (const auto& f : stage.stagedFiles) {
        std::string name = stagedFileName(f);
        if (endsWith(name, ".gpkg")) out.push_back(std::move(name));
    }
    return out;
}

std::optional<std::int64_t> parseCount(std::string_view text) {
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    return Store::parseInt64(text);
}

bool endsWith(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }

bool endsWithIgnoreCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    const std::string_view tail = text.substr(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (lower(tail[i]) != lower(suffix[i])) return false;
    return true;
}

std::optional<std::string> readFileHead(const std::filesystem::path& path, std::size_t n) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes(n, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(n));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

std::string reprQuote(std::string_view text) {
    const bool hasSingle = text.find('\'') != std::string_view::npos;
    const bool hasDouble = text.find('"') != std::string_view::npos;
    const char quote = hasSingle && !hasDouble ? '"' : '\'';
    std::string out(1, quote);
    for (char c : text) {
        if (c == '\\' || c == quote) out.push_back('\\');
        out.push_back(c);
    }
    out.push_back(quote);
    return out;
}

std::string reprList(const std::vector<std::string>& texts) {
    std::string out = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i) out += ", ";
        out += reprQuote(texts[i]);
    }
    return out + "]";
}

}  // namespace QV::Rules::Exec::Zip

#include "rules/PackResolver.hpp"

#include <algorithm>
#include <fstream>
#include <ios>
#include <iterator>
#include <map>
#include <set>
#include <system_error>

#include "core/Digest.hpp"
#include "rules/RulePackLoader.hpp"
#include "rules/RulePackVerifier.hpp"

namespace QV::Rules {

namespace fs = std::filesystem;

namespace {

bool holdsManifest(const fs::path& dir) {
    std::error_code ec;
    return fs::exists(dir / "manifest.json", ec) && !ec;
}

bool isUsableRoot(const fs::path& root) {
    if (root.empty()) return false;
    std::error_code ec;
    return fs::exists(root, ec) && !ec;
}

// The folders directly in `dir`, in listing order; a listing that cannot be opened gives none,
// one that fails part-way ends where it failed.
std::vector<fs::path> subfolders(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return out;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::error_code statusEc;
        if (it->is_directory(statusEc) && !statusEc) out.push_back(it->path());
    }
    return out;
}

std::string nameOf(const fs::path& p) { return p.filename().string(); }

std::string textMember(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Replaced id to replacing id over listAll in id order; the last replacer in id order wins.
std::map<std::string, std::string> replacementMap(const std::vector<PackSummary>& packs) {
    std::map<std::string, std::string> map;
    for (const PackSummary& p : packs)
        for (const std::string& replaced : p.replaces)
            if (replaced != p.id) map[replaced] = p.id;
    return map;
}

}  // namespace

bool PackResolver::isSafePackId(std::string_view id) {
    if (id.empty() || id == "." || id == "..") return false;
    return id.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::vector<fs::path> PackResolver::candidateDirs(const PackRoots& roots, std::string_view id) {
    std::vector<fs::path> out;
    if (!isSafePackId(id)) return out;
    for (const fs::path& root : roots) {
        if (!isUsableRoot(root)) continue;
        const std::vector<fs::path> entries = subfolders(root);
        // The folder named id directly in the root, then inside each group folder in listing order.
        for (const fs::path& entry : entries)
            if (nameOf(entry) == id && holdsManifest(entry)) out.push_back(entry);
        for (const fs::path& group : entries)
            for (const fs::path& inner : subfolders(group))
                if (nameOf(inner) == id && holdsManifest(inner)) out.push_back(inner);
    }
    return out;
}

fs::path PackResolver::findPackDir(const PackRoots& roots, std::string_view id) {
    auto candidates = candidateDirs(roots, id);
    return candidates.empty() ? fs::path() : candidates.front();
}

std::optional<PackSummary> PackResolver::readManifestSummary(const fs::path& dir) {
    std::ifstream in(dir / "manifest.json", std::ios::binary);
    if (!in) return std::nullopt;
    std::string text;
    // A folder named manifest.json opens, then throws on the first read.
    try {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return std::nullopt;
    }
    const nlohmann::json m = nlohmann::json::parse(text, nullptr, false);
    if (!m.is_object()) return std::nullopt;
    PackSummary s;
    s.id = nameOf(dir);
    s.planType = textMember(m, "planType");
    s.templateVersion = textMember(m, "templateVersion");
    s.validatorLine = textMember(m, "validatorLine");
    s.dir = dir;
    std::error_code ec;
    s.hasTemplate = fs::exists(dir / "template.gpkg", ec) && !ec;
    if (const auto it = m.find("inlocuieste"); it != m.end() && it->is_array())
        for (const auto& item : *it)
            if (item.is_string()) s.replaces.push_back(item.get<std::string>());
    return s;
}

std::vector<PackSummary> PackResolver::listAll(const PackRoots& roots) {
    std::vector<PackSummary> out;
    std::set<std::string> taken;
    auto add = [&](const fs::path& dir) {
        if (!holdsManifest(dir)) return;
        auto summary = readManifestSummary(dir);
        if (!summary || !isSafePackId(summary->id) || !taken.insert(summary->id).second) return;
        out.push_back(std::move(*summary));
    };
    for (const fs::path& root : roots) {
        if (!isUsableRoot(root)) continue;
        for (const fs::path& entry : subfolders(root)) {
            if (holdsManifest(entry)) add(entry);
            else
                for (const fs::path& inner : subfolders(entry)) add(inner);
        }
    }
    std::sort(out.begin(), out.end(), [](const PackSummary& a, const PackSummary& b) { return a.id < b.id; });
    return out;
}

std::vector<PackSummary> PackResolver::listInstalled(const PackRoots& roots) {
    std::vector<PackSummary> all = listAll(roots);
    const auto map = replacementMap(all);
    // A pack is hidden when the chain from it leads to another pack and never back to it.
    auto hidden = [&map](const std::string& id) {
        if (!map.contains(id)) return false;
        std::set<std::string> seen{id};
        std::string current = id;
        for (;;) {
            const auto it = map.find(current);
            if (it == map.end()) return true;
            if (it->second == id) return false;  // a cycle through this pack
            if (!seen.insert(it->second).second) return true;  // a cycle further on
            current = it->second;
        }
    };
    std::vector<PackSummary> out;
    for (PackSummary& p : all)
        if (!hidden(p.id)) out.push_back(std::move(p));
    return out;
}

std::string PackResolver::replacementFor(const PackRoots& roots, std::string_view id) {
    if (id.empty()) return std::string(id);
    const auto map = replacementMap(listAll(roots));
    std::set<std::string> visited{std::string(id)};
    std::string current(id);
    for (;;) {
        const auto it = map.find(current);
        if (it == map.end()) return current;
        if (!visited.insert(it->second).second) return current;
        current = it->second;
    }
}

std::vector<PackWarning> PackResolver::shadowWarnings(const PackRoots& roots, std::string_view id) {
    std::vector<PackWarning> out;
    const auto candidates = candidateDirs(roots, id);
    if (candidates.size() < 2) return out;
    const std::string kept = fileSha256Hex(candidates.front() / "manifest.json");
    for (std::size_t i = 1; i < candidates.size(); ++i) {
        if (fileSha256Hex(candidates[i] / "manifest.json") == kept) continue;
        PackWarning w;
        w.code = "packShadowed";
        w.params = {{"id", std::string(id)},
                    {"ignored", candidates[i].string()},
                    {"kept", candidates.front().string()}};
        out.push_back(std::move(w));
    }
    return out;
}

Core::Result<RulePackPtr> PackResolver::resolve(const PackRoots& roots, std::string_view id) {
    return resolve(roots, id, builtInVerifyOptions());
}

Core::Result<RulePackPtr> PackResolver::resolve(const PackRoots& roots, std::string_view id,
                                                const VerifyOptions& options) {
    constexpr const char* where = "PackResolver::resolve";
    if (id.empty()) return Core::fail(Core::ErrorCode::NotFound, "no rule-pack id given", where);
    const fs::path dir = findPackDir(roots, id);
    if (dir.empty())
        return Core::fail(Core::ErrorCode::NotFound, "rule-pack '" + std::string(id) + "' not installed (stale pin)",
                          where);
    return RulePackLoader::load(dir, options, shadowWarnings(roots, id));
}

std::string fileSha256Hex(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::string bytes;
    try {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return {};  // a folder
    }
    if (in.bad()) return {};
    return Core::toHex(Core::sha256(std::string_view(bytes)));
}

}  // namespace QV::Rules

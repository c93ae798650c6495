#pragma once
// Finds the rule packs installed under the pack roots, describes them without loading them,
// follows the replacement chains that packs declare ("inlocuieste") and turns a pinned pack id into
// a loaded pack. Keeps no state: every call walks the folders anew.
//
// A pack id is a folder name. Ids come from outside (project pins, the page, the assistant), so
// they are only ever compared with the names of folders found by listing a root, never joined to
// one: "", ".", "..", and ids holding '/', '\' or NUL are never installed.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Error.hpp"
#include "rules/RulePack.hpp"

namespace QV::Rules {

struct PackSummary {
    std::string id;               // the pack folder's own name
    std::string planType;         // manifest texts; "" when absent or not a text
    std::string templateVersion;
    std::string validatorLine;
    std::filesystem::path dir;
    bool hasTemplate = false;     // "template.gpkg" in the folder
    std::vector<std::string> replaces;  // the text items of "inlocuieste"
};

using PackRoots = std::vector<std::filesystem::path>;

class PackResolver {
public:
    // Whether an id can name an installed pack at all.
    static bool isSafePackId(std::string_view id);

    // The folders holding the pack, in search order: per root, the folder directly in it, then the
    // folder inside each group folder of the root in listing order. Each must hold "manifest.json".
    static std::vector<std::filesystem::path> candidateDirs(const PackRoots& roots, std::string_view id);
    // The first candidate, or an empty path.
    static std::filesystem::path findPackDir(const PackRoots& roots, std::string_view id);
    // Nothing when "manifest.json" cannot be read or is no JSON object.
    static std::optional<PackSummary> readManifestSummary(const std::filesystem::path& dir);
    // Every pack found, the first of each id in root and listing order, sorted by id.
    static std::vector<PackSummary> listAll(const PackRoots& roots);
    // listAll without the packs that another listed pack replaces. Packs that replace each other
    // (a cycle) stay listed: hiding them all would leave none of them to choose.
    static std::vector<PackSummary> listInstalled(const PackRoots& roots);
    // The id that finally replaces the given one, followed through the chain; the id itself when
    // nothing replaces it.
    static std::string replacementFor(const PackRoots& roots, std::string_view id);
    // "packShadowed" for each further copy whose manifest bytes differ from the copy used.
    static std::vector<PackWarning> shadowWarnings(const PackRoots& roots, std::string_view id);
    // Code 9 "no rule-pack id given" / "rule-pack '<id>' not installed (stale pin)" (context
    // "PackResolver::resolve"), else the loader's answer with the built-in trust.
    static Core::Result<RulePackPtr> resolve(const PackRoots& roots, std::string_view id);
    static Core::Result<RulePackPtr> resolve(const PackRoots& roots, std::string_view id, const VerifyOptions& options);
};

// The file's SHA-256 as 64 lower-case hexadecimal digits; "" when it cannot be read.
std::string fileSha256Hex(const std::filesystem::path& file);

}  // namespace QV::Rules

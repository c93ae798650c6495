#pragma once
// Reads one pack folder into a verified, unchanging RulePack: the manifest's members, the rule
// records of the four rule files, the vocabularies (the pack's own, then the shared ones), the
// template schema and the exact texts of the files read. A verified pack is kept, by folder, for as
// long as every file of the pack (and of the shared vocabularies) keeps its time and size: a later
// call with the same trust and warnings answers the same pack without reading it again; a changed
// file makes the next call read and verify anew. Any thread. Bad input is answered with an error,
// never an exception.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/Error.hpp"
#include "rules/RulePack.hpp"

namespace QV::Rules {

class RulePackLoader {
public:
    // Errors (context "RulePackLoader::load" unless the verifier's): code 1 "cannot open <path>",
    // code 7 "invalid JSON in <path>", code 13 for the manifest checks, rule files that are no
    // array, keys or records of the wrong JSON type (naming file and key) and failed verification.
    static Core::Result<RulePackPtr> load(const std::filesystem::path& packDir, const VerifyOptions& options,
                                          std::vector<PackWarning> warnings);
    // The same, always reading and verifying the folder.
    static Core::Result<RulePackPtr> loadUncached(const std::filesystem::path& packDir, const VerifyOptions& options,
                                                  std::vector<PackWarning> warnings);

    // Reads the whole file into `text` (kept even when the parse fails) and parses it.
    static Core::Result<nlohmann::json> readJsonFile(const std::filesystem::path& path, std::string& text);

    // One rule record; `fileName` and `index` name it in an error.
    static Core::Result<RuleRecord> parseRule(const nlohmann::json& element, std::string_view fileName,
                                              std::size_t index);
};

}  // namespace QV::Rules

#pragma once
// One loaded and verified rule pack. Built only by RulePackLoader::load, never changed afterwards
// and shared read-only (RulePackPtr) by everything that runs or reports rules, on any thread.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rules/RuleRecord.hpp"

namespace QV::Core::Model {
class SchemaModel;
}

namespace QV::Rules {

class RulePackLoader;

class RulePack {
public:
    RulePack();
    ~RulePack();
    RulePack(const RulePack&) = delete;
    RulePack& operator=(const RulePack&) = delete;

    // Manifest members, read directly.
    std::int32_t packFormatVersion = 1;
    std::string packId;
    PlanType planType = PlanType::PUG;
    std::string validatorLine;
    std::string kitVersion;
    std::string validatorDate;
    std::string templateVersion;
    std::string templateUrl;
    std::string templateSha256;
    std::string engineCompatRange;
    std::string channel = "official";
    std::int32_t valoareRegulaShapeVersion = 0;
    std::string signature;

    const std::filesystem::path& packDir() const { return packDir_; }
    // ZIP archive rules: those of "reguli_date_gpkg.json" first, then "reguli_structura_zip.json".
    std::span<const RuleRecord> zipRules() const { return zipRules_; }
    // The other rules of "reguli_date_gpkg.json", in file order.
    std::span<const RuleRecord> dataRules() const { return dataRules_; }
    // "reguli_structura_gpkg.json" and "reguli_quorvia.json": loaded, not run.
    std::span<const RuleRecord> structureRules() const { return structureRules_; }
    std::span<const RuleRecord> ownRules() const { return ownRules_; }
    std::span<const PackWarning> warnings() const { return warnings_; }
    // The exact bytes read for a pack-relative name ("manifest.json", "vocab/tipzona.json" …); one
    // shared empty text for a name that was not read.
    const std::string& fileText(std::string_view name) const;
    const std::map<std::string, std::string, std::less<>>& fileTexts() const { return fileTexts_; }
    // The layers and columns of "template.gpkg"; null when the pack has none or it is unreadable.
    std::shared_ptr<const Core::Model::SchemaModel> templateSchema() const { return templateSchema_; }
    const Vocabularies& vocabularies() const { return vocabularies_; }

private:
    friend class RulePackLoader;

    std::filesystem::path packDir_;
    std::vector<RuleRecord> zipRules_;
    std::vector<RuleRecord> structureRules_;
    std::vector<RuleRecord> dataRules_;
    std::vector<RuleRecord> ownRules_;
    std::map<std::string, std::string, std::less<>> fileTexts_;
    std::shared_ptr<const Core::Model::SchemaModel> templateSchema_;
    Vocabularies vocabularies_;
    std::vector<PackWarning> warnings_;
};

using RulePackPtr = std::shared_ptr<const RulePack>;

}  // namespace QV::Rules

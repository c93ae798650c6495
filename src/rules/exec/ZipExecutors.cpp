// Rules 1 to 13: the assembled hand-in archive and the layout of the staged deliverable (root,
// folders, GeoPackages, PDFs and permit documents), read from the export check's staged tree.

#include "rules/exec/Executors.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "export/ExportStage.hpp"
#include "rules/exec/DataValues.hpp"
#include "rules/exec/Pattern.hpp"
#include "rules/exec/ZipViews.hpp"

namespace QV::Rules::Exec::Zip {

namespace {

using Core::Export::ExportStage;

RuleOutcome noStage(std::int32_t typeId) {
    return errorOutcome("no staged ZIP tree pinned for rule " + std::to_string(typeId));
}

// The count form of valoare_regula, or the rule's "not an integer count" error.
std::optional<std::int64_t> countOf(const RuleRecord& rule) { return parseCount(Data::ruleValueText(rule.valoare_regula)); }

RuleOutcome notCount(std::int32_t typeId) {
    return errorOutcome("rule " + std::to_string(typeId) + " valoare_regula is not an integer count");
}

RuleOutcome invalidRegex(std::int32_t typeId, const std::string& pattern) {
    return errorOutcome("rule " + std::to_string(typeId) + " valoare_regula is not a valid regex: " + pattern);
}

// Whether the pattern matches the start of the name; nothing when the pattern is unusable
// (does not compile, or the match exceeds its limits).
std::optional<bool> prefixMatch(const std::optional<Pattern>& pattern, std::string_view name) {
    if (!pattern) return std::nullopt;
    auto m = pattern->matches(name, Pattern::Anchor::Prefix);
    if (!m) return std::nullopt;
    return *m;
}

std::optional<Pattern> compiled(const std::string& text) {
    auto p = Pattern::compile(text);
    if (!p) return std::nullopt;
    return std::move(*p);
}

}  // namespace

ExecResult ArchiveExistsExec::execute(const RuleRecord&, RunContext& context) const {
    const ExportStage* stage = context.zipTree();
    if (!stage) return noStage(ruleTypeId());
    if (stage->zipPath.empty()) return errorOutcome("no assembled archive available for rule 1");
    std::error_code ec;
    if (std::filesystem::exists(stage->zipPath, ec) && !ec) return passOutcome();
    return failOutcome("deliverable archive does not exist: " + stage->zipPath.string());
}

ExecResult ArchiveIsZipExec::execute(const RuleRecord&, RunContext& context) const {
    const ExportStage* stage = context.zipTree();
    if (!stage) return noStage(ruleTypeId());
    if (stage->zipPath.empty()) return errorOutcome("no assembled archive available for rule 2");
    std::error_code ec;
    const auto size = std::filesystem::file_size(stage->zipPath, ec);
    if (ec) return errorOutcome("rule 2: cannot stat deliverable archive: " + ec.message());
    if (size < 22) return failOutcome("deliverable archive is too small to be a ZIP");
    std::ifstream in(stage->zipPath, std::ios::binary);
    if (!in) return errorOutcome("rule 2: cannot open deliverable archive");
    // The end-of-central-directory record is 22 bytes plus a comment of at most 65535.
    const std::uintmax_t length = std::min<std::uintmax_t>(size, 65557);
    in.seekg(static_cast<std::streamoff>(size - length));
    std::string tail(static_cast<std::size_t>(length), '\0');
    in.read(tail.data(), static_cast<std::streamsize>(length));
    tail.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    if (tail.find(std::string_view("PK\x05\x06", 4)) != std::string::npos) return passOutcome();
    return failOutcome("deliverable archive lacks a ZIP end-of-central-directory record");
}

ExecResult RootDirNumberExec::execute(const RuleRecord& rule, RunContext& context) const {
    const ExportStage* stage = context.zipTree();
    if (!stage) return noStage(ruleTypeId());
    const auto wanted = countOf(rule);
    if (!wanted) return notCount(ruleTypeId());
    const std::int64_t roots = stage->archiveRootName.empty() ? 0 : 1;
    if (roots == *wanted) return passOutcome();
    return failOutcome("root-dir count " + std::to_string(roots) + " != " + std::to_string(*wanted));
}

ExecResult RootDirNameExec::execute(const RuleRecord& rule, RunContext& context) const {
    const ExportStage* stage = context.zipTree();
    if (!stage) return noStage(ruleTypeId());
    if (stage->archiveRootName.empty()) return failOutcome("no archive root directory");
    const std::string pattern = Data::ruleValueText(rule.valoare_regula);
    const auto matched = prefixMatch(compiled(pattern), stage->archiveRootName);
    if (!matched) return invalidRegex(ruleTypeId(), pattern);
    if (*matched) return passOutcome();
    return failOutcome("root dir '" + stage->archiveRootName + "' does not match the pattern");
}

ExecResult SubdirNumberExec::execute(const RuleRecord& rule, RunContext& context) const {
    const ExportStage* stage = context.zipTree();
    if (!stage) return noStage(ruleTypeId());
    const auto wanted = countOf(rule);
    if (!wanted) return notCount(ruleTypeId());
    const auto count = static_cast<std::int64_t>(topLevelNames(plannedEntryNames(*stage)).size());
    if (count == *wanted) return passOutcome();
    return failOutcome("subfolder count " + std::to_string(count) + " != " + std::to_string(*wanted));
}

ExecResult SubdirNameExec::execute(const RuleRecord& rule, RunContext& context) const {
    const ExportStage* stage = context.zipTree();
    if (!stage) return noStage(ruleTypeId());
    const std::string wanted = Data::ruleValueText(rule.valoare_regula);
    const auto names = topLevelNames(plannedEntryNames(*stage));
    if (std::find(names.begin(), names.end(), wanted) != names.end()) return passOutcome();
    return failOutcome("required subfolder '" + wanted + "' is absent");
}

ExecResult ArchiveStructureExec::execute(const RuleRecord& rule, RunContext& context) const {
    const ExportStage* stage = context.zipTree();
    if (!stage) return noStage(ruleTypeId());
    const auto entries = plannedEntryNames(*stage);
    const auto roots = rootNames(entries);
    if (roots.empty()) return errorOutcome("rule 7: the staged archive has no root directory");
    for (const auto& item : Data::splitCommaList(Data::ruleValueText(rule.valoare_regula))) {
        const std::string folder = roots.front() + "/" + item + "/";
        if (std::find(entries.begin(), entries.end(), folder) == entries.end())
            return failOutcome("archive structure '" + folder + "' is missing");
    }
    return passOutcome();
}

ExecResult GpkgFileNumberExec::execute(const RuleRecord& rule, RunContext& context) const {
    const ExportStage* stage = context.zipTree();
    if (!stage) return noStage(ruleTypeId());
    const auto wanted = countOf(rule);
    if (!wanted) return notCount(ruleTypeId());
    const auto count = static_cast<std::int64_t>(stagedGpkgNames(*stage).size());
    if (count == *wanted) return passOutcome();
    return failOutcome("gpkg count " + std::to_string(count) + " != " + std::to_string(*wanted));
}

ExecResult GpkgFileNameExec::execute(const RuleRecord& rule, RunContext& context) const {
    const ExportStage* stage = context.zipTree();
    if (!stage) return noStage(ruleTypeId());
    const auto names = stagedGpkgNames(*stage);
    if (names.size() != 1) return failOutcome("expected exactly 1 gpkg, found " + std::to_string(names.size()));
    const std::string pattern = Data::ruleValueText(rule.valoare_regula);
    const auto matched = prefixMatch(compiled(pattern), names.front());
    if (!matched) return invalidRegex(ruleTypeId(), pattern);
    if (*matched) return passOutcome();
    return failOutcome("gpkg '" + names.front() + "' does not match the pattern");
}

ExecResult PdfFilesNumberExec::execute(const RuleRecord& rule, RunContext& context) const {
    const ExportStage* stage = context.zipTree();
    if (!stage) return noStage(ruleTypeId());
    const auto wanted = countOf(rule);
    if (!wanted) return notCount(ruleTypeId());
    const auto entries = plannedEntryNames(*stage);
    const auto d = static_cast<std::int64_t>(pdfBaseNames(entries).size()) -
                   static_cast<std::int64_t>(avizeNames(*stage, entries).size());
    if (d <= *wanted) return passOutcome();
    return failOutcome("non-avize PDF count " + std::to_string(d) + " exceeds the maximum " + std::to_string(*wanted));
}

ExecResult PdfFilesNameExec::execute(const RuleRecord& rule, RunContext& context) const {
    const ExportStage* stage = context.zipTree();
    if (!stage) return noStage(ruleTypeId());
    const std::string wanted = Data::ruleValueText(rule.valoare_regula);
    const auto names = pdfBaseNames(plannedEntryNames(*stage));
    if (std::find(names.begin(), names.end(), wanted) != names.end()) return passOutcome();
    return failOutcome("required PDF '" + wanted + "' is absent");
}

ExecResult AvizeFilesNumberExec::execute(const RuleRecord& rule, RunContext& context) const {
    const ExportStage* stage = context.zipTree();
    if (!stage) return noStage(ruleTypeId());
    const auto wanted = countOf(rule);
    if (!wanted) return notCount(ruleTypeId());
    const auto count = static_cast<std::int64_t>(avizeNames(*stage, plannedEntryNames(*stage)).size());
    if (count <= *wanted) return passOutcome();
    return failOutcome("avize count " + std::to_string(count) + " exceeds the maximum " + std::to_string(*wanted));
}

ExecResult AvizeFilesNameExec::execute(const RuleRecord& rule, RunContext& context) const {
    const ExportStage* stage = context.zipTree();
    if (!stage) return noStage(ruleTypeId());
    const std::string pattern = Data::ruleValueText(rule.valoare_regula);
    std::optional<Pattern> compiledPattern;
    bool compiledOnce = false;
    std::int64_t misses = 0;
    for (const auto& name : avizeNames(*stage, plannedEntryNames(*stage))) {
        if (!compiledOnce) {
            compiledPattern = compiled(pattern);
            compiledOnce = true;
        }
        const auto matched = prefixMatch(compiledPattern, name);
        if (!matched) return invalidRegex(ruleTypeId(), pattern);
        if (!*matched) ++misses;
    }
    if (misses == 0) return passOutcome();
    return failOutcome(std::to_string(misses) + " avize name(s) do not match the pattern");
}

}  // namespace QV::Rules::Exec::Zip

// Rules 14, 15 and 50: the staged PDFs start with the PDF signature, the staged GeoPackages open
// through GDAL with the expected driver, and the folder tree of the package holds what the pack's
// tree asks for (with fixed Romanian messages).

#include "rules/exec/Executors.hpp"

#include <map>
#include <mutex>

#include <gdal.h>

#include "export/ExportStage.hpp"
#include "rules/exec/DataValues.hpp"
#include "rules/exec/ZipViews.hpp"

namespace QV::Rules::Exec::Zip {

namespace {

RuleOutcome noStage(std::int32_t typeId) {
    return errorOutcome("no staged ZIP tree pinned for rule " + std::to_string(typeId));
}

std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The root-stripped paths of the folder group of `prefix`: those beginning with it and ending in
// one of the two spellings.
std::vector<std::string> folderGroupFiles(const std::vector<std::string>& paths, std::string_view prefix,
                                          std::string_view lowerExt, std::string_view upperExt) {
    std::vector<std::string> out;
    for (const auto& p : paths)
        if (p.starts_with(prefix) && (p.ends_with(lowerExt) || p.ends_with(upperExt))) out.push_back(p);
    return out;
}

bool hasFolderEntry(const std::vector<std::string>& paths, const std::string& key) {
    const std::string folder = key + "/";
    return std::find(paths.begin(), paths.end(), folder) != paths.end();
}

std::string elementText(const nlohmann::json& element) {
    return element.is_string() ? element.get<std::string>() : Data::compactJson(element);
}

}  // namespace

ExecResult ValidPdfFilesExec::execute(const RuleRecord& rule, RunContext& context) const {
    const auto* stage = context.zipTree();
    if (!stage) return noStage(ruleTypeId());
    const std::string expected = Data::ruleValueText(rule.valoare_regula);
    std::int64_t failed = 0;
    for (const auto& file : stage->stagedFiles) {
        const std::string name = stagedFileName(file);
        if (name.size() < 4 || !endsWithIgnoreCase(name, ".pdf")) continue;
        const auto head = readFileHead(file.sourcePath, 8);
        if (!head) return errorOutcome("rule 14: cannot read staged file '" + name + "'");
        const std::string kind = head->size() >= 4 && head->starts_with("%PDF") ? "pdf" : "";
        if (kind != expected) ++failed;
    }
    if (failed == 0) return passOutcome();
    return failOutcome(std::to_string(failed) + " PDF file(s) failed the magic-byte check");
}

ExecResult ValidGpkgFilesExec::execute(const RuleRecord& rule, RunContext& context) const {
    const auto* stage = context.zipTree();
    if (!stage) return noStage(ruleTypeId());
    const std::string expected = Data::ruleValueText(rule.valoare_regula);
    std::int64_t failed = 0;
    bool registered = false;
    for (const auto& file : stage->stagedFiles) {
        const std::string name = stagedFileName(file);
        if (name.size() < 5 || !endsWithIgnoreCase(name, ".gpkg")) continue;
        if (!registered) {
            GDALAllRegister();
            registered = true;
        }
        // GDAL's own complaints about a file it cannot open are not the rule's message.
        CPLPushErrorHandler(CPLQuietErrorHandler);
        GDALDatasetH dataset = GDALOpenEx(file.sourcePath.string().c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
        CPLPopErrorHandler();
        if (!dataset) return errorOutcome("rule 15: cannot open staged file '" + name + "' as a dataset");
        GDALDriverH driver = GDALGetDatasetDriver(dataset);
        const char* shortName = driver ? GDALGetDriverShortName(driver) : nullptr;
        const std::string driverName = lowerAscii(shortName ? shortName : "");
        GDALClose(dataset);
        if (driverName != expected) ++failed;
    }
    if (failed == 0) return passOutcome();
    return failOutcome(std::to_string(failed) + " GPKG file(s) did not report driver '" + expected + "'");
}

ExecResult ZipTreeStructureExec::execute(const RuleRecord& rule, RunContext& context) const {
    const auto* stage = context.zipTree();
    if (!stage) return noStage(ruleTypeId());
    const nlohmann::json tree = Data::ruleValueJson(rule.valoare_regula);
    if (!tree.is_object()) return errorOutcome("rule 50 valoare_regula is not a folder tree");

    const auto entries = plannedEntryNames(*stage);
    const auto roots = rootNames(entries);
    std::vector<std::string> stripped;
    for (const auto& e : entries) {
        const std::size_t slash = e.find('/');
        stripped.push_back(slash == std::string::npos ? std::string() : e.substr(slash + 1));
    }
    const auto paths = distinctNonEmpty(stripped);
    if (roots.size() != 1) return failOutcome("Exista mai mult de un fisier principal la radacina arhivei ZIP");

    std::vector<std::string> missing;
    for (const auto& [key, value] : tree.items())
        if (!hasFolderEntry(paths, key)) missing.push_back(key);
    if (!missing.empty())
        return failOutcome("Verificati folderul '" + roots.front() + "' sa contina urmatoarele foldere: " +
                           reprList(missing));

    const auto gpkgGroup = folderGroupFiles(paths, "0_", ".gpkg", ".GPKG");
    std::map<char, std::vector<std::string>> pdfGroups;
    for (char digit : {'1', '2', '3', '4'})
        pdfGroups[digit] = folderGroupFiles(paths, std::string(1, digit) + "_", ".pdf", ".PDF");

    std::vector<std::string> wrongCounts;
    for (const auto& [key, value] : tree.items()) {
        const std::size_t allowed = value.is_array() ? value.size() : 0;
        for (char digit : {'1', '2', '3'}) {
            if (key.size() >= 2 && key[0] == digit && key[1] == '_' && pdfGroups[digit].size() > allowed) {
                wrongCounts.push_back(key);
                break;
            }
        }
    }
    if (!wrongCounts.empty())
        return failOutcome("Verificati folderele '" + reprList(wrongCounts) +
                           "' sa contina numarul corect de fisiere PDF.");

    std::vector<std::pair<std::string, std::string>> problems;
    for (const auto& [key, value] : tree.items()) {
        if (key.starts_with("0_")) {
            if (gpkgGroup.empty()) problems.emplace_back(key, "Fisierul GPKG nu exista");
            else if (gpkgGroup.size() == 1 && !gpkgGroup.front().ends_with("gpkg"))
                problems.emplace_back(key, "Nu exista fisierul GPKG");
            else if (gpkgGroup.size() > 1) problems.emplace_back(key, "Exista mai mult de un fisier GPKG");
        } else if ((key.starts_with("1_") || key.starts_with("2_") || key.starts_with("3_")) && value.is_array()) {
            const auto& group = pdfGroups[key[0]];
            std::vector<std::string> absent;
            for (const auto& element : value) {
                const std::string text = elementText(element);
                if (std::find(group.begin(), group.end(), key + "/" + text) == group.end()) absent.push_back(text);
            }
            if (!absent.empty()) problems.emplace_back(key, reprList(absent));
        } else if (key.starts_with("4_")) {
            if (!value.is_array() || value.size() < 2 || !value[0].is_string() || !value[1].is_string())
                return errorOutcome("rule 50: the 4_ folder needs a prefix and a suffix");
            const auto& prefix = value[0].get_ref<const std::string&>();
            const auto& suffix = value[1].get_ref<const std::string&>();
            std::vector<std::string> badNames;
            for (const auto& path : pdfGroups['4']) {
                const std::string name = pathComponent(path, 1);
                if (!name.starts_with(prefix) || name.size() < suffix.size() || !name.ends_with(suffix))
                    badNames.push_back(name);
            }
            if (!badNames.empty()) problems.emplace_back(key, reprList(badNames));
        }
    }
    if (problems.empty()) return passOutcome();
    std::string message = "Verificati folderele ca foldere sa contina fisierele: {";
    for (std::size_t i = 0; i < problems.size(); ++i) {
        if (i) message += ", ";
        message += reprQuote(problems[i].first) + ": " + problems[i].second;
    }
    return failOutcome(message + "}");
}

}  // namespace QV::Rules::Exec::Zip

#include "rules/exec/Predare.hpp"

#include <nlohmann/json.hpp>

#include "export/ExportDecision.hpp"
#include "export/ZipNameBuilder.hpp"
#include "rules/exec/DataValues.hpp"

namespace QV::Rules::Predare {

namespace {

std::string textOf(const nlohmann::json& attributes, const char* key) {
    if (!attributes.is_object()) return {};
    auto it = attributes.find(key);
    if (it == attributes.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

}  // namespace

std::string UatDupaSiruta(const Vocabularies& vocabularies, std::string_view siruta) {
    auto it = vocabularies.find("siruta_uat");
    if (it == vocabularies.end()) return {};
    for (const auto& entry : it->second)
        if (entry.definitie == siruta) return entry.definite_lung;
    return {};
}

Core::Result<std::string> NumeleLivrabilului(const nlohmann::json& attributes, std::int32_t planType,
                                             const Vocabularies* vocabularies) {
    const std::string siruta = textOf(attributes, "SIRUTA");
    std::string uat = textOf(attributes, "UAT");
    if (vocabularies && vocabularies->contains("siruta_uat")) {
        const std::string official = UatDupaSiruta(*vocabularies, Exec::Data::trimBlanksTabs(siruta));
        if (!official.empty()) uat = official;
    }
    auto date = Core::Export::ExportDecision::parseIsoDate(textOf(attributes, "Data_aprob"));
    if (!date) return std::unexpected(std::move(date.error()));
    const std::string doc(planTypeText(planType));
    const std::string county = textOf(attributes, "Judet");
    return Core::Export::ZipNameBuilder::build(county, uat, siruta, doc, date->year, date->month, date->day);
}

}  // namespace QV::Rules::Predare

#include "addon/regulations/Asistent.hpp"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

namespace QV::Core::Asistent {

std::vector<std::string> SurseleVerificarii(const nlohmann::json& cerere) {
    static constexpr std::array<const char*, 4> kToate = {"mdlpa", "hg525", "protection", "permits"};
    if (!cerere.is_object() || !cerere.contains("sources")) return {kToate.begin(), kToate.end()};
    const auto& surse = cerere["sources"];
    if (!surse.is_array() || surse.empty()) return {};
    std::vector<std::string> out;
    for (const auto& s : surse) {
        if (!s.is_string()) return {};
        const auto& text = s.get_ref<const std::string&>();
        if (std::find(kToate.begin(), kToate.end(), text) == kToate.end()) return {};
        if (std::find(out.begin(), out.end(), text) == out.end()) out.push_back(text);
    }
    return out;
}

std::string SirutaDin(const nlohmann::json& stare) {
    if (!stare.is_object()) return {};
    const auto uat = stare.find("uat");
    if (uat == stare.end() || !uat->is_object()) return {};
    const auto siruta = uat->find("siruta");
    if (siruta == uat->end() || !siruta->is_string()) return {};
    const auto& text = siruta->get_ref<const std::string&>();
    if (text.size() < 3 || text.size() > 7) return {};
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return {};
    return text;
}

}  // namespace QV::Core::Asistent

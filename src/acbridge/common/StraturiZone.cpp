#include "acbridge/common/StraturiZone.hpp"

#include <array>

#include <nlohmann/json.hpp>

namespace QV::AcBridge {

std::span<const StratZona> StraturiZone() {
    static constexpr std::array<StratZona, 4> kRows{{
        {"Cod_ZF", "Tip_ZF", "Zonă funcțională", false, "ZFPropusa"},
        {"Cod_ZRS", "Tip_ZRS", "Zonă de reglementare suplimentară / de restricții", false, "ZonaReglementareSuplimentara"},
        {"Cod_SZF", "Tip_SZF", "Subzonă funcțională", true, "ZFPropusa"},
        {"Cod_ZRS_D", "Tip_ZRS_D", "Zonă de reglementare suplimentară de detaliu", true, "ZonaReglementareSuplimentara"},
    }};
    return kRows;
}

std::string TextDinJson(const nlohmann::json& value, std::string_view key) {
    if (!value.is_object()) return {};
    const auto it = value.find(key);
    return it != value.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace QV::AcBridge

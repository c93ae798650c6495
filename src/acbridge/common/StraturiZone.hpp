#pragma once
// The regulated zone kinds of the palettes (code column, type column, kind name, detail flag and
// layer) and the JSON text reader they share.

#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace QV::AcBridge {

struct StratZona {
    std::string_view coloanaCod;
    std::string_view coloanaTip;
    std::string_view felZona;
    bool detaliat = false;
    std::string_view strat;
};

// Four rows: "Cod_ZF", "Cod_ZRS", "Cod_SZF", "Cod_ZRS_D", in this order.
std::span<const StratZona> StraturiZone();

// The member's text when `value` is an object holding `key` as a string; else empty.
std::string TextDinJson(const nlohmann::json& value, std::string_view key);

}  // namespace QV::AcBridge

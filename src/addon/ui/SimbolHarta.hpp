#pragma once
// How the page's map draws a plan feature: the official symbology row that draws the same feature
// in the plan (zone code and name for the zone layers, subtype and stage for networks, roads and
// supplementary regulations, the pen of the intravilan limits), as the page needs it.

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace QV::Core::Model {
class AttributeMap;
}

namespace QV::Addon::Ui {

// {"cheie", "denumire", "stil", "culoare", "creion", "culoareCreion", "liniute"}:
// - "cheie" and "denumire": the row's key and official name (for a limit, its pen's label);
// - "stil": the style key ("umplere", "contur", "benzi", "hasura:…", "linie:…", "simbol:…"), the
//   proposed one for a proposed network;
// - "culoare" and "culoareCreion": "#RRGGBB" of the row and of its official pen, null without one;
// - "creion": the official pen number, 0 without one;
// - "liniute": a dashed line's [dash, gap] pairs in line-type units, empty for any other style.
// Null when no row draws the feature.
nlohmann::json SimbolHarta(std::string_view strat, const Core::Model::AttributeMap& atribute);

// "#RRGGBB" in upper case.
std::string CuloareHex(std::uint8_t r, std::uint8_t g, std::uint8_t b);

}  // namespace QV::Addon::Ui

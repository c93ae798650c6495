#include "store/CalcUnitGroups.hpp"

namespace QV::Calc {

bool LayerPatterns::matches(std::string_view layer) const {
    for (const std::string& pattern : patterns_) {
        if (!pattern.empty() && pattern.back() == '*') {
            if (layer.starts_with(std::string_view(pattern).substr(0, pattern.size() - 1))) return true;
            continue;
        }
        if (layer == pattern) return true;
    }
    return false;
}

UnitGroups::UnitGroups()
    : hectare({"PlanSpatial", "LimitaIntravilan*"}), squareMetre({"ZF*", "ZonaReglementareSuplimentara"}) {}

}  // namespace QV::Calc

#pragma once
// Count and path texts of the import palette, in the interface language at each call.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace QV::AcBridge {

// One source layer of the file being imported.
struct StratInventar {
    std::string name;
    // As the inspection names it; may be empty.
    std::string geometryTypeName;
    std::int64_t featureCount = 0;
    // A table without geometry.
    bool aspatial = false;
    // The plan layer it goes to; empty: nowhere.
    std::string targetLayer;

    bool operator==(const StratInventar&) const = default;
};

// The last four bytes, ASCII capitals lowered, are ".dxf"; nothing else of the path is looked at.
bool EsteDxf(std::string_view cale);

// English: grouped with "," (1,234); Romanian: plain digits, "-" for a negative number.
std::string NumarInLimba(std::int64_t n);

// "1 obiect", "19 obiecte", "20 de obiecte" (every n from 20, 101 included); "1 object",
// "1,234 objects".
std::string TextObiecte(std::int64_t n);

// "name  ·  <count (type)> or table  →  <target>" in the interface language.
std::string RandStrat(const StratInventar& strat, bool dxf);

// The summary under the layer list: ready, or which layers have nowhere to go.
std::string RezumatStraturi(const std::vector<StratInventar>& straturi, bool dxf);

}  // namespace QV::AcBridge

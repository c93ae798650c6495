#pragma once
// Which template layers have their areas in hectares and which in square metres. A layer's area
// unit is decided by name patterns rather than by a fixed table so that the template's families of
// layers ("LimitaIntravilanExistenta", "LimitaIntravilanPropusa" …) share one rule.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QV::Calc {

// An ordered list of layer-name patterns. A non-empty pattern ending in '*' matches every name
// that begins with the text before the '*' (and is never tried as an exact name); any other
// pattern matches only the identical name. Bytes are compared as they are (case matters).
class LayerPatterns {
public:
    LayerPatterns() = default;
    explicit LayerPatterns(std::vector<std::string> patterns) : patterns_(std::move(patterns)) {}

    // True when one pattern of the list matches; an empty list matches nothing.
    bool matches(std::string_view layer) const;

    const std::vector<std::string>& patterns() const { return patterns_; }

private:
    std::vector<std::string> patterns_;
};

// The two area unit groups: hectares for the plan outline and the intravilan limits, square
// metres for the functional and supplementary regulation zones.
struct UnitGroups {
    UnitGroups();

    LayerPatterns hectare;
    LayerPatterns squareMetre;
};

}  // namespace QV::Calc

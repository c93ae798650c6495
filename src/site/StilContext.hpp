#pragma once
// How context features are drawn and how long drawing them takes: the style of a context layer
// (placing order, colour, line width, drawing kind, railway mark), the land-use colours, and the
// stored site density (context elements per hectare) with the progress text's time estimate.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/AttributeMap.hpp"

namespace QV::Site {

struct CuloareContext {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const CuloareContext&, const CuloareContext&) = default;
};

struct StilStrat {
    std::int32_t fel = 0;      // 0 area, 1 line
    std::int32_t ordine = 5;   // placing order, lower first
    std::optional<CuloareContext> culoare;
    bool caleFerata = false;
    double latimeMm = 0;       // 0 when not set
};

// By layer name (exact) and, for some layers, one attribute.
StilStrat StilStratContext(std::string_view strat, const Core::Model::AttributeMap& atribute);
// The fill colour of a land-use class; every class has one.
CuloareContext CuloareFolosintaTeren(std::string_view clasa);

inline constexpr double kDensitateImplicita = 11.0;

// "densitate-loc.txt" of the context folder; 11 when missing, unreadable or not above 0.
double CitesteDensitateaLocului();
// Nothing for a value not above 0; a file that cannot be written is left as it is.
void ScrieDensitateaLocului(double densitate);
// The stored density (11 when not above 0) blended with count ÷ area: their mean when at least
// 200 features were drawn over a positive area at 0.2 to 200 per hectare, else the stored value.
double DensitateNoua(double stocata, std::uint64_t numar, double arieHa);

// "1.234 de elemente", with ", cam 25 de secunde" when drawing them takes ten seconds or more.
std::string EstimareTimpDesen(std::uint64_t numar, double ritm);
// "Aduc " + the estimate + ".".
std::string TextAduc(std::uint64_t numar, double ritm);

}  // namespace QV::Site

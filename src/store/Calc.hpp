#pragma once
// Calculated fields: the one area or length column that some template layers carry, computed
// from the feature's geometry and rounded to hundredths. The store keeps the result as a small
// JSON object in the `calc` column; the calculated-fields service mirrors it into host properties.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/Geometry.hpp"
#include "store/CalcUnitGroups.hpp"
#include "store/Feature.hpp"
#include "store/FeatureCursor.hpp"

namespace QV::Calc {

// Calculated values of one feature by column name (zero or one entry).
using FieldValues = std::map<std::string, double, std::less<>>;

// What the calculations need that outlives one call: the area unit groups. The application keeps
// one for its whole life.
struct ContextCalcul {
    ContextCalcul() = default;
    UnitGroups unitGroups;
};

// The plan totals of a set of features, in hectares rounded to hundredths.
struct ContainerAreas {
    double planHectares = 0;        // "PlanSpatial"
    double intravilanHectares = 0;  // "LimitaIntravilanPropusa"
};

// The calculated column of a layer (exact, case-sensitive name) and whether it is a length;
// nothing for a layer without one. Services use it alone to tell which column is never authored.
std::optional<std::pair<std::string, bool>> fieldForLayer(std::string_view layer);

// 0.0001 for a layer of the hectare group, 1.0 for one of the square-metre group (hectares are
// tried first), nothing otherwise.
std::optional<double> areaFactor(const UnitGroups& groups, std::string_view layer);

// The feature's calculated column and value: metres for a length, square metres or hectares for
// an area, rounded half away from zero to hundredths. Empty for a layer without one.
FieldValues computeFields(const ContextCalcul& context, const Core::Model::Feature& feature);

// The geometry's area in hectares, rounded to hundredths.
double areaHectares(const Core::Geom::Geometry& geometry);

// Walks the cursor to its end, summing unrounded hectares per layer; only the totals are rounded.
ContainerAreas containerAreas(Core::Model::IFeatureCursor& cursor);

// One compact JSON object in key order, every value a floating-point number ({"Arie_ZF":1234.5});
// an empty map gives "{}", the column's default.
std::string toJson(const FieldValues& values);

}  // namespace QV::Calc

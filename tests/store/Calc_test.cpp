#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "store/Calc.hpp"
#include "store/CalcUnitGroups.hpp"
#include "store/FeatureCursor.hpp"

namespace QV::Calc {
namespace {

using Core::Geom::Geometry;
using Core::Model::Feature;

Geometry rect(double w, double h) { return Geometry::fromRings({{{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}}}); }

Feature featureOf(std::string layer, Geometry g) {
    return Feature(Core::Uuid(), std::move(layer), std::move(g), {}, 0, {});
}

// Features from memory, as other subsystems walk them.
class VectorCursor final : public Core::Model::IFeatureCursor {
public:
    explicit VectorCursor(std::vector<Feature> f) : features_(std::move(f)) {}
    std::optional<Feature> next() override {
        if (i_ >= features_.size()) return std::nullopt;
        return features_[i_++];
    }

private:
    std::vector<Feature> features_;
    std::size_t i_ = 0;
};

TEST(LayerPatterns, prefixAndExactPatterns) {
    struct Case {
        std::vector<std::string> patterns;
        const char* layer;
        bool expected;
    } cases[] = {
        {{"LimitaIntravilan*"}, "LimitaIntravilan", true},
        {{"LimitaIntravilan*"}, "LimitaIntravilanPropusa", true},
        {{"LimitaIntravilan*"}, "limitaIntravilanPropusa", false},  // case matters
        {{"LimitaIntravilan*"}, "Limita", false},
        {{"PlanSpatial"}, "PlanSpatial", true},
        {{"PlanSpatial"}, "PlanSpatialX", false},
        {{"ZF*"}, "ZF*", true},           // the star is a prefix rule, and "ZF*" begins with "ZF"
        {{"Z*F"}, "ZxF", false},          // a star inside is an ordinary byte
        {{"Z*F"}, "Z*F", true},
        {{"*"}, "", true},                // an empty prefix matches every name
        {{"*"}, "ZFPropusa", true},
        {{""}, "", true},                 // an empty pattern is an exact one
        {{""}, "A", false},
        {{}, "PlanSpatial", false},       // an empty list matches nothing
        {{"A", "B*"}, "Bx", true},        // any pattern of the list
    };
    for (const auto& c : cases)
        EXPECT_EQ(LayerPatterns(c.patterns).matches(c.layer), c.expected) << c.layer;
}

TEST(Calc, fieldAndFactorPerLayer) {
    struct Case {
        const char* layer;
        std::optional<std::string> column;
        bool length;
        std::optional<double> factor;
    } cases[] = {
        {"ZFExistenta", "Arie_ZF", false, 1.0},
        {"ZFPropusa", "Arie_ZF", false, 1.0},
        {"ZonaReglementareSuplimentara", "Arie_ZRS", false, 1.0},
        {"LimitaIntravilanExistenta", "ArieINT", false, 0.0001},
        {"LimitaIntravilanPropusa", "ArieINT", false, 0.0001},
        {"PlanSpatial", "AriePlan", false, 0.0001},
        {"ReteleTehnicoEdilitare", "Lungime", true, std::nullopt},
        {"CaiComunicatie", "Lungime", true, std::nullopt},
        {"RegulamentLocalUrbanism", std::nullopt, false, std::nullopt},
        {"zfpropusa", std::nullopt, false, std::nullopt},
        {"ZF", std::nullopt, false, 1.0},  // the square-metre pattern, but no calculated column
    };
    const ContextCalcul context;
    for (const auto& c : cases) {
        auto field = fieldForLayer(c.layer);
        ASSERT_EQ(field.has_value(), c.column.has_value()) << c.layer;
        if (field) {
            EXPECT_EQ(field->first, *c.column) << c.layer;
            EXPECT_EQ(field->second, c.length) << c.layer;
        }
        EXPECT_EQ(areaFactor(context.unitGroups, c.layer), c.factor) << c.layer;
    }
}

TEST(Calc, computedValuesAreRoundedHalfAwayFromZero) {
    struct Case {
        const char* layer;
        Geometry geometry;
        const char* json;
    } cases[] = {
        {"ZFPropusa", rect(100, 100), R"({"Arie_ZF":10000.0})"},
        {"PlanSpatial", rect(100, 100), R"({"AriePlan":1.0})"},
        {"CaiComunicatie", Geometry::fromLine({{0, 0}, {12.345, 0}}), R"({"Lungime":12.35})"},
        {"LimitaIntravilanPropusa", rect(123.45, 100), R"({"ArieINT":1.23})"},  // 12 345 m²
        {"ZonaReglementareSuplimentara", rect(20, 0.5), R"({"Arie_ZRS":10.0})"},
        {"ZFExistenta", Geometry(), R"({"Arie_ZF":0.0})"},
        {"ReteleTehnicoEdilitare", rect(1, 1), R"({"Lungime":4.0})"},  // a ring's edges count as length
        {"RegulamentLocalUrbanism", rect(10, 10), "{}"},
    };
    const ContextCalcul context;
    for (const auto& c : cases) {
        auto values = computeFields(context, featureOf(c.layer, c.geometry));
        EXPECT_EQ(toJson(values), c.json) << c.layer;
    }
}

TEST(Calc, aLayerOutsideEveryUnitGroupGetsNoAreaValue) {
    ContextCalcul context;
    context.unitGroups.squareMetre = LayerPatterns();
    EXPECT_TRUE(computeFields(context, featureOf("ZFPropusa", rect(10, 10))).empty());
    EXPECT_EQ(computeFields(context, featureOf("CaiComunicatie", Geometry::fromLine({{0, 0}, {3, 4}}))).at("Lungime"),
              5.0);
}

TEST(Calc, hectaresOfOneGeometry) {
    EXPECT_EQ(areaHectares(rect(100, 100)), 1.0);
    EXPECT_EQ(areaHectares(rect(123.45, 100)), 1.23);
    EXPECT_EQ(areaHectares(rect(40, 1)), 0.0);
    EXPECT_EQ(areaHectares(Geometry()), 0.0);
}

TEST(Calc, planTotalsAreSummedBeforeRounding) {
    VectorCursor cursor({
        featureOf("PlanSpatial", rect(40, 1)),  // 0.004 ha each
        featureOf("PlanSpatial", rect(40, 1)),
        featureOf("LimitaIntravilanPropusa", rect(100, 100)),
        featureOf("LimitaIntravilanPropusa", rect(50, 100)),
        featureOf("LimitaIntravilanExistenta", rect(100, 100)),  // counts toward nothing
        featureOf("ZFPropusa", rect(100, 100)),
    });
    const ContainerAreas totals = containerAreas(cursor);
    EXPECT_EQ(totals.planHectares, 0.01);
    EXPECT_EQ(totals.intravilanHectares, 1.5);
    EXPECT_FALSE(cursor.next().has_value());  // walked to its end

    VectorCursor empty({});
    const ContainerAreas none = containerAreas(empty);
    EXPECT_EQ(none.planHectares, 0.0);
    EXPECT_EQ(none.intravilanHectares, 0.0);
}

TEST(Calc, jsonTextKeepsShortestRealsAndKeyOrder) {
    struct Case {
        FieldValues values;
        const char* json;
    } cases[] = {
        {{}, "{}"},
        {{{"Arie_ZF", 1234.5}}, R"({"Arie_ZF":1234.5})"},
        {{{"Lungime", 0.1}}, R"({"Lungime":0.1})"},
        {{{"b", 2.0}, {"B", 1.0}, {"a", 0.0}}, R"({"B":1.0,"a":0.0,"b":2.0})"},
        {{{"x", -3.0}}, R"({"x":-3.0})"},
    };
    for (const auto& c : cases) EXPECT_EQ(toJson(c.values), c.json);
}

}  // namespace
}  // namespace QV::Calc

// The fixed text forms: number texts, property value texts and kinds, override styles, and the
// polygon memo read back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "acbridge/inventory/detail/InventoryCommon.hpp"
#include "acbridge/inventory/detail/MemoPolygon.hpp"
#include "acbridge/inventory/detail/OverrideStyleText.hpp"
#include "acbridge/inventory/detail/PropertyValueText.hpp"
#include "api/Geometry.hpp"
#include "api/Overrides.hpp"
#include "api/Properties.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::AcBridge::detail {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(InventoryText, realsAsPercentG15AndFixedSix) {
    struct Case {
        double value;
        const char* g15;
        const char* f6;
    } cases[] = {
        {2.5, "2.5", "2.500000"},
        {0.1, "0.1", "0.100000"},
        {1.0 / 3, "0.333333333333333", "0.333333"},
        {-3, "-3", "-3.000000"},
        {123456789012345678.0, "1.23456789012346e+17", "123456789012345680.000000"},
        {1e-7, "1e-07", "0.000000"},
        {kNaN, "", "nan"},
        {kInf, "", "inf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.g15, RealText15(c.value)) << c.value;
        EXPECT_EQ(c.f6, FixedText6(c.value)) << c.value;
    }
}

// Debian's Python formats the same reals the same way.
TEST(InventoryText, realTextsMatchPython) {
    const auto python = QV::Test::systemPython();
    QV_NEEDS(::QV::Test::missingPython(""));
    const double values[] = {2.5, 0.1, 1.0 / 3, 123456789012345678.0, 1e-7, -0.000123456789012345678, 6.02214076e23};
    std::string script = "print(' '.join(format(x,'.15g')+'|'+('%f'%x) for x in [";
    std::string expected;
    for (double v : values) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.17g,", v);
        script += buf;
        if (!expected.empty()) expected += ' ';
        expected += RealText15(v) + "|" + FixedText6(v);
    }
    script += "]))";
    std::string out;
    ASSERT_EQ(0, QV::Test::runCommand(python + " -c \"" + script + "\"", &out)) << out;
    // Python writes exponents with two digits at least, as C does.
    EXPECT_EQ(expected + "\n", out);
}

TEST(InventoryText, builtInLayerNamedByTheControlCharacterIsRenamed) {
    EXPECT_EQ("ArchiCAD Layer", LayerDisplayName(1, "\x14"));
    EXPECT_EQ("\x14", LayerDisplayName(2, "\x14"));
    EXPECT_EQ("\x14x", LayerDisplayName(1, "\x14x"));
    EXPECT_EQ("Ziduri", LayerDisplayName(1, "Ziduri"));
}

Host::PropertyDefinition definition(Host::CollectionType c, Host::ValueType v,
                                    Host::MeasureType m = Host::MeasureType::Default) {
    Host::PropertyDefinition d;
    d.collection = c;
    d.valueType = v;
    d.measure = m;
    return d;
}

TEST(InventoryText, valueKindsFollowCollectionValueAndMeasure) {
    using C = Host::CollectionType;
    using V = Host::ValueType;
    using M = Host::MeasureType;
    struct Case {
        C c;
        V v;
        M m;
        const char* kind;
    } cases[] = {
        {C::SingleEnum, V::String, M::Default, "lista"}, {C::Single, V::Integer, M::Default, "intreg"},
        {C::Single, V::Real, M::Length, "real"},         {C::Single, V::Real, M::Angle, "nesuportat"},
        {C::Single, V::String, M::Default, "text"},      {C::Single, V::Boolean, M::Default, "bool"},
        {C::Single, V::Guid, M::Default, "nesuportat"},  {C::Single, V::Undefined, M::Default, "nesuportat"},
        {C::List, V::String, M::Default, "nesuportat"},  {C::MultiEnum, V::String, M::Default, "nesuportat"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.kind, ValueKindName(definition(c.c, c.v, c.m))) << c.kind;
}

TEST(InventoryText, propertyValueTextTable) {
    using C = Host::CollectionType;
    using V = Host::ValueType;
    using K = PropertyValueOutcome::Kind;
    using Host::Value;
    auto choice = definition(C::SingleEnum, V::Integer);
    choice.options = {{Value::ofInteger(1), "unu"}, {Value::ofInteger(2), "doi"}, {Value::ofInteger(2), "alt doi"}};
    auto realChoice = definition(C::SingleEnum, V::Real);
    realChoice.options = {{Value::ofReal(kNaN), "nan"}, {Value::ofReal(0.5), "jumatate"}};

    struct Case {
        const char* what;
        Host::PropertyDefinition d;
        Host::PropertyStatus status;
        Host::ValueStatus valueStatus;
        std::vector<Value> values;
        K kind;
        const char* text;
    } cases[] = {
        {"not available", definition(C::Single, V::Integer), Host::PropertyStatus::NotAvailable,
         Host::ValueStatus::Normal, {}, K::NoValue, ""},
        {"user undefined", definition(C::Single, V::Integer), Host::PropertyStatus::HasValue,
         Host::ValueStatus::UserUndefined, {Value::ofInteger(3)}, K::NoValue, ""},
        {"null", definition(C::Single, V::Integer), Host::PropertyStatus::HasValue, Host::ValueStatus::Null,
         {Value::ofInteger(3)}, K::NoValue, ""},
        {"integer", definition(C::Single, V::Integer), Host::PropertyStatus::HasValue, Host::ValueStatus::Normal,
         {Value::ofInteger(-42)}, K::Value, "-42"},
        {"real", definition(C::Single, V::Real), Host::PropertyStatus::HasValue, Host::ValueStatus::Normal,
         {Value::ofReal(1.0 / 3)}, K::Value, "0.333333333333333"},
        {"real nan", definition(C::Single, V::Real), Host::PropertyStatus::HasValue, Host::ValueStatus::Normal,
         {Value::ofReal(kNaN)}, K::Unreadable, ""},
        {"string", definition(C::Single, V::String), Host::PropertyStatus::HasValue, Host::ValueStatus::Normal,
         {Value::ofText("Zonă")}, K::Value, "Zonă"},
        {"boolean", definition(C::Single, V::Boolean), Host::PropertyStatus::HasValue, Host::ValueStatus::Normal,
         {Value::ofBool(false)}, K::Value, "false"},
        {"angle", definition(C::Single, V::Real, Host::MeasureType::Angle), Host::PropertyStatus::HasValue,
         Host::ValueStatus::Normal, {Value::ofReal(1)}, K::Unreadable, ""},
        {"list", definition(C::List, V::String), Host::PropertyStatus::HasValue, Host::ValueStatus::Normal,
         {Value::ofText("a")}, K::Unreadable, ""},
        {"choice: first equal key", choice, Host::PropertyStatus::HasValue, Host::ValueStatus::Normal,
         {Value::ofInteger(2)}, K::Value, "doi"},
        {"choice: no key matches", choice, Host::PropertyStatus::HasValue, Host::ValueStatus::Normal,
         {Value::ofInteger(9)}, K::Unreadable, ""},
        {"choice: key of another type", choice, Host::PropertyStatus::HasValue, Host::ValueStatus::Normal,
         {Value::ofReal(1)}, K::Unreadable, ""},
        {"choice: NaN never matches", realChoice, Host::PropertyStatus::HasValue, Host::ValueStatus::Normal,
         {Value::ofReal(kNaN)}, K::Unreadable, ""},
        {"choice: real key", realChoice, Host::PropertyStatus::HasValue, Host::ValueStatus::Normal,
         {Value::ofReal(0.5)}, K::Value, "jumatate"},
    };
    for (const auto& c : cases) {
        Host::PropertyEvaluation e;
        e.definition = c.d;
        e.status = c.status;
        e.value.status = c.valueStatus;
        e.value.values = c.values;
        auto outcome = PropertyValueText(e);
        EXPECT_EQ(c.kind, outcome.kind) << c.what;
        EXPECT_EQ(c.text, outcome.text) << c.what;
    }
}

TEST(InventoryText, overrideStyleAspectsInFixedOrder) {
    struct Case {
        const char* what;
        Host::OverrideStyle style;
        std::vector<TextPair> expected;
    };
    Host::OverrideStyle fill;
    fill.fillType = 12;
    fill.fillCategories = {true, false, true};
    Host::OverrideStyle surface;
    surface.surfaceColour = Host::Colour{1, 0.5, 0};
    surface.surfaceCategories = {false, true};
    surface.surface = 7;   // the colour wins
    Host::OverrideStyle all;
    all.lineType = 3;
    all.lineMarkerTextPen = 5;
    all.fillType = 2;
    all.fillForegroundPen = 9;
    all.fillForegroundCategories = {true, true, true};
    all.fillBackgroundPen = 4;
    all.surface = 8;
    all.showSkinSeparators = true;
    all.overridePenColourAndThickness = true;
    all.hiddenContours = Host::SurfaceCategories{};
    Host::OverrideStyle background;
    background.fillBackgroundColour = Host::Colour{0.25, 0.125, 1};
    background.fillBackgroundCategories = {false, true, false};
    background.showSkinSeparators = false;
    background.hiddenContours = Host::SurfaceCategories{true, true};
    const Case cases[] = {
        {"nothing set", {}, {}},
        {"fill for cut and drafting", fill, {{"fillOverride", "12 [cut,drafting]"}}},
        {"surface colour", surface, {{"surfaceOverride", "1.000000,0.500000,0.000000 [uncut]"}}},
        {"every aspect",
         all,
         {{"lineType", "3"},
          {"lineMarkerTextPen", "5"},
          {"fillOverride", "2"},
          {"fillForegroundPenOverride", "9 [cut,cover,drafting]"},
          {"fillBackgroundPenOverride", "4"},
          {"surfaceOverride", "8"},
          {"showSkinSeparators", "true"},
          {"overridePenColorAndThickness", "true"},
          {"hiddenContours", ""}}},
        {"background colour, flag off, contours scoped",
         background,
         {{"fillBackgroundPenOverride", "0.250000,0.125000,1.000000 [cover]"}, {"hiddenContours", "cut,uncut"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, OverrideStyleAspects(c.style)) << c.what;
}

TEST(InventoryText, polygonMemoReadsBackOrNamesTheFault) {
    using Host::Coord;
    const auto square = Host::Outline::fromRings({{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{1, 1}, {1, 2}, {2, 2}, {2, 1}}});
    auto g = MemoCodec::toGeometry(square);
    ASSERT_TRUE(g.has_value()) << g.error().message;
    ASSERT_EQ(1u, g->parts().size());
    ASSERT_EQ(2u, g->parts()[0].size());
    EXPECT_EQ(5u, g->parts()[0][0].size());
    EXPECT_EQ((Core::Geom::Bounds{0, 0, 4, 4}), g->bounds());

    Host::Outline withArc = Host::Outline::fromRings({{{0, 0}, {4, 0}, {4, 4}}});
    withArc.arcs = {{2, 3, 0.5}};
    auto arc = MemoCodec::toGeometry(withArc);
    ASSERT_TRUE(arc.has_value());
    EXPECT_EQ((std::vector<Core::Geom::Arc>{{1, 0.5}}), arc->arcs());

    struct Case {
        const char* what;
        Host::Outline memo;
        const char* message;
    };
    Host::Outline empty;
    Host::Outline noEnds;
    noEnds.coords = {{0, 0}, {1, 1}};
    noEnds.ends = {0};
    Host::Outline beyond = square;
    beyond.ends.back() = static_cast<std::int32_t>(beyond.coords.size());
    Host::Outline backwards = square;
    backwards.ends[2] = backwards.ends[1];
    Host::Outline firstEnd = square;
    firstEnd.ends[0] = 1;
    Host::Outline sliver;
    sliver.coords = {{0, 0}, {0, 0}, {1, 0}, {0, 0}};
    sliver.ends = {0, 3};
    const Case cases[] = {
        {"no arrays", empty, "memo has no polygon handles"},
        {"no ring end", noEnds, "memo has no polygon handles"},
        {"end beyond the coordinates", beyond, "memo pends out of range"},
        {"end not after the previous", backwards, "memo pends out of range"},
        {"first end not zero", firstEnd, "memo pends out of range"},
        {"two corners", sliver, "memo polygon is degenerate"},
    };
    for (const auto& c : cases) {
        auto r = MemoCodec::toGeometry(c.memo);
        ASSERT_FALSE(r.has_value()) << c.what;
        EXPECT_EQ(Core::ErrorCode::State, r.error().code) << c.what;
        EXPECT_EQ("MemoCodec::toGeometry", r.error().where) << c.what;
        EXPECT_EQ(c.message, r.error().message) << c.what;
    }
}

}  // namespace
}  // namespace QV::AcBridge::detail

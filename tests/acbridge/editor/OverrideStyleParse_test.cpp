#include "acbridge/editor/detail/OverrideStyleParse.hpp"

#include <gtest/gtest.h>

#include "acbridge/inventory/detail/OverrideStyleText.hpp"
#include "api/Overrides.hpp"

namespace QV::AcBridge::detail {
namespace {

Host::OverrideStyle styleOf(std::initializer_list<TextPair> aspects) {
    Host::OverrideStyle s;
    EXPECT_TRUE(ApplyOverrideStyle(aspects, s).has_value());
    return s;
}

TEST(OverrideStyleParse, eachKeySetsItsAspect) {
    struct Case {
        TextPair aspect;
        Host::OverrideStyle expected;
    };
    auto with = [](auto set) {
        Host::OverrideStyle s;
        set(s);
        return s;
    };
    const Case cases[] = {
        {{"lineType", "12"}, with([](auto& s) { s.lineType = 12; })},
        {{"lineType", "  -3"}, with([](auto& s) { s.lineType = -3; })},
        {{"lineType", "+4"}, with([](auto& s) { s.lineType = 4; })},
        {{"lineMarkerTextPen", "5"}, with([](auto& s) { s.lineMarkerTextPen = 5; })},
        {{"fillOverride", "7 [cut, drafting]"}, with([](auto& s) {
             s.fillType = 7;
             s.fillCategories = {true, false, true};
         })},
        {{"fillForegroundPenOverride", "3"}, with([](auto& s) { s.fillForegroundPen = 3; })},
        {{"fillBackgroundPenOverride", "20 [cut]"}, with([](auto& s) {
             s.fillBackgroundPen = 20;
             s.fillBackgroundCategories = {true, false, false};
         })},
        {{"surfaceOverride", "9 [uncut"}, with([](auto& s) {   // no closing bracket: to the end
             s.surface = 9;
             s.surfaceCategories = {false, true};
         })},
        {{"hiddenContours", "cut,uncut"}, with([](auto& s) { s.hiddenContours = Host::SurfaceCategories{true, true}; })},
        {{"hiddenContours", ""}, with([](auto& s) { s.hiddenContours = Host::SurfaceCategories{}; })},
        {{"showSkinSeparators", "true"}, with([](auto& s) { s.showSkinSeparators = true; })},
        {{"showSkinSeparators", "True"}, with([](auto& s) { s.showSkinSeparators = false; })},
        {{"overridePenColorAndThickness", "1"}, with([](auto& s) { s.overridePenColourAndThickness = false; })},
        {{"overridePenColorAndThickness", "true"}, with([](auto& s) { s.overridePenColourAndThickness = true; })},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, styleOf({c.aspect})) << c.aspect.key << "=" << c.aspect.value;
}

TEST(OverrideStyleParse, badValuesNameTheKeyAndStop) {
    struct Case {
        TextPair aspect;
        std::string message;
    } cases[] = {
        {{"fillBackgroundPenOverride", "0.5,0.5,0.5"},
         "aspect 'fillBackgroundPenOverride': writing an RGB override is probe-gated; P0 accepts only pen/attribute "
         "indices"},
        {{"surfaceOverride", "1,2,3 [cut]"},
         "aspect 'surfaceOverride': writing an RGB override is probe-gated; P0 accepts only pen/attribute indices"},
        {{"lineType", "3a"}, "aspect 'lineType': expected an integer index, got '3a'"},
        {{"fillOverride", "3[cut]"}, "aspect 'fillOverride': expected an integer index, got '3[cut]'"},
        {{"lineType", ""}, "aspect 'lineType': expected an integer index, got ''"},
        {{"lineType", "4 "}, "aspect 'lineType': expected an integer index, got '4 '"},
        {{"lineType", "--4"}, "aspect 'lineType': expected an integer index, got '--4'"},
        {{"lineType", "2147483648"}, "aspect 'lineType': expected an integer index, got '2147483648'"},
        // A pen number beyond 16 bits would silently name another pen.
        {{"lineMarkerTextPen", "65537"}, "aspect 'lineMarkerTextPen': expected an integer index, got '65537'"},
        {{"LineType", "1"}, "unknown style aspect 'LineType'"},
    };
    for (const auto& c : cases) {
        Host::OverrideStyle s;
        auto r = ApplyOverrideStyle({c.aspect, {"lineMarkerTextPen", "8"}}, s);
        ASSERT_FALSE(r.has_value()) << c.aspect.value;
        EXPECT_EQ(c.message, r.error().message);
        EXPECT_EQ(Core::ErrorCode::State, r.error().code);
        EXPECT_EQ("editOverrides", r.error().where);
        EXPECT_FALSE(s.lineMarkerTextPen.has_value());   // nothing after the bad pair
    }
}

TEST(OverrideStyleParse, keepsUnnamedAspectsAndTakesTheLastOfARepeatedKey) {
    Host::OverrideStyle s;
    s.fillBackgroundColour = Host::Colour{0.5, 0.5, 0.5};
    s.surface = 4;
    ASSERT_TRUE(ApplyOverrideStyle({{"lineType", "2"}, {"lineType", "6"}, {"fillBackgroundPenOverride", "3"}}, s));
    EXPECT_EQ(std::optional<std::int32_t>(6), s.lineType);
    EXPECT_EQ(std::optional<std::int32_t>(4), s.surface);
    EXPECT_EQ(std::optional<std::int16_t>(3), s.fillBackgroundPen);
    EXPECT_FALSE(s.fillBackgroundColour.has_value());   // the pen form replaces the colour
}

TEST(OverrideStyleParse, readsBackWhatTheInventoryWrites) {
    Host::OverrideStyle s;
    s.lineType = 3;
    s.lineMarkerTextPen = 11;
    s.fillType = 5;
    s.fillCategories = {true, true, false};
    s.fillForegroundPen = 6;
    s.fillForegroundCategories = {false, false, true};
    s.fillBackgroundPen = 7;
    s.surface = 8;
    s.surfaceCategories = {true, false};
    s.showSkinSeparators = true;
    s.overridePenColourAndThickness = true;
    s.hiddenContours = Host::SurfaceCategories{false, true};
    Host::OverrideStyle back;
    ASSERT_TRUE(ApplyOverrideStyle(OverrideStyleAspects(s), back));
    EXPECT_EQ(s, back);
}

}  // namespace
}  // namespace QV::AcBridge::detail

#include "import/CrsText.hpp"

#include <gtest/gtest.h>

using namespace QV::Core::Geom;

TEST(CrsText, parseEpsgCodeAcceptsLooseSpellingsOnly) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> code;
    } cases[] = {
        {"EPSG:3844", 3844},
        {"epsg:3844", 3844},
        {"  E P S G : 38 44 \t\n", 3844},
        {"EPSG3844", 3844},
        {"EPSG::3844", 3844},
        {"EPSG:2147483647", 2147483647},
        {"EPSG:2147483648", std::nullopt},
        {"EPSG:99999999999999999999", std::nullopt},
        {"EPSG", std::nullopt},
        {"EPSG:", std::nullopt},
        {"EPS", std::nullopt},
        {"", std::nullopt},
        {"EPSG:3844a", std::nullopt},
        {"EPSG:-3844", std::nullopt},
        {"EPSG:38.44", std::nullopt},
        {"urn:ogc:def:crs:EPSG::3844", std::nullopt},
        {"PROJCS[\"Pulkovo 1942(58) / Stereo70\",AUTHORITY[\"EPSG\",\"3844\"]]", std::nullopt},
        {"+proj=sterea +lat_0=46 +lon_0=25", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseEpsgCode(c.text), c.code);
    }
}

TEST(CrsText, crsFromTextGivesVerdictAndTrimmedText) {
    const std::string wkt = "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\"]]";
    struct Case {
        std::string text;
        CrsRef expected;
    } cases[] = {
        {"  EPSG:3844 \t", {CrsVerdict::Accept, "EPSG:3844"}},
        {"epsg:3844", {CrsVerdict::Accept, "epsg:3844"}},
        {"EPSG:31700", {CrsVerdict::Reproject, "EPSG:31700"}},
        {" " + wkt + "\n", {CrsVerdict::Assign, wkt}},
        {"", {CrsVerdict::Assign, ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = crsFromText(c.text);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(*r, c.expected);
    }
}

#include "rules/Versions.hpp"

#include <gtest/gtest.h>

namespace QV::Rules {
namespace {

TEST(Versions, engineCompatRangeAgainstTheEngineVersion) {
    struct Case {
        const char* range;
        bool warns;
    };
    const Case cases[] = {
        {"", false},
        {">=0.5 <1", false},
        {">=0.5.0 <0.6", false},
        {"  >=0.5\t<1\n", false},
        {">=0.6", true},
        {"<0.5.41", true},
        {"=>0.5", false},         // operator run the wrong way round: ignored
        {">=x", false},           // no digit: ignored
        {"latest *", false},
        {">= 0.5", true},         // two tokens: ">=" ignored, "0.5" an equality that fails
        {"~0.5", true},           // no operator: equality with 0.5
        {"^0.5", true},
        {"0.5.41", false},
        {"==0.5.41.0", false},
        {"<>1 >>0 >=<1", false},  // unknown operator runs
        {">0.5.40 <=0.5.41", false},
        {">0.5.41", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        const auto w = engineCompatWarning(kEngineVersion, c.range);
        ASSERT_EQ(w.has_value(), c.warns);
        if (w) {
            EXPECT_EQ(w->code, "engineCompat");
            EXPECT_EQ(w->params, (nlohmann::json{{"engine", "0.5.41"}, {"range", c.range}}));
        }
    }
    // The warning names the whole range, though only its first failing comparator decided.
    EXPECT_EQ(engineCompatWarning("0.5.41", ">=0.6 <0.1")->params["range"], ">=0.6 <0.1");
}

TEST(Versions, versionPartsAndComparison) {
    EXPECT_EQ(versionParts("1.2.3-rc1"), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(versionParts("ver2.1"), (std::vector<std::int64_t>{0, 1}));
    EXPECT_EQ(versionParts("1..3"), (std::vector<std::int64_t>{1, 0, 3}));
    EXPECT_EQ(versionParts("1."), (std::vector<std::int64_t>{1, 0}));
    EXPECT_EQ(versionParts("99999999999999999999999"), (std::vector<std::int64_t>{INT64_MAX}));
    EXPECT_EQ(compareVersions("1.2", "1.2.0"), 0);
    EXPECT_EQ(compareVersions("0.5.41", "0.6"), -1);
    EXPECT_EQ(compareVersions("0.10", "0.9"), 1);
}

TEST(Versions, dottedVersionsOfTheValidatorKit) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"3.1.0", "3.1.0", 0},   {"3.1", "3.1.0", 0},      {"3.0.3", "3.1.0", -1},
        {"3.10.0", "3.9.9", 1},  {"v3.1.0", "3.1.0", 0},   {"3.1.0-beta", "3.1.0", 0},
        {"3.1a2", "3.12", 0},    {"", "", 0},              {"", "0.0", 0},
        {"0.0.1", "", 1},        {"007", "7", 0},
        // Digit runs longer than any integer type still compare exactly.
        {"1.123456789012345678901234567890", "1.123456789012345678901234567891", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(compareDottedVersions(c.a, c.b), c.expected);
        EXPECT_EQ(compareDottedVersions(c.b, c.a), -c.expected);
    }
}

}  // namespace
}  // namespace QV::Rules

#include "core/NumberText.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using QV::AcBridge::CuNumar;
using QV::AcBridge::FormateazaNumar;

TEST(NumberText, formateazaNumarGroupsThousandsAndRoundsHalvesAwayFromZero) {
    struct Case {
        double x;
        int zecimale;
        const char* expected;
    } cases[] = {
        {1234.5, 2, "1.234,50"},
        {-0.004, 2, "0,00"},  // rounds to zero: no minus sign
        {-0.0, 2, "0,00"},
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {1000000, 0, "1.000.000"},
        {0.125, 2, "0,13"},
        {999, 0, "999"},
        {1000, 0, "1.000"},
        {100000, 0, "100.000"},
        {-1234567.891, 2, "-1.234.567,89"},
        {0.05, 3, "0,050"},
        {-0.006, 2, "-0,01"},
        {12.3456, 1, "12,3"},
        {1234.5, -1, "1.235"},  // a negative count of decimals acts as 0
        {1234.5, 0, "1.235"},
        {0.4, 0, "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormateazaNumar(c.x, c.zecimale), c.expected) << c.x << " " << c.zecimale;
}

// Outside the domain the conversions would be undefined: the value is clamped instead, and the
// decimals stay as many as asked.
TEST(NumberText, valuesOutsideTheDomainAreClampedToInt64) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const double kLargestInside = std::nextafter(9223372036854775808.0, 0.0);  // 2^63 - 1024
    struct Case {
        double x;
        int zecimale;
        const char* expected;
    } cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), 2, "0,00"},
        {-std::numeric_limits<double>::quiet_NaN(), 0, "0"},
        {kInf, 2, "9.223.372.036.854.775.807,00"},
        {-kInf, 2, "-9.223.372.036.854.775.807,00"},
        {1e300, 2, "9.223.372.036.854.775.807,00"},
        {-1e300, 0, "-9.223.372.036.854.775.807"},
        {9223372036854775808.0, 0, "9.223.372.036.854.775.807"},  // 2^63, the first value outside
        {kLargestInside, 0, "9.223.372.036.854.774.784"},
        // Only the scaled value passes 2^63: the integer part still fits and is written exactly.
        {1e17, 2, "100.000.000.000.000.000,00"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormateazaNumar(c.x, c.zecimale), c.expected) << c.x << " " << c.zecimale;
}

TEST(NumberText, cuNumarPutsDeBeforeThePluralFromTwentyUnlessTheLastTwoDigitsAre1To19) {
    struct Case {
        std::uint64_t n;
        const char* expected;
    } cases[] = {
        {0, "0 zile"},          {1, "1 zi"},           {2, "2 zile"},          {19, "19 zile"},
        {20, "20 de zile"},     {21, "21 de zile"},    {99, "99 de zile"},     {100, "100 de zile"},
        {101, "101 zile"},      {119, "119 zile"},     {120, "120 de zile"},   {1000, "1.000 de zile"},
        {1019, "1.019 zile"},   {1000001, "1.000.001 zile"},
    };
    const QV::Limba::FormeSubstantiv zi{"zi", "zile", "day", "days"};
    for (const auto& c : cases) {
        EXPECT_EQ(CuNumar(c.n, zi), c.expected) << c.n;
        EXPECT_EQ(CuNumar(c.n, "zi", "zile"), c.expected) << c.n;
    }
}

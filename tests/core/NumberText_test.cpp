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

TEST(NumberText, valuesOutsideTheDomainStaySafe) {
    // The text is unspecified; the call must not invoke undefined conversions.
    for (double x : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), 1e300})
        EXPECT_FALSE(FormateazaNumar(x, 2).empty());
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

#include "core/Limba.hpp"

#include <gtest/gtest.h>

namespace {

// Restores the process-wide language so tests do not leak it into each other.
struct ScopedLimba {
    int old = QV::Limba::Curenta();
    explicit ScopedLimba(int limba) { QV::Limba::Seteaza(limba); }
    ~ScopedLimba() { QV::Limba::Seteaza(old); }
};

}  // namespace

TEST(Limba, startsRomanianAndSwitches) {
    EXPECT_EQ(QV::Limba::Curenta(), QV::Limba::kRomana);
    {
        ScopedLimba en(1);
        EXPECT_EQ(QV::Limba::Curenta(), 1);
    }
    EXPECT_EQ(QV::Limba::Curenta(), 0);
}

TEST(Limba, numarSwapsSeparatorsInEnglish) {
    struct Case {
        double x;
        int zecimale;
        const char* ro;
        const char* en;
    } cases[] = {
        {1234.5, 2, "1.234,50", "1,234.50"},
        {-1234567.891, 2, "-1.234.567,89", "-1,234,567.89"},
        {0.125, 2, "0,13", "0.13"},
        {1000000, 0, "1.000.000", "1,000,000"},
    };
    for (const auto& c : cases) {
        {
            ScopedLimba ro(0);
            EXPECT_EQ(QV::Limba::Numar(c.x, c.zecimale), c.ro);
        }
        {
            ScopedLimba en(1);
            EXPECT_EQ(QV::Limba::Numar(c.x, c.zecimale), c.en);
        }
    }
}

TEST(Limba, numarSiCuvantInBothLanguages) {
    struct Case {
        std::uint64_t n;
        const char* ro;
        const char* en;
    } cases[] = {
        {0, "0 zile", "0 days"},         {1, "1 zi", "1 day"},           {2, "2 zile", "2 days"},
        {19, "19 zile", "19 days"},      {20, "20 de zile", "20 days"},  {101, "101 zile", "101 days"},
        {119, "119 zile", "119 days"},   {120, "120 de zile", "120 days"},
        {1000, "1.000 de zile", "1,000 days"}, {1234567, "1.234.567 de zile", "1,234,567 days"},
    };
    const QV::Limba::FormeSubstantiv zi{"zi", "zile", "day", "days"};
    for (const auto& c : cases) {
        {
            ScopedLimba ro(0);
            EXPECT_EQ(QV::Limba::NumarSiCuvant(c.n, zi), c.ro);
        }
        {
            ScopedLimba en(1);
            EXPECT_EQ(QV::Limba::NumarSiCuvant(c.n, zi), c.en);
        }
    }
}

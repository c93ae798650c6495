// Typed dates read into the stored form.

#include <gtest/gtest.h>

#include "acbridge/common/CitesteData.hpp"

namespace {

using QV::AcBridge::CitesteData;

TEST(CitesteData, readsBothOrdersOfRealDaysWithinTheYears) {
    struct Case {
        std::string text;
        std::optional<std::string> date;
    } cases[] = {
        {"29.04.2024", "2024-04-29"},
        {" 9/4/2024\t", "2024-04-09"},
        {"29-04-2024", "2024-04-29"},
        {"2024-4-29", "2024-04-29"},
        {"2024-04/29", "2024-04-29"},
        {"29.02.2024", "2024-02-29"},
        {"29.02.2000", "2000-02-29"},
        {"1.1.1950", "1950-01-01"},
        {"31.12.2100", "2100-12-31"},
        {"2024.04.29", std::nullopt},   // a year first needs "-" after it
        {"29.02.2023", std::nullopt},
        {"29.02.1900", std::nullopt},   // not before 1950 either way
        {"31.04.2024", std::nullopt},
        {"0.04.2024", std::nullopt},
        {"29.13.2024", std::nullopt},
        {"29.04.24", std::nullopt},
        {"29.04.1949", std::nullopt},
        {"1.1.2101", std::nullopt},
        {"29..04.2024", std::nullopt},
        {"29.04.2024x", std::nullopt},
        {"12345", std::nullopt},
        {"29.04.20240", std::nullopt},
        {"2024-004-29", std::nullopt},
        {"", std::nullopt},
        {" \t ", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(CitesteData(c.text), c.date) << "'" << c.text << "'";
}

}  // namespace

#include <gtest/gtest.h>

#include "addon/dialogs/GrupeazaMiile.hpp"

namespace QV::AcBridge {
namespace {

TEST(GrupeazaMiile, groupsPlainNumbersAndLeavesEverythingElseAsItIs) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"1234567,89", "1.234.567,89"},
        {"-1234", "-1.234"},
        {"12345", "12.345"},
        {"123", "123"},
        {"1000,5", "1.000,5"},
        {"999,5", "999,5"},
        {"0,00", "0,00"},
        {"100,00", "100,00"},
        {"-", "-"},
        {"", ""},
        {"12,3,4", "12,3,4"},
        {"1234,", "1234,"},
        {",5", ",5"},
        {"-,5", "-,5"},
        {"1 234", "1 234"},
        {"1234.5", "1234.5"},
        {"--1234", "--1234"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, GrupeazaMiile(c.text)) << c.text;
}

}  // namespace
}  // namespace QV::AcBridge

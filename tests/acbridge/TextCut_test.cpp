#include "acbridge/common/TextCut.hpp"
#include "acbridge/common/WideText.hpp"

#include <gtest/gtest.h>

using namespace QV::AcBridge;

TEST(TextCut, utf8CutNeverSplitsACharacter) {
    struct Case {
        std::string text;
        std::size_t max;
        std::string expected;
    } cases[] = {
        {"abc", 5, "abc"},
        {"abc", 2, "ab"},
        {"a\xC8\x99", 2, "a"},                      // ș is two bytes
        {"a\xC8\x99", 3, "a\xC8\x99"},
        {"\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC"},  // €€
        {"x\xF0\x9F\x98\x80", 4, "x"},              // emoji is four bytes
        {"", 3, ""},
        {"abc", 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CutUtf8Bytes(c.text, c.max), c.expected) << c.text << " " << c.max;
}

TEST(TextCut, utf16CutKeepsSurrogatePairsWhole) {
    struct Case {
        std::string text;
        std::size_t max;
        std::string expected;
    } cases[] = {
        {"abc", 2, "ab"},
        {"\xC8\x99\xC8\x9B", 1, "\xC8\x99"},             // BMP characters count one unit each
        {"a\xF0\x9F\x98\x80", 2, "a"},                   // the pair needs two units
        {"a\xF0\x9F\x98\x80", 3, "a\xF0\x9F\x98\x80"},
        {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 3, "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(CutUtf16Units(c.text, c.max), c.expected) << c.max;
}

TEST(WideText, roundTripsAndReplacesMalformedBytes) {
    const std::string text = "Bucure\xC8\x99ti \xF0\x9F\x98\x80";
    EXPECT_EQ(Utf8DinWide(WideDinUtf8(text)), text);
    EXPECT_EQ(WideDinUtf8("a\xFF" "b"), L"a\uFFFDb");
    EXPECT_EQ(WideDinUtf8("\xC0\xAF"), L"\uFFFD\uFFFD");  // overlong form
}

#include <gtest/gtest.h>

#include "acbridge/editor/IProjectEditor.hpp"

namespace QV::AcBridge {
namespace {

TEST(ParseAcGuid, acceptsOnlyTheBridgesOwnText) {
    const std::string good = "00112233-4455-6677-8899-aabbccddeeff";
    auto parsed = ParseAcGuid(good);
    ASSERT_TRUE(parsed.has_value());
    // The bytes in text order, with no reordering of the first groups.
    const std::array<std::uint8_t, 16> bytes{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                             0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    EXPECT_EQ(bytes, parsed->bytes);
    EXPECT_EQ(good, TextDinGuid(*parsed));

    const char* refused[] = {
        "00112233-4455-6677-8899-aabbccddeefF",    // upper case
        "00112233-4455-6677-8899-aabbccddeef",     // 35
        "00112233-4455-6677-8899-aabbccddeeff0",   // 37
        "00112233-4455-6677-8899-aabbccddeeg0",    // not hex
        "0011223304455-6677-8899-aabbccddeeff",    // digit where a dash belongs
        "00112233-4455-6677-8899aaabbccddeeff",
        "{0112233-4455-6677-8899-aabbccddeeff",
        "",
    };
    for (const char* text : refused) EXPECT_FALSE(ParseAcGuid(text).has_value()) << text;
}

}  // namespace
}  // namespace QV::AcBridge

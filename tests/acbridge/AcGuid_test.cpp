#include "acbridge/common/AcGuid.hpp"

#include <gtest/gtest.h>

#include "api/Guid.hpp"

using namespace QV::AcBridge;

TEST(AcGuid, textIsMemoryOrderLowercaseAndRoundTrips) {
    AcGuid g;
    for (std::uint8_t i = 0; i < 16; ++i) g.bytes[i] = static_cast<std::uint8_t>(i * 17 + 1);
    const std::string text = TextDinGuid(g);
    EXPECT_EQ(text, "01122334-4556-6778-899a-abbccddeef00");
    auto back = GuidDinText(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, g);
    EXPECT_EQ(TextDinGuid(*back), text);
}

TEST(AcGuid, differsFromTheHostsOwnTextForm) {
    const auto host = QV::Host::Guid::fromFields(0x6B29FC40, 0xCA47, 0x1067, {0xB3, 0x1D, 0, 0xDD, 1, 6, 0x62, 0xDA});
    AcGuid g;
    g.bytes = host.bytes;
    EXPECT_EQ(TextDinGuid(g), "40fc296b-47ca-6710-b31d-00dd010662da");
    EXPECT_FALSE(GuidDinText(host.text()).has_value());  // "6B29FC40-…" is the host's form
}

TEST(AcGuid, parsingRefusesEveryOtherForm) {
    const char* refused[] = {
        "01122334-4556-6778-899A-ABBCCDDEEFF0",    // uppercase
        "{01122334-4556-6778-899a-abbccddeeff0}",  // braces
        "011223344556677889 9aabbccddeeff0",
        "0112233445566778899aabbccddeeff0",        // no dashes
        "01122334-4556-6778-899a-abbccddeeff",     // short
        "01122334-4556-6778-899a-abbccddeeff00",   // long
        " 1122334-4556-6778-899a-abbccddeeff0",
        "0112233-44556-6778-899a-abbccddeeff0",    // dash misplaced
        "01122334-4556-6778-899g-abbccddeeff0",
        "",
    };
    for (const char* t : refused) EXPECT_FALSE(GuidDinText(t).has_value()) << t;
}

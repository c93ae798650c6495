#include "core/Fnv1a.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

// The published FNV-1a 32-bit test vectors, plus bytes above 0x7f (a signed char must not
// sign-extend into the xor) and an embedded NUL (the length counts, not a terminator).
TEST(Fnv1a, matchesPublishedVectors) {
    struct Case {
        std::string_view text;
        std::uint32_t expected;
    };
    static const std::string withNul("a\0b", 3);
    const Case cases[] = {
        {"", 0x811c9dc5u},
        {"a", 0xe40c292cu},
        {"foobar", 0xbf9cf968u},
        {"\xff", 0x7a0b824eu},
        {withNul, 0x10f3abd2u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QV::Core::fnv1a32(c.text), c.expected) << "text of " << c.text.size() << " bytes";
    }
}

}  // namespace

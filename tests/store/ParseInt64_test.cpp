#include "store/ParseInt64.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace QV::Store {
namespace {

TEST(ParseInt64, readsWholeBase10IntegersThatFit) {
    struct Case {
        std::string text;
        std::optional<std::int64_t> value;
    };
    const std::vector<Case> cases = {
        {"12", 12},
        {"-7", -7},
        {"+7", 7},
        {" \t\n42", 42},
        {"007", 7},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"   ", std::nullopt},
        {"10a", std::nullopt},
        {"12 ", std::nullopt},
        {"1.5", std::nullopt},
        {"0x10", std::nullopt},
        {"--1", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseInt64(c.text), c.value) << "'" << c.text << "'";
        // The C library agrees wherever it reads the whole text without a range error.
        errno = 0;
        char* end = nullptr;
        const long long ref = std::strtoll(c.text.c_str(), &end, 10);
        const bool refWhole = !c.text.empty() && end == c.text.c_str() + c.text.size() && errno == 0 &&
                              c.text.find_first_of("0123456789") != std::string::npos;
        EXPECT_EQ(refWhole, c.value.has_value()) << "'" << c.text << "'";
        if (refWhole && c.value) {
            EXPECT_EQ(ref, *c.value);
        }
    }
}

}  // namespace
}  // namespace QV::Store

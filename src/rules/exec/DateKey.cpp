#include "rules/exec/DateKey.hpp"

#include <array>
#include <limits>

namespace QV::Rules::Exec::Data {

namespace {

constexpr bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// One "%d": white space, a sign, digits. Nothing when no digit follows; `overflow` when the
// number does not fit 32 bits.
std::optional<std::int64_t> scanInt(std::string_view text, std::size_t& at, bool& overflow) {
    std::size_t i = at;
    while (i < text.size() && isSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t digitsFrom = i;
    std::int64_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        if (value <= std::numeric_limits<std::int32_t>::max()) value = value * 10 + (text[i] - '0');
        ++i;
    }
    if (i == digitsFrom) return std::nullopt;
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min())
        overflow = true;
    at = i;
    return value;
}

}  // namespace

std::optional<std::int64_t> parseDateKey(std::string_view text) noexcept {
    std::array<std::int64_t, 6> parts{};
    int read = 0;
    bool overflow = false;
    std::size_t at = 0;
    // Between the numbers: '-', '-', any one character, ':', ':'.
    static constexpr std::array<char, 5> kSeparators{'-', '-', '\0', ':', ':'};
    for (int n = 0; n < 6; ++n) {
        if (n > 0) {
            const char separator = kSeparators[static_cast<std::size_t>(n - 1)];
            if (at >= text.size()) break;
            if (separator != '\0' && text[at] != separator) break;
            ++at;
        }
        auto value = scanInt(text, at, overflow);
        if (!value) break;
        parts[static_cast<std::size_t>(n)] = *value;
        ++read;
    }
    if (read < 3 || overflow) return std::nullopt;
    std::int64_t key = parts[0];
    for (std::size_t n = 1; n < 6; ++n) {
        if (__builtin_mul_overflow(key, std::int64_t{100}, &key) || __builtin_add_overflow(key, parts[n], &key))
            return std::nullopt;
    }
    return key;
}

}  // namespace QV::Rules::Exec::Data

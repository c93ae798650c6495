#include "acbridge/common/CitesteData.hpp"

#include <array>
#include <cstdio>

namespace QV::AcBridge {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSeparator(char c) { return c == '.' || c == '-' || c == '/'; }

int daysInMonth(int year, int month) {
    static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

}  // namespace

std::optional<std::string> CitesteData(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);

    struct Group {
        int value = 0;
        std::size_t digits = 0;
    };
    std::array<Group, 3> groups{};
    std::array<char, 2> separators{};
    std::size_t pos = 0;
    for (std::size_t g = 0; g < 3; ++g) {
        if (g > 0) {
            if (pos >= text.size() || !isSeparator(text[pos])) return std::nullopt;
            separators[g - 1] = text[pos++];
        }
        while (pos < text.size() && isDigit(text[pos])) {
            if (++groups[g].digits > 4) return std::nullopt;
            groups[g].value = groups[g].value * 10 + (text[pos++] - '0');
        }
        if (groups[g].digits == 0) return std::nullopt;
    }
    if (pos != text.size()) return std::nullopt;

    int year = 0, month = 0, day = 0;
    if (groups[0].digits == 4) {
        if (separators[0] != '-' || groups[1].digits > 2 || groups[2].digits > 2) return std::nullopt;
        year = groups[0].value;
        month = groups[1].value;
        day = groups[2].value;
    } else {
        if (groups[0].digits > 2 || groups[1].digits > 2 || groups[2].digits != 4) return std::nullopt;
        day = groups[0].value;
        month = groups[1].value;
        year = groups[2].value;
    }
    if (year < 1950 || year > 2100 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return std::nullopt;
    char out[40];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d", year, month, day);
    return std::string(out);
}

}  // namespace QV::AcBridge

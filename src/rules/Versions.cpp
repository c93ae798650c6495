#include "rules/Versions.hpp"

#include <limits>

namespace QV::Rules {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::vector<std::string_view> splitDots(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        if (dot == std::string_view::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
}

// The digits of a component with leading zeros dropped, so that two can be compared by length,
// then byte by byte, whatever their size.
std::string significantDigits(std::string_view component, bool leadingOnly) {
    std::string digits;
    for (const char c : component) {
        if (isDigit(c)) {
            if (!(digits.empty() && c == '0')) digits.push_back(c);
        } else if (leadingOnly) {
            break;
        }
    }
    return digits;
}

int compareDigitTexts(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

std::vector<std::int64_t> versionParts(std::string_view version) {
    std::vector<std::int64_t> parts;
    for (const std::string_view component : splitDots(version)) {
        std::int64_t value = 0;
        for (const char c : component) {
            if (!isDigit(c)) break;
            const int d = c - '0';
            if (value > (std::numeric_limits<std::int64_t>::max() - d) / 10) {
                value = std::numeric_limits<std::int64_t>::max();
                break;
            }
            value = value * 10 + d;
        }
        parts.push_back(value);
    }
    return parts;
}

int compareVersions(std::string_view a, std::string_view b) {
    const auto pa = versionParts(a);
    const auto pb = versionParts(b);
    const std::size_t n = std::max(pa.size(), pb.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t x = i < pa.size() ? pa[i] : 0;
        const std::int64_t y = i < pb.size() ? pb[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

ConstraintCheck constraintSatisfied(std::string_view engineVersion, std::string_view token) {
    if (token.empty()) return {};
    const std::size_t opEnd = token.find_first_not_of("<=>");
    const std::string_view op = token.substr(0, opEnd == std::string_view::npos ? token.size() : opEnd);
    const std::string_view version = token.substr(op.size());
    bool hasDigit = false;
    for (const char c : version) hasDigit = hasDigit || isDigit(c);
    if (!hasDigit) return {};
    const int r = compareVersions(engineVersion, version);
    if (op.empty() || op == "=" || op == "==") return {true, r == 0};
    if (op == ">") return {true, r > 0};
    if (op == "<") return {true, r < 0};
    if (op == ">=") return {true, r >= 0};
    if (op == "<=") return {true, r <= 0};
    return {};
}

std::optional<PackWarning> engineCompatWarning(std::string_view engineVersion, std::string_view range) {
    constexpr std::string_view space = " \t\n\v\f\r";
    std::size_t pos = 0;
    while (pos < range.size()) {
        const std::size_t start = range.find_first_not_of(space, pos);
        if (start == std::string_view::npos) break;
        std::size_t end = range.find_first_of(space, start);
        if (end == std::string_view::npos) end = range.size();
        const ConstraintCheck check = constraintSatisfied(engineVersion, range.substr(start, end - start));
        if (check.recognised && !check.satisfied) {
            PackWarning w;
            w.code = "engineCompat";
            w.params = {{"engine", std::string(engineVersion)}, {"range", std::string(range)}};
            return w;
        }
        pos = end;
    }
    return std::nullopt;
}

int compareDottedVersions(std::string_view a, std::string_view b) {
    const auto ca = splitDots(a);
    const auto cb = splitDots(b);
    const std::size_t n = std::max(ca.size(), cb.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::string x = i < ca.size() ? significantDigits(ca[i], false) : std::string();
        const std::string y = i < cb.size() ? significantDigits(cb[i], false) : std::string();
        if (const int c = compareDigitTexts(x, y); c != 0) return c;
    }
    return 0;
}

}  // namespace QV::Rules

#include "import/CrsText.hpp"

#include <limits>

namespace QV::Core::Geom {

namespace {

// The C locale's white space; locale-independent on purpose.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

}  // namespace

std::optional<std::int32_t> parseEpsgCode(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (char c : text)
        if (!isSpace(c)) s += upper(c);
    if (s.size() <= 3 || s.compare(0, 4, "EPSG") != 0) return std::nullopt;

    size_t i = 4;
    while (i < s.size() && s[i] == ':') ++i;
    if (i == s.size()) return std::nullopt;

    std::int64_t value = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

Result<CrsRef> crsFromText(std::string_view text) {
    size_t b = 0;
    size_t e = text.size();
    while (b < e && isSpace(text[b])) ++b;
    while (e > b && isSpace(text[e - 1])) --e;
    CrsRef ref;
    ref.text = std::string(text.substr(b, e - b));
    auto code = parseEpsgCode(ref.text);
    if (!code)
        ref.verdict = CrsVerdict::Assign;
    else if (*code == 3844)
        ref.verdict = CrsVerdict::Accept;
    else
        ref.verdict = CrsVerdict::Reproject;
    return ref;
}

}  // namespace QV::Core::Geom

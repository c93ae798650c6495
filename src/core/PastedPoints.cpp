#include "core/PastedPoints.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace QV::Core::PastedPoints {

namespace {

constexpr std::array<char, 4> kSeparators{',', ';', '\t', ' '};

bool isBlank(char c) { return c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == ' '; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The numbers of a line read with one separator; empty when a token after the first number is
// not a number (leading names and point codes are passed over).
struct LineNumbers {
    std::vector<double> values;
    bool decimalComma = false;
};

LineNumbers parseNumbers(std::string_view line, char separator) {
    LineNumbers out;
    for (auto token : splitTokens(line, separator)) {
        auto n = parseNumber(token);
        if (!n) {
            if (out.values.empty()) continue;
            return {};
        }
        out.values.push_back(n->value);
        out.decimalComma = out.decimalComma || n->decimalComma;
    }
    return out;
}

enum class LineKind { Ignored, Point, Skipped };

struct LineOutcome {
    LineKind kind = LineKind::Ignored;
    Point3 point;
    std::size_t separator = 0;  // index into kSeparators
    bool decimalComma = false;
};

LineOutcome skipped() {
    LineOutcome o;
    o.kind = LineKind::Skipped;
    return o;
}

LineOutcome parseLine(std::string_view raw) {
    const auto line = trim(raw);
    if (line.empty()) return {};
    for (std::size_t s = 0; s < kSeparators.size(); ++s) {
        const auto numbers = parseNumbers(line, kSeparators[s]);
        const auto count = numbers.values.size();
        if (count != 3 && count != 4) continue;
        const double* v = numbers.values.data() + (count - 3);  // a fourth number leads: the point number
        if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) return skipped();
        return {LineKind::Point, {v[0], v[1], v[2]}, s, numbers.decimalComma};
    }
    return skipped();
}

void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string_view trim(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> splitTokens(std::string_view line, char separator) {
    std::vector<std::string_view> tokens;
    std::size_t start = 0;
    while (start <= line.size()) {
        const auto end = std::min(line.find(separator, start), line.size());
        const auto piece = line.substr(start, end - start);
        if (!trim(piece).empty()) tokens.push_back(piece);
        start = end + 1;
    }
    return tokens;
}

std::optional<Number> parseNumber(std::string_view token) {
    const auto t = trim(token);
    if (t.empty()) return std::nullopt;
    std::size_t i = 0;
    bool negative = false;
    if (t[i] == '+' || t[i] == '-') negative = t[i++] == '-';
    double value = 0;
    std::size_t intDigits = 0;
    for (; i < t.size() && isDigit(t[i]); ++i, ++intDigits) value = value * 10 + (t[i] - '0');
    Number n;
    std::size_t fracDigits = 0;
    if (i < t.size() && (t[i] == '.' || t[i] == ',')) {
        n.decimalComma = t[i] == ',';
        ++i;
        double fraction = 0;
        for (; i < t.size() && isDigit(t[i]); ++i, ++fracDigits) fraction = fraction * 10 + (t[i] - '0');
        if (fracDigits == 0) return std::nullopt;  // "5." is not a number
        value += fraction / std::pow(10.0, double(fracDigits));
    }
    if (i != t.size() || intDigits + fracDigits == 0) return std::nullopt;
    n.value = negative ? -value : value;
    return n;
}

std::string normalizeLineEnds(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i] == '\r' && (i + 1 == out.size() || out[i + 1] != '\n')) out[i] = '\n';
    return out;
}

std::string utf16ToUtf8(std::span<const std::uint8_t> bytes, bool bigEndian) {
    const std::size_t units = bytes.size() / 2;  // an odd last byte is ignored
    auto unit = [&](std::size_t k) -> std::uint32_t {
        const std::uint32_t a = bytes[2 * k], b = bytes[2 * k + 1];
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    std::string out;
    out.reserve(units * 3 / 2);
    for (std::size_t k = 0; k < units; ++k) {
        const std::uint32_t u = unit(k);
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (k + 1 < units) {
                const std::uint32_t low = unit(k + 1);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                    ++k;
                    continue;
                }
            }
            appendUtf8(out, 0xFFFD);  // the following unit is read on its own
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

std::string decodeText(std::span<const std::uint8_t> bytes) {
    const auto n = bytes.size();
    if (n > 2 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return normalizeLineEnds({reinterpret_cast<const char*>(bytes.data()) + 3, n - 3});
    if (n >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return normalizeLineEnds(utf16ToUtf8(bytes.subspan(2), false));
    if (n >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return normalizeLineEnds(utf16ToUtf8(bytes.subspan(2), true));
    // No mark: UTF-16 of mostly Latin text has a zero in every other byte.
    const std::size_t probe = std::min<std::size_t>(n, 4096);
    std::size_t even = 0, odd = 0;
    for (std::size_t i = 0; i < probe; ++i)
        if (bytes[i] == 0) ++(i % 2 == 0 ? even : odd);
    const std::size_t half = probe / 2;
    if (half != 0) {
        if (half < 2 * odd && 8 * even < odd) return normalizeLineEnds(utf16ToUtf8(bytes, false));
        if (half < 2 * even && 8 * odd < even) return normalizeLineEnds(utf16ToUtf8(bytes, true));
    }
    return normalizeLineEnds({reinterpret_cast<const char*>(bytes.data()), n});
}

std::vector<Point3> toPlanOrder(const std::vector<Point3>& points, std::int32_t order) {
    std::vector<Point3> out;
    if (order != NorthFirst && order != EastFirst) return out;
    out.reserve(points.size());
    for (const auto& p : points) out.push_back(order == EastFirst ? p : Point3{p.y, p.x, p.z});
    return out;
}

Map::Bbox bounds(const std::vector<Point3>& points) {
    if (points.empty()) return {};
    Map::Bbox b{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const auto& p : points) {
        b.minX = std::min(b.minX, p.x);
        b.minY = std::min(b.minY, p.y);
        b.maxX = std::max(b.maxX, p.x);
        b.maxY = std::max(b.maxY, p.y);
    }
    return b;
}

AxisGuess guessAxisOrder(const std::vector<Point3>& points, const Map::Bbox& box, double tolerance) {
    const double t = tolerance < 0 ? 0 : tolerance;
    auto inBox = [&](double east, double north) {
        return box.minX - t <= east && east <= box.maxX + t && box.minY - t <= north && north <= box.maxY + t;
    };
    AxisGuess g;
    for (const auto& p : points) {
        if (inBox(p.y, p.x)) ++g.swappedHits;
        if (inBox(p.x, p.y)) ++g.asWrittenHits;
    }
    g.order = g.asWrittenHits > g.swappedHits ? EastFirst : g.swappedHits > g.asWrittenHits ? NorthFirst : Undecided;
    return g;
}

}  // namespace QV::Core::PastedPoints

namespace QV::Core {

Result<PastedPoints::ParseResult> parsePastedPoints(std::string_view text) {
    using namespace PastedPoints;
    ParseResult r;
    std::array<std::int64_t, 4> used{};
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = std::min(text.find('\n', start), text.size());
        const auto outcome = parseLine(text.substr(start, end - start));
        if (outcome.kind == LineKind::Skipped) {
            ++r.skippedLines;
        } else if (outcome.kind == LineKind::Point) {
            r.points.push_back(outcome.point);
            ++used[outcome.separator];
            r.decimalComma = r.decimalComma || outcome.decimalComma;
        }
        start = end + 1;
    }
    if (r.points.empty())
        return fail(ErrorCode::NotFound,
                    "Nu am găsit niciun punct: aștept trei numere pe rând (două coordonate și o cotă).",
                    "parsePastedPoints");
    // Ties go to the earlier separator in the fixed order.
    r.separator = kSeparators[std::size_t(std::max_element(used.begin(), used.end()) - used.begin())];
    r.lowestZ = r.highestZ = r.points[0].z;
    for (const auto& p : r.points) {
        r.lowestZ = std::min(r.lowestZ, p.z);
        r.highestZ = std::max(r.highestZ, p.z);
    }
    return r;
}

}  // namespace QV::Core

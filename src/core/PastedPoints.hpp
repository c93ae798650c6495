#pragma once
// Survey points pasted as text (or read from a file): one point per line, an optional point
// number or name, two plan coordinates and a height, with whatever separator and decimal mark the
// surveyor used. Also decides which column is north by testing both readings against a box.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Bbox.hpp"
#include "core/Error.hpp"

namespace QV::Core::PastedPoints {

// A parsed point keeps the values in the order written: x is the first value, y the second, z the
// height. After `toPlanOrder` x is east and y north.
struct Point3 {
    double x = 0;
    double y = 0;
    double z = 0;
    friend bool operator==(const Point3&, const Point3&) = default;
};

struct ParseResult {
    std::vector<Point3> points;
    char separator = ',';           // the separator of most accepted lines: ',', ';', '\t' or ' '
    bool decimalComma = false;      // at least one accepted line used a decimal comma
    std::int64_t skippedLines = 0;  // non-blank lines that gave no point
    double lowestZ = 0;
    double highestZ = 0;
};

enum Order : std::int32_t { NorthFirst = 0, EastFirst = 1, Undecided = 2 };

struct AxisGuess {
    std::int32_t order = Undecided;
    std::int64_t swappedHits = 0;    // points in the box when the first value is read as north
    std::int64_t asWrittenHits = 0;  // points in the box when the first value is read as east
};

// Raw file bytes to UTF-8 text with LF or CR LF line ends: drops a UTF-8 mark, converts UTF-16
// (with a mark, or recognised by its zero bytes) and turns lone carriage returns into line feeds.
std::string decodeText(std::span<const std::uint8_t> bytes);

std::vector<Point3> toPlanOrder(const std::vector<Point3>& points, std::int32_t order);
// Box of the first and second values; all zero for no points.
Map::Bbox bounds(const std::vector<Point3>& points);
// A negative tolerance counts as 0.
AxisGuess guessAxisOrder(const std::vector<Point3>& points, const Map::Bbox& box, double tolerance);

// Steps of the parser, open for tests.
struct Number {
    double value = 0;
    bool decimalComma = false;
};
// Optional sign, digits, optionally "." or "," and at least one more digit; no exponent and no
// thousands separator.
std::optional<Number> parseNumber(std::string_view token);
// Pieces between separators; empty or blank-only pieces are dropped, the others kept unchanged.
std::vector<std::string_view> splitTokens(std::string_view line, char separator);
std::string_view trim(std::string_view text);
std::string normalizeLineEnds(std::string_view text);
std::string utf16ToUtf8(std::span<const std::uint8_t> units, bool bigEndian);

}  // namespace QV::Core::PastedPoints

namespace QV::Core {
// Fails with NotFound when no line gives a point; unreadable lines are only counted.
Result<PastedPoints::ParseResult> parsePastedPoints(std::string_view text);
}  // namespace QV::Core

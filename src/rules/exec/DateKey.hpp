#pragma once
// Dates in attribute values as the temporal rules read them: year-month-day, then optionally any
// one character and hour:minute:second, turned into a key that orders like YYYYMMDDhhmmss.

#include <cstdint>
#include <optional>
#include <string_view>

namespace QV::Rules::Exec::Data {

// Read like the scan format "%d-%d-%d%*c%d:%d:%d": a date when at least year, month and day are
// read; numbers not read count 0, anything after the last number read is ignored. Values are not
// checked against the calendar (2024-13-40 is a date), but a number that does not fit 32 bits, or
// a key that does not fit 64, is no date.
std::optional<std::int64_t> parseDateKey(std::string_view text) noexcept;

// The day of a key: year·10000 + month·100 + day.
constexpr std::int64_t dayOfKey(std::int64_t key) noexcept { return key / 1'000'000; }

}  // namespace QV::Rules::Exec::Data

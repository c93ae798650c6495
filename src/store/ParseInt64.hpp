#pragma once
// Whole numbers in text, read the way the C library's strtoll reads base 10, without its locale or
// errno: the rule runner orders rule numbers with it.

#include <cstdint>
#include <optional>
#include <string_view>

namespace QV::Store {

// The value when the whole text is one base-10 integer that fits a signed 64-bit value: leading
// white space (blank, \t \n \v \f \r) and one sign are allowed, nothing may follow the digits.
// Empty text, a sign alone, trailing characters and out-of-range values answer nothing.
std::optional<std::int64_t> parseInt64(std::string_view text) noexcept;

}  // namespace QV::Store

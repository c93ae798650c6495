#pragma once
// UTF-8 helpers of the scene code that count the way the palettes' limits are defined: by lead
// bytes, without validating the text.

#include <cstddef>
#include <string>
#include <string_view>

namespace QV::AcBridge::detail {

inline bool esteContinuare(unsigned char c) { return (c & 0xC0) == 0x80; }

// The longest prefix whose UTF-16 length is at most `limita`: one unit per lead byte, two for a
// lead byte of 0xF0 or above; never ends inside a character.
std::string TaieLaUnitatiUtf16(std::string_view text, std::size_t limita);

// The text with every malformed sequence replaced by U+FFFD, so that the host's text functions
// (which refuse malformed text as a whole) still draw and measure the rest.
std::string Utf8Valid(std::string_view text);

}  // namespace QV::AcBridge::detail

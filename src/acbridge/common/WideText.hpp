#pragma once
// Paths cross the host interface as wide strings; the host itself speaks UTF-8. Text is also
// taken apart into code points where letters are compared or changed one by one.

#include <string>
#include <string_view>

namespace QV::AcBridge {

// Malformed sequences become U+FFFD, one for each of their bytes in turn.
std::wstring WideDinUtf8(std::string_view text);
std::u32string Utf32DinUtf8(std::string_view text);
// Surrogates and values past U+10FFFF become U+FFFD.
std::string Utf8DinUtf32(std::u32string_view text);
std::string Utf8DinWide(std::wstring_view text);

}  // namespace QV::AcBridge

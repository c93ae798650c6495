#pragma once
// Paths cross the host interface as wide strings; the host itself speaks UTF-8.

#include <string>
#include <string_view>

namespace QV::AcBridge {

// Malformed sequences become U+FFFD.
std::wstring WideDinUtf8(std::string_view text);
std::string Utf8DinWide(std::wstring_view text);

}  // namespace QV::AcBridge

#pragma once
// SHA-256, Base64 and percent-encoding: pure functions shared by every content hash, every image
// embedded in JSON and every URL query value.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace QV::Core {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest sha256(std::span<const std::uint8_t> bytes);
Sha256Digest sha256(std::string_view text);  // the text's UTF-8 bytes

// Lowercase hexadecimal text of any byte range.
std::string toHex(std::span<const std::uint8_t> bytes);

std::string base64Encode(std::span<const std::uint8_t> bytes);
// Standard alphabet; padding optional but, when present, the length must be a multiple of 4.
// Anything else (blanks, line breaks, URL-safe letters) is refused with nothing.
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

namespace Net {
// Every byte outside A-Z a-z 0-9 - . _ ~ becomes %XX (upper-case hex), a blank too.
std::string percentEncode(std::string_view text);
}  // namespace Net

}  // namespace QV::Core

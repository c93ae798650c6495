#pragma once
// FNV-1a, 32 bits: a short, stable fingerprint of a text for version stamps and bucket keys.
// Not a content hash (use sha256 for that): collisions are easy to make on purpose.

#include <cstdint>
#include <string_view>

namespace QV::Core {

// Offset basis 0x811c9dc5, prime 0x01000193, over the text's bytes in order.
std::uint32_t fnv1a32(std::string_view text) noexcept;

}  // namespace QV::Core

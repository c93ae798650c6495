#pragma once
// Reads two-dimensional little-endian WKB of the six simple types into the system's geometry.
// Bytes come from files and stores other people can hand us, so every count is checked against
// the bytes left before anything is allocated, and collections nest at most 8 levels below the
// top geometry. A failed read answers no geometry at all.

#include <cstdint>
#include <span>

#include "core/Error.hpp"
#include "core/Geometry.hpp"

namespace QV::Core::Import {

// Deepest collection member accepted (the top geometry is depth 0).
inline constexpr int kMaxWkbDepth = 8;

// One complete geometry that must use every byte. Refused: big-endian byte order, type codes
// other than 1-6 (Z/M/ZM, GeometryCollection, extended codes), truncation, trailing bytes.
// Collections are flattened into the top geometry's kind. Failures: code 7 (Parse), "parseWkb".
Core::Result<Geom::Geometry> parseWkb(std::span<const std::uint8_t> wkb);

}  // namespace QV::Core::Import

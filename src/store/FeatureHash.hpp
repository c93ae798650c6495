#pragma once
// The three SHA-256 hashes by which a change of a feature is recognised. The content hash is
// stored in the feature's row and in the host element's user data, so the bytes hashed here are
// a stored format, fixed byte for byte.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/AttributeMap.hpp"
#include "core/Geometry.hpp"

namespace QV::Store::FeatureHash {

using Hash = std::array<std::uint8_t, 32>;

// SHA-256 of a CBOR map of the non-null attributes in map order: texts as text strings, integers
// in the shortest head, reals always as float64 (0xFB), booleans F5/F4, dates as "YYYY-MM-DD".
Hash attrHash(const Core::Model::AttributeMap& attributes);

// SHA-256 of the geometry hash, the attribute hash and the layer name's bytes, in that order.
Hash contentHash(const Hash& geometryHash, const Hash& attributeHash, std::string_view layer);

// The content hash of a feature's three parts (an empty geometry hashes its empty WKB).
Hash compute(const Core::Geom::Geometry& geometry, const Core::Model::AttributeMap& attributes,
             std::string_view layer);

// Year width 4, month and day width 2, each with zeroPadded.
std::string dateText(const Core::Model::Date& date);

// Decimal text, then '0' put at the very front until it is `width` long: -5 at width 4 is "00-5".
std::string zeroPadded(std::int32_t value, int width);

}  // namespace QV::Store::FeatureHash

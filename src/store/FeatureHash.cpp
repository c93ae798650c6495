#include "store/FeatureHash.hpp"

#include <cstring>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/Cbor.hpp"
#include "core/Digest.hpp"

namespace QV::Store::FeatureHash {

Hash attrHash(const Core::Model::AttributeMap& attributes) {
    std::uint64_t count = 0;
    for (const auto& [name, value] : attributes)
        if (Core::Model::kindOf(value) != Core::Model::AttributeKind::Null) ++count;

    Cbor::Writer w;
    w.beginMap(count);
    for (const auto& [name, value] : attributes) {
        if (Core::Model::kindOf(value) == Core::Model::AttributeKind::Null) continue;
        w.writeText(name);
        std::visit(
            [&w](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::string>) w.writeText(v);
                else if constexpr (std::is_same_v<T, std::int64_t>) w.writeInt(v);
                else if constexpr (std::is_same_v<T, double>) w.writeDouble(v);
                else if constexpr (std::is_same_v<T, bool>) w.writeBool(v);
                else if constexpr (std::is_same_v<T, Core::Model::Date>) w.writeText(dateText(v));
            },
            value);
    }
    const std::vector<std::uint8_t> bytes = w.take();
    return Core::sha256(bytes);
}

Hash contentHash(const Hash& geometryHash, const Hash& attributeHash, std::string_view layer) {
    std::vector<std::uint8_t> buf;
    buf.reserve(64 + layer.size());
    buf.insert(buf.end(), geometryHash.begin(), geometryHash.end());
    buf.insert(buf.end(), attributeHash.begin(), attributeHash.end());
    buf.insert(buf.end(), layer.begin(), layer.end());
    return Core::sha256(buf);
}

Hash compute(const Core::Geom::Geometry& geometry, const Core::Model::AttributeMap& attributes,
             std::string_view layer) {
    return contentHash(Core::Model::geometryHash(geometry), attrHash(attributes), layer);
}

std::string dateText(const Core::Model::Date& date) {
    return zeroPadded(date.year, 4) + "-" + zeroPadded(date.month, 2) + "-" + zeroPadded(date.day, 2);
}

std::string zeroPadded(std::int32_t value, int width) {
    std::string text = std::to_string(value);
    if (width > 0 && text.size() < static_cast<std::size_t>(width))
        text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
    return text;
}

}  // namespace QV::Store::FeatureHash

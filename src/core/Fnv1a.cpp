#include "core/Fnv1a.hpp"

namespace QV::Core {

std::uint32_t fnv1a32(std::string_view text) noexcept {
    std::uint32_t hash = 0x811c9dc5u;
    for (const char c : text) {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 0x01000193u;
    }
    return hash;
}

}  // namespace QV::Core

#include "core/Randare.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace QV::Core::Randare {

double DistantaIntre(const Punct3& a, const Punct3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

double AzimutIntre(const Punct3& a, const Punct3& b) {
    if (DistantaIntre(a, b) < 0.001) return 0;
    double deg = std::fmod(std::atan2(a.y - b.y, a.x - b.x) * 180.0 / std::numbers::pi, 360.0);
    if (deg < 0) deg += 360.0;
    // fmod of a tiny negative angle plus 360 rounds to 360 itself.
    return deg >= 360.0 ? 0.0 : deg;
}

std::int32_t CadreLaSecundaValide(std::int32_t cadre) { return std::clamp<std::int32_t>(cadre, 1, 60); }

std::int64_t MomentulCadrului(std::int32_t cadre, std::int64_t index) {
    return index * 10'000'000 / std::max<std::int32_t>(cadre, 1);
}

std::int32_t InaltimePentruLatime(std::int32_t sw, std::int32_t sh, std::int32_t w) {
    std::int64_t h;
    if (sw <= 0 || sh <= 0)
        h = static_cast<std::int64_t>(w) * 9 / 16;
    else
        h = static_cast<std::int64_t>(sh) * w / sw;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(h, 1, INT32_MAX));
}

}  // namespace QV::Core::Randare

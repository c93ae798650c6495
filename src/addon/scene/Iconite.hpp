#pragma once
// The 33 built-in vector icons of the custom palettes, as polylines in unit coordinates (0 to 1
// across the icon's rectangle, y downwards), stroked by the renderer.

#include <cstdint>
#include <vector>

#include "addon/scene/ScenaPal.hpp"

namespace QV::AcBridge {

using FormaIconita = std::vector<std::vector<PunctF>>;

inline constexpr std::int32_t kNumarIconite = 33;

// The icon's polylines; empty for a number outside 0 to 32.
FormaIconita FormaIconitei(std::int32_t iconita);

namespace detail {
// Cuts polylines into dashes 1.6 units long with gaps of 2.2, the phase running on across
// segments and corners of one polyline; a trailing partial dash is kept.
FormaIconita Intrerupta(const std::vector<PunctF>& linie);
}  // namespace detail

}  // namespace QV::AcBridge

#include "addon/scene/VedereImagine.hpp"

#include <algorithm>

namespace QV::AcBridge {

namespace {

// One axis of the fit: centred where the image fits, else panned and clamped so that the frame
// stays covered.
float asezaPeAxa(float start, float cadru, float desenat, float pan) {
    if (cadru >= desenat) return start + (cadru - desenat) / 2;
    return std::min(std::max(start + cadru / 2 - desenat * pan, start + cadru - desenat), start);
}

}  // namespace

Dreptunghi DreptunghiulImaginii(const StareVedereImagine& stare, const Dreptunghi& cadru, std::int32_t imagine) {
    const auto it = stare.dimensiuni.find(imagine);
    if (it == stare.dimensiuni.end()) return cadru;
    const auto [iw, ih] = it->second;
    if (iw <= 0 || ih <= 0) return cadru;
    const float s = std::min(cadru.latime / static_cast<float>(iw), cadru.inaltime / static_cast<float>(ih)) *
                    std::max(stare.zoom, 1.0f);
    const float w = s * static_cast<float>(iw);
    const float h = s * static_cast<float>(ih);
    return Dreptunghi{asezaPeAxa(cadru.x, cadru.latime, w, stare.panX), asezaPeAxa(cadru.y, cadru.inaltime, h, stare.panY),
                      w, h};
}

}  // namespace QV::AcBridge

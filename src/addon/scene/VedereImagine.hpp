#pragma once
// Where an image lies in a zoomable image view (render previews and gallery): fitted into its
// frame, zoomed, and panned when larger than the frame.

#include <cstdint>
#include <map>
#include <utility>

#include "addon/scene/ScenaPal.hpp"

namespace QV::AcBridge {

// Owned and filled by the image views.
struct StareVedereImagine {
    float zoom = 1;     // taken as at least 1
    float panX = 0.5f;  // the fraction of the image's extent shown at the frame's centre
    float panY = 0.5f;
    std::map<std::int32_t, std::pair<std::int32_t, std::int32_t>> dimensiuni;  // image → width, height in pixels
};

// The rectangle the image `imagine` is drawn in; the frame itself for an image of unknown size.
Dreptunghi DreptunghiulImaginii(const StareVedereImagine& stare, const Dreptunghi& cadru, std::int32_t imagine);

}  // namespace QV::AcBridge

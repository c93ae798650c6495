#pragma once
// The plan shapes of any element: the kind name of an element type, and how a drawn arc becomes
// a line of points.

#include <cstdint>
#include <string_view>

#include "core/Geometry.hpp"

namespace QV::AcBridge {

struct TipForma {
    std::string_view tip;   // "wall", "zone" … or "other"
    bool suprafata = false; // slabs, roofs, meshes, zones and fills
};

// From the host's element type number.
TipForma TipulFormei(std::int16_t hostType);

// The arc from `begin` to `end` (radians; a smaller end is taken one turn further) or the whole
// circle, as a LineString of ⌈sweep · 32 / 2π⌉ segments, at least 4.
Core::Geom::Geometry ArcCaLinie(double cx, double cy, double radius, double begin, double end, bool wholeCircle);

}  // namespace QV::AcBridge

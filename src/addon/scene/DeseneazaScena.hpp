#pragma once
// Turns a scene into pixels on the host's drawing context of a palette canvas, element by element
// in list order, in a single pass.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "addon/scene/ScenaPal.hpp"
#include "addon/scene/TextPaleta.hpp"

namespace QV::Host {
class DrawingContext;
}

namespace QV::AcBridge {

// A picture the image views hand to the renderer: PNG bytes and their pixel size, read once.
struct ImaginePng {
    std::vector<std::uint8_t> png;
    std::int32_t latime = 0;
    std::int32_t inaltime = 0;

    // Nothing when the bytes are no PNG.
    static std::optional<ImaginePng> DinPng(std::vector<std::uint8_t> octeti);
};

// The picture of an image number, or null when there is none (yet). May be an empty function.
using FurnizorImagini = std::function<const ImaginePng*(std::int32_t)>;

void DeseneazaScena(Host::DrawingContext& context, const ScenaPal& scena, const MasuraText& masura,
                    const FurnizorImagini& imagini);

// The outline of a rectangle with arc corners: 28 points, 7 per corner, clockwise on screen from
// the top-left arc; the radius is clamped to half the width and height.
std::vector<PunctF> PoligonRotunjit(const Dreptunghi& d, float raza);

}  // namespace QV::AcBridge

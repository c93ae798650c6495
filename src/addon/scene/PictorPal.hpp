#pragma once
// The painter through which a scene build adds elements and zones. It lives on the stack of one
// build, holds references to the scene, the palette's theme, its text measure and its mouse state,
// and owns nothing. Calling order is painting order.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "addon/scene/ScenaPal.hpp"
#include "addon/scene/TemaPaleta.hpp"
#include "addon/scene/TextPaleta.hpp"

namespace QV::AcBridge {

class PictorPal {
public:
    PictorPal(ScenaPal& s, const TemaPaleta& t, const MasuraText& m, const MouseGhid& mg)
        : scena(s), tema(t), masura(m), mouse(mg) {}

    void Umple(const Dreptunghi& d, Culoare culoare, float raza);
    void Contur(const Dreptunghi& d, Culoare culoare, float raza);
    // Width or height may come out negative or zero.
    void Linie(float x1, float y1, float x2, float y2, Culoare culoare);
    // Nothing for an empty text; a text wider than the rectangle less 3 pixels is cut with "…".
    void Text(const Dreptunghi& d, std::string_view text, FontPaleta font, Culoare culoare, std::int32_t aliniere);
    void Iconita(const Dreptunghi& d, std::int32_t iconita, Culoare culoare, float grosime);
    // A filled 24-point polygon.
    void Disc(float cx, float cy, float r, Culoare culoare);
    // A pill 22 pixels high with an optional colour dot and a label; with `spreStanga` it ends at x.
    // A non-empty key adds a zone that hover and click hit testing never see (it has no `tinta`),
    // kept for its tooltip. Answers the chip's width.
    float Eticheta(float x, float y, std::string_view eticheta, bool spreStanga, const std::optional<Culoare>& punct,
                   std::string_view cheie, std::string_view sfat);
    void adaugaZona(std::string_view cheie, const Dreptunghi& d, bool activ, bool tinta);

    ScenaPal& scena;
    const TemaPaleta& tema;
    const MasuraText& masura;
    const MouseGhid& mouse;
};

}  // namespace QV::AcBridge

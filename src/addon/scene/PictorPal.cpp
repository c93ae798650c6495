#include "addon/scene/PictorPal.hpp"

#include <cmath>

namespace QV::AcBridge {

namespace {

ElementScena element(TipElement tip, const Dreptunghi& d, Culoare culoare) {
    ElementScena e;
    e.tip = tip;
    e.dreptunghi = d;
    e.culoare = culoare;
    return e;
}

constexpr float kDoiPi = 6.2831855f;
constexpr int kPuncteDisc = 24;
constexpr float kInaltimeEticheta = 22;

}  // namespace

void PictorPal::Umple(const Dreptunghi& d, Culoare culoare, float raza) {
    auto& e = scena.elemente.emplace_back(element(TipElement::Umplere, d, culoare));
    e.raza = raza;
}

void PictorPal::Contur(const Dreptunghi& d, Culoare culoare, float raza) {
    auto& e = scena.elemente.emplace_back(element(TipElement::Contur, d, culoare));
    e.raza = raza;
}

void PictorPal::Linie(float x1, float y1, float x2, float y2, Culoare culoare) {
    scena.elemente.emplace_back(element(TipElement::Linie, Dreptunghi{x1, y1, x2 - x1, y2 - y1}, culoare));
}

void PictorPal::Text(const Dreptunghi& d, std::string_view text, FontPaleta font, Culoare culoare,
                     std::int32_t aliniere) {
    if (text.empty()) return;
    auto& e = scena.elemente.emplace_back(element(TipElement::Text, d, culoare));
    e.text = ScurteazaTextul(text, font, d.latime - 3, masura);
    e.font = font;
    e.aliniere = aliniere;
}

void PictorPal::Iconita(const Dreptunghi& d, std::int32_t iconita, Culoare culoare, float grosime) {
    auto& e = scena.elemente.emplace_back(element(TipElement::Iconita, d, culoare));
    e.iconita = iconita;
    e.grosime = grosime;
}

void PictorPal::Disc(float cx, float cy, float r, Culoare culoare) {
    auto& e = scena.elemente.emplace_back(element(TipElement::Poligon, Dreptunghi{cx - r, cy - r, 2 * r, 2 * r}, culoare));
    e.puncte.reserve(kPuncteDisc);
    for (int i = 0; i < kPuncteDisc; ++i) {
        const float a = kDoiPi * static_cast<float>(i) / static_cast<float>(kPuncteDisc);
        e.puncte.push_back(PunctF{cx + r * std::cos(a), cy + r * std::sin(a)});
    }
}

float PictorPal::Eticheta(float x, float y, std::string_view eticheta, bool spreStanga,
                          const std::optional<Culoare>& punct, std::string_view cheie, std::string_view sfat) {
    const float tw = masura(eticheta, FontPaleta::MicBold);
    float w = tw + 3 + 18;
    if (punct) w += 14;
    if (spreStanga) x -= w;
    Umple(Dreptunghi{x, y, w, kInaltimeEticheta}, tema.fundalEticheta, 11);
    float tx = x + 9;
    if (punct) {
        Disc(x + 13, y + 11, 4, *punct);
        tx += 14;
    }
    Text(Dreptunghi{tx, y, tw + 3, kInaltimeEticheta}, eticheta, FontPaleta::MicBold, tema.textEticheta, 0);
    if (!cheie.empty()) {
        scena.zone.push_back(ZonaScena{std::string(cheie), Dreptunghi{x, y, w, kInaltimeEticheta}, true, false,
                                       std::string(sfat)});
    }
    return w;
}

void PictorPal::adaugaZona(std::string_view cheie, const Dreptunghi& d, bool activ, bool tinta) {
    scena.zone.push_back(ZonaScena{std::string(cheie), d, activ, tinta, {}});
}

}  // namespace QV::AcBridge

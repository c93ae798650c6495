#include "addon/scene/DeseneazaScena.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "addon/scene/Iconite.hpp"
#include "addon/scene/detail/FonturiGazda.hpp"
#include "addon/scene/detail/Utf8.hpp"
#include "api/Drawing.hpp"
#include "core/ImageSize.hpp"

namespace QV::AcBridge {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTreiPiPeDoi = 4.712389f;
constexpr float kPiPeDoi = 1.5707963f;
constexpr float kPasArc = kPi / 12.0f;
constexpr int kLineCapDrept = 0;
constexpr int kLineCapRotund = 1;

Host::Rgba rgba(Culoare c, std::uint8_t a = 255) { return Host::Rgba{c.r, c.g, c.b, a}; }

std::vector<Host::Coord> coordonate(const std::vector<PunctF>& puncte) {
    std::vector<Host::Coord> out;
    out.reserve(puncte.size());
    for (const auto& p : puncte) out.push_back({p.x, p.y});
    return out;
}

void plin(Host::DrawingContext& dc, const std::vector<PunctF>& puncte, Host::Rgba c, Host::Coord de, Host::Coord la) {
    dc.polygon(coordonate(puncte), c, c, de, la);
}

void traseuInchis(Host::DrawingContext& dc, const std::vector<PunctF>& puncte) {
    if (puncte.empty()) return;
    dc.moveTo(puncte.front().x, puncte.front().y);
    for (std::size_t i = 1; i < puncte.size(); ++i) dc.lineTo(puncte[i].x, puncte[i].y);
    dc.lineTo(puncte.front().x, puncte.front().y);
}

void traseuDeschis(Host::DrawingContext& dc, const std::vector<PunctF>& puncte) {
    dc.moveTo(puncte.front().x, puncte.front().y);
    for (std::size_t i = 1; i < puncte.size(); ++i) dc.lineTo(puncte[i].x, puncte[i].y);
}

// Built once: scenes draw the same few icons on every repaint.
const FormaIconita& formaDinCache(std::int32_t iconita) {
    static const std::array<FormaIconita, kNumarIconite> forme = [] {
        std::array<FormaIconita, kNumarIconite> a;
        for (std::int32_t i = 0; i < kNumarIconite; ++i) a[static_cast<std::size_t>(i)] = FormaIconitei(i);
        return a;
    }();
    static const FormaIconita nimic;
    if (iconita < 0 || iconita >= kNumarIconite) return nimic;
    return forme[static_cast<std::size_t>(iconita)];
}

void umplere(Host::DrawingContext& dc, const ElementScena& e) {
    const auto& d = e.dreptunghi;
    if (e.raza <= 0) {
        dc.fillRect(d.x, d.y, d.x + d.latime, d.y + d.inaltime, rgba(e.culoare, e.alfa));
        return;
    }
    plin(dc, PoligonRotunjit(d, e.raza), rgba(e.culoare, e.alfa), {d.x, d.y}, {d.x, d.y + d.inaltime});
    if (e.alfa == 255) {
        // An opaque fill gets an edge of its own colour, so that its arcs look as smooth as an outline.
        dc.setForeColour(rgba(e.culoare));
        dc.setLineWidth(1);
        traseuInchis(dc, PoligonRotunjit({d.x + 0.5f, d.y + 0.5f, d.latime - 1, d.inaltime - 1}, e.raza));
    }
}

void contur(Host::DrawingContext& dc, const ElementScena& e) {
    const auto& d = e.dreptunghi;
    dc.setForeColour(rgba(e.culoare));
    dc.setLineWidth(1);
    traseuInchis(dc, PoligonRotunjit({d.x + 0.5f, d.y + 0.5f, d.latime - 1, d.inaltime - 1}, e.raza));
}

void linie(Host::DrawingContext& dc, const ElementScena& e) {
    const auto& d = e.dreptunghi;
    // A one-pixel line on a pixel boundary would spread over two pixel rows.
    const float dx = std::fabs(d.latime) < 0.01f ? 0.5f : 0.0f;
    const float dy = std::fabs(d.inaltime) < 0.01f ? 0.5f : 0.0f;
    dc.setForeColour(rgba(e.culoare));
    dc.setLineWidth(1);
    dc.moveTo(d.x + dx, d.y + dy);
    dc.lineTo(d.x + d.latime + dx, d.y + d.inaltime + dy);
}

void text(Host::DrawingContext& dc, const ElementScena& e, const MasuraText& masura) {
    const auto& d = e.dreptunghi;
    float start = d.x;
    if (e.aliniere != 0) {
        const float tw = masura(e.text, e.font);
        start = e.aliniere == 1 ? std::max(d.x + (d.latime - tw) * 0.5f, d.x) : std::max(d.x + d.latime - tw - 1, d.x);
    }
    const std::string valid = detail::Utf8Valid(e.text);
    if (e.font == FontPaleta::Titlu) {
        const auto stil = detail::StilTitlu();
        const auto m = dc.measureText(valid, stil.marime, stil.bold);
        dc.drawText(valid, stil.marime, stil.bold, start, d.y + (d.inaltime + m.ascent - m.descent) * 0.5,
                    rgba(e.culoare));
        return;
    }
    // Single-line text, vertically centred and kept inside its rectangle.
    const double stanga = std::floor(start), sus = std::floor(d.y);
    const double dreapta = std::ceil(d.x + d.latime), jos = std::ceil(d.y + d.inaltime);
    const auto stil = detail::StilPentru(e.font);
    const auto m = dc.measureText(valid, stil.marime, stil.bold);
    dc.saveClip();
    dc.clipToRect(stanga, sus, dreapta, jos);
    dc.drawText(valid, stil.marime, stil.bold, stanga, sus + ((jos - sus) + m.ascent - m.descent) * 0.5,
                rgba(e.culoare));
    dc.restoreClip();
}

void iconita(Host::DrawingContext& dc, const ElementScena& e) {
    const auto& d = e.dreptunghi;
    dc.setForeColour(rgba(e.culoare));
    dc.setLineWidth(e.grosime);
    dc.setLineCap(kLineCapDrept);
    for (const auto& l : formaDinCache(e.iconita)) {
        if (l.size() < 2) continue;
        dc.moveTo(d.x + d.latime * l[0].x, d.y + d.inaltime * l[0].y);
        for (std::size_t i = 1; i < l.size(); ++i) dc.lineTo(d.x + d.latime * l[i].x, d.y + d.inaltime * l[i].y);
    }
    dc.setLineCap(kLineCapRotund);
    dc.setLineWidth(1);
}

void polilinie(Host::DrawingContext& dc, const ElementScena& e) {
    if (e.puncte.size() < 2) return;
    dc.setForeColour(rgba(e.culoare));
    dc.setLineWidth(e.grosime);
    dc.setLineCap(kLineCapDrept);
    traseuDeschis(dc, e.puncte);
    dc.setLineCap(kLineCapRotund);
    dc.setLineWidth(1);
}

void poligon(Host::DrawingContext& dc, const ElementScena& e) {
    if (e.puncte.size() < 3) return;
    const auto& d = e.dreptunghi;
    plin(dc, e.puncte, rgba(e.culoare), {d.x, d.y}, {d.x, d.y + std::max(d.inaltime, 1.0f)});
    if (e.areContur) {
        dc.setForeColour(rgba(e.culoare2));
        dc.setLineWidth(1);
        dc.setLineCap(kLineCapDrept);
        traseuInchis(dc, e.puncte);
        dc.setLineCap(kLineCapRotund);
    }
}

void imagine(Host::DrawingContext& dc, const ElementScena& e, const FurnizorImagini& imagini) {
    const auto& d = e.dreptunghi;
    dc.fillRect(d.x, d.y, d.x + d.latime, d.y + d.inaltime, rgba(e.culoare));
    const Dreptunghi potrivire = e.continut.latime > 0 ? e.continut : d;
    const ImaginePng* img = imagini ? imagini(e.imagine) : nullptr;
    if (img != nullptr && img->latime > 0 && img->inaltime > 0) {
        const double iw = img->latime, ih = img->inaltime;
        const double cw = potrivire.latime, ch = potrivire.inaltime;
        const double s = std::max(ch / ih, cw / iw);  // the image covers the fit rectangle
        dc.saveClip();
        dc.clipToRect(std::min(d.x, d.x + d.latime), std::min(d.y, d.y + d.inaltime), std::max(d.x, d.x + d.latime),
                      std::max(d.y, d.y + d.inaltime));
        // A picture that does not decode leaves the background, as a missing one does.
        (void)dc.drawPng(img->png, (cw - iw * s) * 0.5 + potrivire.x, (ch - ih * s) * 0.5 + potrivire.y, s);
        dc.restoreClip();
    }
    if (e.umbra > 0) {
        constexpr std::array<std::uint8_t, 4> kOpacitati{30, 70, 110, 150};
        const float banda = e.umbra / 4;
        for (std::size_t k = 0; k < kOpacitati.size(); ++k) {
            const float sus = d.y + d.inaltime - e.umbra + banda * static_cast<float>(k);
            dc.fillRect(d.x, sus, d.x + d.latime, sus + banda, Host::Rgba{0, 0, 0, kOpacitati[k]});
        }
    }
    const float r = std::max(0.0f, std::min({e.raza, d.latime / 2, d.inaltime / 2}));
    if (r <= 0) return;
    struct Colt {
        PunctF colt, centru;
        float start;
    };
    const std::array<Colt, 4> colturi{{
        {{d.x, d.y}, {d.x + r, d.y + r}, kPi},
        {{d.x + d.latime, d.y}, {d.x + d.latime - r, d.y + r}, kTreiPiPeDoi},
        {{d.x + d.latime, d.y + d.inaltime}, {d.x + d.latime - r, d.y + d.inaltime - r}, 0.0f},
        {{d.x, d.y + d.inaltime}, {d.x + r, d.y + d.inaltime - r}, kPiPeDoi},
    }};
    for (const auto& c : colturi) {
        std::vector<PunctF> masca{c.colt};
        for (int k = 0; k <= 6; ++k) {
            const float a = c.start + static_cast<float>(k) * kPasArc;
            masca.push_back({c.centru.x + r * std::cos(a), c.centru.y + r * std::sin(a)});
        }
        masca.push_back(c.colt);
        plin(dc, masca, rgba(e.culoare2), {c.colt.x, c.colt.y}, {c.centru.x, c.centru.y});
    }
}

}  // namespace

std::optional<ImaginePng> ImaginePng::DinPng(std::vector<std::uint8_t> octeti) {
    const auto marime = Core::imageSizeFromPng(octeti);
    if (!marime) return std::nullopt;
    return ImaginePng{std::move(octeti), marime->width, marime->height};
}

std::vector<PunctF> PoligonRotunjit(const Dreptunghi& d, float raza) {
    const float r = std::max(0.0f, std::min({raza, d.latime / 2, d.inaltime / 2}));
    const std::array<std::pair<PunctF, float>, 4> arce{{
        {{d.x + r, d.y + r}, kPi},
        {{d.x + d.latime - r, d.y + r}, kTreiPiPeDoi},
        {{d.x + d.latime - r, d.y + d.inaltime - r}, 0.0f},
        {{d.x + r, d.y + d.inaltime - r}, kPiPeDoi},
    }};
    std::vector<PunctF> puncte;
    puncte.reserve(28);
    for (const auto& [centru, start] : arce) {
        for (int k = 0; k <= 6; ++k) {
            const float a = start + static_cast<float>(k) * kPasArc;
            puncte.push_back({centru.x + r * std::cos(a), centru.y + r * std::sin(a)});
        }
    }
    return puncte;
}

void DeseneazaScena(Host::DrawingContext& context, const ScenaPal& scena, const MasuraText& masura,
                    const FurnizorImagini& imagini) {
    context.setAntialias(true);
    for (const auto& e : scena.elemente) {
        switch (e.tip) {
            case TipElement::Umplere: umplere(context, e); break;
            case TipElement::Contur: contur(context, e); break;
            case TipElement::Linie: linie(context, e); break;
            case TipElement::Text: text(context, e, masura); break;
            case TipElement::Iconita: iconita(context, e); break;
            case TipElement::Polilinie: polilinie(context, e); break;
            case TipElement::Poligon: poligon(context, e); break;
            case TipElement::Imagine: imagine(context, e, imagini); break;
            default: break;
        }
    }
}

}  // namespace QV::AcBridge

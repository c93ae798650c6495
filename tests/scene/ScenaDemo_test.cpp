#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "addon/scene/DeseneazaScena.hpp"
#include "addon/scene/MasurareText.hpp"
#include "addon/scene/PictorPal.hpp"
#include "api/Drawing.hpp"
#include "core/ImageSize.hpp"
#include "support/TestSupport.hpp"

// A small palette drawn through the painter and the renderer: at known points of the demo, the
// colours its layout puts there (worked out here, not read from an earlier picture); then the
// whole picture compared with one checked by eye. QV_UPDATE_GOLDEN=1 writes that picture anew
// (look at it before keeping it).

namespace QV::AcBridge {
namespace {

constexpr int kLatime = 360;
constexpr int kInaltime = 330;

std::vector<std::uint8_t> gradientPicture() {
    QV::Test::TempDir dir;
    Host::DrawingContext dc(60, 40);
    dc.polygon({{0, 0}, {60, 0}, {60, 40}, {0, 40}}, {40, 90, 160, 255}, {230, 170, 60, 255}, {0, 0}, {60, 40});
    dc.fillRect(10, 22, 26, 34, {30, 120, 60, 255});
    dc.fillRect(34, 16, 52, 34, {200, 60, 50, 255});
    EXPECT_EQ(Host::kOk, dc.writePng(dir / "g.png"));
    const auto bytes = QV::Test::readFile(dir / "g.png");
    return {bytes.begin(), bytes.end()};
}

ScenaPal demoScene(const TemaPaleta& t, const MasuraText& masura, const MouseGhid& mouse) {
    ScenaPal s;
    s.latime = kLatime;
    s.inaltime = kInaltime;
    PictorPal p(s, t, masura, mouse);
    p.Umple({0, 0, kLatime, kInaltime}, t.fundalPanou, 0);

    // Header: title and a row of chips.
    p.Text({12, 8, 220, 26}, "Zone și linii", FontPaleta::Titlu, t.text, 0);
    float x = 12;
    x += p.Eticheta(x, 38, "PUZ", false, t.succes, "plan", "Tipul planului") + 6;
    x += p.Eticheta(x, 38, "UTR 3", false, std::nullopt, "", "") + 6;
    p.Eticheta(kLatime - 12, 38, "Nou", true, t.avertizare, "", "");

    // A card with its shadow, two rows and a separator.
    const Dreptunghi card{12, 70, 336, 96};
    p.Umple({card.x + 1, card.y + 3, card.latime, card.inaltime}, t.umbraCard, 8);
    p.Umple(card, t.fundalCard, 8);
    p.Contur(card, t.margine, 8);
    p.Umple({card.x + 1, card.y + 1, card.latime - 2, 46}, t.umplereSubCursor, 7);  // the hovered row
    p.Iconita({24, 84, 18, 18}, 0, t.succes, 2);
    p.Text({50, 80, 280, 26}, "Validare reușită", FontPaleta::Normal, t.text, 0);
    p.Linie(card.x + 8, card.y + 48, card.x + card.latime - 8, card.y + 48, t.separator);
    p.Iconita({24, 130, 18, 18}, 1, t.avertizare, 1.5f);
    p.Text({50, 126, 220, 26}, "Un text foarte lung care nu încape deloc în rândul lui", FontPaleta::Mic, t.textSecundar, 0);
    p.Text({270, 126, 70, 26}, "12 ore", FontPaleta::MicBold, t.textEstompat, 2);

    // Buttons: strong, disabled, outlined.
    p.Umple({12, 176, 110, 30}, mouse.subCursor == "aplica" ? t.umplereTareApasata : t.umplereTare, 6);
    p.Text({12, 176, 110, 30}, "Aplică", FontPaleta::Bold, t.textPeUmplereTare, 1);
    p.adaugaZona("aplica", {12, 176, 110, 30}, true, true);
    p.Umple({130, 176, 100, 30}, t.umplereInactiva, 15);
    p.Text({130, 176, 100, 30}, "Inactiv", FontPaleta::Normal, t.textInactiv, 1);
    p.Contur({238, 176, 110, 30}, t.margine, 6);
    p.Text({238, 176, 110, 30}, "Renunță & ieși", FontPaleta::Normal, t.text, 1);

    // Every icon, three rows of eleven.
    for (int i = 0; i < 33; ++i) {
        const float ix = 14 + static_cast<float>(i % 11) * 22, iy = 216 + static_cast<float>(i / 11) * 22;
        p.Iconita({ix, iy, 18, 18}, i, t.text, 1.5f);
    }

    // A profile curve, a filled triangle with its outline, a disc and a translucent veil.
    ElementScena curba;
    curba.tip = TipElement::Polilinie;
    curba.culoare = t.eroare;
    curba.grosime = 2;
    for (int k = 0; k <= 20; ++k) {
        curba.puncte.push_back({258 + static_cast<float>(k) * 4.5f, 236 - 14 * std::sin(static_cast<float>(k) * 0.45f)});
    }
    s.elemente.push_back(curba);
    ElementScena triunghi;
    triunghi.tip = TipElement::Poligon;
    triunghi.dreptunghi = {262, 262, 40, 36};
    triunghi.culoare = t.fundalAvertizare;
    triunghi.culoare2 = t.avertizare;
    triunghi.areContur = true;
    triunghi.puncte = {{282, 262}, {302, 298}, {262, 298}};
    s.elemente.push_back(triunghi);
    p.Disc(330, 280, 12, t.succes);
    ElementScena val;
    val.tip = TipElement::Umplere;
    val.dreptunghi = {320, 250, 30, 30};
    val.culoare = t.contrast;
    val.alfa = 96;
    s.elemente.push_back(val);

    // An image tile with its shade band and arc corners.
    ElementScena tile;
    tile.tip = TipElement::Imagine;
    tile.dreptunghi = {262, 8, 86, 26};
    tile.culoare = t.fundalMedia;
    tile.culoare2 = t.fundalPanou;
    tile.imagine = 1;
    tile.raza = 6;
    tile.umbra = 8;
    s.elemente.push_back(tile);

    p.Text({12, 300, 336, 24}, "Pagina 1 din 3", FontPaleta::Mic, t.textEstompat, 1);
    return s;
}

Host::DrawingContext renderDemo() {
    const auto png = ImaginePng::DinPng(gradientPicture());
    EXPECT_TRUE(png.has_value());
    CacheLatimi cache;
    const MasuraText masura = [&cache](std::string_view text, FontPaleta f) { return LatimeDinCache(cache, text, f); };
    MouseGhid mouse;
    mouse.subCursor = "aplica";
    const ScenaPal s = demoScene(TemaLuminoasa(), masura, mouse);
    Host::DrawingContext dc(kLatime, kInaltime);
    DeseneazaScena(dc, s, masura, [&](std::int32_t n) { return n == 1 && png ? &*png : nullptr; });
    return dc;
}

// Points inside the demo's shapes, clear of their edges, text and icons: each has the theme colour
// the layout gives it; the translucent veil over the panel is the two colours mixed at its alpha.
TEST(ScenaDemo, putsTheLayoutsColoursAtKnownPoints) {
    const Host::DrawingContext dc = renderDemo();
    const TemaPaleta t = TemaLuminoasa();
    const auto mix = [](const Culoare& over, const Culoare& under, int alpha) {
        const auto one = [alpha](int a, int b) { return static_cast<std::uint8_t>((a * alpha + b * (255 - alpha) + 127) / 255); };
        return Culoare{one(over.r, under.r), one(over.g, under.g), one(over.b, under.b)};
    };
    struct Case {
        const char* what;
        int x, y;
        Culoare colour;
    };
    const Case cases[] = {
        {"the panel between the header and the card", 355, 62, t.fundalPanou},
        {"the card below its second row", 300, 160, t.fundalCard},
        {"the hovered row below its text", 200, 112, t.umplereSubCursor},
        {"the pressed button left of its label", 20, 200, t.umplereTareApasata},
        {"the triangle's inside", 282, 288, t.fundalAvertizare},
        {"the disc below the veil", 330, 288, t.succes},
        {"the veil over the panel", 345, 255, mix(t.contrast, t.fundalPanou, 96)},
        {"the panel under the page line", 355, 325, t.fundalPanou},
    };
    for (const Case& c : cases) {
        const auto p = dc.pixel(c.x, c.y);
        const int d = std::max({std::abs(p.r - c.colour.r), std::abs(p.g - c.colour.g), std::abs(p.b - c.colour.b)});
        EXPECT_LE(d, 3) << c.what << " at " << c.x << "," << c.y << ": " << int(p.r) << " " << int(p.g) << " " << int(p.b)
                        << " instead of " << int(c.colour.r) << " " << int(c.colour.g) << " " << int(c.colour.b);
        EXPECT_EQ(p.a, 255) << c.what;
    }
}

TEST(ScenaDemo, rendersLikeTheCheckedPicture) {
    const auto golden = QV::Test::sourceDir() / "tests/fixtures/scene/paleta-demo.png";
    const Host::DrawingContext dc = renderDemo();
    if (const char* update = std::getenv("QV_UPDATE_GOLDEN"); update != nullptr && std::string(update) == "1") {
        ASSERT_EQ(Host::kOk, dc.writePng(golden));
        GTEST_SKIP() << "wrote " << golden;
    }
    const auto bytes = QV::Test::readFile(golden);
    const std::vector<std::uint8_t> png(bytes.begin(), bytes.end());
    const auto size = Core::imageSizeFromPng(png);
    ASSERT_TRUE(size.has_value()) << golden;
    ASSERT_EQ(kLatime, size->width);
    ASSERT_EQ(kInaltime, size->height);
    Host::DrawingContext expected(kLatime, kInaltime);
    ASSERT_EQ(Host::kOk, expected.drawPng(png, 0, 0));

    // Font rasterisation may move a few edge pixels between library versions; shapes may not.
    long differing = 0;
    double sum = 0;
    for (int y = 0; y < kInaltime; ++y) {
        for (int x = 0; x < kLatime; ++x) {
            const auto a = dc.pixel(x, y), b = expected.pixel(x, y);
            const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
            sum += d;
            if (d > 48) ++differing;
        }
    }
    const long total = static_cast<long>(kLatime) * kInaltime;
    EXPECT_LE(differing, total / 500) << "pixels that differ clearly";
    EXPECT_LT(sum / static_cast<double>(total), 1.0) << "mean difference";
}

}  // namespace
}  // namespace QV::AcBridge

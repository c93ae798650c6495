#include "addon/scene/DeseneazaScena.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "addon/scene/MasurareText.hpp"
#include "api/Drawing.hpp"
#include "support/TestSupport.hpp"
#include "scene/SceneTestSupport.hpp"

namespace QV::AcBridge {
namespace {

const auto* const kFontCaches = ::testing::AddGlobalTestEnvironment(new test::FontCaches);

const MasuraText kMasura = [](std::string_view t, FontPaleta f) { return MasoaraTextul(t, f); };
const Culoare kAlb{255, 255, 255};

ElementScena element(TipElement tip, Dreptunghi d, Culoare c) {
    ElementScena e;
    e.tip = tip;
    e.dreptunghi = d;
    e.culoare = c;
    return e;
}

// Draws the elements on white and answers the context.
Host::DrawingContext draw(const std::vector<ElementScena>& elemente, const FurnizorImagini& imagini = {},
                          int w = 100, int h = 60) {
    Host::DrawingContext dc(w, h);
    dc.fillRect(0, 0, w, h, {255, 255, 255, 255});
    ScenaPal s;
    s.elemente = elemente;
    DeseneazaScena(dc, s, kMasura, imagini);
    return dc;
}

std::size_t count(const Host::DrawingContext& dc, const std::string& op) {
    return static_cast<std::size_t>(std::count(dc.recorded().begin(), dc.recorded().end(), op));
}

bool inked(const Host::DrawingContext& dc, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const auto p = dc.pixel(x, y);
            if (p.r < 200 || p.g < 200 || p.b < 200) return true;
        }
    }
    return false;
}

TEST(DeseneazaScena, fillsAreRectanglesOrArcCorneredPolygonsWithAnEdge) {
    auto translucent = element(TipElement::Umplere, {10, 10, 40, 20}, {0, 0, 200});
    translucent.alfa = 128;
    const auto dc1 = draw({translucent});
    EXPECT_EQ((std::vector<std::string>{"fillRect", "antialias on", "fillRect"}), dc1.recorded());
    const auto mid = dc1.pixel(30, 20);
    EXPECT_NEAR(127, mid.r, 2);
    EXPECT_NEAR(227, mid.b, 2);

    auto rounded = element(TipElement::Umplere, {10, 10, 40, 20}, {0, 0, 200});
    rounded.raza = 6;
    const auto dc2 = draw({rounded});
    EXPECT_EQ(1u, count(dc2, "polygon"));
    EXPECT_EQ(28u, count(dc2, "line"));  // the closed edge: 27 lines round and one back
    EXPECT_EQ(200, dc2.pixel(30, 20).b);
    EXPECT_EQ(255, dc2.pixel(10, 10).r) << "the corner is cut off";

    // A translucent rounded fill gets no edge (it would show darker than the fill).
    rounded.alfa = 100;
    EXPECT_EQ(0u, count(draw({rounded}), "line"));
}

TEST(PoligonRotunjit, clampsTheRadiusToAPill) {
    const auto pts = PoligonRotunjit({10, 10, 100, 20}, 50);
    ASSERT_EQ(28u, pts.size());
    EXPECT_NEAR(10, pts[0].x, 1e-4);  // first arc starts at angle π: the left end of the pill
    EXPECT_NEAR(20, pts[0].y, 1e-4);
    for (const auto& p : pts) {
        EXPECT_GE(p.y, 10 - 1e-4);
        EXPECT_LE(p.y, 30 + 1e-4);
    }
    const auto square = PoligonRotunjit({0, 0, 10, 10}, 0);
    for (int k = 0; k < 7; ++k) EXPECT_EQ((PunctF{0, 0}), square[static_cast<std::size_t>(k)]);
    EXPECT_NEAR(10, square[7].x, 1e-5);
}

TEST(DeseneazaScena, axisLinesSitOnPixelCentresAndDiagonalsAreNotShifted) {
    const auto dc = draw({element(TipElement::Linie, {10, 20, 40, 0}, {0, 0, 0})});
    EXPECT_EQ(0, dc.pixel(30, 20).r) << "drawn from (10, 20.5): one whole pixel row";
    EXPECT_EQ(255, dc.pixel(30, 19).r);
    EXPECT_EQ(255, dc.pixel(30, 21).r);
    const auto vertical = draw({element(TipElement::Linie, {10, 5, 0, 30}, {0, 0, 0})});
    EXPECT_EQ(0, vertical.pixel(10, 20).r);
    EXPECT_EQ(255, vertical.pixel(9, 20).r);
    // A diagonal is drawn where it is given, like the host's own line.
    const auto diag = draw({element(TipElement::Linie, {3, 0, 40, 40}, {0, 0, 0})});
    Host::DrawingContext direct(100, 60);
    direct.fillRect(0, 0, 100, 60, {255, 255, 255, 255});
    direct.setForeColour({0, 0, 0, 255});
    direct.setLineWidth(1);
    direct.moveTo(3, 0);
    direct.lineTo(43, 40);
    for (const int x : {20, 21, 22, 23, 24}) EXPECT_EQ(direct.pixel(x, 19).r, diag.pixel(x, 19).r) << x;
}

TEST(DeseneazaScena, alignedTextNeverStartsLeftOfItsRectangle) {
    auto title = element(TipElement::Text, {50, 0, 20, 30}, {0, 0, 0});
    title.font = FontPaleta::Titlu;
    title.text = "Quorvia Quorvia";
    title.aliniere = 2;
    const auto dc = draw({title}, {}, 200, 30);
    EXPECT_FALSE(inked(dc, 0, 0, 50, 30));
    EXPECT_TRUE(inked(dc, 50, 0, 70, 30));

    // A short right-aligned text ends one pixel before the rectangle's right edge.
    auto right = element(TipElement::Text, {0, 0, 100, 30}, {0, 0, 0});
    right.text = "ab";
    right.aliniere = 2;
    const auto dc2 = draw({right}, {}, 100, 30);
    const int tw = static_cast<int>(std::ceil(MasoaraTextul("ab", FontPaleta::Normal)));
    EXPECT_FALSE(inked(dc2, 0, 0, 99 - tw - 1, 30));
    EXPECT_TRUE(inked(dc2, 99 - tw, 0, 99, 30));
}

TEST(DeseneazaScena, textStaysInsideItsRectangle) {
    auto t = element(TipElement::Text, {10, 10, 30, 20}, {0, 0, 0});
    t.text = "WWWWWWWWWWWW";
    const auto dc = draw({t});
    EXPECT_TRUE(inked(dc, 10, 10, 40, 30));
    EXPECT_FALSE(inked(dc, 40, 0, 100, 60));
}

TEST(DeseneazaScena, malformedTextDoesNotStopTheDrawing) {
    auto bad = element(TipElement::Text, {0, 0, 100, 20}, {0, 0, 0});
    bad.text = "a\xFF\xC3(b";
    const auto dc = draw({bad, element(TipElement::Umplere, {0, 30, 100, 30}, {0, 200, 0})});
    EXPECT_TRUE(inked(dc, 0, 0, 100, 20));
    EXPECT_EQ(200, dc.pixel(50, 45).g);
    EXPECT_GT(MasoaraTextul("a\xFF\xC3(b", FontPaleta::Normal), 0);
}

TEST(DeseneazaScena, elementsThatCannotBeDrawnLeaveNothing) {
    auto unknown = element(static_cast<TipElement>(99), {0, 0, 50, 50}, {0, 0, 0});
    auto icon = element(TipElement::Iconita, {0, 0, 50, 50}, {0, 0, 0});
    icon.iconita = 33;
    auto polyline = element(TipElement::Polilinie, {0, 0, 50, 50}, {0, 0, 0});
    polyline.puncte = {{1, 1}};
    auto polygon = element(TipElement::Poligon, {0, 0, 50, 50}, {0, 0, 0});
    polygon.puncte = {{1, 1}, {40, 40}};
    for (const auto& e : {unknown, icon, polyline, polygon}) {
        const auto dc = draw({e});
        EXPECT_EQ(0u, count(dc, "line") + count(dc, "polygon")) << static_cast<int>(e.tip);
        EXPECT_FALSE(inked(dc, 0, 0, 100, 60)) << static_cast<int>(e.tip);
    }
}

TEST(DeseneazaScena, iconsAndPolylinesAreStrokedAndPolygonsFilledWithTheirOutline) {
    auto icon = element(TipElement::Iconita, {0, 0, 40, 40}, {0, 0, 0});
    icon.iconita = 31;  // cross
    icon.grosime = 3;
    const auto dc = draw({icon});
    EXPECT_EQ(2u, count(dc, "line"));
    EXPECT_EQ(0, dc.pixel(20, 20).r);

    auto poly = element(TipElement::Poligon, {10, 10, 40, 40}, {0, 150, 0});
    poly.puncte = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
    poly.areContur = true;
    poly.culoare2 = {200, 0, 0};
    const auto dc2 = draw({poly});
    EXPECT_EQ(150, dc2.pixel(30, 30).g);
    EXPECT_EQ(4u, count(dc2, "line"));
    EXPECT_NEAR(227, dc2.pixel(30, 9).r, 3) << "the outline straddles the edge";
    EXPECT_NEAR(127, dc2.pixel(30, 9).g, 3);
}

// A 2 × 1 PNG: red on the left, blue on the right.
std::vector<std::uint8_t> twoPixelPng() {
    QV::Test::TempDir dir;
    Host::DrawingContext dc(2, 1);
    dc.fillRect(0, 0, 1, 1, {255, 0, 0, 255});
    dc.fillRect(1, 0, 2, 1, {0, 0, 255, 255});
    EXPECT_EQ(Host::kOk, dc.writePng(dir / "p.png"));
    const auto bytes = QV::Test::readFile(dir / "p.png");
    return {bytes.begin(), bytes.end()};
}

TEST(DeseneazaScena, imagesCoverTheirRectangleInsideTheClip) {
    const auto img = ImaginePng::DinPng(twoPixelPng());
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(2, img->latime);
    const FurnizorImagini furnizor = [&](std::int32_t n) { return n == 7 ? &*img : nullptr; };
    auto e = element(TipElement::Imagine, {20, 10, 40, 40}, {0, 100, 0});
    e.imagine = 7;
    const auto dc = draw({e}, furnizor);
    // Scaled by 40 to cover the 40 × 40 square: 80 wide, centred, cut at the rectangle.
    EXPECT_GT(dc.pixel(25, 30).r, 200);
    EXPECT_GT(dc.pixel(55, 30).b, 200);
    EXPECT_EQ(255, dc.pixel(10, 30).g) << "the picture is clipped to its rectangle";
    EXPECT_EQ(255, dc.pixel(70, 30).g);
    EXPECT_FALSE(ImaginePng::DinPng({1, 2, 3}).has_value());
}

TEST(DeseneazaScena, missingImagesLeaveBackgroundShadeAndCornerMasks) {
    auto e = element(TipElement::Imagine, {0, 0, 80, 60}, {100, 100, 100});
    e.imagine = 3;
    e.umbra = 40;
    e.raza = 10;
    e.culoare2 = {0, 200, 0};
    const ImaginePng* none = nullptr;
    for (const FurnizorImagini& f : {FurnizorImagini{}, FurnizorImagini{[&](std::int32_t) { return none; }}}) {
        const auto dc = draw({e}, f, 80, 60);
        EXPECT_EQ(100, dc.pixel(40, 10).r) << "background above the shade";
        // Four 10-pixel strips from y 20 down, darker towards the bottom.
        const int strips[] = {25, 35, 45, 55};
        int last = 256;
        for (const int y : strips) {
            const int r = dc.pixel(40, y).r;
            EXPECT_LT(r, last) << y;
            last = r;
        }
        EXPECT_NEAR(100 * (255 - 30) / 255, dc.pixel(40, 25).r, 2);
        EXPECT_EQ(6u, count(dc, "fillRect"));  // white, the background and four strips
        EXPECT_EQ(200, dc.pixel(0, 0).g) << "corner masks in the second colour";
        EXPECT_EQ(200, dc.pixel(79, 59).g);
        EXPECT_EQ(100, dc.pixel(40, 2).r);
    }
}

TEST(MasoaraTextul, measuresAmpersandsAsHAndTitlesLarger) {
    EXPECT_FLOAT_EQ(MasoaraTextul("AHB", FontPaleta::Normal), MasoaraTextul("A&B", FontPaleta::Normal));
    EXPECT_FLOAT_EQ(MasoaraTextul("Quorvia", FontPaleta::Bold) * 1.2f, MasoaraTextul("Quorvia", FontPaleta::Titlu));
    EXPECT_LT(MasoaraTextul("Quorvia", FontPaleta::Mic), MasoaraTextul("Quorvia", FontPaleta::Normal));
    EXPECT_LT(MasoaraTextul("Quorvia", FontPaleta::Normal), MasoaraTextul("Quorvia", FontPaleta::Bold));
    EXPECT_FLOAT_EQ(MasoaraTextul("Quorvia", FontPaleta::Normal), MasoaraTextul("Quorvia", static_cast<FontPaleta>(42)));
    EXPECT_EQ(0, MasoaraTextul("", FontPaleta::Normal));
}

TEST(MasoaraTextul, fallsBackToTheEstimateWhenTheHostMeasuresNothing) {
    // A zero-width space has no advance in the host's fonts.
    EXPECT_FLOAT_EQ(7, MasoaraTextul("\u200B", FontPaleta::Normal));
}

TEST(EstimeazaLatimea, weighsCharacterClassesPerFont) {
    struct Case {
        std::string text;
        FontPaleta font;
        float expected;
    };
    const Case cases[] = {
        {"iiiii", FontPaleta::Normal, 5 * 0.55f * 7},
        {"", FontPaleta::Bold, 0},
        {"MWmw", FontPaleta::Mic, 4 * 1.5f * 5.6f},
        {"Ab", FontPaleta::MicBold, (1.25f + 1) * 5.6f * 1.08f},
        {"ăș9", FontPaleta::Bold, 3 * 7 * 1.08f},
        {"j l,.:'", FontPaleta::Normal, 7 * 0.55f * 7},
        {"A", FontPaleta::Titlu, 1.25f * 7 * 1.08f * 1.2f},
        {"x", static_cast<FontPaleta>(-3), 7},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.expected, EstimeazaLatimea(c.text, c.font), 1e-4) << c.text;
}

TEST(LatimeDinCache, servesStoredWidthsAndStoresNewOnes) {
    CacheLatimi cache;
    cache[{"Gata", FontPaleta::Normal}] = 123;
    EXPECT_EQ(123, LatimeDinCache(cache, "Gata", FontPaleta::Normal));
    const float bold = LatimeDinCache(cache, "Gata", FontPaleta::Bold);
    EXPECT_FLOAT_EQ(MasoaraTextul("Gata", FontPaleta::Bold), bold);
    ASSERT_EQ(2u, cache.size());
    EXPECT_EQ(bold, (cache.at({"Gata", FontPaleta::Bold})));
    EXPECT_EQ(bold, LatimeDinCache(cache, "Gata", FontPaleta::Bold));
    EXPECT_EQ(2u, cache.size());
}

}  // namespace
}  // namespace QV::AcBridge

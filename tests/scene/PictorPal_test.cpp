#include "addon/scene/PictorPal.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace QV::AcBridge {
namespace {

class PainterTest : public ::testing::Test {
protected:
    ScenaPal scena;
    TemaPaleta tema = TemaLuminoasa();
    // The chip label is 40 wide; other texts 10 per character.
    MasuraText masura = [](std::string_view t, FontPaleta) {
        if (t == "Eticheta") return 40.0f;
        float n = 0;
        for (const char c : t) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 10.0f : 0.0f;
        return n;
    };
    MouseGhid mouse;
    PictorPal p{scena, tema, masura, mouse};
};

TEST_F(PainterTest, chipLayoutWithAndWithoutDot) {
    struct Case {
        const char* name;
        float x;
        bool spreStanga;
        std::optional<Culoare> punct;
        float width, fillX, textX;
    };
    const Culoare rosu{200, 0, 0};
    const Case cases[] = {
        {"plain", 10, false, std::nullopt, 61, 10, 19},
        {"with dot", 10, false, rosu, 75, 10, 33},
        {"growing left ends at x", 100, true, std::nullopt, 61, 39, 48},
        {"growing left with dot", 100, true, rosu, 75, 25, 48},
    };
    for (const auto& c : cases) {
        scena = ScenaPal{};
        EXPECT_FLOAT_EQ(c.width, p.Eticheta(c.x, 5, "Eticheta", c.spreStanga, c.punct, "", "")) << c.name;
        ASSERT_EQ(c.punct ? 3u : 2u, scena.elemente.size()) << c.name;
        const auto& fill = scena.elemente.front();
        EXPECT_EQ(TipElement::Umplere, fill.tip);
        EXPECT_EQ((Dreptunghi{c.fillX, 5, c.width, 22}), fill.dreptunghi) << c.name;
        EXPECT_EQ(11, fill.raza);
        EXPECT_EQ(tema.fundalEticheta, fill.culoare);
        if (c.punct) {
            const auto& dot = scena.elemente[1];
            EXPECT_EQ(TipElement::Poligon, dot.tip);
            EXPECT_EQ((Dreptunghi{c.fillX + 13 - 4, 16 - 4, 8, 8}), dot.dreptunghi) << c.name;
            EXPECT_EQ(*c.punct, dot.culoare);
        }
        const auto& text = scena.elemente.back();
        EXPECT_EQ(TipElement::Text, text.tip);
        EXPECT_EQ((Dreptunghi{c.textX, 5, 43, 22}), text.dreptunghi) << c.name;
        EXPECT_EQ("Eticheta", text.text);
        EXPECT_EQ(FontPaleta::MicBold, text.font);
        EXPECT_EQ(tema.textEticheta, text.culoare);
        EXPECT_TRUE(scena.zone.empty()) << "an empty key adds no zone";
    }
}

TEST_F(PainterTest, chipWithAKeyAddsATooltipZoneOutsideHitTesting) {
    p.Eticheta(10, 5, "Eticheta", false, std::nullopt, "zona", "Sfat");
    ASSERT_EQ(1u, scena.zone.size());
    const auto& z = scena.zone[0];
    EXPECT_EQ("zona", z.cheie);
    EXPECT_EQ((Dreptunghi{10, 5, 61, 22}), z.dreptunghi);
    EXPECT_TRUE(z.activ);
    EXPECT_FALSE(z.tinta);
    EXPECT_EQ("Sfat", z.sfat);
    EXPECT_EQ(std::nullopt, ZonaLaPunct(scena, 20, 10));
}

TEST_F(PainterTest, textIsSkippedWhenEmptyAndCutToTheRectangleLessThree) {
    p.Text({0, 0, 53, 20}, "", FontPaleta::Normal, tema.text, 0);
    EXPECT_TRUE(scena.elemente.empty());
    p.Text({0, 0, 53, 20}, "abcde", FontPaleta::Bold, tema.text, 1);     // 50 fits in 50
    p.Text({0, 0, 52, 20}, "abcde", FontPaleta::Normal, tema.text, 2);   // 50 does not fit in 49
    ASSERT_EQ(2u, scena.elemente.size());
    EXPECT_EQ("abcde", scena.elemente[0].text);
    EXPECT_EQ(FontPaleta::Bold, scena.elemente[0].font);
    EXPECT_EQ(1, scena.elemente[0].aliniere);
    EXPECT_EQ("abc…", scena.elemente[1].text);
    EXPECT_EQ(2, scena.elemente[1].aliniere);
}

TEST_F(PainterTest, elementsKeepCallingOrderAndTheirKindsFields) {
    p.Umple({1, 2, 3, 4}, tema.fundal, 6);
    p.Contur({1, 2, 3, 4}, tema.margine, 2);
    p.Linie(50, 20, 10, 20, tema.separator);
    p.Iconita({0, 0, 16, 16}, 11, tema.text, 1.5f);
    ASSERT_EQ(4u, scena.elemente.size());
    EXPECT_EQ(TipElement::Umplere, scena.elemente[0].tip);
    EXPECT_EQ(255, scena.elemente[0].alfa);
    EXPECT_EQ(6, scena.elemente[0].raza);
    EXPECT_EQ(TipElement::Contur, scena.elemente[1].tip);
    EXPECT_EQ(2, scena.elemente[1].raza);
    EXPECT_EQ(TipElement::Linie, scena.elemente[2].tip);
    EXPECT_EQ((Dreptunghi{50, 20, -40, 0}), scena.elemente[2].dreptunghi);
    EXPECT_EQ(TipElement::Iconita, scena.elemente[3].tip);
    EXPECT_EQ(11, scena.elemente[3].iconita);
    EXPECT_FLOAT_EQ(1.5f, scena.elemente[3].grosime);
}

TEST_F(PainterTest, discIsA24PointPolygonStartingRightAndRunningClockwise) {
    p.Disc(100, 50, 10, tema.succes);
    ASSERT_EQ(1u, scena.elemente.size());
    const auto& d = scena.elemente[0];
    EXPECT_EQ(TipElement::Poligon, d.tip);
    EXPECT_FALSE(d.areContur);
    EXPECT_EQ((Dreptunghi{90, 40, 20, 20}), d.dreptunghi);
    ASSERT_EQ(24u, d.puncte.size());
    EXPECT_FLOAT_EQ(110, d.puncte[0].x);
    EXPECT_FLOAT_EQ(50, d.puncte[0].y);
    EXPECT_GT(d.puncte[1].y, 50);  // y grows downwards: clockwise on screen
    EXPECT_NEAR(60, d.puncte[6].y, 1e-4);
    for (const auto& pt : d.puncte) EXPECT_NEAR(10, std::hypot(pt.x - 100, pt.y - 50), 1e-4);
}

}  // namespace
}  // namespace QV::AcBridge

#include "addon/scene/ScenaPal.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "addon/scene/PictorPal.hpp"

namespace QV::AcBridge {
namespace {

// Zones as a palette lays them out: a button row, a card button on top of part of it, an
// inactive overlay that hides what is beneath, and a chip (whose zone only carries a tooltip).
ScenaPal sceneWithOverlappingZones() {
    ScenaPal s;
    const TemaPaleta tema = TemaLuminoasa();
    const MasuraText masura = [](std::string_view, FontPaleta) { return 40.0f; };
    const MouseGhid mouse;
    PictorPal p(s, tema, masura, mouse);
    p.adaugaZona("rand", {0, 0, 100, 40}, true, true);
    p.adaugaZona("buton", {50, 10, 30, 20}, true, true);
    p.adaugaZona("blocat", {200, 0, 50, 50}, false, true);
    p.adaugaZona("sub", {190, 10, 100, 20}, true, true);  // added after the overlay: it wins
    p.adaugaZona("ascuns", {300, 0, 50, 50}, true, true);
    p.adaugaZona("acoperire", {300, 0, 50, 50}, false, true);
    p.Eticheta(0, 100, "Eticheta", false, std::nullopt, "chip", "sfat");
    return s;
}

TEST(SceneHitTest, topmostTargetZoneDecidesAndInactiveZonesHideWhatIsBeneath) {
    const ScenaPal s = sceneWithOverlappingZones();
    struct Case {
        float x, y;
        std::optional<std::string> hit;
    };
    const Case cases[] = {
        {10, 10, "rand"},
        {60, 20, "buton"},          // added later, lies over "rand"
        {0, 0, "rand"},             // left and top edges are inside
        {99.9f, 39.9f, "rand"},
        {100, 20, std::nullopt},    // right edge is outside
        {20, 40, std::nullopt},     // bottom edge is outside
        {80, 20, "rand"},           // the button's right edge belongs to the row beneath
        {220, 40, std::nullopt},    // inactive zone
        {220, 20, "sub"},           // the later zone lies over the inactive one
        {320, 20, std::nullopt},    // an inactive zone hides the active one beneath it
        {10, 110, std::nullopt},    // chips never take part in hover and click
        {-1, 10, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.hit, ZonaLaPunct(s, c.x, c.y)) << c.x << "," << c.y;
    }
}

TEST(SceneHitTest, emptySceneHitsNothing) { EXPECT_EQ(std::nullopt, ZonaLaPunct(ScenaPal{}, 0, 0)); }

TEST(SceneZoneLookup, findsTheFirstZoneOfAKeyByExactBytes) {
    ScenaPal s;
    s.zone.push_back({"gata", {0, 0, 1, 1}, true, true, "primul"});
    s.zone.push_back({"gata", {5, 5, 1, 1}, true, true, "al doilea"});
    s.zone.push_back({"Gata", {9, 9, 1, 1}, true, true, ""});
    const ZonaScena* z = ScenaPal::Zona(s, "gata");
    ASSERT_NE(nullptr, z);
    EXPECT_EQ("primul", z->sfat);
    ASSERT_NE(nullptr, ScenaPal::Zona(s, "Gata"));
    EXPECT_EQ(9, ScenaPal::Zona(s, "Gata")->dreptunghi.x);
    EXPECT_EQ(nullptr, ScenaPal::Zona(s, "gata "));
    EXPECT_EQ(nullptr, ScenaPal::Zona(s, ""));
}

}  // namespace
}  // namespace QV::AcBridge

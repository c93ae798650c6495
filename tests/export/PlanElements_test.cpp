#include "export/PlanElements.hpp"

#include <gtest/gtest.h>

#include "core/Geometry.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::Core::Export {
namespace {

using nlohmann::json;

// A GeoPackage geometry blob: "GP", version 0, flags little-endian without envelope, SRS id 3844.
std::vector<std::uint8_t> blobOf(const Geom::Geometry& g) {
    std::vector<std::uint8_t> blob = {'G', 'P', 0, 0x01, 0x04, 0x0F, 0, 0};
    const auto wkb = Geom::toWkb(g);
    blob.insert(blob.end(), wkb.begin(), wkb.end());
    return blob;
}

Store::AuthoredFeatureRow row(std::string id, json attributes, std::vector<std::uint8_t> geometry = {},
                              std::uint8_t hashByte = 0) {
    Store::AuthoredFeatureRow r;
    r.featureUuid = std::move(id);
    r.attributes = std::make_shared<const json>(std::move(attributes));
    r.geometry = std::move(geometry);
    r.contentHash.fill(hashByte);
    return r;
}

// SHA-256 of a text as coreutils computes it.
std::string sha256sumOf(const std::string& text) {
    QV::Test::TempDir dir;
    QV::Test::writeFile(dir / "t", text);
    std::string out;
    EXPECT_EQ(QV::Test::runCommand("sha256sum '" + (dir / "t").string() + "'", &out), 0);
    return out.substr(0, 64);
}

TEST(Symbology, layerListAndItsKinds) {
    const auto& layers = Symbology::defaults();
    ASSERT_EQ(layers.size(), 11u);
    EXPECT_TRUE(std::is_sorted(layers.begin(), layers.end()));
    EXPECT_EQ(&layers, &Symbology::defaults());
    int geometryLayers = 0;
    for (const auto& l : layers) geometryLayers += Symbology::hasGeometry(l) ? 1 : 0;
    EXPECT_EQ(geometryLayers, 9);
    struct Case {
        std::string layer;
        bool geometry, zone;
    };
    for (const auto& c : std::vector<Case>{{"ZFPropusa", true, true},
                                           {"ZFExistenta", true, true},
                                           {"zfpropusa", false, false},
                                           {"RegulamentLocalUrbanism", false, false},
                                           {"RegulamentLocalUrbanismDetaliat", false, false},
                                           {"PlanSpatial", true, false},
                                           {"Altceva", false, false}}) {
        EXPECT_EQ(Symbology::hasGeometry(c.layer), c.geometry) << c.layer;
        EXPECT_EQ(Symbology::isZoneLayer(c.layer), c.zone) << c.layer;
    }
}

TEST(Symbology, labelsAndStylesByLayer) {
    struct Case {
        std::string layer;
        json attributes;
        Symbology::Labels labels;
        Symbology::Style style;
    };
    const std::vector<Case> cases = {
        // A subzone type that repeats its code gives way to the zone type, which also picks the colour.
        {"ZFPropusa",
         {{"Cod_SZF", "ZF11"}, {"Cod_ZF", "ZF11"}, {"Tip_SZF", "ZF11"}, {"Tip_ZF", "Zonă locuințe colective"}},
         {"ZF11", "Zonă locuințe colective", "ZF11"},
         {"#FA9E0D", "#000000", "plina"}},
        {"ZFExistenta",
         {{"Cod_SZF", ""}, {"Cod_ZF", "ZF01"}, {"Tip_SZF", "Lac"}, {"Tip_ZF", "Ape"}},
         {"ZF01", "Lac", "ZF01"},
         {"#3E5F7E", "#000000", "plina"}},
        // An outline-only zone and an unknown code have no official fill.
        {"ZFPropusa", {{"Cod_ZF", "ZF07"}}, {"ZF07", "", "ZF07"}, {"#9AA0A6", "#000000", "plina"}},
        {"ZFPropusa", {{"Cod_ZF", "Q9"}, {"Cod_SZF", 5}}, {"Q9", "", "Q9"}, {"#9AA0A6", "#000000", "plina"}},
        {"ZFPropusa", nullptr, {}, {"#9AA0A6", "#000000", "plina"}},
        {"ZonaReglementareSuplimentara",
         {{"Cod_ZRS", "ZRS01"}, {"Cod_ZRS_D", "ZRS01a"}, {"Tip_ZRS", "Protecție"}, {"Tip_ZRS_D", "ZRS01a"}},
         {"ZRS01", "Protecție", "ZRS01a"},
         {"", "#000000", "plina"}},
        {"ZonaReglementareSuplimentara",
         {{"Cod_ZRS", "ZRS02"}, {"Tip_ZRS", "A"}, {"Tip_ZRS_D", "B"}},
         {"ZRS02", "B", "ZRS02"},
         {"", "#000000", "plina"}},
        {"CaiComunicatie", {{"Cod_ZF", "ZF06"}}, {}, {"", "#6F7379", "plina"}},
        {"LimitaIntravilanPropusa", json::object(), {}, {"", "#D97B29", "plina"}},
        {"LimitaIntravilanExistenta", json::object(), {}, {"", "#D97B29", "plina"}},
        {"ReteleTehnicoEdilitare", json::object(), {}, {"", "#9AA0A6", "plina"}},
        {"PlanSpatial", json::object(), {}, {"", "#000000", "plina"}},
        {"ReglementariUrbanisticePunct", json::object(), {}, {"", "#000000", "plina"}},
        {"RegulamentLocalUrbanism", json::object(), {}, {}},
        {"zfpropusa", {{"Cod_ZF", "ZF01"}}, {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Symbology::labels(c.layer, c.attributes), c.labels) << c.layer << " " << c.attributes.dump();
        EXPECT_EQ(Symbology::styleOf(c.layer, c.attributes), c.style) << c.layer << " " << c.attributes.dump();
    }
}

TEST(Symbology, loadBuildsOneElementPerFeatureLaterRowsWinning) {
    const auto point = Geom::Geometry::fromPoint({500000, 400000});
    std::vector<Symbology::LayerFeatures> layers = {
        {"ZFPropusa",
         {row("b", {{"Cod_ZF", "ZF01"}}, blobOf(point), 0xAB), row("c", {{"Cod_ZF", "ZF02"}}, {'X', 'Y', 1, 2}),
          row("d", nullptr)}},
        {"RegulamentLocalUrbanism", {row("a", {{"POT", 40}}, blobOf(point))}},
        {"PlanSpatial", {row("b", {{"UAT", "Cluj"}}, blobOf(point), 0xA5)}},
    };
    const auto elements = Symbology::load(layers, {{"b", {"unu", "doi"}}, {"B", {"alt"}}});
    ASSERT_EQ(elements.size(), 4u);
    EXPECT_EQ(elements.begin()->first, "a");

    const auto& b = elements.at("b");  // the PlanSpatial row came later
    EXPECT_EQ(b.strat, "PlanSpatial");
    EXPECT_EQ(b.geometrie, Geom::toWkb(point));
    EXPECT_EQ(b.atribute, json({{"UAT", "Cluj"}}));
    EXPECT_EQ(b.propozitii, (std::vector<std::string>{"unu", "doi"}));
    std::string highNibbleFirst;
    for (int i = 0; i < 32; ++i) highNibbleFirst += "a5";
    EXPECT_EQ(b.c, highNibbleFirst);
    EXPECT_EQ(b.stil.contur, "#000000");

    EXPECT_TRUE(elements.at("a").geometrie.empty());  // a table without geometry never carries one
    EXPECT_EQ(elements.at("a").stil.umplere + elements.at("a").stil.contur + elements.at("a").stil.linie, "");
    EXPECT_TRUE(elements.at("c").geometrie.empty());  // the blob does not parse: no geometry, no failure
    EXPECT_EQ(elements.at("c").stil.umplere, "#134B00");
    EXPECT_EQ(elements.at("d").atribute, json::object());
    EXPECT_EQ(elements.at("d").eticheta, "");
    EXPECT_TRUE(elements.at("d").propozitii.empty());
}

TEST(Symbology, fingerprintsMatchSha256sumAndMoveOnlyWithWhatChanged) {
    QV_NEEDS(QV::Test::missingProgram("sha256sum"));
    const auto elements = Symbology::load(
        {{"RegulamentLocalUrbanism", {row("a", json::object(), {}, 0x11)}}, {"ZFPropusa", {row("z", {{"Cod_ZF", "ZF01"}})}}},
        {{"z", {"Art. 1", "Art. 2 — înălțime"}}});
    const auto rlu = Symbology::styleJson(elements.at("a"));
    EXPECT_EQ(rlu.c, std::string(64, '1'));
    EXPECT_EQ(rlu.s, sha256sumOf(R"({"contur":"","linie":"","umplere":""})"));
    EXPECT_EQ(rlu.p, sha256sumOf(""));

    auto zone = elements.at("z");
    const auto before = Symbology::styleJson(zone);
    EXPECT_EQ(before.s, sha256sumOf(R"({"contur":"#000000","linie":"plina","umplere":"#3E5F7E"})"));
    EXPECT_EQ(before.p, sha256sumOf("Art. 1\nArt. 2 — înălțime"));
    zone.stil.umplere = "#FFFFFF";
    const auto after = Symbology::styleJson(zone);
    EXPECT_NE(after.s, before.s);
    EXPECT_EQ(after.c, before.c);
    EXPECT_EQ(after.p, before.p);
}

}  // namespace
}  // namespace QV::Core::Export

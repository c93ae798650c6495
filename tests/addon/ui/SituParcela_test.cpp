#include "addon/ui/SituParcela.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "addon/features/FeatureService.hpp"
#include "addon/ui/RouterFixture.hpp"

namespace QV::Addon::Ui::RouterTest {
namespace {

TEST(ParcelSiteWords, foldingAndGreenSpace) {
    struct Case {
        const char* text;
        const char* folded;
    };
    const Case cases[] = {
        {"Zonă verde", "zona verde"},
        {"ĂÂÎȘȚ ăâîșț", "aaist aaist"},
        {"Şţ ŞŢ", "st st"},
        {"Spații Verzi 2", "spatii verzi 2"},
        {"Ärger é", "Ärger é"},  // other letters stay as they are
        {"\xC4", "\xC4"},        // a lead byte at the very end
    };
    for (const Case& c : cases) EXPECT_EQ(c.folded, foldRomanian(c.text)) << c.text;
    AcBridge::ZoneInfo z;
    z.name = "Zonă verde";
    EXPECT_TRUE(isGreenSpaceZone(z));
    z.name = "Locuințe";
    z.number = "Spații Verzi 2";
    EXPECT_TRUE(isGreenSpaceZone(z));
    z.number = "verde";
    EXPECT_FALSE(isGreenSpaceZone(z));
}

class ParcelSiteTest : public RouterFixture {
protected:
    Host::Guid hatch(std::int32_t layerIndex, double x1, double y1) {
        auto e = host.elements().defaults(Host::ElementType::Hatch);
        e->layer = layerIndex;
        std::get<Host::HatchData>(e->body).outline = Host::Outline::fromRings({rect(0, 0, x1, y1)});
        Host::Guid made;
        EXPECT_EQ(Host::kOk, step([&] {
                      auto r = host.elements().create(*e);
                      if (!r) return r.error();
                      made = *r;
                      return Host::kOk;
                  }));
        return made;
    }
    Host::Guid line(std::int32_t layerIndex, double length) {
        auto e = host.elements().defaults(Host::ElementType::Line);
        e->layer = layerIndex;
        auto& l = std::get<Host::LineData>(e->body);
        l.begin = {0, 0};
        l.end = {length, 0};
        Host::Guid made;
        EXPECT_EQ(Host::kOk, step([&] {
                      auto r = host.elements().create(*e);
                      if (!r) return r.error();
                      made = *r;
                      return Host::kOk;
                  }));
        return made;
    }
};

TEST_F(ParcelSiteTest, parcelFromTheRequestElseTheLargestHatchAndTheLongestAlignment) {
    AcBridge::IProjectInventory& inventory = *runtime.services().inventory;
    Svc::FeatureService& features = app->features();
    EXPECT_EQ(-1, findLayerIndex(inventory, "QV_Parcela"));
    ParcelSite none = collectParcelSite(inventory, features, json::object(), {}, {});
    EXPECT_FALSE(none.parcel.has_value());
    EXPECT_FALSE(none.alignment.has_value());
    EXPECT_EQ(0.1, none.frontTolerance);
    EXPECT_EQ(35.0, none.angleTolerance);

    const std::int32_t parcels = layer("QV_Parcela");
    EXPECT_EQ(parcels, findLayerIndex(inventory, "QV_Parcela"));
    EXPECT_EQ(-1, findLayerIndex(inventory, "qv_parcela"));
    (void)hatch(parcels, 10, 10);
    (void)hatch(parcels, 20, 15);
    (void)hatch(parcels, 15, 20);  // as large: the first one stays
    const std::int32_t street = layer("QV_Aliniament");
    (void)line(street, 12);
    (void)line(street, 40);

    const json asText = json{{"parcel", "POLYGON((0 0,1 0,1 1,0 0))"}};
    ParcelSite fromModel = collectParcelSite(inventory, features, asText, {}, {});
    ASSERT_TRUE(fromModel.parcel.has_value());
    const auto& ring = fromModel.parcel->parts().front().front();
    double maxX = 0;
    for (const auto& p : ring) maxX = std::max(maxX, p.x);
    EXPECT_NEAR(20, maxX, 1e-9) << "the larger hatch, the first of two equal ones";
    ASSERT_TRUE(fromModel.alignment.has_value());
    double far = 0;
    for (const auto& p : fromModel.alignment->parts().front().front()) far = std::max(far, p.x);
    EXPECT_NEAR(40, far, 1e-9);

    const json given = json::parse(R"({"parcel":{"type":"Polygon","coordinates":[[[0,0],[5,0],[5,5],[0,5],[0,0]]]}})");
    ParcelSite fromRequest = collectParcelSite(inventory, features, given, {}, {});
    ASSERT_TRUE(fromRequest.parcel.has_value());
    double reqMax = 0;
    for (const auto& p : fromRequest.parcel->parts().front().front()) reqMax = std::max(reqMax, p.x);
    EXPECT_NEAR(5, reqMax, 1e-9);
}

TEST_F(ParcelSiteTest, greenZonesOnAnyStoryFootprintsOnTheGroundStory) {
    AcBridge::IProjectInventory& inventory = *runtime.services().inventory;
    const std::vector<AcBridge::StoryInfo> stories = {{-1, "Subsol", -3}, {0, "Parter", 0}, {1, "Etaj", 3}};
    auto zoneOn = [](std::int32_t story, const char* name, const char* number) {
        AcBridge::ZoneInfo z;
        z.storyIndex = story;
        z.name = name;
        z.number = number;
        z.polygon = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
        return z;
    };
    const std::vector<AcBridge::ZoneInfo> zones = {zoneOn(0, "Zonă verde", "1"), zoneOn(2, "Birouri", "Spații Verzi 2"),
                                                   zoneOn(0, "Locuințe", "2"), zoneOn(1, "Locuințe", "3"),
                                                   zoneOn(-1, "Garaj", "4")};
    ParcelSite site = collectParcelSite(inventory, app->features(), json{{"groundElevationM", 0}}, stories, zones);
    EXPECT_EQ(2u, site.greenZones.size());
    EXPECT_EQ(1u, site.footprints.size());
    ParcelSite raised = collectParcelSite(inventory, app->features(), json{{"groundElevationM", 2.5}}, stories, zones);
    EXPECT_EQ(1u, raised.footprints.size()) << "the story at 3 m is the ground story";
    ParcelSite above = collectParcelSite(inventory, app->features(), json{{"groundElevationM", 10}}, stories, zones);
    EXPECT_TRUE(above.footprints.empty());
}

}  // namespace
}  // namespace QV::Addon::Ui::RouterTest

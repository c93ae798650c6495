#include "DemoProject.hpp"

#include <map>
#include <set>
#include <string>

#include "HostFixture.hpp"
#include "zoning/CoduriZone.hpp"

namespace QV::Host {
namespace {

using TestHelpers::HostTest;

class DemoProjectTest : public HostTest {};

TEST_F(DemoProjectTest, aNewProjectGetsItsSurveyPointParcelsAndZones) {
    ASSERT_EQ(kOk, host.project().newProject());
    ASSERT_EQ(kOk, fillDemoProject(host));

    auto geo = host.project().geoLocation();
    ASSERT_TRUE(geo.has_value());
    EXPECT_EQ(588000, geo->eastings);
    EXPECT_EQ(326000, geo->northings);
    EXPECT_EQ("EPSG:3844", geo->crsName);

    std::set<std::string> parcels;
    const auto hatches = host.elements().list(ElementType::Hatch);
    ASSERT_TRUE(hatches.has_value());
    for (const Guid& g : *hatches) parcels.insert(host.elements().get(g)->idText);
    EXPECT_EQ(8u, parcels.size());
    EXPECT_TRUE(parcels.count("IE 201341"));

    // The parcels lie on the context layer.
    const auto parcelLayer = host.attributes().byName(AttributeType::Layer, kParcelLayer);
    ASSERT_TRUE(parcelLayer.has_value());
    for (const Guid& g : *hatches) EXPECT_EQ(parcelLayer->index, host.elements().get(g)->layer);

    // Four boundary markers at the corners of the large south-east plot.
    const auto spots = host.elements().list(ElementType::Hotspot);
    ASSERT_TRUE(spots.has_value());
    std::set<std::pair<double, double>> corners;
    for (const Guid& g : *spots) {
        const Coord c = std::get<HotspotData>(host.elements().get(g)->body).position;
        corners.insert({c.x, c.y});
    }
    EXPECT_EQ((std::set<std::pair<double, double>>{{-5, -60}, {66, -60}, {66, -12}, {-5, -12}}), corners);

    // The four functional zones tile the block without gaps or overlaps: their areas add up to its
    // area. The plan's outline is a zone of its own layer around them.
    double area = 0;
    std::set<std::string> codes;
    std::map<std::string, std::string> layerOf;
    std::set<std::string> adopted;
    const auto zones = host.elements().list(ElementType::Zone);
    ASSERT_TRUE(zones.has_value());
    for (const Guid& g : *zones) {
        const auto element = host.elements().get(g);
        ASSERT_TRUE(element.has_value());
        const auto& z = std::get<ZoneData>(element->body);
        codes.insert(z.number);
        layerOf[z.number] = host.attributes().get(AttributeType::Layer, element->layer)->name;
        if (element->userData) adopted.insert(z.number);
        if (z.number != "PUZ") area += std::abs(signedArea(z.outline.ring(0)));
    }
    // The zones are numbered with official functional-zone codes, as the add-on's code list offers them.
    EXPECT_EQ((std::set<std::string>{"PUZ", "ZF06", "ZF08", "ZF11", "ZF14"}), codes);
    EXPECT_NEAR(130.0 * 116.0, area, 1e-6);
    EXPECT_EQ("QV · ZFPropusa", layerOf["ZF11"]);
    EXPECT_EQ("QV · ZFExistenta", layerOf["ZF06"]);
    EXPECT_EQ("QV · PlanSpatial", layerOf["PUZ"]);
    EXPECT_EQ((std::set<std::string>{"PUZ", "ZF06", "ZF08", "ZF11"}), adopted) << "one zone is left to adopt";

    // Every zone whose code has a solid official fill wears it under the add-on's name for it, as
    // the add-on's map draws that code; the mixed zone (drawn as bands) and the plan's outline
    // have none and keep a category of their own.
    std::set<std::string> official;
    Colour housing;
    for (const Guid& g : *zones) {
        const auto element = host.elements().get(g);
        const auto& z = std::get<ZoneData>(element->body);
        const auto category = host.attributes().get(AttributeType::ZoneCategory, z.category);
        ASSERT_TRUE(category.has_value()) << z.number;
        const auto& data = std::get<ZoneCategoryData>(category->body);
        const auto fill = Zonare::UmplereOficiala(z.number, z.name);
        if (!fill) continue;
        official.insert(z.number);
        if (z.number == "ZF11") housing = data.colour;
        EXPECT_EQ(fill->nume, category->name) << z.number;
        const Colour expected{fill->culoare.r / 255.0, fill->culoare.g / 255.0, fill->culoare.b / 255.0};
        EXPECT_EQ(expected, data.colour) << z.number;
    }
    EXPECT_EQ((std::set<std::string>{"ZF06", "ZF11", "ZF14"}), official);
    // The plan's outline came first: it lies under the zones it holds.
    EXPECT_EQ("PUZ", std::get<ZoneData>(host.elements().get(zones->front())->body).number);
    // The housing zone is the order's yellow of individual housing, as on the add-on's map.
    EXPECT_EQ((Colour{0xF7 / 255.0, 0xE3 / 255.0, 0x4A / 255.0}), housing);

    // One undo step: undoing it leaves the empty project.
    ASSERT_EQ(kOk, host.undo().undo());
    EXPECT_TRUE(host.elements().list(ElementType::Zone)->empty());
}

}  // namespace
}  // namespace QV::Host

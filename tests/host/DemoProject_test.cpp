#include "DemoProject.hpp"

#include <set>
#include <string>

#include "HostFixture.hpp"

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

    // The four zones tile the block without gaps or overlaps: their areas add up to its area.
    double area = 0;
    std::set<std::string> codes;
    const auto zones = host.elements().list(ElementType::Zone);
    ASSERT_TRUE(zones.has_value());
    for (const Guid& g : *zones) {
        const auto element = host.elements().get(g);
        ASSERT_TRUE(element.has_value());
        const auto& z = std::get<ZoneData>(element->body);
        codes.insert(z.number);
        area += std::abs(signedArea(z.outline.ring(0)));
    }
    EXPECT_EQ((std::set<std::string>{"CCr", "L1a", "M2", "V1a"}), codes);
    EXPECT_NEAR(130.0 * 116.0, area, 1e-6);

    // One undo step: undoing it leaves the empty project.
    ASSERT_EQ(kOk, host.undo().undo());
    EXPECT_TRUE(host.elements().list(ElementType::Zone)->empty());
}

}  // namespace
}  // namespace QV::Host

// Zones page by page, with category, box, area, polygon and stamp; and the highest roof top.
#include <gtest/gtest.h>

#include <cmath>

#include "InventoryFixture.hpp"

namespace QV::AcBridge::detail::testing {
namespace {

using Host::ElementType;

class ZonesTest : public InventoryTest {
protected:
    Host::Guid zone(double x, std::function<void(Host::Element&)> edit = {}) {
        Host::Element e = zoneAt(x, 0, 10, true);
        auto& z = std::get<Host::ZoneData>(e.body);
        z.category = 1;
        if (edit) edit(e);
        Host::Guid g;
        change([&] {
            auto r = host.elements().create(e);
            if (!r) return r.error();
            g = *r;
            return Host::kOk;
        });
        return g;
    }
};

TEST_F(ZonesTest, pagesCountFromOffsetAndEmptyLimitGivesNoZones) {
    std::vector<std::string> all;
    for (int i = 0; i < 5; ++i) all.push_back(text(zone(20.0 * i)));
    struct Case {
        std::int32_t offset, limit;
        std::vector<int> expected;
    } cases[] = {{0, 0, {}},         {0, -1, {}},   {0, 2, {0, 1}}, {3, 10, {3, 4}},
                 {4, 1, {4}},        {5, 1, {}},    {7, 3, {}},     {0, 2147483647, {0, 1, 2, 3, 4}}};
    for (const auto& c : cases) {
        auto r = inventory.readZones(false, false, c.offset, c.limit);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(5, r->total);
        EXPECT_EQ(c.offset, r->offset);
        EXPECT_EQ(c.limit, r->limit);
        std::vector<int> got;
        for (const auto& z : r->zones)
            got.push_back(static_cast<int>(std::find(all.begin(), all.end(), z.guid) - all.begin()));
        EXPECT_EQ(c.expected, got) << c.offset << "/" << c.limit;
    }

    // The category map is built even for an empty page.
    host.test().failNth("attributes.list", 1, Host::kErrGeneral);
    auto r = inventory.readZones(false, false, 0, 0);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ((std::vector<ItemError>{{"zoneCategories", "ACAPI_Attribute_EnumerateAttributesByType failed"}}),
              r->errors);

    host.test().failNth("elements.list", 1, Host::kErrGeneral);
    auto failed = inventory.readZones(false, false, 0, 5);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ("ProjectInventoryImpl::readZones", failed.error().where);
}

TEST_F(ZonesTest, zoneRecordCarriesIdentityCategoryBoxAreaAndPolygon) {
    const auto g = zone(100, [](Host::Element& e) {
        auto& z = std::get<Host::ZoneData>(e.body);
        z.name = "Curți construcții";
        z.number = "L1a";
        z.height = 2.75;
        e.story = 0;
    });
    change([&] { return host.elements().setUserData(g, Host::UserData{1, 0x5757, 0, {1, 2, 3}}); });
    for (bool full : {false, true}) {
        auto r = inventory.readZones(full, false, 0, 10);
        ASSERT_TRUE(r.has_value());
        EXPECT_TRUE(r->errors.empty());
        ASSERT_EQ(1u, r->zones.size());
        const auto& z = r->zones[0];
        EXPECT_EQ(text(g), z.guid);
        EXPECT_EQ("Curți construcții", z.name);
        EXPECT_EQ("L1a", z.number);
        EXPECT_EQ("Z", z.categoryCode);
        EXPECT_EQ("Zone", z.categoryName);
        EXPECT_EQ(1, z.layerIndex);
        EXPECT_EQ(2.75, z.height);
        EXPECT_DOUBLE_EQ(100 - 25, z.areaM2);   // 10 × 10 less the 5 × 5 hole
        EXPECT_EQ(100, z.minX);
        EXPECT_EQ(0, z.minY);
        EXPECT_EQ(110, z.maxX);
        EXPECT_EQ(10, z.maxY);
        EXPECT_TRUE(z.qvManaged);
        EXPECT_TRUE(z.stamp.empty());
        if (!full) {
            EXPECT_TRUE(z.polygon.empty());
        } else {
            ASSERT_EQ(2u, z.polygon.size());
            EXPECT_EQ(5u, z.polygon[0].size());
            EXPECT_EQ((ZonePoint{100, 0}), z.polygon[0][0]);
            EXPECT_EQ((ZonePoint{102.5, 7.5}), z.polygon[1][0]);
        }
    }
}

TEST_F(ZonesTest, itemFailuresKeepTheZoneUnlessItCannotBeRead) {
    const auto a = zone(0);
    const auto b = zone(20);
    const auto c = zone(40);
    change([&] { return host.attributes().remove(Host::AttributeType::ZoneCategory, 1); });
    host.test().failNth("elements.get", 2, Host::kErrGeneral);      // b cannot be read
    host.test().failNth("elements.zoneArea", 2, Host::kErrGeneral); // c has no quantities
    auto r = inventory.readZones(false, false, 0, 3);
    ASSERT_TRUE(r.has_value());
    ASSERT_EQ(2u, r->zones.size());
    EXPECT_EQ(text(a), r->zones[0].guid);
    EXPECT_EQ(text(c), r->zones[1].guid);
    EXPECT_EQ("", r->zones[0].categoryCode);
    EXPECT_EQ("", r->zones[0].categoryName);
    EXPECT_EQ(0, r->zones[1].areaM2);
    EXPECT_EQ(10, r->zones[1].maxY);
    const std::vector<ItemError> expected{{"zone " + text(a), "zone category attribute unavailable"},
                                          {"zone " + text(b), "ACAPI_Element_Get failed"},
                                          {"zone " + text(c), "zone category attribute unavailable"},
                                          {"zone " + text(c), "zone quantities unavailable"}};
    EXPECT_EQ(expected, r->errors);
}

TEST_F(ZonesTest, stampKeepsPlainNamedParametersWithAValue) {
    auto param = [](const char* name, std::int16_t type, double number, const char* text = "",
                    std::uint8_t flags = 0, std::int32_t dim = 0) {
        Host::LibParam p;
        p.name = name;
        p.type = type;
        p.number = number;
        p.text = text;
        p.flags = flags;
        p.dim1 = dim;
        return p;
    };
    const auto g = zone(0, [&](Host::Element& e) {
        std::get<Host::ZoneData>(e.body).params = {
            param("AC_show", 13, 1),        param("arie_min", 2, 2.5),       param("activ", 13, 1),
            param("inactiv", 13, 0),        param("nan_bool", 13, std::nan("")), param("titlu", 15, 0, "Titlu"),
            param("sep", 14, 0),            param("gol", 12, 0, ""),         param("denumire", 12, 0, "Zonă verde"),
            param("ascuns", 4, 1, "", 0x80), param("tablou", 4, 1, "", 0, 3), param("unghi", 3, -0.25)};
    });
    const auto bare = zone(20);
    auto r = inventory.readZones(false, true, 0, 2);
    ASSERT_TRUE(r.has_value());
    ASSERT_EQ(2u, r->zones.size());
    EXPECT_EQ(text(g), r->zones[0].guid);
    const std::vector<TextPair> expected{{"arie_min", "2.500000"}, {"activ", "1"},
                                         {"inactiv", "0"},         {"nan_bool", "1"},
                                         {"denumire", "Zonă verde"}, {"unghi", "-0.250000"}};
    EXPECT_EQ(expected, r->zones[0].stamp);
    EXPECT_EQ((std::vector<ItemError>{{"zone " + text(bare), "stamp parameters unavailable"}}), r->errors);
}

TEST_F(InventoryTest, roofTopIsTheHighestBoxOverRoofsAndShells) {
    auto none = inventory.readRoofTop();
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->found);
    EXPECT_EQ(0, none->top);
    EXPECT_TRUE(none->errors.empty());

    const auto roof = makeElement(ElementType::Roof);
    const auto shell = makeElement(ElementType::Shell);
    const double roofTop = host.elements().bounds3D(roof)->zMax;
    const double shellTop = host.elements().bounds3D(shell)->zMax;
    change([&] { return host.project().setStories({{0, "Parter", 0}, {1, "Etaj", 7.5}}); });
    auto raised = *host.elements().get(shell);
    raised.story = 1;
    change([&] { return host.elements().change(raised); });
    const double raisedTop = host.elements().bounds3D(shell)->zMax;
    ASSERT_GT(raisedTop, roofTop);

    auto r = inventory.readRoofTop();
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->found);
    EXPECT_EQ(raisedTop, r->top);
    (void)shellTop;

    host.test().failNth("elements.bounds3D", 2, Host::kErrGeneral);   // the shell
    r = inventory.readRoofTop();
    EXPECT_TRUE(r->found);
    EXPECT_EQ(roofTop, r->top);
    EXPECT_EQ((std::vector<ItemError>{{"roof " + text(shell), "ACAPI_Element_CalcBounds failed"}}), r->errors);

    host.test().failNth("elements.list", 1, Host::kErrGeneral);   // the roofs
    r = inventory.readRoofTop();
    EXPECT_TRUE(r->found);
    EXPECT_EQ(raisedTop, r->top);
    EXPECT_EQ((std::vector<ItemError>{{"roofList", "ACAPI_Element_GetElemList failed"}}), r->errors);
}

}  // namespace
}  // namespace QV::AcBridge::detail::testing

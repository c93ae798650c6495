#include <gtest/gtest.h>

#include "ElementStoreCreateFixture.hpp"
#include "core/UserData.hpp"

namespace QV::Test::StoreCreate {
namespace {

using AcBridge::ElementChange;
using Core::ErrorCode;

const std::string kOwn = "QV \xC2\xB7 ";

class StoreChangeTest : public StoreCreateTest {
protected:
    AcGuid zone(std::string layer = "ZFPropusa") {
        auto made = create(spec(std::move(layer), square(0, 0, 10)));
        EXPECT_TRUE(made.has_value());
        return made ? *made : AcGuid{};
    }

    AcGuid contextZone() {
        ElementSpec s = spec("parcele", square(0, 0, 10));
        s.context = true;
        s.contextAsZone = true;
        auto made = create(s);
        EXPECT_TRUE(made.has_value());
        return made ? *made : AcGuid{};
    }

    AcGuid polyline(std::int16_t pen = 0, std::string style = {}) {
        ElementSpec s = spec("Drumuri", Geometry::fromLine({{0, 0}, {10, 0}, {10, 5}}));
        s.pen = pen;
        s.style = std::move(style);
        auto made = create(s);
        EXPECT_TRUE(made.has_value());
        return made ? *made : AcGuid{};
    }

    Core::UserData record(std::string layer) {
        Core::UserData u;
        u.schemaLayerId = std::move(layer);
        u.generation = 3;
        return u;
    }
};

TEST_F(StoreChangeTest, contextIsReadOnlyButCanBeAdopted) {
    const AcGuid guid = contextZone();
    const auto before = element(guid);

    ElementChange number;
    number.zoneNumber = "ZF10";
    ElementChange adoptWithGeometry;
    adoptWithGeometry.targetLayer = "ZFPropusa";
    adoptWithGeometry.userData = record("ZFPropusa");
    adoptWithGeometry.geometry = square(0, 0, 5);
    ElementChange adoptWithoutIdentity;
    adoptWithoutIdentity.targetLayer = "ZFPropusa";
    for (const auto* c : {&number, &adoptWithGeometry, &adoptWithoutIdentity}) {
        auto done = change(guid, *c);
        ASSERT_FALSE(done.has_value());
        EXPECT_EQ(done.error().code, ErrorCode::Invalid);
        EXPECT_EQ(done.error().message,
                  "imported context is read-only (refresh replaces it; copy into a new authored element instead)");
        EXPECT_EQ(done.error().where, "ElementStoreImpl::change");
    }
    EXPECT_EQ(element(guid), before);

    ElementChange adopt;
    adopt.targetLayer = "ZFPropusa";
    adopt.userData = record("ZFPropusa");
    auto done = change(guid, adopt);
    ASSERT_TRUE(done.has_value()) << done.error().where << " " << done.error().message;
    const auto after = element(guid);
    EXPECT_EQ(attributeName(Host::AttributeType::Layer, after.layer), kOwn + "ZFPropusa");
    EXPECT_EQ(std::get<Host::ZoneData>(after.body).category, 1);  // the zone tool's category
    auto written = Core::UserDataCodec::decode(host.elements().userData(hostGuid(guid))->bytes);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->schemaLayerId, "ZFPropusa");
    EXPECT_EQ(written->generation, 3u);
}

TEST_F(StoreChangeTest, guardsRefuseBeforeAnythingIsWritten) {
    const AcGuid guid = zone();
    const auto before = element(guid);
    makeLayer(kOwn + "Blocat", Host::kLayerLocked);

    ElementChange withAttributes;
    withAttributes.attributes = Core::Model::AttributeMap{};
    withAttributes.geometry = square(0, 0, 5);
    withAttributes.zoneNumber = "ZF01";
    ElementChange lockedTarget;
    lockedTarget.targetLayer = "Blocat";
    lockedTarget.zoneNumber = "ZF01";

    struct Case {
        const char* name;
        ElementChange change;
        ErrorCode code;
        std::string where;
        std::string message;
    } cases[] = {
        {"attribute deltas", withAttributes, ErrorCode::Invalid, "ElementStoreImpl::change",
         "attribute deltas land with the property binding (M4)"},
        {"locked target layer", lockedTarget, ErrorCode::LayerLocked, "ElementStoreImpl::change/targetLayer",
         "the layer is locked"},
    };
    for (const auto& c : cases) {
        auto done = change(guid, c.change);
        ASSERT_FALSE(done.has_value()) << c.name;
        EXPECT_EQ(done.error().code, c.code) << c.name;
        EXPECT_EQ(done.error().where, c.where) << c.name;
        EXPECT_EQ(done.error().message, c.message) << c.name;
    }
    EXPECT_EQ(element(guid), before);

    // The element's own layer hidden: code 21 with the layer's name.
    auto layer = host.attributes().get(Host::AttributeType::Layer, before.layer);
    layer->flags = Host::kLayerHidden;
    ASSERT_EQ(Host::kOk, host.undo().run("hide", [&] { return host.attributes().modify(*layer); }));
    ElementChange number;
    number.zoneNumber = "ZF01";
    auto done = change(guid, number);
    ASSERT_FALSE(done.has_value());
    EXPECT_EQ(done.error().code, ErrorCode::LayerHidden);
    EXPECT_EQ(done.error().where, "ElementStoreImpl::change/layer");
    EXPECT_EQ(done.error().subiect, kOwn + "ZFPropusa");
}

TEST_F(StoreChangeTest, geometryFollowsTheElementKind) {
    const AcGuid z = zone();
    ElementChange move;
    move.geometry = square(20, 20, 4);
    ASSERT_TRUE(change(z, move).has_value());
    const auto zoneBody = body<Host::ZoneData>(z);
    EXPECT_EQ(zoneBody.outline.coords.size(), 6u);
    EXPECT_EQ(zoneBody.outline.coords[1], (Host::Coord{20, 20}));
    EXPECT_EQ(zoneBody.stampPosition, (Host::Coord{22, 22}));

    // Clockwise input is written counter-clockwise, as the host wants it.
    Geometry clockwise = Geometry::fromRings({{{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}}});
    move.geometry = clockwise;
    ASSERT_TRUE(change(z, move).has_value());
    EXPECT_GT(Host::signedArea(body<Host::ZoneData>(z).outline.ring(0)), 0);

    const AcGuid p = polyline();
    move.geometry = Geometry::fromLine({{0, 0}, {5, 0}, {5, 5}, {0, 5}});
    ASSERT_TRUE(change(p, move).has_value());
    const auto line = body<Host::PolylineData>(p);
    EXPECT_EQ(line.outline.coords.size(), 5u);
    EXPECT_EQ(line.outline.vertexIds.size(), 5u);
    EXPECT_EQ(line.outline.edgeIds.size(), 5u);

    ElementSpec lineSpec = spec("Drumuri", Geometry::fromLine({{0, 0}, {10, 0}}));
    lineSpec.lineTool = true;
    const AcGuid l = *create(lineSpec);
    ElementSpec objectSpec = spec("Stalpi", Geometry::fromPoint({1, 1}));
    const AcGuid o = *create(objectSpec);
    ElementSpec textSpec = objectSpec;
    textSpec.text = "t";
    const AcGuid t = *create(textSpec);

    struct Case {
        const char* name;
        AcGuid guid;
        Geometry geometry;
        std::string message;  // empty: accepted
    } cases[] = {
        {"two-point line", l, Geometry::fromLine({{1, 1}, {2, 2}}), ""},
        {"three-point line", l, Geometry::fromLine({{1, 1}, {2, 2}, {3, 3}}),
         "a Line's geometry must be exactly 2 vertices (a longer path is a PolyLine)"},
        {"object moved", o, Geometry::fromPoint({7, 8}), ""},
        {"object without a vertex", o, Geometry(Kind::Point, {}), "point change has no vertex"},
        {"text", t, Geometry::fromPoint({7, 8}), "element is not a Quorvia Zone/Line/Polyline/Object"},
        {"zone from two polygons", z,
         Geometry(Kind::MultiPolygon, {{rectRing(0, 0, 5, 5)}, {rectRing(10, 0, 15, 5)}}),
         "a MultiPolygon of 2 parts cannot become one zone"},
    };
    for (const auto& c : cases) {
        ElementChange ch;
        ch.geometry = c.geometry;
        auto done = change(c.guid, ch);
        if (c.message.empty()) {
            EXPECT_TRUE(done.has_value()) << c.name;
            continue;
        }
        ASSERT_FALSE(done.has_value()) << c.name;
        EXPECT_EQ(done.error().code, ErrorCode::Invalid) << c.name;
        EXPECT_EQ(done.error().message, c.message) << c.name;
    }
    EXPECT_EQ(body<Host::LineData>(l).end, (Host::Coord{2, 2}));
    EXPECT_EQ(body<Host::ObjectData>(o).position, (Host::Coord{7, 8}));
}

TEST_F(StoreChangeTest, stampTextsCategoryAndColour) {
    const AcGuid guid = zone();
    ElementChange stamp;
    stamp.zoneNumber = std::string(40, '9');
    stamp.zoneName = "Parc %s";
    ASSERT_TRUE(change(guid, stamp).has_value());
    auto z = body<Host::ZoneData>(guid);
    EXPECT_EQ(z.number, std::string(31, '9'));
    EXPECT_EQ(z.name, "Parc %s");

    // A colour alone: a solid own fill in the nearest pen.
    ElementChange colour;
    colour.fillColour = AcBridge::Rgb{0, 200, 0};
    ASSERT_TRUE(change(guid, colour).has_value());
    z = body<Host::ZoneData>(guid);
    EXPECT_TRUE(z.ownFill);
    EXPECT_EQ(attributeName(Host::AttributeType::Fill, z.fillType), "Solid Fill");
    EXPECT_EQ(z.fillPen, store.penForColour({0, 200, 0}));

    // Category and colour together: the category wins and the own fill goes.
    ElementChange both;
    both.fillColour = AcBridge::Rgb{0, 0, 200};
    both.zoneCategory = AcBridge::ZoneCategorySpec{"Spatiu verde", {0, 160, 0}};
    ASSERT_TRUE(change(guid, both).has_value());
    z = body<Host::ZoneData>(guid);
    EXPECT_EQ(attributeName(Host::AttributeType::ZoneCategory, z.category), "Spatiu verde");
    EXPECT_FALSE(z.ownFill);
    EXPECT_EQ(z.fillPen, store.penForColour({0, 200, 0}));

    // Other kinds skip the stamp quietly.
    EXPECT_TRUE(change(polyline(), stamp).has_value());
}

TEST_F(StoreChangeTest, penZeroTakesOffOnlyAnOfficialPen) {
    struct Case {
        std::int16_t start;
        std::int16_t expected;
    } cases[] = {{7, 7}, {181, 1}, {255, 1}, {180, 180}};
    for (const auto& c : cases) {
        const AcGuid guid = polyline(c.start);
        ElementChange pen;
        pen.pen = 0;
        ASSERT_TRUE(change(guid, pen).has_value());
        EXPECT_EQ(body<Host::PolylineData>(guid).pen, c.expected) << c.start;
    }
    const AcGuid z = zone();
    ElementChange pen;
    pen.pen = 200;
    ASSERT_TRUE(change(z, pen).has_value());
    EXPECT_EQ(body<Host::ZoneData>(z).contourPen, 200);
    pen.pen = -1;
    ASSERT_TRUE(change(z, pen).has_value());
    EXPECT_EQ(body<Host::ZoneData>(z).contourPen, 1);
}

TEST_F(StoreChangeTest, solidStyleReplacesAnOfficialDashOnlyWhenTheProjectHasASolidLine) {
    const AcGuid guid = polyline(0, "linie:intrerupta");
    const auto dashed = body<Host::PolylineData>(guid).lineType;
    ASSERT_TRUE(attributeName(Host::AttributeType::Line, dashed).starts_with("QV 1022 \xC2\xB7 "));
    ElementChange solid;
    solid.style = "linie:plina";
    ASSERT_TRUE(change(guid, solid).has_value());
    EXPECT_EQ(attributeName(Host::AttributeType::Line, body<Host::PolylineData>(guid).lineType), "Solid Line");

    const AcGuid other = polyline(0, "linie:intrerupta");
    ASSERT_EQ(Host::kOk, host.undo().run("rm", [&] { return host.attributes().remove(Host::AttributeType::Line, 1); }));
    ASSERT_TRUE(change(other, solid).has_value());
    EXPECT_EQ(body<Host::PolylineData>(other).lineType, dashed);
}

TEST_F(StoreChangeTest, hatchStyleComesAndGoes) {
    const AcGuid guid = zone("ZonaReglementareSuplimentara");
    host.test().clearCalls();
    ElementChange grid;
    grid.style = "hasura:grila";
    ASSERT_TRUE(change(guid, grid).has_value());
    auto z = body<Host::ZoneData>(guid);
    EXPECT_TRUE(z.ownFill);
    EXPECT_EQ(attributeName(Host::AttributeType::Fill, z.fillType), "QV 1022 \xC2\xB7 gril\xC4\x83");
    EXPECT_EQ(z.fillPen, 1001);
    EXPECT_EQ(hostCalls("elements.bringToFront"), 1u);

    // Give it an official category; the outline style then restores the tool's fill and category.
    ElementChange category;
    category.zoneCategory = AcBridge::ZoneCategorySpec{"QV 1022 \xC2\xB7 ZF10", {237, 46, 56}};
    ASSERT_TRUE(change(guid, category).has_value());
    EXPECT_TRUE(body<Host::ZoneData>(guid).ownFill);  // an official hatch keeps showing

    ElementChange outline;
    outline.style = "contur";
    ASSERT_TRUE(change(guid, outline).has_value());
    z = body<Host::ZoneData>(guid);
    const auto tool = std::get<Host::ZoneData>(host.elements().defaults(Host::ElementType::Zone)->body);
    EXPECT_EQ(z.ownFill, tool.ownFill);
    EXPECT_EQ(z.fillType, tool.fillType);
    EXPECT_EQ(z.fillPen, tool.fillPen);
    EXPECT_EQ(z.category, tool.category);
    EXPECT_EQ(hostCalls("elements.resetDrawOrder"), 1u);

    // Nothing official left to take off: no change at all.
    host.test().clearCalls();
    ASSERT_TRUE(change(guid, outline).has_value());
    EXPECT_EQ(hostCalls("elements.change"), 0u);
}

TEST_F(StoreChangeTest, hostFailuresNameTheirStep) {
    const AcGuid guid = zone();
    struct Case {
        const char* op;
        int nth;
        ElementChange change;
        std::string where;
    };
    ElementChange geometry;
    geometry.geometry = square(0, 0, 5);
    ElementChange number;
    number.zoneNumber = "1";
    ElementChange pen;
    pen.pen = 3;
    ElementChange style;
    style.style = "hasura:grila";
    ElementChange target;
    target.targetLayer = "Alt";
    const Case cases[] = {
        {"elements.change", 1, geometry, "ElementStoreImpl::change/Change"},
        {"elements.get", 2, geometry, "ElementStoreImpl::change/Get"},
        {"elements.get", 2, number, "ElementStoreImpl::change/GetZone"},
        {"elements.change", 1, number, "ElementStoreImpl::change/ChangeZoneStamp"},
        {"elements.change", 1, pen, "ElementStoreImpl::change/ChangePen"},
        {"elements.change", 1, style, "ElementStoreImpl::change/ChangeLinetype"},
        {"elements.change", 1, target, "ElementStoreImpl::change/Reclassify"},
        {"elements.get", 2, target, "ElementStoreImpl::change/GetForClassify"},
    };
    for (const auto& c : cases) {
        host.test().failNth(c.op, c.nth, Host::kErrGeneral);
        auto done = change(guid, c.change);
        host.test().clearFaults();
        ASSERT_FALSE(done.has_value()) << c.where;
        EXPECT_EQ(done.error().code, ErrorCode::HostApi) << c.where;
        EXPECT_EQ(done.error().where, c.where);
        EXPECT_EQ(done.error().nativeCode, Host::kErrGeneral) << c.where;
    }
}

}  // namespace
}  // namespace QV::Test::StoreCreate

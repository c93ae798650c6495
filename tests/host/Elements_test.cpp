#include "api/Elements.hpp"

#include <cmath>

#include "HostFixture.hpp"

namespace QV::Host {
namespace {

using TestHelpers::codeOf;
using TestHelpers::HostTest;

class ElementsTest : public HostTest {};

TEST_F(ElementsTest, createReadChangeRemove) {
    Guid z;
    ASSERT_EQ(kOk, step([&] {
                  auto e = zoneAt(0, 0, 10, true);
                  auto& zd = std::get<ZoneData>(e.body);
                  zd.name = "Zonă comerț";
                  zd.number = "ZF10";
                  auto r = host.elements().create(e);
                  if (r) z = *r;
                  return codeOf(r);
              }));
    auto read = host.elements().get(z);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(ElementType::Zone, read->type);
    EXPECT_EQ("Zonă comerț", std::get<ZoneData>(read->body).name);
    EXPECT_EQ(2u, std::get<ZoneData>(read->body).outline.ringCount());
    EXPECT_DOUBLE_EQ(75, *host.elements().zoneArea(z));

    ASSERT_EQ(kOk, step([&] {
                  auto e = *host.elements().get(z);
                  std::get<ZoneData>(e.body).number = "ZF11";
                  return host.elements().change(e);
              }));
    EXPECT_EQ("ZF11", std::get<ZoneData>(host.elements().get(z)->body).number);

    ASSERT_EQ(kOk, step([&] {
                  const Guid g[] = {z};
                  return host.elements().remove(g);
              }));
    EXPECT_FALSE(host.elements().exists(z));
    EXPECT_EQ(kErrNoSuchElement, host.elements().get(z).error());
}

TEST_F(ElementsTest, refusesBodiesThatDoNotFitTheType) {
    struct Case {
        const char* what;
        ElementType type;
        ElementBody body;
        Code expected;
    } cases[] = {
        {"zone with a line body", ElementType::Zone, LineData{}, kErrWrongType},
        {"type without a model", ElementType::None, std::monostate{}, kErrWrongType},
        {"hotspot with a text body", ElementType::Hotspot, TextData{}, kErrWrongType},
        {"object without a library part", ElementType::Object, ObjectData{}, kErrBadParameter},
        {"zero-length line", ElementType::Line, LineData{{1, 1}, {1, 1}, 1, 1}, kErrBadPolygon},
        {"polyline of one point", ElementType::PolyLine, PolylineData{Outline::fromRings({{{0, 0}}}, false), 1, 0, 1, 0},
         kErrBadParameter},
    };
    for (auto& c : cases) {
        Element e;
        e.type = c.type;
        e.body = c.body;
        EXPECT_EQ(c.expected, step([&] { return codeOf(host.elements().create(e)); })) << c.what;
    }
}

TEST_F(ElementsTest, layerGuardsRefuseEveryChange) {
    const Guid z = makeZone(0, 0);
    const std::int32_t hidden = makeLayer("QV · hidden", kLayerHidden);
    const std::int32_t locked = makeLayer("QV · locked", kLayerLocked);
    struct Case {
        std::int32_t layer;
        Code expected;
    } layers[] = {{hidden, kErrLayerHidden}, {locked, kErrLayerLocked}, {hidden + 1000, kErrNoSuchAttribute}};
    for (const auto& c : layers) {
        // Creating on the layer.
        auto e = zoneAt(50, 0);
        e.layer = c.layer;
        EXPECT_EQ(c.expected, step([&] { return codeOf(host.elements().create(e)); }));
        // Moving an element onto it.
        auto moved = *host.elements().get(z);
        moved.layer = c.layer;
        EXPECT_EQ(c.expected, step([&] { return host.elements().change(moved); }));
    }
    // An element that sits on a layer which becomes locked can no longer be changed at all.
    ASSERT_EQ(kOk, step([&] {
                  auto l = *host.attributes().get(AttributeType::Layer, 1);
                  l.flags = kLayerLocked;
                  return host.attributes().modify(l);
              }));
    const Guid g[] = {z};
    EXPECT_EQ(kErrLayerLocked, step([&] { return host.elements().remove(g); }));
    EXPECT_EQ(kErrLayerLocked, step([&] { return host.elements().setUserData(z, UserData{1, 0x5757, 0, {1}}); }));
    EXPECT_EQ(kErrLayerLocked, step([&] { return codeOf(host.elements().move(g, {1, 0})); }));
    EXPECT_FALSE(host.elements().editable(z));
}

TEST_F(ElementsTest, copyKeepsUserDataAndIsNotifiedAsACopy) {
    const Guid z = makeZone(0, 0);
    ASSERT_EQ(kOk, step([&] { return host.elements().setUserData(z, UserData{4, 0x5757, 0, {0xA1, 0x01}}); }));
    host.loop().runPending();  // the creation's notice goes before the handler is installed
    std::vector<ElementNotice> seen;
    host.notifications().catchNewElements({}, [&](const ElementNotice& n) {
        if (n.note != ElementNote::BatchBegin && n.note != ElementNote::BatchEnd) seen.push_back(n);
        return kOk;
    });
    Guid copy;
    ASSERT_EQ(kOk, step([&] {
                  auto r = host.elements().copy(z, {20, 0});
                  if (r) copy = *r;
                  return codeOf(r);
              }));
    host.loop().runPending();
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(ElementNote::Copied, seen[0].note);
    EXPECT_EQ(copy, seen[0].guid);
    EXPECT_EQ(z, seen[0].source);
    EXPECT_NE(z, copy);
    EXPECT_EQ(host.elements().userData(z)->bytes, host.elements().userData(copy)->bytes);
    EXPECT_EQ(4u, host.elements().userData(copy)->version);
    const auto copied = host.elements().get(copy);
    const auto& outline = std::get<ZoneData>(copied->body).outline;
    EXPECT_DOUBLE_EQ(20, outline.coords[1].x);
}

TEST_F(ElementsTest, editsKeepOutlinesAcceptable) {
    const Guid z = makeZone(0, 0, 10, true);
    const Guid g[] = {z};
    auto mirrored = step([&] { return codeOf(host.elements().mirror(g, {0, 0}, {0, 1})); });
    ASSERT_EQ(kOk, mirrored);
    const auto read = host.elements().get(z);
    const auto& o = std::get<ZoneData>(read->body).outline;
    EXPECT_EQ(kOk, checkClosedOutline(o, {}));  // rings still counter-clockwise / clockwise
    EXPECT_DOUBLE_EQ(-10, o.bounds().xMin);
    ASSERT_EQ(kOk, step([&] { return codeOf(host.elements().resize(g, {0, 0}, 2)); }));
    EXPECT_DOUBLE_EQ(300, *host.elements().zoneArea(z));
    EXPECT_EQ(kErrBadParameter, step([&] { return codeOf(host.elements().resize(g, {0, 0}, 0)); }));
    Answer<std::vector<Guid>> copies;
    ASSERT_EQ(kOk, step([&] {
                  copies = host.elements().move(g, {100, 0}, true);
                  return codeOf(copies);
              }));
    ASSERT_EQ(1u, copies->size());
    EXPECT_NE(z, copies->front());
    EXPECT_EQ(2u, host.elements().list(ElementType::Zone)->size());
}

TEST_F(ElementsTest, elevateMovesOnlyThreeDimensionalKinds) {
    Guid slab, zone = makeZone(0, 0);
    ASSERT_EQ(kOk, step([&] {
                  auto e = *host.elements().defaults(ElementType::Slab);
                  std::get<ShapeData>(e.body).outline = TestHelpers::squareWithHole(0, 0, 5, false);
                  auto r = host.elements().create(e);
                  if (r) slab = *r;
                  return codeOf(r);
              }));
    const Guid g[] = {slab, zone};
    Answer<std::vector<Guid>> moved;
    ASSERT_EQ(kOk, step([&] {
                  moved = host.elements().elevate(g, 2.5);
                  return codeOf(moved);
              }));
    EXPECT_EQ((std::vector<Guid>{slab}), *moved);
    EXPECT_DOUBLE_EQ(2.5, host.elements().get(slab)->level);
    EXPECT_DOUBLE_EQ(2.5, host.elements().bounds3D(slab)->zMin);
    EXPECT_DOUBLE_EQ(0, host.elements().get(zone)->level);
}

TEST_F(ElementsTest, listFiltersByTypeLayerAndStory) {
    const Guid a = makeZone(0, 0);
    const std::int32_t hidden = makeLayer("hidden", kLayerHidden);
    ASSERT_EQ(kOk, step([&] {
                  return host.project().setStories({{0, "Ground", 0}, {1, "First", 3}});
              }));
    Guid onHidden, upstairs;
    ASSERT_EQ(kOk, step([&] {
                  // Created visible, then its layer is hidden.
                  auto e = zoneAt(20, 0);
                  e.layer = makeLayer("later hidden");
                  onHidden = *host.elements().create(e);
                  auto l = *host.attributes().get(AttributeType::Layer, e.layer);
                  l.flags = kLayerHidden;
                  if (Code c = host.attributes().modify(l)) return c;
                  auto u = zoneAt(40, 0);
                  u.story = 1;
                  upstairs = *host.elements().create(u);
                  return kOk;
              }));
    (void)hidden;
    EXPECT_EQ((std::vector<Guid>{a, onHidden, upstairs}), *host.elements().list(ElementType::Zone));
    EXPECT_EQ((std::vector<Guid>{a, upstairs}), *host.elements().list(ElementType::Zone, {true, false, false}));
    EXPECT_EQ((std::vector<Guid>{a}), *host.elements().list(ElementType::Zone, {true, true, false}));
    EXPECT_TRUE(host.elements().list(ElementType::Wall)->empty());
}

TEST_F(ElementsTest, userDataAndLinks) {
    const Guid a = makeZone(0, 0), b = makeZone(20, 0);
    EXPECT_EQ(kErrNoUserData, host.elements().userData(a).error());
    EXPECT_EQ(kOk, step([&] { return host.elements().link(a, b); }));
    EXPECT_EQ(kErrLinkExists, step([&] { return host.elements().link(a, b); }));
    EXPECT_EQ((std::vector<Guid>{b}), *host.elements().linksFrom(a));
    EXPECT_EQ(kOk, step([&] { return host.elements().setUserData(a, UserData{1, 0x5757, 0, {}}); }));
    EXPECT_TRUE(host.elements().userData(a)->bytes.empty());
    EXPECT_EQ(kOk, step([&] { return host.elements().removeUserData(a); }));
    EXPECT_EQ(kErrNoUserData, host.elements().userData(a).error());
}

TEST_F(ElementsTest, planShapesAsPrimitives) {
    Guid z;
    ASSERT_EQ(kOk, step([&] {
                  auto e = zoneAt(0, 0, 10, true);
                  std::get<ZoneData>(e.body).number = "ZF10";
                  auto r = host.elements().create(e);
                  if (r) z = *r;
                  return codeOf(r);
              }));
    const auto prims = host.elements().primitives(z);
    std::vector<PrimitiveKind> kinds;
    for (const auto& p : *prims) kinds.push_back(p.kind);
    EXPECT_EQ((std::vector<PrimitiveKind>{PrimitiveKind::HatchBegin, PrimitiveKind::Polygon, PrimitiveKind::HatchEnd,
                                          PrimitiveKind::Polyline, PrimitiveKind::Polyline, PrimitiveKind::Text}),
              kinds);
    EXPECT_EQ(2u, (*prims)[1].outline.ringCount());
    EXPECT_EQ(5u, (*prims)[3].outline.ring(0).size());
}

TEST_F(ElementsTest, toolDefaultsAreKeptPerType) {
    auto d = *host.elements().defaults(ElementType::PolyLine);
    std::get<PolylineData>(d.body).pen = 7;
    ASSERT_EQ(kOk, host.elements().setDefaults(d));
    EXPECT_EQ(7, std::get<PolylineData>(host.elements().defaults(ElementType::PolyLine)->body).pen);
    auto obj = *host.elements().defaults(ElementType::Object);
    EXPECT_EQ(1, std::get<ObjectData>(obj.body).libPart);
    EXPECT_EQ(kErrWrongType, host.elements().defaults(ElementType::None).error());
}

}  // namespace
}  // namespace QV::Host

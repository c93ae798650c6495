#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "acbridge/ElementStoreReadFixture.hpp"
#include "acbridge/common/ElementStoreForme.hpp"

namespace QV::AcBridge::TestRead {
namespace {

using Core::Geom::Kind;
using Host::ElementType;
using Host::PrimitiveKind;

TEST(ElementShapes, kindNames) {
    struct Case {
        std::int16_t type;
        const char* tip;
        bool surface;
    } cases[] = {{1, "wall", false},   {2, "column", false},  {3, "beam", false},  {6, "object", false},
                 {8, "slab", true},    {9, "roof", true},     {10, "mesh", true},  {15, "text", false},
                 {17, "zone", true},   {18, "hatch", true},   {19, "line", false}, {20, "polyline", false},
                 {21, "arc", false},   {22, "circle", false}, {23, "spline", false}, {5, "other", false},
                 {0, "other", false},  {51, "other", false}};
    for (const auto& c : cases) {
        const auto k = TipulFormei(c.type);
        EXPECT_EQ(k.tip, c.tip) << c.type;
        EXPECT_EQ(k.suprafata, c.surface) << c.type;
    }
}

TEST(ElementShapes, arcsBecomeLinesOfAtLeastFourSegments) {
    constexpr double pi = std::numbers::pi;
    struct Case {
        const char* name;
        double begin, end;
        bool whole;
        std::size_t points;
    } cases[] = {
        {"whole circle", 1.0, 1.0, true, 33},
        {"ten degrees", 0, pi / 18, false, 5},
        {"half turn", 0, pi, false, 17},
        {"end before begin goes round", pi, 0, false, 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto g = ArcCaLinie(1, 2, 3, c.begin, c.end, c.whole);
        ASSERT_EQ(g.kind(), Kind::LineString);
        const auto& pts = g.parts().front().front();
        ASSERT_EQ(pts.size(), c.points);
        for (const auto& p : pts) EXPECT_NEAR(std::hypot(p.x - 1, p.y - 2), 3, 1e-12);
    }
    const auto circle = ArcCaLinie(0, 0, 1, 0, 0, true).parts().front().front();
    EXPECT_NEAR(circle.front().x, circle.back().x, 1e-12);
    EXPECT_NEAR(circle.front().y, circle.back().y, 1e-12);
    // From 180° to 0° the arc goes on through 270°, not back through 90°.
    const auto round = ArcCaLinie(0, 0, 1, pi, 0, false).parts().front().front();
    EXPECT_NEAR(round[8].y, -1, 1e-12);
}

// An absurd or non-finite sweep (a damaged element) must not ask for an endless line: at most
// 4,096 segments, and 4 when the sweep is not a number at all.
TEST(ElementShapes, arcSegmentsAreCappedForHugeAndNonFiniteSweeps) {
    constexpr double pi = std::numbers::pi;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double begin, end;
        std::size_t points;
        bool onTheCircle;
    } cases[] = {
        {"just below the cap", 0, 127.95 * 2 * pi, 4096, true},
        {"a million radians", 0, 1e6, 4097, true},
        {"1e300 radians", 0, 1e300, 4097, true},
        {"infinite end", 0, kInf, 5, false},
        {"infinite begin", -kInf, 0, 5, false},
        {"NaN end", 0, kNaN, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto g = ArcCaLinie(1, 2, 3, c.begin, c.end, false);
        ASSERT_EQ(g.kind(), Kind::LineString);
        const auto& pts = g.parts().front().front();
        EXPECT_EQ(pts.size(), c.points);
        if (!c.onTheCircle) continue;
        for (const auto& p : pts) ASSERT_NEAR(std::hypot(p.x - 1, p.y - 2), 3, 1e-9);
    }
}

class ElementShapesTest : public StoreReadFixture {
protected:
    // An object whose part draws `drawn`.
    AcGuid objectDrawing(std::vector<Host::Primitive2D> drawn) {
        Host::LibraryPart part;
        part.name = "shape probe " + std::to_string(++parts_);
        part.unId = "{probe-" + std::to_string(parts_) + "}-{0}";
        Host::Answer<std::int32_t> index = std::unexpected(Host::kErrGeneral);
        EXPECT_EQ(Host::kOk, step([&] {
                      index = host.library().create(part);
                      return index ? Host::kOk : index.error();
                  }));
        if (!index) return {};
        host.library().setGenerator(part.name, [drawn](const Host::Element&, const Host::LibraryPart&) { return drawn; });
        return make(ElementType::Object, 1, [&](Host::Element& e) { std::get<Host::ObjectData>(e.body).libPart = *index; });
    }
    static Host::Primitive2D marker(PrimitiveKind k) {
        Host::Primitive2D p;
        p.kind = k;
        return p;
    }
    static Host::Primitive2D line(double x0, double y0, double x1, double y1) {
        Host::Primitive2D p;
        p.kind = PrimitiveKind::Line;
        p.begin = {x0, y0};
        p.end = {x1, y1};
        return p;
    }
    static Host::Primitive2D polygon(Host::Outline o) {
        Host::Primitive2D p;
        p.kind = PrimitiveKind::Polygon;
        p.outline = std::move(o);
        return p;
    }
    int parts_ = 0;
};

TEST_F(ElementShapesTest, textHasNoShapesAndIsNotWalked) {
    const auto text = make(ElementType::Text, 1);
    host.test().clearCalls();
    auto f = store.citesteForme(text);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->tip, "text");
    EXPECT_TRUE(f->forme.empty());
    EXPECT_EQ(host.test().count("elements.primitives"), 0u);
}

TEST_F(ElementShapesTest, surfacesAnswerTheirOutlineWithHoles) {
    const auto zone = make(ElementType::Zone, 1, [](Host::Element& e) {
        std::get<Host::ZoneData>(e.body).outline = Host::Outline::fromRings({rect(0, 0, 10, 10), rect(2, 2, 4, 4, false)});
    });
    host.test().clearCalls();
    auto f = store.citesteForme(zone);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->tip, "zone");
    EXPECT_TRUE(f->suprafata);
    ASSERT_EQ(f->forme.size(), 1u);
    EXPECT_EQ(f->forme[0].kind(), Kind::Polygon);
    EXPECT_EQ(f->forme[0].parts().front().size(), 2u);
    EXPECT_EQ(f->forme[0].parts().front()[0].size(), 5u);
    EXPECT_EQ(host.test().count("elements.primitives"), 0u);

    const auto slab = make(ElementType::Slab, 1);
    auto s = store.citesteForme(slab);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->tip, "slab");
    ASSERT_EQ(s->forme.size(), 1u);
    EXPECT_EQ(s->forme[0].kind(), Kind::Polygon);
}

TEST_F(ElementShapesTest, otherElementsAnswerTheirPrimitivesInHostOrder) {
    Host::Primitive2D arc;
    arc.kind = PrimitiveKind::Arc;
    arc.radius = 2;
    arc.whole = true;
    Host::Primitive2D poly;
    poly.kind = PrimitiveKind::Polyline;
    poly.outline = Host::Outline::fromRings({{{0, 0}, {1, 0}, {1, 1}}}, false);
    poly.outline.arcs = {{2, 3, 0.5}};
    Host::Primitive2D dot;
    dot.kind = PrimitiveKind::Polyline;
    dot.outline = Host::Outline::fromRings({{{7, 7}}}, false);  // one point: nothing
    Host::Primitive2D label;
    label.kind = PrimitiveKind::Text;
    label.text = "A";

    // Sub-polygons: a triangle given open (closed to 4 points, kept), a two-point sliver (3
    // after closing, dropped), a square with an arc on its fourth vertex.
    Host::Outline subs;
    subs.coords = {{0, 0}, {0, 0}, {4, 0}, {0, 4}, {9, 9}, {9, 8}, {5, 5}, {6, 5}, {6, 6}, {5, 6}, {5, 5}};
    subs.ends = {0, 3, 5, 10};
    subs.arcs = {{9, 10, 0.25}, {4, 5, 0.1}};

    const auto object = objectDrawing({line(0, 0, 1, 0), marker(PrimitiveKind::HatchBegin), line(5, 5, 6, 6),
                                       line(6, 6, 7, 7), marker(PrimitiveKind::HatchEnd), arc, poly, dot, label,
                                       polygon(subs)});
    auto f = store.citesteForme(object);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->tip, "object");
    EXPECT_FALSE(f->suprafata);
    ASSERT_EQ(f->forme.size(), 4u);
    EXPECT_EQ(f->forme[0], Core::Geom::Geometry::fromLine({{0, 0}, {1, 0}}));
    EXPECT_EQ(f->forme[1].parts().front().front().size(), 33u);
    EXPECT_EQ(f->forme[2].kind(), Kind::LineString);
    EXPECT_EQ(f->forme[2].arcs(), (std::vector<Core::Geom::Arc>{{1, 0.5}}));
    const auto& rings = f->forme[3].parts().front();
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(rings[0].size(), 4u);
    EXPECT_EQ(rings[0].back(), rings[0].front());
    EXPECT_EQ(rings[1].size(), 5u);
    // The arc on the square's fourth vertex counts the triangle's 4 points before it; the arc on
    // the dropped sliver is gone.
    EXPECT_EQ(f->forme[3].arcs(), (std::vector<Core::Geom::Arc>{{4 + 3, 0.25}}));
}

TEST_F(ElementShapesTest, wallsAnswerTheirPlanPolygon) {
    const auto wall = make(ElementType::Wall, 1);
    auto f = store.citesteForme(wall);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->tip, "wall");
    ASSERT_EQ(f->forme.size(), 1u);
    EXPECT_EQ(f->forme[0].kind(), Kind::Polygon);
    EXPECT_EQ(f->forme[0].parts().front().front().size(), 5u);
}

TEST_F(ElementShapesTest, hostFailuresNameTheirStep) {
    const auto wall = make(ElementType::Wall, 1);
    struct Case {
        const char* op;
        const char* where;
    } cases[] = {{"elements.get", "ElementStoreImpl::citesteForme/GetHeader"},
                 {"elements.primitives", "ElementStoreImpl::citesteForme/ShapePrims"}};
    for (const auto& c : cases) {
        host.test().failNth(c.op, 1, Host::kErrGeneral);
        auto f = store.citesteForme(wall);
        host.test().clearFaults();
        ASSERT_FALSE(f.has_value()) << c.op;
        EXPECT_EQ(f.error().where, c.where);
        EXPECT_EQ(f.error().code, Core::ErrorCode::HostApi);
    }
}

}  // namespace
}  // namespace QV::AcBridge::TestRead

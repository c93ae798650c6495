#include "core/geos/GeosGeometry.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/geos/GeosContext.hpp"
#include "core/GeometryTestHelpers.hpp"

using namespace QV::Core;
using QV::Test::Geo::box;
using QV::Test::Geo::polygon;

namespace {

GeosGeometry make(const GeosContext& context, const Geom::Geometry& g) {
    auto made = GeosGeometry::fromGeometry(context, g);
    EXPECT_TRUE(made.has_value()) << (made ? "" : made.error().message);
    return std::move(*made);
}

}  // namespace

TEST(GeosGeometry, fromWkbRefusesEmptyAndBrokenInput) {
    GeosContext context;
    struct Case {
        std::vector<std::uint8_t> wkb;
        std::string messageStart;
        bool carriesGeosText;
    } cases[] = {
        {{}, "empty WKB", false},
        {{0x01, 0x03, 0x00, 0x00, 0x00, 0x01}, "WKB parse failed: ", true},
        {{0x01, 0x63, 0x00, 0x00, 0x00}, "WKB parse failed: ", true},
    };
    for (const auto& c : cases) {
        auto g = GeosGeometry::fromWkb(context, c.wkb);
        ASSERT_FALSE(g.has_value());
        EXPECT_EQ(g.error().code, ErrorCode::Geos);
        EXPECT_EQ(g.error().where, "GeosGeometry::fromWkb");
        EXPECT_FALSE(g.error().nativeCode.has_value());
        EXPECT_EQ(g.error().message.rfind(c.messageStart, 0), 0u) << g.error().message;
        if (c.carriesGeosText) {
            EXPECT_EQ(g.error().message, c.messageStart + context.lastError());
        }
    }
}

TEST(GeosGeometry, isValidAnswersWithGeosReason) {
    GeosContext context;
    struct Case {
        const char* name;
        Geom::Geometry geometry;
        bool valid;
        std::string reasonStart;
    } cases[] = {
        {"square", polygon({box(0, 0, 10, 10)}), true, "Valid Geometry"},
        {"bow tie", Geom::Geometry::fromRings({{{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}}}), false,
         "Self-intersection"},
        {"hole outside", polygon({box(0, 0, 10, 10), box(20, 20, 21, 21)}), false, "Hole lies outside shell"},
        {"line", Geom::Geometry::fromLine({{0, 0}, {1, 1}}), true, "Valid Geometry"},
    };
    for (const auto& c : cases) {
        auto g = make(context, c.geometry);
        std::string reason = "stale";
        auto valid = g.isValid(&reason);
        ASSERT_TRUE(valid.has_value()) << c.name;
        EXPECT_EQ(*valid, c.valid) << c.name;
        EXPECT_EQ(reason.rfind(c.reasonStart, 0), 0u) << c.name << ": " << reason;
        EXPECT_EQ(g.isValid(), valid) << c.name;
    }
}

TEST(GeosGeometry, bufferGrowsTheShapeAndWithinTellsInsideFromOutside) {
    GeosContext context;
    auto square = make(context, polygon({box(0, 0, 10, 10)}));
    auto grown = square.bufferDefault(0.1);
    ASSERT_TRUE(grown.has_value());
    auto justOutside = make(context, Geom::Geometry::fromPoint({-0.05, 5}));
    auto nearCorner = make(context, Geom::Geometry::fromPoint({-0.06, -0.06}));  // 0.085 from it
    auto farOut = make(context, Geom::Geometry::fromPoint({-0.2, 5}));

    struct Case {
        const char* name;
        const GeosGeometry* inner;
        const GeosGeometry* outer;
        bool within;
    } cases[] = {
        {"square in its buffer", &square, &*grown, true},
        {"buffer in the square", &*grown, &square, false},
        {"point just outside, square", &justOutside, &square, false},
        {"point just outside, buffer", &justOutside, &*grown, true},
        {"point near the rounded corner", &nearCorner, &*grown, true},
        {"point beyond the buffer", &farOut, &*grown, false},
    };
    for (const auto& c : cases) {
        auto w = c.inner->within(*c.outer);
        ASSERT_TRUE(w.has_value()) << c.name;
        EXPECT_EQ(*w, c.within) << c.name;
    }
    // Eight segments per quarter circle, as GEOS makes them with that count.
    auto explicitEight = square.buffer(0.1, 8);
    ASSERT_TRUE(explicitEight.has_value());
    EXPECT_EQ(*grown->within(*explicitEight), true);
    EXPECT_EQ(*explicitEight->within(*grown), true);
    EXPECT_EQ(grown->handle(), square.handle());
}

TEST(GeosGeometry, movingHandsOverTheGeometryOnce) {
    GeosContext context;
    auto a = make(context, polygon({box(0, 0, 1, 1)}));
    const auto* raw = a.raw();
    GeosGeometry b(std::move(a));
    EXPECT_EQ(b.raw(), raw);
    EXPECT_EQ(a.raw(), nullptr);
    EXPECT_EQ(a.handle(), context.handle());  // the source keeps its handle

    auto& alias = b;
    b = std::move(alias);  // onto itself: unchanged
    EXPECT_EQ(b.raw(), raw);

    auto c = make(context, polygon({box(5, 5, 6, 6)}));
    c = std::move(b);  // c's own geometry is destroyed first
    EXPECT_EQ(c.raw(), raw);
    EXPECT_EQ(b.raw(), nullptr);

    // A moved-from value answers an error rather than handing GEOS a null geometry.
    EXPECT_FALSE(a.isValid().has_value());
    EXPECT_FALSE(a.within(c).has_value());
    EXPECT_FALSE(c.within(a).has_value());
    EXPECT_FALSE(a.bufferDefault(1).has_value());
}

TEST(GeosGeometry, errorsAppendTheContextMessageOnlyWhenThereIsOne) {
    GeosContext context;
    auto plain = GeosGeometry::errorWithMessage(context, "WKB parse failed", "fromWkb");
    EXPECT_EQ(plain.message, "WKB parse failed");
    EXPECT_EQ(plain.where, "GeosGeometry::fromWkb");
    EXPECT_EQ(plain.code, ErrorCode::Geos);
    GeosContext::onError("ParseException: boom", nullptr);  // no text: nothing happens
    EXPECT_FALSE(GeosGeometry::fromWkb(context, std::vector<std::uint8_t>{0x01, 0x63, 0, 0, 0}).has_value());
    auto withText = GeosGeometry::errorWithMessage(context, "WKB parse failed", "fromWkb");
    EXPECT_EQ(withText.message, "WKB parse failed: " + context.lastError());
    auto e = GeosGeometry::error("GEOSBuffer failed", "buffer");
    EXPECT_EQ(e.where, "GeosGeometry::buffer");
    EXPECT_EQ(e.message, "GEOSBuffer failed");
}

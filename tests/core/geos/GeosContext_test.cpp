#include "core/geos/GeosContext.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/geos/GeosGeometry.hpp"

using namespace QV::Core;

namespace {

// WKB that GEOS refuses, each with its own message.
const std::vector<std::uint8_t> kTruncated = {0x01, 0x03, 0x00, 0x00, 0x00, 0x01};
const std::vector<std::uint8_t> kUnknownType = {0x01, 0x63, 0x00, 0x00, 0x00};

std::string parseMessageOf(const std::vector<std::uint8_t>& wkb) {
    GeosContext fresh;
    auto g = GeosGeometry::fromWkb(fresh, wkb);
    EXPECT_FALSE(g.has_value());
    return fresh.lastError();
}

}  // namespace

TEST(GeosContext, startsWithAHandleAndNoMessage) {
    GeosContext context;
    EXPECT_NE(context.handle(), nullptr);
    EXPECT_NE(context.api(), nullptr);
    EXPECT_EQ(context.lastError(), "");
}

TEST(GeosContext, withoutALibraryHasNoHandleAndOperationsSaySo) {
    GeosContext context(nullptr);
    EXPECT_EQ(context.handle(), nullptr);
    EXPECT_EQ(context.lastError(), "");
    auto g = GeosGeometry::fromGeometry(context, Geom::Geometry::fromPoint({1, 2}));
    ASSERT_FALSE(g.has_value());
    EXPECT_EQ(g.error().code, ErrorCode::Geos);
    EXPECT_EQ(g.error().message, "GEOS context not initialized");
    EXPECT_EQ(g.error().where, "GeosGeometry::fromWkb");
}  // and is destroyed without any GEOS call

TEST(GeosContext, keepsOnlyTheLatestErrorMessage) {
    const std::string first = parseMessageOf(kTruncated);
    const std::string second = parseMessageOf(kUnknownType);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    ASSERT_NE(first, second);

    GeosContext context;
    EXPECT_FALSE(GeosGeometry::fromWkb(context, kTruncated).has_value());
    EXPECT_EQ(context.lastError(), first);
    EXPECT_FALSE(GeosGeometry::fromWkb(context, kUnknownType).has_value());
    EXPECT_EQ(context.lastError(), second);

    // A later success does not clear it.
    auto ok = GeosGeometry::fromGeometry(context, Geom::Geometry::fromPoint({1, 2}));
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(context.lastError(), second);
}

TEST(GeosContext, noticesLeaveTheLastErrorAlone) {
    GeosContext context;
    EXPECT_FALSE(GeosGeometry::fromWkb(context, kTruncated).has_value());
    const std::string before = context.lastError();
    // GEOS reports why a polygon is invalid as a notice.
    auto bowTie = GeosGeometry::fromGeometry(
        context, Geom::Geometry::fromRings({{{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}}}));
    ASSERT_TRUE(bowTie.has_value());
    auto valid = bowTie->isValid();
    ASSERT_TRUE(valid.has_value());
    EXPECT_FALSE(*valid);
    EXPECT_EQ(context.lastError(), before);
}

TEST(GeosContext, errorHandlerReplacesTheTextAndIgnoresNulls) {
    std::string text = "old";
    GeosContext::onError(nullptr, &text);
    EXPECT_EQ(text, "old");
    GeosContext::onError("ignored", nullptr);
    GeosContext::onError("first", &text);
    EXPECT_EQ(text, "first");
    GeosContext::onError("second", &text);
    EXPECT_EQ(text, "second");
}

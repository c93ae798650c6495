#include "import/WkbReader.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>


namespace QV::Core::Import {
namespace {

using Geom::Geometry;
using Geom::Kind;
using Bytes = std::vector<std::uint8_t>;

// Builds WKB by hand so that tests can write what no writer of ours would.
struct W {
    Bytes b;
    W& u8(std::uint8_t v) {
        b.push_back(v);
        return *this;
    }
    W& u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    W& f64(double d) {
        const auto v = std::bit_cast<std::uint64_t>(d);
        for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    W& head(std::uint32_t type) { return u8(1).u32(type); }
    W& pts(std::initializer_list<std::pair<double, double>> p) {
        u32(static_cast<std::uint32_t>(p.size()));
        for (auto [x, y] : p) f64(x).f64(y);
        return *this;
    }
    W& append(const Bytes& more) {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
};

Bytes point(double x, double y) { return W().head(1).f64(x).f64(y).b; }

TEST(ParseWkb, readsEverySimpleTypeAsOurWriterWritesIt) {
    const Geometry square = Geometry::fromRings({{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
                                                 {{2, 2}, {2, 4}, {4, 4}, {2, 2}}});
    const Geometry cases[] = {
        Geometry::fromPoint({587700.429, 326177.222}),
        Geometry::fromLine({{0, 0}, {1.5, -2}, {3, 4}}),
        square,
        Geometry::collect(Kind::MultiPoint, {Geometry::fromPoint({1, 2}), Geometry::fromPoint({3, 4})}),
        Geometry::collect(Kind::MultiLineString, {Geometry::fromLine({{0, 0}, {1, 1}}), Geometry::fromLine({{5, 5}, {6, 7}})}),
        Geometry::collect(Kind::MultiPolygon, {square, Geometry::fromRings({{{20, 20}, {30, 20}, {30, 30}, {20, 20}}})}),
    };
    for (const Geometry& g : cases) {
        auto read = parseWkb(Geom::toWkb(g));
        ASSERT_TRUE(read.has_value()) << Geometry::kindName(g.kind()) << ": " << read.error().message;
        EXPECT_EQ(*read, g) << Geometry::kindName(g.kind());
    }
}

TEST(ParseWkb, emptyMembersAreNoError) {
    auto line = parseWkb(W().head(2).u32(0).b);
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->kind(), Kind::LineString);
    EXPECT_TRUE(line->isEmpty());
    auto poly = parseWkb(W().head(3).u32(0).b);
    ASSERT_TRUE(poly.has_value());
    EXPECT_EQ(poly->kind(), Kind::Polygon);
    auto multi = parseWkb(W().head(6).u32(0).b);
    ASSERT_TRUE(multi.has_value());
    EXPECT_EQ(multi->kind(), Kind::MultiPolygon);
    EXPECT_TRUE(multi->isEmpty());
}

TEST(ParseWkb, nestedCollectionsAreFlattenedIntoTheTopKind) {
    const Bytes inner = W().head(6).u32(1).append(W().head(3).u32(1).pts({{0, 0}, {1, 0}, {1, 1}, {0, 0}}).b).b;
    auto mp = parseWkb(W().head(6).u32(2).append(inner).append(W().head(3).u32(1).pts({{5, 5}, {6, 5}, {5, 5}}).b).b);
    ASSERT_TRUE(mp.has_value());
    EXPECT_EQ(mp->kind(), Kind::MultiPolygon);
    ASSERT_EQ(mp->parts().size(), 2u);
    EXPECT_EQ(mp->parts()[0][0].size(), 4u);

    // A MultiPoint whose member is a LineString keeps the line's points as one part.
    auto pts = parseWkb(W().head(4).u32(2).append(point(1, 1)).append(W().head(2).pts({{2, 2}, {3, 3}}).b).b);
    ASSERT_TRUE(pts.has_value());
    EXPECT_EQ(pts->kind(), Kind::MultiPoint);
    ASSERT_EQ(pts->parts().size(), 2u);
    EXPECT_EQ(pts->parts()[1][0], (Geom::Ring{{2, 2}, {3, 3}}));
}

TEST(ParseWkb, nestingIsBoundedAtEightLevels) {
    auto nest = [](int levels) {
        W w;
        for (int i = 0; i < levels; ++i) w.head(4).u32(1);
        return w.append(point(1, 2)).b;
    };
    auto ok = parseWkb(nest(8));  // the point sits at depth 8
    ASSERT_TRUE(ok.has_value()) << ok.error().message;
    EXPECT_EQ(ok->parts().size(), 1u);
    auto deep = parseWkb(nest(9));
    ASSERT_FALSE(deep.has_value());
    EXPECT_EQ(deep.error().message, "WKB nesting too deep");
    // Thousands of levels fail the same way instead of exhausting the stack.
    auto hostile = parseWkb(nest(100000));
    ASSERT_FALSE(hostile.has_value());
    EXPECT_EQ(hostile.error().message, "WKB nesting too deep");
}

TEST(ParseWkb, refusesWhatItCannotRead) {
    const Bytes valid = point(1, 2);
    Bytes trailing = valid;
    trailing.push_back(0);
    Bytes bigEndian = valid;
    bigEndian[0] = 0;
    struct Case {
        const char* name;
        Bytes bytes;
        std::string message;
    } cases[] = {
        {"empty", {}, "truncated geometry header"},
        {"one byte", {1}, "truncated geometry header"},
        {"big endian", bigEndian, "non-little-endian WKB byte order"},
        {"big endian member", W().head(4).u32(1).append(bigEndian).b, "non-little-endian WKB byte order"},
        {"point z", W().head(1001).f64(1).f64(2).f64(3).b, "unknown WKB type code 1001"},
        {"polygon z", W().head(1003).u32(0).b, "unknown WKB type code 1003"},
        {"collection", W().head(7).u32(0).b, "unknown WKB type code 7"},
        {"type 0", W().head(0).b, "unknown WKB type code 0"},
        {"extended flags", W().head(0x80000001u).f64(1).f64(2).f64(3).b, "unknown WKB type code 2147483649"},
        {"short point", W().head(1).f64(1).b, "truncated point"},
        {"no ring count", W().head(3).b, "truncated polygon ring count"},
        {"no part count", W().head(5).u8(0).b, "truncated multi-geometry part count"},
        {"no vertex count", W().head(2).u8(1).u8(0).b, "truncated ring vertex count"},
        {"short vertices", W().head(2).u32(2).f64(1).f64(2).f64(3).b, "truncated ring vertices"},
        {"huge vertex count", W().head(2).u32(0xFFFFFFFFu).f64(1).f64(2).b, "truncated ring vertices"},
        {"huge ring count", W().head(3).u32(0xFFFFFFFFu).pts({{0, 0}}).b, "truncated ring vertex count"},
        {"huge part count", W().head(6).u32(0xFFFFFFFFu).b, "truncated geometry header"},
        {"missing second ring", W().head(3).u32(2).pts({{0, 0}, {1, 1}}).b, "truncated ring vertex count"},
        {"trailing byte", trailing, "trailing bytes after geometry"},
    };
    for (const auto& c : cases) {
        auto r = parseWkb(c.bytes);
        ASSERT_FALSE(r.has_value()) << c.name;
        EXPECT_EQ(r.error().code, ErrorCode::Parse) << c.name;
        EXPECT_EQ(r.error().where, "parseWkb") << c.name;
        EXPECT_EQ(r.error().message, c.message) << c.name;
        EXPECT_FALSE(r.error().nativeCode.has_value());
    }
}

}  // namespace
}  // namespace QV::Core::Import

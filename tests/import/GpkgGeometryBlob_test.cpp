#include "import/GpkgGeometryBlob.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "import/WkbReader.hpp"

namespace QV::Core::Import {
namespace {

using Geom::Geometry;
using Bytes = std::vector<std::uint8_t>;

// WKB of the point (3, 4).
const Bytes kPointWkb = Geom::toWkb(Geometry::fromPoint({3, 4}));

// A blob header in front of WKB: the header view hands on exactly the bytes after the envelope.
Bytes blob(std::uint8_t flags, std::size_t envelope, const Bytes& wkb, bool bigEndianSrs = false) {
    Bytes b = {'G', 'P', 0, flags};
    if (bigEndianSrs) b.insert(b.end(), {0x00, 0x00, 0x0F, 0x04});
    else b.insert(b.end(), {0x04, 0x0F, 0x00, 0x00});
    b.insert(b.end(), envelope, 0xEE);
    b.insert(b.end(), wkb.begin(), wkb.end());
    return b;
}

TEST(ParseGpkgGeometryBlob, skipsTheEnvelopeByIndicatorAndReadsTheSrs) {
    const Bytes& wkb = kPointWkb;
    struct Case {
        std::uint8_t flags;
        std::size_t envelope;
        bool bigEndian;
    } cases[] = {
        {0x01, 0, false}, {0x03, 32, false}, {0x05, 48, false}, {0x07, 48, false},
        {0x09, 64, false}, {0x02, 32, true}, {0x21, 0, false} /* extended flag not looked at */,
        {0x13, 32, false} /* empty flag not looked at */,
    };
    for (const auto& c : cases) {
        const Bytes b = blob(c.flags, c.envelope, wkb, c.bigEndian);
        auto view = parseGpkgGeometryBlob(b);
        ASSERT_TRUE(view.has_value()) << int(c.flags);
        EXPECT_EQ(view->srsId, 3844) << int(c.flags);
        EXPECT_EQ(view->wkb.data(), b.data() + 8 + c.envelope);
        EXPECT_EQ(view->wkb.size(), wkb.size());
        auto g = parseWkb(view->wkb);
        ASSERT_TRUE(g.has_value());
        EXPECT_EQ(*g, Geometry::fromPoint({3, 4}));
    }
}

TEST(ParseGpkgGeometryBlob, refusesBadHeaders) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::string message;
    } cases[] = {
        {"empty", {}, "blob shorter than GPKG header"},
        {"seven bytes", {'G', 'P', 0, 1, 4, 15, 0}, "blob shorter than GPKG header"},
        {"magic", {'G', 'Q', 0, 1, 4, 15, 0, 0, 1}, "bad GPKG magic"},
        {"indicator 5", {'G', 'P', 0, 0x0B, 4, 15, 0, 0, 1}, "reserved GPKG envelope indicator"},
        {"indicator 7", {'G', 'P', 0, 0x0F, 4, 15, 0, 0, 1}, "reserved GPKG envelope indicator"},
        {"header only", {'G', 'P', 0, 1, 4, 15, 0, 0}, "blob carries no WKB after header"},
        {"envelope cut", blob(0x03, 31, {}), "blob carries no WKB after header"},
        {"envelope only", blob(0x03, 32, {}), "blob carries no WKB after header"},
    };
    for (const auto& c : cases) {
        auto r = parseGpkgGeometryBlob(c.bytes);
        ASSERT_FALSE(r.has_value()) << c.name;
        EXPECT_EQ(r.error().code, ErrorCode::Parse);
        EXPECT_EQ(r.error().where, "parseGpkgGeometryBlob");
        EXPECT_EQ(r.error().message, c.message) << c.name;
    }
    // Nine bytes: a one-byte WKB view, which the WKB reader refuses in turn.
    const Bytes nine = {'G', 'P', 0, 1, 4, 15, 0, 0, 1};
    auto view = parseGpkgGeometryBlob(nine);
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->wkb.size(), 1u);
    auto g = parseWkb(view->wkb);
    ASSERT_FALSE(g.has_value());
    EXPECT_EQ(g.error().message, "truncated geometry header");
}

}  // namespace
}  // namespace QV::Core::Import

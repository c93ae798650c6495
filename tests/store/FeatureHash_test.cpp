#include "store/FeatureHash.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/Digest.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::Store {
namespace {

using Core::Model::AttributeMap;
using Core::Model::Date;
using Bytes = std::vector<std::uint8_t>;

Bytes text(std::string_view s) {
    Bytes b;
    b.push_back(static_cast<std::uint8_t>(0x60 + s.size()));
    for (char c : s) b.push_back(static_cast<std::uint8_t>(c));
    return b;
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts)
        for (std::uint8_t b : p) out.push_back(b);
    return out;
}

AttributeMap one(std::string name, Core::Model::AttributeValue v) {
    AttributeMap m;
    m.set(std::move(name), std::move(v));
    return m;
}

// The hashed bytes are a stored format: each case names the exact CBOR the hash is taken over.
TEST(FeatureHash, attributeHashCoversTheseExactBytes) {
    AttributeMap example;
    example.set("Nr", std::int64_t{3});
    example.set("Cod_ZF", std::string("L1a"));
    struct Case {
        const char* name;
        AttributeMap attrs;
        Bytes cbor;
    } cases[] = {
        {"text and integer", example, cat({{0xA2}, text("Cod_ZF"), text("L1a"), text("Nr"), {0x03}})},
        {"empty", {}, {0xA0}},
        {"only nulls", one("X", std::monostate{}), {0xA0}},
        {"real 2.0", one("x", 2.0), cat({{0xA1}, text("x"), {0xFB, 0x40, 0, 0, 0, 0, 0, 0, 0}})},
        {"integer 2", one("x", std::int64_t{2}), cat({{0xA1}, text("x"), {0x02}})},
        {"integer -1", one("x", std::int64_t{-1}), cat({{0xA1}, text("x"), {0x20}})},
        {"integer 24", one("x", std::int64_t{24}), cat({{0xA1}, text("x"), {0x18, 0x18}})},
        {"integer -500", one("x", std::int64_t{-500}), cat({{0xA1}, text("x"), {0x39, 0x01, 0xF3}})},
        {"booleans", [] {
             AttributeMap m;
             m.set("a", true);
             m.set("b", false);
             return m;
         }(),
         cat({{0xA2}, text("a"), {0xF5}, text("b"), {0xF4}})},
        {"date", one("d", Date{2024, 3, 5}), cat({{0xA1}, text("d"), text("2024-03-05")})},
        {"infinity stays float64", one("x", std::numeric_limits<double>::infinity()),
         cat({{0xA1}, text("x"), {0xFB, 0x7F, 0xF0, 0, 0, 0, 0, 0, 0}})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FeatureHash::attrHash(c.attrs), Core::sha256(c.cbor)) << c.name;

    // Nulls do not count, in the head's count either.
    AttributeMap withNull = example;
    withNull.set("Zzz", std::monostate{});
    EXPECT_EQ(FeatureHash::attrHash(withNull), FeatureHash::attrHash(example));
    // A renamed column (case included) changes the hash.
    AttributeMap renamed;
    renamed.set("cod_ZF", std::string("L1a"));
    renamed.set("Nr", std::int64_t{3});
    EXPECT_NE(FeatureHash::attrHash(renamed), FeatureHash::attrHash(example));
}

TEST(FeatureHash, attributeHashMatchesCbor2AndHashlib) {
    const std::string python = QV::Test::systemPython();
    QV_NEEDS(::QV::Test::missingPython("cbor2"));
    AttributeMap m;
    m.set("Cod_ZF", std::string("L1a ăîșțâ"));
    m.set("POT", std::int64_t{-35});
    m.set("CUT", 1.2);
    m.set("Big", std::int64_t{70000});
    m.set("Aprobat", true);
    m.set("Data", Date{987, 12, 1});
    // Keys in byte order, as the map walks them; cbor2 writes floats as float64 unless canonical.
    const std::string script =
        "import cbor2, hashlib\n"
        "d = {'Aprobat': True, 'Big': 70000, 'CUT': 1.2, 'Cod_ZF': 'L1a \\u0103\\u00ee\\u0219\\u021b\\u00e2',"
        " 'Data': '0987-12-01', 'POT': -35}\n"
        "print(hashlib.sha256(cbor2.dumps(d)).hexdigest())\n";
    QV::Test::TempDir dir;
    QV::Test::writeFile(dir / "h.py", script);
    std::string out;
    ASSERT_EQ(QV::Test::runCommand(python + " " + (dir / "h.py").string(), &out), 0) << out;
    EXPECT_EQ(out, Core::toHex(FeatureHash::attrHash(m)) + "\n");
}

TEST(FeatureHash, contentHashJoinsTheThreeParts) {
    AttributeMap attrs = one("Cod_ZF", std::string("L1a"));
    const auto geom = Core::Geom::Geometry::fromPoint({1, 2});
    const auto gh = Core::Model::geometryHash(geom);
    const auto ah = FeatureHash::attrHash(attrs);
    Bytes joined(gh.begin(), gh.end());
    joined.insert(joined.end(), ah.begin(), ah.end());
    const std::string layer = "ZFPropusa";
    joined.insert(joined.end(), layer.begin(), layer.end());
    EXPECT_EQ(FeatureHash::contentHash(gh, ah, layer), Core::sha256(joined));
    EXPECT_EQ(FeatureHash::compute(geom, attrs, layer), Core::sha256(joined));
    EXPECT_NE(FeatureHash::compute(geom, attrs, "ZFExistenta"), FeatureHash::compute(geom, attrs, layer));

    // An empty geometry still hashes the WKB written for it.
    const Core::Geom::Geometry empty(Core::Geom::Kind::Polygon, {});
    EXPECT_EQ(FeatureHash::compute(empty, attrs, layer),
              FeatureHash::contentHash(Core::Model::geometryHash(empty), ah, layer));
}

TEST(FeatureHash, datesAndZeroPadding) {
    struct Case {
        std::int32_t value;
        int width;
        const char* text;
    } cases[] = {
        {5, 2, "05"}, {987, 4, "0987"}, {12345, 4, "12345"}, {-5, 4, "00-5"}, {0, 0, "0"}, {42, 2, "42"},
    };
    for (const auto& c : cases) EXPECT_EQ(FeatureHash::zeroPadded(c.value, c.width), c.text);
    EXPECT_EQ(FeatureHash::dateText({2024, 3, 5}), "2024-03-05");
    EXPECT_EQ(FeatureHash::dateText({987, 11, 30}), "0987-11-30");
    EXPECT_EQ(FeatureHash::dateText({12345, 1, 1}), "12345-01-01");
}

}  // namespace
}  // namespace QV::Store

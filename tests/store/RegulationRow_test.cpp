#include "store/RegulationRow.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "core/Cbor.hpp"
#include "core/Digest.hpp"

namespace QV::Store {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Core::Model::AttributeMap;

Bytes mapOf(std::uint64_t pairs, const std::function<void(Cbor::Writer&)>& body) {
    Cbor::Writer w;
    w.beginMap(pairs);
    body(w);
    return w.take();
}

RegulationRow sampleRow() {
    RegulationRow r;
    std::array<std::uint8_t, 16> g{};
    for (int i = 0; i < 16; ++i) g[i] = static_cast<std::uint8_t>(i);
    r.featureUuid = Core::Uuid::fromBytes(g);
    r.cod = "L1a";
    r.detailed = true;
    r.pot = 35;
    r.cut = 1.2;
    r.attrs.set("Cod_ZF_ZRS", std::string("L1a"));
    r.attrs.set("Regim", std::string("P+2E"));
    r.attrs.set("Niveluri", std::int64_t{3});
    r.attrs.set("Protejat", false);
    return r;
}

TEST(RegulationRow, writesSevenPairsInKeyOrderAndReadsBack) {
    const RegulationRow row = sampleRow();
    const Bytes bytes = RegulationRow::toCbor(row);
    EXPECT_EQ(bytes[0], 0xA7);
    Cbor::Reader r(bytes);
    auto n = r.expectMap();
    ASSERT_TRUE(n);
    std::vector<std::string> keys;
    for (std::uint64_t i = 0; i < *n; ++i) {
        keys.push_back(*r.readText());
        ASSERT_TRUE(r.skip());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"attrs", "cod", "cut", "detailed", "featureUuid", "pot", "v"}));
    auto back = RegulationRow::fromCbor(bytes);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, row);
}

TEST(RegulationRow, attributesTravelAsTheirJsonText) {
    RegulationRow row;
    row.attrs.set("Data", Core::Model::Date{2024, 3, 7});
    row.attrs.set("Gol", std::monostate{});
    row.attrs.set("Inf", std::numeric_limits<double>::infinity());
    row.attrs.set("Nume", std::string("Zonă"));
    auto back = RegulationRow::fromCbor(RegulationRow::toCbor(row));
    ASSERT_TRUE(back);
    AttributeMap expected;
    expected.set("Data", std::string("2024-03-07"));
    expected.set("Nume", std::string("Zonă"));
    EXPECT_EQ(back->attrs, expected);

    // Text that is not a JSON object gives empty attributes, without an error.
    for (const char* text : {"not json", "[1,2]", "\"x\""}) {
        auto r = RegulationRow::fromCbor(mapOf(1, [&](auto& w) { w.writeText("attrs"); w.writeText(text); }));
        ASSERT_TRUE(r) << text;
        EXPECT_TRUE(r->attrs.empty());
    }
}

TEST(RegulationRow, potIsASignedValueWidenedToSixtyFourBits) {
    RegulationRow row;
    row.pot = -1;
    const Bytes bytes = RegulationRow::toCbor(row);
    const Bytes potMinusOne = {0x63, 'p', 'o', 't', 0x1B, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), potMinusOne.begin(), potMinusOne.end()), bytes.end());
    EXPECT_EQ(RegulationRow::fromCbor(bytes)->pot, -1);

    auto wrapped = RegulationRow::fromCbor(mapOf(1, [](auto& w) { w.writeText("pot"); w.writeUInt(4294967301ULL); }));
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->pot, 5);
}

TEST(RegulationRow, decodingEdgeCases) {
    auto empty = RegulationRow::fromCbor(Bytes{0xA0});
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, RegulationRow{});

    auto lastWins = RegulationRow::fromCbor(mapOf(3, [](auto& w) {
        w.writeText("cod");
        w.writeText("A");
        w.writeText("unknown");
        w.beginMap(1);
        w.writeText("x");
        w.writeNull();
        w.writeText("cod");
        w.writeText("B");
    }));
    ASSERT_TRUE(lastWins);
    EXPECT_EQ(lastWins->cod, "B");

    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
        const char* where;
    } cases[] = {
        {"cut as an integer", mapOf(1, [](auto& w) { w.writeText("cut"); w.writeUInt(1); }),
         "expected a float64 (major 7, info 27)", "Cbor::Reader"},
        {"featureUuid of 17 bytes", mapOf(1, [](auto& w) { w.writeText("featureUuid"); w.writeBytes(Bytes(17, 0)); }),
         "featureUuid must be 16 bytes", "RegulationRow::fromCbor"},
        {"detailed as 1", mapOf(1, [](auto& w) { w.writeText("detailed"); w.writeUInt(1); }), "expected a boolean",
         "Cbor::Reader"},
        {"truncated", Bytes{0xA1, 0x63, 'c', 'o', 'd', 0x62, 'A'}, "truncated text string", "Cbor::Reader"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = RegulationRow::fromCbor(c.bytes);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code, Core::ErrorCode::Parse);
        EXPECT_EQ(r.error().message, c.message);
        EXPECT_EQ(r.error().where, c.where);
    }
}

TEST(RegulationRow, objectIdsNameTheKindAndCode) {
    struct Case {
        bool detailed;
        const char* cod;
        const char* id;
    } cases[] = {{false, "L1a", "Quorvia.RLU.L1a"}, {true, "L1a", "Quorvia.RLUD.L1a"}, {false, "", "Quorvia.RLU."},
                 {true, "", "Quorvia.RLUD."}};
    for (const auto& c : cases) {
        RegulationRow r;
        r.detailed = c.detailed;
        r.cod = c.cod;
        EXPECT_EQ(RegulationRow::objectId(r), c.id);
    }
}

TEST(RegulationRow, typeAttributesAreCompletedNeverOverwritten) {
    const RegulationRow::TypeNameFn knows = [](std::string_view code) -> std::optional<std::string> {
        if (code == "ZRS1" || code == "L1" || code == "ZR") return "Tip " + std::string(code);
        return std::nullopt;
    };
    const auto text = [](const AttributeMap& m, std::string_view name) -> std::string {
        const auto* v = m.find(name);
        if (v == nullptr) return "<absent>";
        if (const auto* s = std::get_if<std::string>(v)) return *s;
        return "<other>";
    };
    struct Case {
        const char* name;
        std::string code;
        bool withFn;
        std::function<void(AttributeMap&)> seed;
        std::string tip, tipZona, desc;
    } cases[] = {
        {"ZRS code", "ZRS1", true, [](auto&) {}, "Tip ZRS1", "Zonă de reglementare suplimentară / de restricții", "Tip ZRS1"},
        {"other code", "L1", true, [](auto&) {}, "Tip L1", "Zonă funcțională", "Tip L1"},
        {"two-letter code", "ZR", true, [](auto&) {}, "Tip ZR", "Zonă funcțională", "Tip ZR"},
        {"unknown code", "X9", true, [](auto&) {}, "<absent>", "<absent>", "<absent>"},
        {"no function copies a set type", "L1", false, [](auto& m) { m.set("Tip_ZF_ZRS", std::string("dat")); }, "dat",
         "<absent>", "dat"},
        {"set values stay", "ZRS1", true,
         [](auto& m) {
             m.set("Tip_ZF_ZRS", std::string("a"));
             m.set("Tip_zona", std::string("b"));
             m.set("Desc_ZF_ZRS", std::string("c"));
         },
         "a", "b", "c"},
        {"empty texts count as not set", "L1", true,
         [](auto& m) {
             m.set("Tip_ZF_ZRS", std::string(""));
             m.set("Tip_zona", std::string(""));
         },
         "Tip L1", "Zonă funcțională", "Tip L1"},
        {"a value of another kind is replaced", "L1", true, [](auto& m) { m.set("Tip_ZF_ZRS", std::int64_t{4}); }, "Tip L1",
         "Zonă funcțională", "Tip L1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AttributeMap attrs;
        c.seed(attrs);
        RegulationRow::fillTypeAttributes(attrs, c.code, c.withFn ? knows : RegulationRow::TypeNameFn{});
        EXPECT_EQ(text(attrs, "Tip_ZF_ZRS"), c.tip);
        EXPECT_EQ(text(attrs, "Tip_zona"), c.tipZona);
        EXPECT_EQ(text(attrs, "Desc_ZF_ZRS"), c.desc);
    }
}

}  // namespace
}  // namespace QV::Store

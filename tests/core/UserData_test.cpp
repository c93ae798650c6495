#include "core/UserData.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "core/Cbor.hpp"
#include "core/Digest.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

using namespace QV;
using Core::UserData;
using Core::UserDataCodec;

namespace {

std::string hexOf(std::span<const std::uint8_t> bytes) { return Core::toHex(bytes); }

std::string hexOfText(std::string_view text) {
    return Core::toHex({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

UserData fullRecord() {
    UserData d;
    d.udVersion = 3;
    d.featureUuid = Core::Uuid::parse("0f1e2d3c-4b5a-4978-8796-a5b4c3d2e1f0").value();
    d.schemaLayerId = "ZFPropusa";
    d.generation = std::numeric_limits<std::uint64_t>::max();
    d.contentHash = Core::sha256(std::string_view("content"));
    d.lastValidatedRulepackId = "ro.puz.2024";
    d.attributes.set("Cod_ZF", std::string("L1a \xc8\x99"));
    d.attributes.set("Nr", std::int64_t{-4});
    d.attributes.set("POT", 35.0);
    d.attributes.set("Bun", true);
    return d;
}

// A map of pairs written by the caller, for the decoder's error paths.
std::vector<std::uint8_t> mapOf(std::uint64_t pairs, const std::function<void(Cbor::Writer&)>& body) {
    Cbor::Writer w;
    w.beginMap(pairs);
    body(w);
    return w.take();
}

}  // namespace

TEST(UserData, newRecordEncodesAllSevenPairsInKeyOrder) {
    const auto bytes = UserDataCodec::encode(UserData{});
    const std::string expected = "a7" "6a" + hexOfText("attributes") + "627b7d" +  //
                                 "6b" + hexOfText("contentHash") + "5820" + std::string(64, '0') +
                                 "6b" + hexOfText("featureUuid") + "50" + std::string(32, '0') +
                                 "6a" + hexOfText("generation") + "00" +
                                 "77" + hexOfText("lastValidatedRulepackId") + "60" +
                                 "6d" + hexOfText("schemaLayerId") + "60" +
                                 "69" + hexOfText("udVersion") + "01";
    EXPECT_EQ(hexOf(bytes), expected);
}

TEST(UserData, roundTripKeepsEveryField) {
    const UserData d = fullRecord();
    auto back = UserDataCodec::decode(UserDataCodec::encode(d));
    ASSERT_TRUE(back.has_value()) << back.error().message;
    EXPECT_EQ(*back, d);
}

TEST(UserData, roundTripTurnsDatesIntoTextAndDropsNullsAndNonFiniteReals) {
    UserData d;
    d.attributes.set("Data_aprob", Core::Model::Date{2024, 3, 5});
    d.attributes.set("Gol", Core::Model::AttributeValue{});
    d.attributes.set("NaN", std::numeric_limits<double>::quiet_NaN());
    d.attributes.set("R", 2.0);
    d.attributes.set("I", std::int64_t{2});
    auto back = UserDataCodec::decode(UserDataCodec::encode(d));
    ASSERT_TRUE(back.has_value());
    Core::Model::AttributeMap expected;
    expected.set("Data_aprob", std::string("2024-03-05"));
    expected.set("R", 2.0);
    expected.set("I", std::int64_t{2});
    EXPECT_EQ(back->attributes, expected);
}

TEST(UserData, decodeTakesKeysInAnyOrderAndTolerates) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::function<void(UserData&)> expect;  // changes from a new record
    };
    const Case cases[] = {
        {"empty map", {0xa0}, [](UserData&) {}},
        {"bytes after the map are not looked at", {0xa0, 0xff, 0x00}, [](UserData&) {}},
        {"udVersion keeps the low 16 bits",
         mapOf(1, [](Cbor::Writer& w) { w.writeText("udVersion"); w.writeUInt(65537); }),
         [](UserData&) {}},
        {"unknown key holding floats is skipped",
         mapOf(2, [](Cbor::Writer& w) {
             w.writeText("extra");
             w.beginArray(2);
             w.writeDouble(1.5);
             w.writeDouble(-2.5);
             w.writeText("generation");
             w.writeUInt(9);
         }),
         [](UserData& d) { d.generation = 9; }},
        {"key case matters",
         mapOf(1, [](Cbor::Writer& w) { w.writeText("UdVersion"); w.writeUInt(5); }), [](UserData&) {}},
        {"last duplicate wins, any order",
         mapOf(3, [](Cbor::Writer& w) {
             w.writeText("schemaLayerId");
             w.writeText("A");
             w.writeText("generation");
             w.writeUInt(1);
             w.writeText("schemaLayerId");
             w.writeText("B");
         }),
         [](UserData& d) {
             d.schemaLayerId = "B";
             d.generation = 1;
         }},
        {"attributes not JSON",
         mapOf(1, [](Cbor::Writer& w) { w.writeText("attributes"); w.writeText("{not json"); }), [](UserData&) {}},
        {"attributes a JSON array",
         mapOf(1, [](Cbor::Writer& w) { w.writeText("attributes"); w.writeText("[1,2]"); }), [](UserData&) {}},
        {"later attributes replace earlier ones",
         mapOf(2, [](Cbor::Writer& w) {
             w.writeText("attributes");
             w.writeText("{\"A\":1}");
             w.writeText("attributes");
             w.writeText("{\"B\":\"x\"}");
         }),
         [](UserData& d) { d.attributes.set("B", std::string("x")); }},
        {"uuid taken as it stands",
         mapOf(1, [](Cbor::Writer& w) {
             w.writeText("featureUuid");
             w.writeBytes(std::vector<std::uint8_t>(16, 0xff));
         }),
         [](UserData& d) { d.featureUuid = Core::Uuid::parse("ffffffff-ffff-ffff-ffff-ffffffffffff").value(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = UserDataCodec::decode(c.bytes);
        ASSERT_TRUE(r.has_value()) << r.error().message;
        UserData expected;
        c.expect(expected);
        EXPECT_EQ(*r, expected);
    }
}

TEST(UserData, decodeFailsWithoutAPartialRecord) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* message;
        const char* where;
    };
    const Case cases[] = {
        {"no bytes", {}, "unexpected end of input", "Cbor::Reader"},
        {"an array, not a map", {0x80}, "unexpected CBOR major type", "Cbor::Reader"},
        {"indefinite map", {0xbf, 0xff}, "indefinite/reserved length not supported", "Cbor::Reader"},
        {"integer key", mapOf(1, [](Cbor::Writer& w) { w.writeUInt(1); w.writeUInt(2); }),
         "unexpected CBOR major type", "Cbor::Reader"},
        {"udVersion as text", mapOf(1, [](Cbor::Writer& w) { w.writeText("udVersion"); w.writeText("1"); }),
         "unexpected CBOR major type", "Cbor::Reader"},
        {"featureUuid as text", mapOf(1, [](Cbor::Writer& w) { w.writeText("featureUuid"); w.writeText("x"); }),
         "unexpected CBOR major type", "Cbor::Reader"},
        {"tag under an unknown key",
         mapOf(1, [](Cbor::Writer& w) {
             w.writeText("extra");
             w.writeHead(6, 1);
             w.writeUInt(0);
         }),
         "unsupported CBOR item while skipping", "Cbor::Reader"},
        {"featureUuid of 15 bytes",
         mapOf(1, [](Cbor::Writer& w) { w.writeText("featureUuid"); w.writeBytes(std::vector<std::uint8_t>(15)); }),
         "featureUuid must be 16 bytes", "UserDataCodec::decode"},
        {"featureUuid of 17 bytes",
         mapOf(1, [](Cbor::Writer& w) { w.writeText("featureUuid"); w.writeBytes(std::vector<std::uint8_t>(17)); }),
         "featureUuid must be 16 bytes", "UserDataCodec::decode"},
        {"contentHash of 0 bytes",
         mapOf(1, [](Cbor::Writer& w) { w.writeText("contentHash"); w.writeBytes({}); }),
         "contentHash must be 32 bytes", "UserDataCodec::decode"},
        {"pair count beyond the input", {0xbb, 0x7f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x60, 0x60},
         "truncated map", "Cbor::Reader"},
        {"missing pairs", mapOf(2, [](Cbor::Writer& w) { w.writeText("generation"); w.writeUInt(1); }),
         "unexpected end of input", "Cbor::Reader"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = UserDataCodec::decode(c.bytes);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().code, Core::ErrorCode::Parse);
        EXPECT_EQ(r.error().message, c.message);
        EXPECT_EQ(r.error().where, c.where);
    }
    const Core::Error e = UserDataCodec::decodeError("m");
    EXPECT_EQ(e, Core::Error(Core::ErrorCode::Parse, "m", "UserDataCodec::decode"));
}

TEST(UserData, hostileBytesGiveParseErrorsNotCrashes) {
    // Deep nesting under a key the codec does not know.
    std::vector<std::uint8_t> deep = mapOf(1, [](Cbor::Writer& w) { w.writeText("x"); });
    deep.insert(deep.end(), 200'000, 0x81);
    deep.push_back(0x00);
    auto r = UserDataCodec::decode(deep);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().code, Core::ErrorCode::Parse);
    EXPECT_EQ(r.error().where, "Cbor::Reader");

    // Every truncation of a real record, each in a buffer of exactly its size.
    const auto full = UserDataCodec::encode(fullRecord());
    for (std::size_t n = 0; n < full.size(); ++n) {
        const std::vector<std::uint8_t> prefix(full.begin(), full.begin() + std::ptrdiff_t(n));
        auto p = UserDataCodec::decode(prefix);
        ASSERT_FALSE(p.has_value()) << n;
        EXPECT_EQ(p.error().code, Core::ErrorCode::Parse) << n;
    }
}

TEST(UserData, cbor2DecodesTheEncodedRecord) {
    const std::string py = QV::Test::systemPython();
    QV_NEEDS(::QV::Test::missingPython("cbor2"));
    const UserData d = fullRecord();
    std::string out;
    ASSERT_EQ(QV::Test::runCommand(py + " -c 'import sys, json, cbor2; d = cbor2.loads(bytes.fromhex(sys.argv[1])); "
                                    "print(json.dumps([[k, v.hex() if isinstance(v, bytes) else v] for k, v in "
                                    "d.items()]))' " +
                                    hexOf(UserDataCodec::encode(d)),
                               &out),
              0);
    const std::string expected =
        "[[\"attributes\", \"{\\\"Bun\\\":true,\\\"Cod_ZF\\\":\\\"L1a \\u0219\\\",\\\"Nr\\\":-4,\\\"POT\\\":35.0}\"], "
        "[\"contentHash\", \"" + Core::toHex(d.contentHash) + "\"], "
        "[\"featureUuid\", \"0f1e2d3c4b5a49788796a5b4c3d2e1f0\"], "
        "[\"generation\", 18446744073709551615], "
        "[\"lastValidatedRulepackId\", \"ro.puz.2024\"], "
        "[\"schemaLayerId\", \"ZFPropusa\"], "
        "[\"udVersion\", 3]]\n";
    EXPECT_EQ(out, expected);
}

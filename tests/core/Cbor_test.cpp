#include "core/Cbor.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include "core/Digest.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

using namespace QV;
using Cbor::ItemKind;
using Cbor::Reader;
using Cbor::Writer;

namespace {

// Hex text with optional blanks, as the byte tables below are written.
std::vector<std::uint8_t> fromHex(std::string_view hex) {
    std::vector<std::uint8_t> out;
    int hi = -1;
    for (char c : hex) {
        if (c == ' ') continue;
        const int v = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : c - 'A' + 10;
        if (hi < 0) {
            hi = v;
        } else {
            out.push_back(std::uint8_t(hi << 4 | v));
            hi = -1;
        }
    }
    return out;
}

std::string hexOf(const std::vector<std::uint8_t>& bytes) { return Core::toHex(bytes); }

std::string written(const std::function<void(Writer&)>& write) {
    Writer w;
    write(w);
    return hexOf(w.take());
}

void expectReaderError(const Core::Error& e, std::string_view message) {
    EXPECT_EQ(e.code, Core::ErrorCode::Parse);
    EXPECT_EQ(e.message, message);
    EXPECT_EQ(e.where, "Cbor::Reader");
    EXPECT_FALSE(e.nativeCode.has_value());
    EXPECT_TRUE(e.subiect.empty());
}

}  // namespace

TEST(Cbor, writerReproducesRfc8949Vectors) {
    struct Case {
        const char* name;
        std::function<void(Writer&)> write;
        const char* hex;
    };
    const Case cases[] = {
        // Integers (RFC 8949 Appendix A and the head boundaries).
        {"0", [](Writer& w) { w.writeUInt(0); }, "00"},
        {"1", [](Writer& w) { w.writeUInt(1); }, "01"},
        {"10", [](Writer& w) { w.writeUInt(10); }, "0a"},
        {"23", [](Writer& w) { w.writeUInt(23); }, "17"},
        {"24", [](Writer& w) { w.writeUInt(24); }, "1818"},
        {"25", [](Writer& w) { w.writeUInt(25); }, "1819"},
        {"100", [](Writer& w) { w.writeUInt(100); }, "1864"},
        {"255", [](Writer& w) { w.writeUInt(255); }, "18ff"},
        {"256", [](Writer& w) { w.writeUInt(256); }, "190100"},
        {"1000", [](Writer& w) { w.writeUInt(1000); }, "1903e8"},
        {"65535", [](Writer& w) { w.writeUInt(65535); }, "19ffff"},
        {"65536", [](Writer& w) { w.writeUInt(65536); }, "1a00010000"},
        {"1000000", [](Writer& w) { w.writeUInt(1000000); }, "1a000f4240"},
        {"2^32-1", [](Writer& w) { w.writeUInt(4294967295u); }, "1affffffff"},
        {"2^32", [](Writer& w) { w.writeUInt(4294967296u); }, "1b0000000100000000"},
        {"10^12", [](Writer& w) { w.writeUInt(1000000000000u); }, "1b000000e8d4a51000"},
        {"2^64-1", [](Writer& w) { w.writeUInt(std::numeric_limits<std::uint64_t>::max()); }, "1bffffffffffffffff"},
        {"int 5", [](Writer& w) { w.writeInt(5); }, "05"},
        {"int 1000000", [](Writer& w) { w.writeInt(1000000); }, "1a000f4240"},
        {"-1", [](Writer& w) { w.writeInt(-1); }, "20"},
        {"-10", [](Writer& w) { w.writeInt(-10); }, "29"},
        {"-24", [](Writer& w) { w.writeInt(-24); }, "37"},
        {"-25", [](Writer& w) { w.writeInt(-25); }, "3818"},
        {"-100", [](Writer& w) { w.writeInt(-100); }, "3863"},
        {"-1000", [](Writer& w) { w.writeInt(-1000); }, "3903e7"},
        {"int64 min", [](Writer& w) { w.writeInt(std::numeric_limits<std::int64_t>::min()); }, "3b7fffffffffffffff"},
        // Strings.
        {"empty text", [](Writer& w) { w.writeText(""); }, "60"},
        {"a", [](Writer& w) { w.writeText("a"); }, "6161"},
        {"IETF", [](Writer& w) { w.writeText("IETF"); }, "6449455446"},
        {"quote backslash", [](Writer& w) { w.writeText("\"\\"); }, "62225c"},
        {"u umlaut", [](Writer& w) { w.writeText("\xc3\xbc"); }, "62c3bc"},
        {"water", [](Writer& w) { w.writeText("\xe6\xb0\xb4"); }, "63e6b0b4"},
        {"empty bytes", [](Writer& w) { w.writeBytes({}); }, "40"},
        {"bytes 01020304",
         [](Writer& w) {
             const std::uint8_t b[] = {1, 2, 3, 4};
             w.writeBytes(b);
         },
         "4401020304"},
        {"text of 24 bytes", [](Writer& w) { w.writeText(std::string(24, 'x')); },
         "7818787878787878787878787878787878787878787878787878"},
        // Arrays and maps.
        {"[]", [](Writer& w) { w.beginArray(0); }, "80"},
        {"array head of 2", [](Writer& w) { w.beginArray(2); }, "82"},
        {"[1,2,3]",
         [](Writer& w) {
             w.beginArray(3);
             for (int i = 1; i <= 3; ++i) w.writeUInt(i);
         },
         "83010203"},
        {"[1,[2,3],[4,5]]",
         [](Writer& w) {
             w.beginArray(3);
             w.writeUInt(1);
             w.beginArray(2);
             w.writeUInt(2);
             w.writeUInt(3);
             w.beginArray(2);
             w.writeUInt(4);
             w.writeUInt(5);
         },
         "8301820203820405"},
        {"[1..25]",
         [](Writer& w) {
             w.beginArray(25);
             for (int i = 1; i <= 25; ++i) w.writeUInt(i);
         },
         "98190102030405060708090a0b0c0d0e0f101112131415161718181819"},
        {"{}", [](Writer& w) { w.beginMap(0); }, "a0"},
        {"{1:2,3:4}",
         [](Writer& w) {
             w.beginMap(2);
             for (int i = 1; i <= 4; ++i) w.writeUInt(i);
         },
         "a201020304"},
        {"{a:1,b:[2,3]}",
         [](Writer& w) {
             w.beginMap(2);
             w.writeText("a");
             w.writeUInt(1);
             w.writeText("b");
             w.beginArray(2);
             w.writeUInt(2);
             w.writeUInt(3);
         },
         "a26161016162820203"},
        {"[a,{b:c}]",
         [](Writer& w) {
             w.beginArray(2);
             w.writeText("a");
             w.beginMap(1);
             w.writeText("b");
             w.writeText("c");
         },
         "826161a161626163"},
        {"{a:A,...,e:E}",
         [](Writer& w) {
             w.beginMap(5);
             for (char c = 'a'; c <= 'e'; ++c) {
                 w.writeText(std::string(1, c));
                 w.writeText(std::string(1, char(c - 'a' + 'A')));
             }
         },
         "a56161614161626142616361436164614461656145"},
        {"keys kept in call order",
         [](Writer& w) {
             w.beginMap(2);
             w.writeText("b");
             w.writeNull();
             w.writeText("a");
             w.writeNull();
         },
         "a26162f66161f6"},
        // Simple values and float64 (never shortened).
        {"false", [](Writer& w) { w.writeBool(false); }, "f4"},
        {"true", [](Writer& w) { w.writeBool(true); }, "f5"},
        {"null", [](Writer& w) { w.writeNull(); }, "f6"},
        {"1.5", [](Writer& w) { w.writeDouble(1.5); }, "fb3ff8000000000000"},
        {"-0.0", [](Writer& w) { w.writeDouble(-0.0); }, "fb8000000000000000"},
        {"1.1", [](Writer& w) { w.writeDouble(1.1); }, "fb3ff199999999999a"},
        {"1.0e+300", [](Writer& w) { w.writeDouble(1.0e300); }, "fb7e37e43c8800759c"},
        {"-infinity", [](Writer& w) { w.writeDouble(-std::numeric_limits<double>::infinity()); }, "fbfff0000000000000"},
        {"NaN payload", [](Writer& w) { w.writeDouble(std::bit_cast<double>(std::uint64_t(0x7ff8000000000123))); },
         "fb7ff8000000000123"},
        {"head of major 6", [](Writer& w) { w.writeHead(6, 1); }, "c1"},
    };
    for (const auto& c : cases) EXPECT_EQ(written(c.write), c.hex) << c.name;
}

TEST(Cbor, writerTakeEmptiesTheWriter) {
    Writer w;
    w.writeUInt(1);
    EXPECT_EQ(w.take().size(), 1u);
    EXPECT_TRUE(w.take().empty());
    w.writeNull();
    EXPECT_EQ(hexOf(w.take()), "f6");
}

TEST(Cbor, readerReadsBackWhatTheWriterWrote) {
    Writer w;
    w.beginMap(2);
    w.writeText("k\xc8\x99");
    w.beginArray(3);
    w.writeUInt(std::numeric_limits<std::uint64_t>::max());
    w.writeDouble(-0.0);
    w.writeBool(true);
    w.writeText("b");
    const std::uint8_t raw[] = {0, 0xff};
    w.writeBytes(raw);
    w.writeNull();
    const auto bytes = w.take();

    Reader r(bytes);
    EXPECT_EQ(r.expectMap().value(), 2u);
    EXPECT_EQ(r.readText().value(), "k\xc8\x99");
    EXPECT_EQ(r.expectArray().value(), 3u);
    EXPECT_EQ(r.readUInt().value(), std::numeric_limits<std::uint64_t>::max());
    const double d = r.readDouble().value();
    EXPECT_EQ(d, 0.0);
    EXPECT_TRUE(std::signbit(d));
    EXPECT_TRUE(r.readBool().value());
    EXPECT_EQ(r.readText().value(), "b");
    EXPECT_EQ(r.readBytes().value(), (std::vector<std::uint8_t>{0, 0xff}));
    EXPECT_TRUE(r.readNull().has_value());
    EXPECT_EQ(r.position(), bytes.size());
    expectReaderError(r.readUInt().error(), "unexpected end of input");
}

namespace {

enum class Op { UInt, Array, Map, Bytes, Text, Double, Bool, Null, Skip };

// Runs one read and answers its error, if any.
std::optional<Core::Error> run(Reader& r, Op op) {
    auto errorOf = [](auto&& result) -> std::optional<Core::Error> {
        if (result) return std::nullopt;
        return result.error();
    };
    switch (op) {
        case Op::UInt: return errorOf(r.readUInt());
        case Op::Array: return errorOf(r.expectArray());
        case Op::Map: return errorOf(r.expectMap());
        case Op::Bytes: return errorOf(r.readBytes());
        case Op::Text: return errorOf(r.readText());
        case Op::Double: return errorOf(r.readDouble());
        case Op::Bool: return errorOf(r.readBool());
        case Op::Null: return errorOf(r.readNull());
        case Op::Skip: return errorOf(r.skip());
    }
    return std::nullopt;
}

}  // namespace

TEST(Cbor, readerChecksEveryLengthAgainstTheInput) {
    struct Case {
        const char* name;
        const char* hex;
        Op op;
        const char* message;     // nullptr: succeeds
        std::uint64_t position;  // after success
    };
    const Case cases[] = {
        {"non-shortest head accepted", "1805", Op::UInt, nullptr, 2},
        {"8-byte argument", "1b0000000100000000", Op::UInt, nullptr, 9},
        {"empty input", "", Op::UInt, "unexpected end of input", 0},
        {"one argument byte short", "1901", Op::UInt, "truncated integer head", 0},
        {"eight argument bytes short", "1b00", Op::UInt, "truncated integer head", 0},
        {"reserved info 28", "1c", Op::UInt, "indefinite/reserved length not supported", 0},
        {"indefinite array", "9f01ff", Op::Array, "indefinite/reserved length not supported", 0},
        {"break byte", "ff", Op::Skip, "indefinite/reserved length not supported", 0},
        {"text for unsigned", "6161", Op::UInt, "unexpected CBOR major type", 0},
        {"negative for unsigned", "20", Op::UInt, "unexpected CBOR major type", 0},
        {"map for array", "a0", Op::Array, "unexpected CBOR major type", 0},
        {"bytes for text", "4161", Op::Text, "unexpected CBOR major type", 0},
        {"text of 3 with 2 left", "636162", Op::Text, "truncated text string", 0},
        {"bytes of 3 with 2 left", "430102", Op::Bytes, "truncated byte string", 0},
        {"text of 2^64-1 bytes", "7bffffffffffffffff61", Op::Text, "truncated text string", 0},
        {"bytes of 2^63 bytes", "5b800000000000000001", Op::Bytes, "truncated byte string", 0},
        {"empty text at end", "60", Op::Text, nullptr, 1},
        {"array of 3", "83010203", Op::Array, nullptr, 1},
        {"array count beyond input", "9bffffffffffffffff00", Op::Array, "truncated array", 0},
        {"array of 3 with 2 bytes left", "830102", Op::Array, "truncated array", 0},
        {"map of 2 with 3 bytes left", "a2010203", Op::Map, "truncated map", 0},
        {"map count beyond input", "bb7fffffffffffffff0102", Op::Map, "truncated map", 0},
        {"float64", "fb3ff8000000000000", Op::Double, nullptr, 9},
        {"float32 for float64", "fa3fc00000", Op::Double, "expected a float64 (major 7, info 27)", 0},
        {"uint for float64", "1b3ff8000000000000", Op::Double, "expected a float64 (major 7, info 27)", 0},
        {"truncated float64", "fb3ff80000", Op::Double, "truncated integer head", 0},
        {"true", "f5", Op::Bool, nullptr, 1},
        {"boolean at end", "", Op::Bool, "unexpected end of input", 0},
        {"null for boolean", "f6", Op::Bool, "expected a boolean", 0},
        {"null", "f6", Op::Null, nullptr, 1},
        {"null at end", "", Op::Null, "expected null", 0},
        {"false for null", "f4", Op::Null, "expected null", 0},
        // Skipping.
        {"skip map with nested array", "a1 61 61 82 01 f6", Op::Skip, nullptr, 6},
        {"skip float32", "fa3fc00000", Op::Skip, nullptr, 5},
        {"skip float16", "f93c00", Op::Skip, nullptr, 3},
        {"skip simple value f8", "f818", Op::Skip, nullptr, 2},
        {"skip negative", "3903e7", Op::Skip, nullptr, 3},
        {"skip stops after one item", "0102", Op::Skip, nullptr, 1},
        {"skip tag", "c100", Op::Skip, "unsupported CBOR item while skipping", 0},
        {"skip tag inside array", "82 01 c0 60", Op::Skip, "unsupported CBOR item while skipping", 0},
        {"skip indefinite array", "9f01ff", Op::Skip, "indefinite/reserved length not supported", 0},
        {"skip short string", "6261", Op::Skip, "truncated string while skipping", 0},
        {"skip huge string", "7bffffffffffffffff00", Op::Skip, "truncated string while skipping", 0},
        {"skip array missing items", "8201", Op::Skip, "unexpected end of input", 0},
        {"skip map with huge count", "bbffffffffffffffff0102", Op::Skip, "unexpected end of input", 0},
        {"skip map missing value", "a101", Op::Skip, "unexpected end of input", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = fromHex(c.hex);
        Reader r(bytes.data(), bytes.size());
        auto err = run(r, c.op);
        if (!c.message) {
            EXPECT_FALSE(err.has_value()) << err->message;
            EXPECT_EQ(r.position(), c.position);
        } else {
            ASSERT_TRUE(err.has_value());
            expectReaderError(*err, c.message);
        }
    }
}

TEST(Cbor, wrongMajorTypeLeavesThePosition) {
    const auto bytes = fromHex("6161");
    Reader r(bytes);
    EXPECT_FALSE(r.readUInt().has_value());
    EXPECT_EQ(r.position(), 0u);
    EXPECT_EQ(r.readText().value(), "a");
}

TEST(Cbor, peekTypeReportsKindWithoutMoving) {
    const std::pair<const char*, ItemKind> cases[] = {
        {"00", ItemKind::UnsignedInt}, {"20", ItemKind::NegativeInt}, {"40", ItemKind::ByteString},
        {"60", ItemKind::TextString},  {"80", ItemKind::Array},       {"a0", ItemKind::Map},
        {"f4", ItemKind::Boolean},     {"f5", ItemKind::Boolean},     {"f6", ItemKind::Null},
        {"f7", ItemKind::Other},       {"fb3ff8000000000000", ItemKind::Other},
        {"c000", ItemKind::Other},     {"f93c00", ItemKind::Other},
    };
    for (const auto& [hex, kind] : cases) {
        const auto bytes = fromHex(hex);
        Reader r(bytes);
        auto k = r.peekType();
        ASSERT_TRUE(k.has_value()) << hex;
        EXPECT_EQ(*k, kind) << hex;
        EXPECT_EQ(r.position(), 0u) << hex;
    }
    Reader empty(nullptr, 0);
    expectReaderError(empty.peekType().error(), "unexpected end of input");
    const auto truncated = fromHex("fb00");
    expectReaderError(Reader(truncated).peekType().error(), "truncated integer head");
}

TEST(Cbor, deepNestingFailsCleanlyInsteadOfExhaustingTheStack) {
    // A hostile record nests far past any stack; a record at the bound still skips.
    auto nested = [](std::size_t depth, std::uint8_t head) {
        std::vector<std::uint8_t> v;
        for (std::size_t i = 0; i < depth; ++i) {
            v.push_back(head);
            if (head == 0xa1) v.push_back(0x00);  // the key of a one-pair map
        }
        v.push_back(0x00);
        return v;
    };
    for (std::uint8_t head : {std::uint8_t(0x81), std::uint8_t(0xa1)}) {
        SCOPED_TRACE(int(head));
        const auto atBound = nested(Reader::kMaxSkipDepth, head);
        Reader ok(atBound);
        EXPECT_TRUE(ok.skip().has_value());
        EXPECT_EQ(ok.position(), atBound.size());

        for (std::size_t depth : {std::size_t(Reader::kMaxSkipDepth + 1), std::size_t(1'000'000)}) {
            const auto deep = nested(depth, head);
            Reader r(deep);
            auto s = r.skip();
            ASSERT_FALSE(s.has_value());
            expectReaderError(s.error(), "CBOR nesting too deep while skipping");
        }
    }
}

TEST(Cbor, everyTruncationOfAValidItemFails) {
    Writer w;
    w.beginMap(3);
    w.writeText("list");
    w.beginArray(4);
    w.writeInt(-70000);
    w.writeDouble(2.5);
    w.writeBytes(std::vector<std::uint8_t>(30, 7));
    w.beginMap(1);
    w.writeText("x");
    w.writeNull();
    w.writeText("n");
    w.writeUInt(1ull << 40);
    w.writeText("t");
    w.writeText(std::string(300, 'q'));
    const auto full = w.take();
    {
        Reader r(full);
        ASSERT_TRUE(r.skip().has_value());
        EXPECT_EQ(r.position(), full.size());
    }
    for (std::size_t n = 0; n < full.size(); ++n) {
        // A copy of exactly n bytes, so that a read past its end is a heap overflow under ASan.
        const std::vector<std::uint8_t> prefix(full.begin(), full.begin() + std::ptrdiff_t(n));
        Reader r(prefix);
        auto s = r.skip();
        ASSERT_FALSE(s.has_value()) << n;
        EXPECT_EQ(s.error().where, "Cbor::Reader");
        EXPECT_LE(r.position(), n);
    }
}

TEST(Cbor, cbor2DecodesTheWriterOutputAndReaderSkipsCbor2Output) {
    const std::string py = QV::Test::systemPython();
    QV_NEEDS(::QV::Test::missingPython("cbor2"));

    Writer w;
    w.beginMap(4);
    w.writeText("a");
    w.beginArray(6);
    w.writeInt(-1);
    w.writeDouble(1.5);
    w.writeBool(true);
    w.writeNull();
    const std::uint8_t raw[] = {1, 2};
    w.writeBytes(raw);
    w.writeText("\xc8\x99");
    w.writeText("n");
    w.writeInt(std::numeric_limits<std::int64_t>::min());
    w.writeText("u");
    w.writeUInt(std::numeric_limits<std::uint64_t>::max());
    w.writeText("z");
    w.beginMap(0);
    std::string out;
    ASSERT_EQ(QV::Test::runCommand(py + " -c 'import sys, cbor2; print(ascii(cbor2.loads(bytes.fromhex(sys.argv[1]))))' " +
                                   hexOf(w.take()),
                               &out),
              0);
    EXPECT_EQ(out,
              "{'a': [-1, 1.5, True, None, b'\\x01\\x02', '\\u0219'], 'n': -9223372036854775808, "
              "'u': 18446744073709551615, 'z': {}}\n");

    // cbor2 shortens floats and may use any head form: skipping must still pass over the whole item.
    ASSERT_EQ(QV::Test::runCommand(py + " -c 'import cbor2; print(cbor2.dumps({\"k\": [1.5, 0.1, float(\"inf\"), "
                                    "-(2**63), [[[b\"xy\" * 200]]], {\"t\": \"s\" * 70000}], \"e\": None}).hex())'",
                               &out),
              0);
    const auto bytes = fromHex(out.substr(0, out.find('\n')));
    ASSERT_FALSE(bytes.empty());
    Reader r(bytes);
    ASSERT_TRUE(r.skip().has_value());
    EXPECT_EQ(r.position(), bytes.size());
}

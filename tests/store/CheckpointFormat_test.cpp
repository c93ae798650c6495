#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <random>

#include "core/Cbor.hpp"
#include "core/Digest.hpp"
#include "store/JournalTestUtil.hpp"

namespace QV::Store {
namespace {

using namespace JournalTest;
using Bytes = std::vector<std::uint8_t>;

constexpr std::string_view kOp = "Journal::restore";

// The map's keys in the order written.
std::vector<std::string> keysOf(const Bytes& map) {
    Cbor::Reader r(map);
    std::vector<std::string> keys;
    auto n = r.expectMap();
    if (!n) return keys;
    for (std::uint64_t i = 0; i < *n; ++i) {
        keys.push_back(r.readText().value_or("?"));
        (void)r.skip();
    }
    return keys;
}

Bytes arrayOf(const std::vector<Bytes>& items) {
    Cbor::Writer w;
    w.beginArray(items.size());
    Bytes out = w.take();
    for (const auto& i : items) out.insert(out.end(), i.begin(), i.end());
    return out;
}

// A row map written field by field, for the cases the encoder cannot produce.
Bytes rowMap(const std::function<void(Cbor::Writer&)>& pairs, std::uint64_t count) {
    Cbor::Writer w;
    w.beginMap(count);
    pairs(w);
    return w.take();
}

TEST(CheckpointFormat, rowMapsCarryBlobKeysOnlyWhenNotEmpty) {
    EXPECT_EQ(keysOf(Journal::encodeRow(row(1, 1))),
              (std::vector<std::string>{"author", "cause", "gen", "kind", "seq", "ts", "uuid"}));
    EXPECT_EQ(Journal::encodeRow(row(1, 1))[0], 0xA7);
    const Bytes both = Journal::encodeRow(row(1, 1, "attrs", {1}, {2}));
    EXPECT_EQ(both[0], 0xA9);
    EXPECT_EQ(keysOf(both), (std::vector<std::string>{"author", "cause", "gen", "kind", "new", "old", "seq", "ts", "uuid"}));
    EXPECT_EQ(keysOf(Journal::encodeRow(row(1, 1, "attrs", {}, {2})))[4], "old");
}

TEST(CheckpointFormat, rowsRoundTrip) {
    const std::vector<JournalRow> rows = {stored(row(1, 0, "create"), 1), stored(row(2, 7, "attrs", {1, 2}, {3}), 2),
                                          stored(row(3, 1, "orphan", {}, Bytes(70000, 5)), 9223372036854775807LL)};
    std::vector<Bytes> maps;
    for (const auto& r : rows) maps.push_back(Journal::encodeRow(r));
    auto back = Journal::decodeRows(arrayOf(maps), kOp);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, rows);

    auto none = Journal::decodeRows(arrayOf({}), kOp);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST(CheckpointFormat, badRowsAreRefused) {
    const auto base = [](Cbor::Writer& w) {
        w.writeText("kind");
        w.writeText("create");
        w.writeText("uuid");
        w.writeText("u");
    };
    struct Case {
        const char* name;
        Bytes raw;
        Core::ErrorCode code;
        const char* message;
        const char* where;
    } cases[] = {
        {"seq 0", arrayOf({rowMap([&](auto& w) { base(w); w.writeText("seq"); w.writeUInt(0); }, 3)}),
         Core::ErrorCode::Parse, "row seq out of range", "Journal::restore"},
        {"seq past int64", arrayOf({rowMap([&](auto& w) { base(w); w.writeText("seq"); w.writeUInt(1ULL << 63); }, 3)}),
         Core::ErrorCode::Parse, "row seq out of range", "Journal::restore"},
        {"no seq", arrayOf({rowMap(base, 2)}), Core::ErrorCode::Parse, "checkpoint row missing seq/uuid/kind",
         "Journal::restore"},
        {"empty kind",
         arrayOf({rowMap([](auto& w) { w.writeText("kind"); w.writeText(""); w.writeText("uuid"); w.writeText("u");
                                       w.writeText("seq"); w.writeUInt(1); }, 3)}),
         Core::ErrorCode::Parse, "checkpoint row missing seq/uuid/kind", "Journal::restore"},
        {"no uuid", arrayOf({rowMap([](auto& w) { w.writeText("kind"); w.writeText("k"); w.writeText("seq"); w.writeUInt(1); }, 2)}),
         Core::ErrorCode::Parse, "checkpoint row missing seq/uuid/kind", "Journal::restore"},
        {"seq as text", arrayOf({rowMap([&](auto& w) { base(w); w.writeText("seq"); w.writeText("1"); }, 3)}),
         Core::ErrorCode::Parse, "unexpected CBOR major type", "Cbor::Reader"},
        {"array announces more rows than it holds", Bytes{0x9A, 0x7F, 0xFF, 0xFF, 0xFF}, Core::ErrorCode::Parse, nullptr,
         "Cbor::Reader"},
        {"not an array", Bytes{0xA0}, Core::ErrorCode::Parse, "unexpected CBOR major type", "Cbor::Reader"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = Journal::decodeRows(c.raw, kOp);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code, c.code);
        if (c.message) {
            EXPECT_EQ(r.error().message, c.message);
        }
        EXPECT_EQ(r.error().where, c.where);
    }
}

TEST(CheckpointFormat, unknownRowKeysAreSkipped) {
    Bytes raw = arrayOf({rowMap(
        [](auto& w) {
            w.writeText("zz");
            w.beginArray(2);
            w.writeUInt(1);
            w.writeNull();
            w.writeText("kind");
            w.writeText("k");
            w.writeText("seq");
            w.writeUInt(4);
            w.writeText("uuid");
            w.writeText("u");
        },
        4)});
    auto rows = Journal::decodeRows(raw, kOp);
    ASSERT_TRUE(rows) << rows.error().message;
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->front().seq, 4);
    EXPECT_EQ(rows->front().gen, 0);
    EXPECT_TRUE(rows->front().author.empty());
}

// A payload written pair by pair; `segment` writes the one segment of the one stream.
struct PayloadShape {
    std::optional<std::uint64_t> udVersion = 1;
    std::optional<std::string> checkpointId = "c1";
    std::function<void(Cbor::Writer&)> prev = [](Cbor::Writer& w) { w.writeNull(); };
    std::string instanceId = "i1";
    std::function<void(Cbor::Writer&)> segment;
};

// The default payload shape with one change.
PayloadShape shape(const std::function<void(PayloadShape&)>& change = {}) {
    PayloadShape p;
    if (change) change(p);
    return p;
}

Bytes payloadOf(const PayloadShape& p) {
    Cbor::Writer w;
    w.beginMap(3 + (p.udVersion ? 1 : 0) + (p.checkpointId ? 1 : 0));
    if (p.checkpointId) {
        w.writeText("checkpointId");
        w.writeText(*p.checkpointId);
    }
    w.writeText("extra");  // unknown keys are skipped
    w.beginMap(1);
    w.writeText("a");
    w.writeUInt(1);
    w.writeText("prevCheckpointId");
    p.prev(w);
    w.writeText("streams");
    w.beginArray(1);
    w.beginMap(2);
    w.writeText("instanceId");
    w.writeText(p.instanceId);
    w.writeText("segments");
    if (p.segment) {
        w.beginArray(1);
        p.segment(w);
    } else {
        w.beginArray(0);
    }
    if (p.udVersion) {
        w.writeText("udVersion");
        w.writeUInt(*p.udVersion);
    }
    return w.take();
}

void goodSegment(Cbor::Writer& w, std::size_t shaBytes = 32) {
    w.beginMap(4);
    w.writeText("data");
    w.writeBytes(Bytes{});
    w.writeText("segmentId");
    w.writeText("");
    w.writeText("sha256");
    w.writeBytes(Bytes(shaBytes, 1));
    w.writeText("rawSize");
    w.writeUInt(12);
}

TEST(CheckpointFormat, payloadDecodingAcceptsAndRefuses) {
    struct Case {
        const char* name;
        PayloadShape shape;
        std::optional<Core::ErrorCode> code;  // nothing: accepted
        const char* message;
    } cases[] = {
        {"null prevCheckpointId", shape(), std::nullopt, nullptr},
        {"text prevCheckpointId", shape([](PayloadShape& p) { p.prev = [](auto& w) { w.writeText("c0"); }; }), std::nullopt, nullptr},
        {"segment with empty data and id", shape([](PayloadShape& p) { p.segment = [](Cbor::Writer& w) { goodSegment(w); }; }), std::nullopt, nullptr},
        {"prevCheckpointId true", shape([](PayloadShape& p) { p.prev = [](auto& w) { w.writeBool(true); }; }), Core::ErrorCode::Parse,
         "unexpected CBOR major type"},
        {"udVersion 2", shape([](PayloadShape& p) { p.udVersion = 2; }), Core::ErrorCode::Invalid, "checkpoint payload udVersion not supported"},
        {"no udVersion", shape([](PayloadShape& p) { p.udVersion = std::nullopt; }), Core::ErrorCode::Parse,
         "checkpoint payload missing udVersion/checkpointId"},
        {"no checkpointId", shape([](PayloadShape& p) { p.checkpointId = std::nullopt; }), Core::ErrorCode::Parse,
         "checkpoint payload missing udVersion/checkpointId"},
        {"empty checkpointId", shape([](PayloadShape& p) { p.checkpointId = ""; }), Core::ErrorCode::Parse,
         "checkpoint payload missing udVersion/checkpointId"},
        {"stream without instanceId", shape([](PayloadShape& p) { p.instanceId = ""; }), Core::ErrorCode::Parse, "checkpoint stream missing instanceId"},
        {"digest of 31 bytes", shape([](PayloadShape& p) { p.segment = [](Cbor::Writer& w) { goodSegment(w, 31); }; }), Core::ErrorCode::Parse,
         "checkpoint segment missing data/sha256/segmentId"},
        {"segment without data",
         shape([](PayloadShape& p) {
             p.segment = [](Cbor::Writer& w) {
                 w.beginMap(2);
                 w.writeText("segmentId");
                 w.writeText("s");
                 w.writeText("sha256");
                 w.writeBytes(Bytes(32, 0));
             };
         }),
         Core::ErrorCode::Parse, "checkpoint segment missing data/sha256/segmentId"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto cp = Journal::decodeCheckpoint(payloadOf(c.shape), kOp);
        if (!c.code) {
            ASSERT_TRUE(cp) << cp.error().message;
            EXPECT_EQ(cp->udVersion, 1);
            ASSERT_EQ(cp->streams.size(), 1u);
            EXPECT_EQ(cp->streams[0].instanceId, "i1");
            continue;
        }
        ASSERT_FALSE(cp);
        EXPECT_EQ(cp.error().code, *c.code);
        EXPECT_EQ(cp.error().message, c.message);
    }

    auto prev = Journal::decodeCheckpoint(payloadOf(shape([](PayloadShape& p) { p.prev = [](auto& w) { w.writeText("c0"); }; })), kOp);
    ASSERT_TRUE(prev);
    EXPECT_EQ(prev->prevCheckpointId, "c0");
    auto seg = Journal::decodeCheckpoint(payloadOf(shape([](PayloadShape& p) { p.segment = [](Cbor::Writer& w) { goodSegment(w); }; })), kOp);
    ASSERT_TRUE(seg);
    EXPECT_EQ(seg->streams[0].segments.at(0).rawSize, 12);
}

TEST(CheckpointFormat, deflateAndInflateRoundTrip) {
    std::mt19937 rng(7);
    for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(65536), std::size_t(1'000'003)}) {
        SCOPED_TRACE(size);
        Bytes raw(size);
        for (auto& b : raw) b = static_cast<std::uint8_t>(rng() % 16);  // compressible, not trivially
        auto z = Journal::deflate(raw, kOp);
        ASSERT_TRUE(z);
        auto back = Journal::inflate(*z, static_cast<std::int64_t>(size), kOp);
        ASSERT_TRUE(back) << back.error().message;
        EXPECT_EQ(*back, raw);
        // The expected size only sizes the reservation.
        auto otherSize = Journal::inflate(*z, 3, kOp);
        ASSERT_TRUE(otherSize);
        EXPECT_EQ(otherSize->size(), size);
    }
}

TEST(CheckpointFormat, inflateIsBoundedAndStrict) {
    const Bytes small = *Journal::deflate(Bytes{1, 2, 3}, kOp);
    Bytes trailing = small;
    trailing.push_back(0);
    const Bytes cut(small.begin(), small.end() - 1);
    Bytes flipped = small;
    flipped.back() ^= 0x40;  // the Adler-32 no longer matches
    // 64 MiB + 1 zero bytes compress to a few dozen KiB: the ceiling must stop the output.
    const Bytes bomb = *Journal::deflate(Bytes(static_cast<std::size_t>(kCheckpointSegmentCeiling) + 1, 0), kOp);

    struct Case {
        const char* name;
        const Bytes* data;
        std::int64_t expected;
        std::optional<Core::ErrorCode> code;
        const char* message;
    } cases[] = {
        {"declared at the ceiling", &small, kCheckpointSegmentCeiling, std::nullopt, nullptr},
        {"declared above the ceiling", &small, kCheckpointSegmentCeiling + 1, Core::ErrorCode::Integrity,
         "checkpoint segment exceeds the size ceiling"},
        {"declared beyond the signed range", &small, -1, Core::ErrorCode::Integrity,
         "checkpoint segment exceeds the size ceiling"},
        {"inflates past the ceiling", &bomb, 10, Core::ErrorCode::Integrity, "checkpoint segment exceeds the size ceiling"},
        {"trailing byte", &trailing, 3, Core::ErrorCode::Integrity, "trailing bytes after deflate stream"},
        {"last byte missing", &cut, 3, Core::ErrorCode::Integrity, "checkpoint segment deflate stream corrupt"},
        {"flipped byte", &flipped, 3, Core::ErrorCode::Integrity, "checkpoint segment deflate stream corrupt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = Journal::inflate(*c.data, c.expected, kOp);
        if (!c.code) {
            ASSERT_TRUE(r) << r.error().message;
            EXPECT_EQ(*r, (Bytes{1, 2, 3}));
            continue;
        }
        ASSERT_FALSE(r);
        expectError(r.error(), *c.code, c.message, kOp);
        EXPECT_FALSE(r.error().nativeCode.has_value());
    }
}

}  // namespace
}  // namespace QV::Store

// The byte form of journal checkpoints: row maps, raw segments, the payload map, and zlib.
// Everything decoded here comes from a project file that other people and other computers
// write, so every length is checked by the CBOR reader and every size against a ceiling.

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "core/Cbor.hpp"
#include "store/Journal.hpp"

namespace QV::Store {

namespace {

constexpr std::uint64_t kMaxSeq = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
constexpr std::size_t kInflateWindow = 65'536;

Core::Error formatError(Core::ErrorCode code, std::string message, std::string_view op) {
    return Core::Error(code, std::move(message), std::string(op));
}

template <class T>
std::unexpected<Core::Error> passOn(Core::Result<T>& r) {
    return std::unexpected(std::move(r.error()));
}

std::unexpected<Core::Error> passOn(Core::Status& r) { return std::unexpected(std::move(r.error())); }

}  // namespace

std::vector<std::uint8_t> Journal::encodeRow(const JournalRow& row) {
    Cbor::Writer w;
    w.beginMap(7 + (row.new_blob.empty() ? 0 : 1) + (row.old_blob.empty() ? 0 : 1));
    w.writeText("author");
    w.writeText(row.author);
    w.writeText("cause");
    w.writeText(row.cause);
    w.writeText("gen");
    w.writeUInt(static_cast<std::uint64_t>(row.gen));
    w.writeText("kind");
    w.writeText(row.kind);
    if (!row.new_blob.empty()) {
        w.writeText("new");
        w.writeBytes(row.new_blob);
    }
    if (!row.old_blob.empty()) {
        w.writeText("old");
        w.writeBytes(row.old_blob);
    }
    w.writeText("seq");
    w.writeUInt(static_cast<std::uint64_t>(row.seq));
    w.writeText("ts");
    w.writeText(row.ts);
    w.writeText("uuid");
    w.writeText(row.uuid);
    return w.take();
}

Core::Result<std::vector<JournalRow>> Journal::decodeRows(std::span<const std::uint8_t> raw, std::string_view op) {
    Cbor::Reader r(raw);
    auto count = r.expectArray();
    if (!count) return passOn(count);

    std::vector<JournalRow> rows;
    rows.reserve(static_cast<std::size_t>(std::min(*count, kCheckpointRowReserveCap)));
    for (std::uint64_t i = 0; i < *count; ++i) {
        auto pairs = r.expectMap();
        if (!pairs) return passOn(pairs);
        JournalRow row;
        bool haveSeq = false;
        for (std::uint64_t p = 0; p < *pairs; ++p) {
            auto key = r.readText();
            if (!key) return passOn(key);
            std::string* text = nullptr;
            std::vector<std::uint8_t>* blob = nullptr;
            if (*key == "author") text = &row.author;
            else if (*key == "cause") text = &row.cause;
            else if (*key == "kind") text = &row.kind;
            else if (*key == "ts") text = &row.ts;
            else if (*key == "uuid") text = &row.uuid;
            else if (*key == "new") blob = &row.new_blob;
            else if (*key == "old") blob = &row.old_blob;

            if (text != nullptr) {
                auto v = r.readText();
                if (!v) return passOn(v);
                *text = std::move(*v);
            } else if (blob != nullptr) {
                auto v = r.readBytes();
                if (!v) return passOn(v);
                *blob = std::move(*v);
            } else if (*key == "gen") {
                auto v = r.readUInt();
                if (!v) return passOn(v);
                row.gen = static_cast<std::int64_t>(*v);
            } else if (*key == "seq") {
                auto v = r.readUInt();
                if (!v) return passOn(v);
                if (*v < 1 || *v > kMaxSeq)
                    return std::unexpected(formatError(Core::ErrorCode::Parse, "row seq out of range", op));
                row.seq = static_cast<std::int64_t>(*v);
                haveSeq = true;
            } else {
                auto s = r.skip();
                if (!s) return passOn(s);
            }
        }
        if (!haveSeq || row.uuid.empty() || row.kind.empty())
            return std::unexpected(formatError(Core::ErrorCode::Parse, "checkpoint row missing seq/uuid/kind", op));
        rows.push_back(std::move(row));
    }
    return rows;
}

Core::Result<CheckpointSegment> Journal::decodeSegment(Cbor::Reader& r, std::string_view op) {
    auto pairs = r.expectMap();
    if (!pairs) return passOn(pairs);
    CheckpointSegment seg;
    bool haveData = false, haveSha = false, haveId = false;
    for (std::uint64_t p = 0; p < *pairs; ++p) {
        auto key = r.readText();
        if (!key) return passOn(key);
        if (*key == "data" || *key == "sha256") {
            auto v = r.readBytes();
            if (!v) return passOn(v);
            if (*key == "data") {
                seg.data = std::move(*v);
                haveData = true;
            } else {
                seg.sha256 = std::move(*v);
                haveSha = true;
            }
        } else if (*key == "firstSeq" || *key == "lastSeq" || *key == "rawSize") {
            auto v = r.readUInt();
            if (!v) return passOn(v);
            const auto value = static_cast<std::int64_t>(*v);
            if (*key == "firstSeq") seg.firstSeq = value;
            else if (*key == "lastSeq") seg.lastSeq = value;
            else seg.rawSize = value;
        } else if (*key == "segmentId") {
            auto v = r.readText();
            if (!v) return passOn(v);
            seg.segmentId = std::move(*v);
            haveId = true;
        } else {
            auto s = r.skip();
            if (!s) return passOn(s);
        }
    }
    if (!haveData || !haveSha || !haveId || seg.sha256.size() != 32)
        return std::unexpected(
            formatError(Core::ErrorCode::Parse, "checkpoint segment missing data/sha256/segmentId", op));
    return seg;
}

Core::Result<Checkpoint> Journal::decodeCheckpoint(std::span<const std::uint8_t> payload, std::string_view op) {
    Cbor::Reader r(payload);
    auto pairs = r.expectMap();
    if (!pairs) return passOn(pairs);

    Checkpoint cp;
    bool haveVersion = false;
    std::uint64_t version = 0;
    for (std::uint64_t p = 0; p < *pairs; ++p) {
        auto key = r.readText();
        if (!key) return passOn(key);
        if (*key == "checkpointId" || *key == "projectGuid") {
            auto v = r.readText();
            if (!v) return passOn(v);
            (*key == "checkpointId" ? cp.checkpointId : cp.projectGuid) = std::move(*v);
        } else if (*key == "compactionHorizon") {
            auto v = r.readUInt();
            if (!v) return passOn(v);
            cp.compactionHorizon = static_cast<std::int64_t>(*v);
        } else if (*key == "udVersion") {
            auto v = r.readUInt();
            if (!v) return passOn(v);
            version = *v;
            cp.udVersion = static_cast<std::int64_t>(*v);
            haveVersion = true;
        } else if (*key == "prevCheckpointId") {
            auto kind = r.peekType();
            if (!kind) return passOn(kind);
            if (*kind == Cbor::ItemKind::Null) {
                auto n = r.readNull();
                if (!n) return passOn(n);
                cp.prevCheckpointId.clear();
            } else {
                auto v = r.readText();
                if (!v) return passOn(v);
                cp.prevCheckpointId = std::move(*v);
            }
        } else if (*key == "streams") {
            auto count = r.expectArray();
            if (!count) return passOn(count);
            for (std::uint64_t s = 0; s < *count; ++s) {
                auto spairs = r.expectMap();
                if (!spairs) return passOn(spairs);
                CheckpointStream stream;
                for (std::uint64_t q = 0; q < *spairs; ++q) {
                    auto skey = r.readText();
                    if (!skey) return passOn(skey);
                    if (*skey == "instanceId") {
                        auto v = r.readText();
                        if (!v) return passOn(v);
                        stream.instanceId = std::move(*v);
                    } else if (*skey == "segments") {
                        auto nseg = r.expectArray();
                        if (!nseg) return passOn(nseg);
                        for (std::uint64_t k = 0; k < *nseg; ++k) {
                            auto seg = decodeSegment(r, op);
                            if (!seg) return passOn(seg);
                            stream.segments.push_back(std::move(*seg));
                        }
                    } else {
                        auto sk = r.skip();
                        if (!sk) return passOn(sk);
                    }
                }
                if (stream.instanceId.empty())
                    return std::unexpected(
                        formatError(Core::ErrorCode::Parse, "checkpoint stream missing instanceId", op));
                cp.streams.push_back(std::move(stream));
            }
        } else {
            auto sk = r.skip();
            if (!sk) return passOn(sk);
        }
    }
    if (!haveVersion || cp.checkpointId.empty())
        return std::unexpected(
            formatError(Core::ErrorCode::Parse, "checkpoint payload missing udVersion/checkpointId", op));
    if (version != 1)
        return std::unexpected(
            formatError(Core::ErrorCode::Invalid, "checkpoint payload udVersion not supported", op));
    return cp;
}

Core::Result<std::vector<std::uint8_t>> Journal::deflate(std::span<const std::uint8_t> raw, std::string_view op) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> out(size);
    const int rc = compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK) return std::unexpected(formatError(Core::ErrorCode::State, "zlib deflate failed", op));
    out.resize(size);
    return out;
}

Core::Result<std::vector<std::uint8_t>> Journal::inflate(std::span<const std::uint8_t> compressed,
                                                         std::int64_t expectedSize, std::string_view op) {
    // A declared size beyond the signed range arrives negative; it is above the ceiling as well.
    if (expectedSize < 0 || expectedSize > kCheckpointSegmentCeiling || compressed.size() > kCheckpointMaxCompressed)
        return std::unexpected(
            formatError(Core::ErrorCode::Integrity, "checkpoint segment exceeds the size ceiling", op));

    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return std::unexpected(formatError(Core::ErrorCode::State, "zlib inflateInit failed", op));
    // zlib does not write through next_in.
    zs.next_in = const_cast<Bytef*>(compressed.data());
    zs.avail_in = static_cast<uInt>(compressed.size());

    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(expectedSize));
    for (;;) {
        const std::size_t before = out.size();
        out.resize(before + kInflateWindow);
        zs.next_out = out.data() + before;
        zs.avail_out = static_cast<uInt>(kInflateWindow);
        const int rc = ::inflate(&zs, Z_NO_FLUSH);
        out.resize(before + (kInflateWindow - zs.avail_out));
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&zs);
            return std::unexpected(
                formatError(Core::ErrorCode::Integrity, "checkpoint segment deflate stream corrupt", op));
        }
        if (out.size() > static_cast<std::size_t>(kCheckpointSegmentCeiling)) {
            inflateEnd(&zs);
            return std::unexpected(
                formatError(Core::ErrorCode::Integrity, "checkpoint segment exceeds the size ceiling", op));
        }
        if (rc == Z_STREAM_END) break;
    }
    const bool trailing = zs.avail_in > 0;
    inflateEnd(&zs);
    if (trailing)
        return std::unexpected(formatError(Core::ErrorCode::Integrity, "trailing bytes after deflate stream", op));
    return out;
}

}  // namespace QV::Store

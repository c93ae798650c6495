#pragma once
// The CBOR subset (RFC 8949) the add-on writes itself: definite lengths only, shortest heads,
// every real as float64. Stored records and hashes are compared as bytes, so the writer's output
// is fixed for a given call sequence.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Error.hpp"

namespace QV::Cbor {

// What `Reader::peekType` reports for the next item.
enum class ItemKind : std::int32_t {
    UnsignedInt = 0,
    NegativeInt = 1,
    ByteString = 2,
    TextString = 3,
    Array = 4,
    Map = 5,
    Boolean = 6,  // F4, F5
    Null = 7,     // F6
    Other = 8,    // tags, floats, undefined and other simple values
};

// Appends items to a growing byte vector. Maps are written in the caller's order: the writer
// neither sorts keys nor checks for duplicates, so each record fixes its key order itself.
class Writer {
public:
    Writer() = default;

    // The shortest head for the argument; `major` is 0 to 7.
    void writeHead(std::uint8_t major, std::uint64_t argument);

    void writeUInt(std::uint64_t value);
    // >= 0 exactly as writeUInt; < 0 as major 1 with argument -1 - value.
    void writeInt(std::int64_t value);
    // The caller then writes exactly `count` items (for a map: key, value, key, value …).
    void beginArray(std::uint64_t count);
    void beginMap(std::uint64_t pairCount);
    void writeBytes(std::span<const std::uint8_t> bytes);
    // The text's bytes unchanged: no UTF-8 check.
    void writeText(std::string_view text);
    void writeBool(bool value);
    void writeNull();
    // Always 0xFB and 8 bytes; NaN payloads and the sign of zero pass through.
    void writeDouble(double value);

    // Moves the written bytes out; the writer is empty afterwards.
    std::vector<std::uint8_t> take();

private:
    std::vector<std::uint8_t> out_;
};

// Reads items in place from bytes it does not own (the caller keeps them alive). Every length is
// tested against the bytes left, and nesting followed by `skip` is bounded, so hostile input fails
// with an error rather than reading past the end or exhausting the stack. Every failure is code 7
// (Parse) with context "Cbor::Reader"; after one the position is unspecified.
class Reader {
public:
    // Arrays and maps nested deeper than this inside a skipped item are refused.
    static constexpr unsigned kMaxSkipDepth = 128;

    Reader(const std::uint8_t* data, std::uint64_t size);
    explicit Reader(std::span<const std::uint8_t> bytes) : Reader(bytes.data(), bytes.size()) {}

    Core::Result<std::uint64_t> readUInt();
    // The element count (pair count for a map); the position is left on the first element.
    // A count that cannot fit in the bytes left is refused.
    Core::Result<std::uint64_t> expectArray();
    Core::Result<std::uint64_t> expectMap();
    Core::Result<std::vector<std::uint8_t>> readBytes();
    Core::Result<std::string> readText();
    Core::Result<double> readDouble();  // float64 only (0xFB)
    Core::Result<bool> readBool();
    Core::Status readNull();
    // Does not move the position.
    Core::Result<ItemKind> peekType() const;
    // Passes over the next item whole, nested items included. Tags are refused.
    Core::Status skip();

    // Offset of the next unread byte.
    std::uint64_t position() const { return pos_; }

private:
    struct Head {
        std::int32_t major = 0;
        std::uint64_t argument = 0;
        std::uint64_t length = 0;  // 1, 2, 3, 5 or 9
    };

    Core::Result<Head> readHead() const;
    Core::Result<std::uint64_t> expectMajor(std::int32_t major);
    Core::Status skipItem(unsigned depth);
    std::uint64_t remaining() const { return size_ - pos_; }
    static Core::Error error(std::string message);

    const std::uint8_t* data_ = nullptr;
    std::uint64_t size_ = 0;
    std::uint64_t pos_ = 0;
};

// Reads a map whose keys are texts, the way every stored record is read: `onEntry` gets each key
// with the reader on its value and must read or skip that value; the first failure ends the map.
Core::Status readRecordMap(Reader& reader, const std::function<Core::Status(const std::string& key)>& onEntry);

}  // namespace QV::Cbor

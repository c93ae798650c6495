#include "core/Cbor.hpp"

#include <bit>
#include <cstring>

namespace QV::Cbor {

using Core::Error;
using Core::ErrorCode;
using Core::Result;
using Core::Status;

// ---- Writer -------------------------------------------------------------------------------------

void Writer::writeHead(std::uint8_t major, std::uint64_t argument) {
    const std::uint8_t top = std::uint8_t((major & 7u) << 5);
    auto appendBigEndian = [this](std::uint64_t v, int bytes) {
        for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out_.push_back(std::uint8_t(v >> shift));
    };
    if (argument < 24) {
        out_.push_back(std::uint8_t(top | argument));
    } else if (argument <= 0xFF) {
        out_.push_back(std::uint8_t(top | 24));
        appendBigEndian(argument, 1);
    } else if (argument <= 0xFFFF) {
        out_.push_back(std::uint8_t(top | 25));
        appendBigEndian(argument, 2);
    } else if (argument <= 0xFFFFFFFFull) {
        out_.push_back(std::uint8_t(top | 26));
        appendBigEndian(argument, 4);
    } else {
        out_.push_back(std::uint8_t(top | 27));
        appendBigEndian(argument, 8);
    }
}

void Writer::writeUInt(std::uint64_t value) { writeHead(0, value); }

void Writer::writeInt(std::int64_t value) {
    if (value >= 0) {
        writeHead(0, std::uint64_t(value));
    } else {
        // -1 - value without overflow, also for the smallest value.
        writeHead(1, ~std::uint64_t(value));
    }
}

void Writer::beginArray(std::uint64_t count) { writeHead(4, count); }

void Writer::beginMap(std::uint64_t pairCount) { writeHead(5, pairCount); }

void Writer::writeBytes(std::span<const std::uint8_t> bytes) {
    writeHead(2, bytes.size());
    out_.insert(out_.end(), bytes.begin(), bytes.end());
}

void Writer::writeText(std::string_view text) {
    writeHead(3, text.size());
    out_.insert(out_.end(), text.begin(), text.end());
}

void Writer::writeBool(bool value) { out_.push_back(value ? 0xF5 : 0xF4); }

void Writer::writeNull() { out_.push_back(0xF6); }

void Writer::writeDouble(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    out_.push_back(0xFB);
    for (int shift = 56; shift >= 0; shift -= 8) out_.push_back(std::uint8_t(bits >> shift));
}

std::vector<std::uint8_t> Writer::take() {
    std::vector<std::uint8_t> bytes;
    bytes.swap(out_);
    return bytes;
}

// ---- Reader -------------------------------------------------------------------------------------

Reader::Reader(const std::uint8_t* data, std::uint64_t size) : data_(data), size_(data ? size : 0) {}

Error Reader::error(std::string message) { return Error(ErrorCode::Parse, std::move(message), "Cbor::Reader"); }

// Every comparison is written as "needed > bytes left" so that no sum can wrap.
Result<Reader::Head> Reader::readHead() const {
    if (pos_ >= size_) return std::unexpected(error("unexpected end of input"));
    const std::uint8_t initial = data_[pos_];
    Head h;
    h.major = initial >> 5;
    const std::uint8_t info = initial & 0x1F;
    if (info < 24) {
        h.argument = info;
        h.length = 1;
        return h;
    }
    if (info > 27) return std::unexpected(error("indefinite/reserved length not supported"));
    const std::uint64_t count = std::uint64_t(1) << (info - 24);
    if (count > size_ - pos_ - 1) return std::unexpected(error("truncated integer head"));
    for (std::uint64_t i = 0; i < count; ++i) h.argument = (h.argument << 8) | data_[pos_ + 1 + i];
    h.length = 1 + count;
    return h;
}

Result<std::uint64_t> Reader::expectMajor(std::int32_t major) {
    auto h = readHead();
    if (!h) return std::unexpected(std::move(h.error()));
    if (h->major != major) return std::unexpected(error("unexpected CBOR major type"));
    pos_ += h->length;
    return h->argument;
}

Result<std::uint64_t> Reader::readUInt() { return expectMajor(0); }

// Every element takes at least one byte, so a larger count is malformed; refusing it here keeps
// callers that size containers from the count safe from hostile input.
Result<std::uint64_t> Reader::expectArray() {
    auto count = expectMajor(4);
    if (count && *count > remaining()) return std::unexpected(error("truncated array"));
    return count;
}

Result<std::uint64_t> Reader::expectMap() {
    auto count = expectMajor(5);
    if (count && *count > remaining() / 2) return std::unexpected(error("truncated map"));
    return count;
}

Result<std::vector<std::uint8_t>> Reader::readBytes() {
    auto length = expectMajor(2);
    if (!length) return std::unexpected(std::move(length.error()));
    if (*length > remaining()) return std::unexpected(error("truncated byte string"));
    std::vector<std::uint8_t> bytes(data_ + pos_, data_ + pos_ + *length);
    pos_ += *length;
    return bytes;
}

Result<std::string> Reader::readText() {
    auto length = expectMajor(3);
    if (!length) return std::unexpected(std::move(length.error()));
    if (*length > remaining()) return std::unexpected(error("truncated text string"));
    std::string text(reinterpret_cast<const char*>(data_ + pos_), std::size_t(*length));
    pos_ += *length;
    return text;
}

Result<double> Reader::readDouble() {
    auto h = readHead();
    if (!h) return std::unexpected(std::move(h.error()));
    if (h->major != 7 || h->length != 9) return std::unexpected(error("expected a float64 (major 7, info 27)"));
    pos_ += 9;
    return std::bit_cast<double>(h->argument);
}

Result<bool> Reader::readBool() {
    if (pos_ >= size_) return std::unexpected(error("unexpected end of input"));
    const std::uint8_t b = data_[pos_];
    if (b != 0xF4 && b != 0xF5) return std::unexpected(error("expected a boolean"));
    ++pos_;
    return b == 0xF5;
}

Status Reader::readNull() {
    if (pos_ >= size_ || data_[pos_] != 0xF6) return std::unexpected(error("expected null"));
    ++pos_;
    return {};
}

Result<ItemKind> Reader::peekType() const {
    auto h = readHead();
    if (!h) return std::unexpected(std::move(h.error()));
    if (h->major <= 5) return static_cast<ItemKind>(h->major);
    if (h->major == 6) return ItemKind::Other;
    switch (data_[pos_]) {
        case 0xF4:
        case 0xF5: return ItemKind::Boolean;
        case 0xF6: return ItemKind::Null;
        default: return ItemKind::Other;
    }
}

Status Reader::skip() { return skipItem(0); }

// `depth` counts the arrays and maps around the item within this skip. Pairs are skipped as two
// items each, so a map's count is never doubled.
Status Reader::skipItem(unsigned depth) {
    auto h = readHead();
    if (!h) return std::unexpected(std::move(h.error()));
    switch (h->major) {
        case 0:
        case 1:
        case 7:
            pos_ += h->length;
            return {};
        case 2:
        case 3:
            if (h->argument > remaining() - h->length)
                return std::unexpected(error("truncated string while skipping"));
            pos_ += h->length + h->argument;
            return {};
        case 4:
        case 5: {
            if (depth >= kMaxSkipDepth) return std::unexpected(error("CBOR nesting too deep while skipping"));
            pos_ += h->length;
            const int itemsPerEntry = h->major == 5 ? 2 : 1;
            for (std::uint64_t i = 0; i < h->argument; ++i) {
                for (int k = 0; k < itemsPerEntry; ++k) {
                    auto s = skipItem(depth + 1);
                    if (!s) return s;
                }
            }
            return {};
        }
        default:
            return std::unexpected(error("unsupported CBOR item while skipping"));
    }
}

Core::Status readRecordMap(Reader& reader, const std::function<Core::Status(const std::string& key)>& onEntry) {
    auto pairs = reader.expectMap();
    if (!pairs) return std::unexpected(std::move(pairs.error()));
    for (std::uint64_t i = 0; i < *pairs; ++i) {
        auto key = reader.readText();
        if (!key) return std::unexpected(std::move(key.error()));
        if (auto s = onEntry(*key); !s) return s;
    }
    return {};
}

}  // namespace QV::Cbor

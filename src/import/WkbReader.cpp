#include "import/WkbReader.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace QV::Core::Import {

namespace {

struct Failure {
    std::string message;
};

// A forward-only reader over the caller's bytes; every read is preceded by a length check.
class Cursor {
public:
    explicit Cursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t remaining() const { return bytes_.size() - pos_; }

    std::uint8_t u8() { return bytes_[pos_++]; }

    std::uint32_t u32() {
        std::uint32_t v = std::uint32_t(bytes_[pos_]) | std::uint32_t(bytes_[pos_ + 1]) << 8 |
                          std::uint32_t(bytes_[pos_ + 2]) << 16 | std::uint32_t(bytes_[pos_ + 3]) << 24;
        pos_ += 4;
        return v;
    }

    double f64() {
        std::uint64_t v = 0;
        for (int i = 7; i >= 0; --i) v = (v << 8) | bytes_[pos_ + static_cast<std::size_t>(i)];
        pos_ += 8;
        return std::bit_cast<double>(v);
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

using Outcome = std::expected<Geom::Geometry, Failure>;

std::unexpected<Failure> failure(std::string message) { return std::unexpected(Failure{std::move(message)}); }

std::expected<Geom::Ring, Failure> readPoints(Cursor& in) {
    if (in.remaining() < 4) return failure("truncated ring vertex count");
    const std::uint64_t n = in.u32();
    if (in.remaining() < 16 * n) return failure("truncated ring vertices");
    Geom::Ring ring;
    ring.reserve(static_cast<std::size_t>(n));
    for (std::uint64_t i = 0; i < n; ++i) {
        const double x = in.f64();
        const double y = in.f64();
        ring.push_back({x, y});
    }
    return ring;
}

Outcome readGeometry(Cursor& in, int depth) {
    if (depth > kMaxWkbDepth) return failure("WKB nesting too deep");
    if (in.remaining() < 5) return failure("truncated geometry header");
    if (in.u8() != 1) return failure("non-little-endian WKB byte order");
    const std::uint32_t type = in.u32();
    switch (type) {
        case 1: {
            if (in.remaining() < 16) return failure("truncated point");
            const double x = in.f64();
            const double y = in.f64();
            return Geom::Geometry::fromPoint({x, y});
        }
        case 2: {
            auto points = readPoints(in);
            if (!points) return std::unexpected(std::move(points.error()));
            return Geom::Geometry::fromLine(std::move(*points));
        }
        case 3: {
            if (in.remaining() < 4) return failure("truncated polygon ring count");
            const std::uint32_t count = in.u32();
            std::vector<Geom::Ring> rings;
            rings.reserve(std::min<std::size_t>(count, in.remaining() / 4));
            for (std::uint32_t i = 0; i < count; ++i) {
                auto ring = readPoints(in);
                if (!ring) return std::unexpected(std::move(ring.error()));
                rings.push_back(std::move(*ring));
            }
            return Geom::Geometry::fromRings(std::move(rings));
        }
        case 4:
        case 5:
        case 6: {
            if (in.remaining() < 4) return failure("truncated multi-geometry part count");
            const std::uint32_t count = in.u32();
            std::vector<Geom::Geometry> members;
            members.reserve(std::min<std::size_t>(count, in.remaining() / 5));
            for (std::uint32_t i = 0; i < count; ++i) {
                auto member = readGeometry(in, depth + 1);
                if (!member) return member;
                members.push_back(std::move(*member));
            }
            return Geom::Geometry::collect(static_cast<Geom::Kind>(type - 1), std::move(members));
        }
        default: return failure("unknown WKB type code " + std::to_string(type));
    }
}

}  // namespace

Core::Result<Geom::Geometry> parseWkb(std::span<const std::uint8_t> wkb) {
    Cursor in(wkb);
    auto g = readGeometry(in, 0);
    if (!g) return Core::fail(Core::ErrorCode::Parse, std::move(g.error().message), "parseWkb");
    if (in.remaining() != 0) return Core::fail(Core::ErrorCode::Parse, "trailing bytes after geometry", "parseWkb");
    return std::move(*g);
}

}  // namespace QV::Core::Import

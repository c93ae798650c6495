#include "acbridge/common/MemoConversion.hpp"

#include <cstdint>
#include <span>
#include <utility>

#include "api/Geometry.hpp"
#include "core/MemoCodec.hpp"

namespace QV::AcBridge::MemoCodec {

namespace {

using Core::ErrorCode;
using Core::Geom::Arc;
using Core::Geom::Geometry;
using Core::Geom::Kind;
using Core::Geom::Point;
using Core::Geom::Ring;

bool isClosed(const Ring& ring) {
    return !ring.empty() && ring.front().x == ring.back().x && ring.front().y == ring.back().y;
}

// The geometry numbers arcs over the rings as given; the memo over the rings as written, where a
// closed outline gains a closing vertex on every ring given open. Arcs that start on no vertex
// of the rings are left out rather than handed to the host past the coordinates.
std::vector<Arc> arcsAsWritten(const std::vector<Ring>& rings, bool closeRings, const std::vector<Arc>& arcs) {
    std::vector<Arc> out;
    out.reserve(arcs.size());
    for (const Arc& arc : arcs) {
        std::int64_t given = 0, written = 0;
        for (const Ring& ring : rings) {
            const auto size = static_cast<std::int64_t>(ring.size());
            if (arc.vertex >= given && arc.vertex < given + size) {
                out.push_back({written + (arc.vertex - given), arc.angle});
                break;
            }
            given += size;
            written += size + (closeRings && !isClosed(ring) ? 1 : 0);
        }
    }
    return out;
}

Ring ringOf(const Host::Outline& memo, std::int32_t first, std::int32_t last) {
    Ring ring;
    ring.reserve(static_cast<std::size_t>(last - first + 1));
    for (std::int32_t i = first; i <= last; ++i) ring.push_back({memo.coords[std::size_t(i)].x, memo.coords[std::size_t(i)].y});
    return ring;
}

Kind singleKind(Kind kind) {
    switch (kind) {
        case Kind::MultiPoint: return Kind::Point;
        case Kind::MultiLineString: return Kind::LineString;
        case Kind::MultiPolygon: return Kind::Polygon;
        default: return kind;
    }
}

}  // namespace

Geometry partWithArcs(const Geometry& geometry, std::size_t index) {
    const Kind kind = singleKind(geometry.kind());
    if (index >= geometry.parts().size()) return Geometry(kind, {});
    std::int64_t first = 0;
    for (std::size_t p = 0; p < index; ++p)
        for (const Ring& ring : geometry.parts()[p]) first += static_cast<std::int64_t>(ring.size());
    std::int64_t count = 0;
    for (const Ring& ring : geometry.parts()[index]) count += static_cast<std::int64_t>(ring.size());
    std::vector<Arc> arcs;
    for (const Arc& arc : geometry.arcs())
        if (arc.vertex >= first && arc.vertex < first + count) arcs.push_back({arc.vertex - first, arc.angle});
    return Geometry(kind, {geometry.parts()[index]}, std::move(arcs));
}

Core::Status writeRings(Host::Outline& memo, const std::vector<Ring>& rings, bool closeRings,
                        const std::vector<Arc>& arcs) {
    auto encoded = Core::MemoCodec::encodeRings(rings, closeRings, arcsAsWritten(rings, closeRings, arcs));
    if (!encoded) return std::unexpected(std::move(encoded.error()));
    memo.coords.clear();
    memo.coords.reserve(encoded->coords.size());
    for (const Point& p : encoded->coords) memo.coords.push_back({p.x, p.y});
    memo.ends = std::move(encoded->ends);
    memo.arcs.clear();
    memo.arcs.reserve(encoded->arcs.size());
    for (const auto& a : encoded->arcs) memo.arcs.push_back({a.begin, a.end, a.angle});
    return {};
}

Core::Status fromGeometry(const Geometry& geometry, Host::Outline& memo) {
    if (geometry.parts().empty() || (geometry.kind() != Kind::Polygon && geometry.kind() != Kind::MultiPolygon))
        return Core::fail(ErrorCode::State, "only polygon geometry converts to a zone/fill memo", "MemoCodec::fromGeometry");
    const Geometry first = partWithArcs(geometry, 0);
    return writeRings(memo, first.parts().front(), true, first.arcs());
}

Core::Status fromLineString(const Geometry& geometry, Host::Outline& memo) {
    if (geometry.parts().empty() || geometry.kind() != Kind::LineString)
        return Core::fail(ErrorCode::State, "only LineString geometry converts to a polyline memo",
                          "MemoCodec::fromLineString");
    const Geometry first = partWithArcs(geometry, 0);
    const auto& part = first.parts().front();
    std::vector<Ring> line;
    if (!part.empty()) line.push_back(part.front());
    else line.emplace_back();  // an empty line fails the encoder's vertex count
    return writeRings(memo, line, false, first.arcs());
}

Core::Result<Geometry> toGeometry(const Host::Outline& memo) {
    constexpr const char* kWhere = "MemoCodec::toGeometry";
    if (memo.coords.empty() || memo.ends.empty())
        return Core::fail(ErrorCode::State, "memo has no polygon handles", kWhere);
    if (memo.coords.size() < 4 || memo.ends.size() < 2)
        return Core::fail(ErrorCode::State, "memo polygon is degenerate", kWhere);
    const auto lastCoord = static_cast<std::int64_t>(memo.coords.size()) - 1;
    std::vector<Ring> rings;
    rings.reserve(memo.ends.size() - 1);
    for (std::size_t k = 1; k < memo.ends.size(); ++k) {
        const std::int64_t first = std::int64_t(memo.ends[k - 1]) + 1;
        const std::int64_t last = memo.ends[k];
        // Entry 0 holds no vertex: a negative end in front would read before the array.
        if (first < 1 || first >= last || last > lastCoord)
            return Core::fail(ErrorCode::State, "memo pends out of range", kWhere);
        rings.push_back(ringOf(memo, std::int32_t(first), std::int32_t(last)));
    }
    Geometry g = Geometry::fromRings(std::move(rings));
    // Rings keep their closing vertices, so the memo's numbering is the geometry's: begin − 1,
    // whichever ring the arc is on. Arcs on no ring are dropped.
    for (const auto& arc : memo.arcs)
        if (arc.begin >= 1 && arc.begin <= memo.ends.back()) g.arcs().push_back({arc.begin - 1, arc.angle});
    return g;
}

Core::Result<Geometry> toLineString(const Host::Outline& memo) {
    constexpr const char* kWhere = "MemoCodec::toLineString";
    if (memo.coords.empty() || memo.ends.empty())
        return Core::fail(ErrorCode::State, "memo has no polygon handles", kWhere);
    if (memo.coords.size() < 3 || memo.ends.size() < 2)
        return Core::fail(ErrorCode::State, "memo polyline is degenerate", kWhere);
    const std::int64_t first = std::int64_t(memo.ends[0]) + 1;
    const std::int64_t last = memo.ends[1];
    if (first < 1 || first >= last || last > static_cast<std::int64_t>(memo.coords.size()) - 1)
        return Core::fail(ErrorCode::State, "memo pends out of range", kWhere);
    Geometry g = Geometry::fromLine(ringOf(memo, std::int32_t(first), std::int32_t(last)));
    for (const auto& arc : memo.arcs)
        if (arc.begin >= first && arc.begin <= last) g.arcs().push_back({arc.begin - first, arc.angle});
    return g;
}

Core::Status writePolylineIds(const Host::Outline& oldMemo, Host::Outline& newMemo) {
    if (newMemo.coords.empty())
        return Core::fail(ErrorCode::State, "polyline memo has no coordinates yet", "MemoCodec::writePolylineIds");
    const auto n = static_cast<std::uint32_t>(newMemo.coords.size() - 1);
    auto ids = Core::MemoCodec::polylineIds(n, std::span<const std::uint32_t>(oldMemo.vertexIds),
                                            std::span<const std::uint32_t>(oldMemo.edgeIds));
    newMemo.vertexIds = std::move(ids.vertexIds);
    newMemo.edgeIds = std::move(ids.edgeIds);
    return {};
}

}  // namespace QV::AcBridge::MemoCodec

#include "core/MemoCodec.hpp"

#include <algorithm>
#include <limits>

namespace QV::Core::MemoCodec {

namespace {
constexpr const char* kWhere = "MemoCodec::writeRings";
constexpr std::int64_t kMaxIndex = std::numeric_limits<std::int32_t>::max();
}  // namespace

Result<RingsResult> encodeRings(const std::vector<Geom::Ring>& rings, bool closeRings,
                                const std::vector<Geom::Arc>& arcs) {
    const std::size_t minPoints = closeRings ? 3 : 2;
    RingsResult r;
    r.coords.push_back(closeRings ? Geom::Point{0, 0} : Geom::Point{-1, 0});
    r.ends.push_back(0);
    for (const auto& ring : rings) {
        if (ring.size() < minPoints) return fail(ErrorCode::State, "ring with too few vertices", kWhere);
        const bool closed = ring.front().x == ring.back().x && ring.front().y == ring.back().y;
        const bool addClosing = closeRings && !closed;
        // The host numbers coordinates with 32-bit integers; a wrapped ring end would point
        // into another ring.
        if (std::int64_t(r.coords.size()) - 1 + std::int64_t(ring.size()) + (addClosing ? 1 : 0) > kMaxIndex)
            return fail(ErrorCode::State, "too many vertices for a memo", kWhere);
        r.coords.insert(r.coords.end(), ring.begin(), ring.end());
        if (addClosing) r.coords.push_back(ring.front());
        r.ends.push_back(std::int32_t(r.coords.size() - 1));
    }
    r.arcs.reserve(arcs.size());
    for (const auto& arc : arcs) {
        // Indices beyond the coordinates pass through (the host checks them), but one that does
        // not fit the host's 32-bit numbering would wrap onto an unrelated edge.
        if (arc.vertex < std::int64_t(std::numeric_limits<std::int32_t>::min()) || arc.vertex > kMaxIndex - 2)
            return fail(ErrorCode::State, "arc vertex index out of range", kWhere);
        r.arcs.push_back({std::int32_t(arc.vertex + 1), std::int32_t(arc.vertex + 2), arc.angle});
    }
    return r;
}

PolylineIds polylineIds(std::uint32_t n, std::span<const std::uint32_t> oldVertexIds,
                        std::span<const std::uint32_t> oldEdgeIds) {
    const std::size_t want = std::size_t(n) + 1;
    if (oldVertexIds.size() == want && oldEdgeIds.size() == want)
        return {{oldVertexIds.begin(), oldVertexIds.end()}, {oldEdgeIds.begin(), oldEdgeIds.end()}};
    PolylineIds ids;
    ids.vertexIds.reserve(want);
    ids.vertexIds.push_back(std::max(oldVertexIds.empty() ? 0u : oldVertexIds[0], n));
    for (std::uint32_t i = 1; i <= n && i != 0; ++i) ids.vertexIds.push_back(i);
    ids.edgeIds.reserve(want);
    ids.edgeIds.push_back(0);
    for (std::uint32_t i = 1; i < n; ++i) ids.edgeIds.push_back(i);
    if (n >= 1) ids.edgeIds.push_back(n - 1);
    return ids;
}

}  // namespace QV::Core::MemoCodec

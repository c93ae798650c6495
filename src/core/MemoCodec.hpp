#pragma once
// The host's memo arrays for a polygon or polyline outline, as plain data: coordinates, ring ends
// and arcs with the host's 1-based numbering, and the identifier arrays of a polyline. The host
// bridge copies them into the memo's handles; nothing here touches the host.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "core/Error.hpp"
#include "core/Geometry.hpp"

namespace QV::Core::MemoCodec {

// The edge from coordinate `begin` to coordinate `end` (1-based) is an arc of `angle`.
struct ArcEntry {
    std::int32_t begin = 0;
    std::int32_t end = 0;
    double angle = 0;
    friend bool operator==(const ArcEntry&, const ArcEntry&) = default;
};

// coords[0] is a slot that holds no vertex: (0, 0) in a polygon memo, (-1, 0) in a polyline memo.
// ends[0] is 0 and ends[k] is the index of the last coordinate of ring k.
struct RingsResult {
    std::vector<Geom::Point> coords;
    std::vector<std::int32_t> ends;
    std::vector<ArcEntry> arcs;
};

// With `closeRings` (zone, fill, mesh) every ring is written closed and needs 3 points; without
// it (polyline) rings are written as given and need 2. An arc record's vertex index counts the
// written vertices from 0 over all rings, so arc (i, a) becomes the entry (i + 1, i + 2, a).
Result<RingsResult> encodeRings(const std::vector<Geom::Ring>& rings, bool closeRings,
                                const std::vector<Geom::Arc>& arcs);

struct PolylineIds {
    std::vector<std::uint32_t> vertexIds;  // [largest id in use, id of vertex 1 … n]
    std::vector<std::uint32_t> edgeIds;    // [0, id of edge 1 … n-1, id of edge n-1 again]
};

// Keeps the identifiers the host already assigned when both old arrays fit the n vertices.
PolylineIds polylineIds(std::uint32_t n, std::span<const std::uint32_t> oldVertexIds,
                        std::span<const std::uint32_t> oldEdgeIds);

}  // namespace QV::Core::MemoCodec

#include "acbridge/inventory/detail/MemoPolygon.hpp"

#include "api/Geometry.hpp"

namespace QV::AcBridge::detail::MemoCodec {

namespace {
constexpr const char* kWhere = "MemoCodec::toGeometry";
}

Core::Result<Core::Geom::Geometry> toGeometry(const Host::Outline& memo) {
    using Core::ErrorCode;
    // Slot 0 holds no vertex and ends[0] is 0, so a polygon needs at least two entries of each.
    if (memo.coords.size() < 2 || memo.ends.size() < 2)
        return Core::fail(ErrorCode::State, "memo has no polygon handles", kWhere);
    const auto last = static_cast<std::int64_t>(memo.coords.size()) - 1;
    std::vector<Core::Geom::Ring> rings;
    std::int64_t previous = memo.ends[0];
    if (previous != 0) return Core::fail(ErrorCode::State, "memo pends out of range", kWhere);
    for (std::size_t k = 1; k < memo.ends.size(); ++k) {
        const std::int64_t end = memo.ends[k];
        if (end <= previous || end > last) return Core::fail(ErrorCode::State, "memo pends out of range", kWhere);
        Core::Geom::Ring ring;
        for (std::int64_t i = previous + 1; i <= end; ++i) ring.push_back({memo.coords[i].x, memo.coords[i].y});
        // A closed ring repeats its first vertex: three distinct corners need four entries.
        if (ring.size() < 4) return Core::fail(ErrorCode::State, "memo polygon is degenerate", kWhere);
        rings.push_back(std::move(ring));
        previous = end;
    }
    std::vector<Core::Geom::Arc> arcs;
    for (const auto& a : memo.arcs) arcs.push_back({std::int64_t(a.begin) - 1, a.angle});
    return Core::Geom::Geometry(Core::Geom::Kind::Polygon, {std::move(rings)}, std::move(arcs));
}

}  // namespace QV::AcBridge::detail::MemoCodec

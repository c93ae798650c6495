#include "zoning/UtrDissolve.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "core/geos/GeosGeometry.hpp"

namespace QV {

namespace {

constexpr const char* kWhere = "UtrDissolve::dissolveBlocks";

}  // namespace

Core::Result<std::vector<Core::Geom::Geometry>> UtrDissolve::dissolveBlocks(
    const std::vector<Core::Geom::Geometry>& blocks, const Core::GeosContext& context) {
    using Core::Geom::Kind;
    if (blocks.empty()) return Core::fail(Core::ErrorCode::Conflict, "no blocks to dissolve", kWhere);
    std::vector<Core::GeosGeometry> shapes;
    shapes.reserve(blocks.size());
    for (const auto& block : blocks) {
        if (block.isEmpty()) return Core::fail(Core::ErrorCode::Conflict, "block has empty geometry", kWhere);
        if (block.kind() != Kind::Polygon && block.kind() != Kind::MultiPolygon)
            return Core::fail(Core::ErrorCode::Invalid,
                              "block is not areal: " + std::string(Core::Geom::Geometry::kindName(block.kind())),
                              kWhere);
        auto shape = Core::GeosGeometry::fromGeometry(context, block);
        if (!shape) return Core::fail(std::move(shape.error()));
        shapes.push_back(std::move(*shape));
    }
    auto unioned = Core::GeosGeometry::unionAll(context, shapes);
    if (!unioned) return Core::fail(std::move(unioned.error()));
    auto members = Core::GeosGeometry::components(context, *unioned);
    if (!members) return Core::fail(std::move(members.error()));

    struct Sized {
        Core::Geom::Geometry geometry;
        double area;
    };
    std::vector<Sized> parts;
    parts.reserve(members->size());
    for (const auto& member : *members) {
        auto empty = member.isEmpty();
        if (!empty) return Core::fail(std::move(empty.error()));
        if (*empty) continue;
        auto area = member.area();
        if (!area) return Core::fail(std::move(area.error()));
        if (!(*area > 0)) continue;
        auto decoded = member.toGeometry();
        if (!decoded) return Core::fail(std::move(decoded.error()));
        parts.push_back({std::move(*decoded), *area});
    }
    if (parts.empty())
        return Core::fail(Core::ErrorCode::Conflict, "the blocks dissolved to nothing (degenerate geometry)", kWhere);
    std::stable_sort(parts.begin(), parts.end(), [](const Sized& a, const Sized& b) { return a.area > b.area; });
    std::vector<Core::Geom::Geometry> out;
    out.reserve(parts.size());
    for (auto& part : parts) out.push_back(std::move(part.geometry));
    return out;
}

}  // namespace QV

#include "zoning/ZoneCombiner.hpp"

#include <utility>

#include "core/geos/GeosGeometry.hpp"
#include "zoning/ProposalFrom.hpp"

namespace QV {

Core::Result<Core::Model::Feature> ZoneCombiner::combine(const std::vector<Core::Model::Feature>& zones,
                                                         const Core::GeosContext& context) {
    constexpr const char* kWhere = "ZoneCombiner::combine";
    if (zones.size() < 2) return Core::fail(Core::ErrorCode::Conflict, "combine needs at least two zones", kWhere);
    std::vector<Core::GeosGeometry> shapes;
    shapes.reserve(zones.size());
    for (const auto& zone : zones) {
        if (zone.geometry.isEmpty())
            return Core::fail(Core::ErrorCode::Conflict, "combine input has empty geometry", kWhere);
        auto shape = Core::GeosGeometry::fromGeometry(context, zone.geometry);
        if (!shape) return Core::fail(std::move(shape.error()));
        shapes.push_back(std::move(*shape));
    }
    auto unioned = Core::GeosGeometry::unionAll(context, shapes);
    if (!unioned) return Core::fail(std::move(unioned.error()));
    return Urban::proposalFrom(context, *unioned, zones.front().layer, zones.front().attributes);
}

}  // namespace QV

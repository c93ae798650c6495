#include "zoning/ProposalFrom.hpp"

#include <utility>

#include "core/Uuid.hpp"
#include "core/VertexMerging.hpp"
#include "core/geos/GeosGeometry.hpp"

namespace QV::Urban {

namespace {

constexpr double kMergeTolerance = 1e-9;  // metres

bool hasNothingToDraw(const Core::Geom::Geometry& geometry) {
    for (const auto& part : geometry.parts())
        for (const auto& ring : part)
            if (!ring.empty()) return false;
    return true;
}

}  // namespace

Core::Result<Core::Model::Feature> proposalFrom(const Core::GeosContext&, const Core::GeosGeometry& result,
                                                const std::string& layer,
                                                const Core::Model::AttributeMap& attributes) {
    auto valid = result.isValid();
    if (!valid) return Core::fail(std::move(valid.error()));
    Core::Result<Core::Geom::Geometry> decoded;
    if (*valid) {
        decoded = result.toGeometry();
    } else {
        auto repaired = result.makeValidStructure();
        if (!repaired) return Core::fail(std::move(repaired.error()));
        decoded = repaired->toGeometry();
    }
    if (!decoded) return Core::fail(std::move(decoded.error()));
    Core::Geom::Geometry cleaned = Core::Geom::mergeCloseVertices(*decoded, kMergeTolerance);
    // Rings without points count as empty too: GEOS's empty polygon must not become a feature.
    if (hasNothingToDraw(cleaned))
        return Core::fail(Core::ErrorCode::Conflict, "empty edit result", "Urban::proposalFrom");
    return Core::Model::Feature(Core::Uuid::random(), layer, std::move(cleaned), attributes, 0, {});
}

}  // namespace QV::Urban

#include "zoning/CorridorBuilder.hpp"

#include <utility>

#include "core/geos/GeosGeometry.hpp"
#include "zoning/ProposalFrom.hpp"

namespace QV {

namespace {

constexpr int kCorridorQuadrantSegments = 30;
constexpr int kFlatEnds = 2;  // GEOS's end-cap code

Core::Result<std::vector<Core::Model::Feature>> single(Core::Result<Core::Model::Feature> feature) {
    if (!feature) return Core::fail(std::move(feature.error()));
    std::vector<Core::Model::Feature> out;
    out.push_back(std::move(*feature));
    return out;
}

const std::string& layerFor(const CorridorBuilder::Params& params, const Core::Model::Feature& source) {
    return params.targetLayer.empty() ? source.layer : params.targetLayer;
}

}  // namespace

Core::Result<std::vector<Core::Model::Feature>> CorridorBuilder::build(const Core::Model::Feature& axis,
                                                                      const Params& params,
                                                                      const Core::GeosContext& context) {
    constexpr const char* kWhere = "CorridorBuilder::build";
    if (axis.geometry.isEmpty()) return Core::fail(Core::ErrorCode::Conflict, "corridor: empty axis", kWhere);
    // Written so that NaN is refused too.
    if (!(params.widthMeters > 0))
        return Core::fail(Core::ErrorCode::Conflict, "corridor: width must be > 0", kWhere);
    auto line = Core::GeosGeometry::fromGeometry(context, axis.geometry);
    if (!line) return Core::fail(std::move(line.error()));
    const double distance = params.singleSided ? params.widthMeters : params.widthMeters / 2;
    auto corridor = line->bufferStyled(distance, kCorridorQuadrantSegments, kFlatEnds, params.singleSided);
    if (!corridor) return Core::fail(std::move(corridor.error()));
    return single(Urban::proposalFrom(context, *corridor, layerFor(params, axis), axis.attributes));
}

Core::Result<std::vector<Core::Model::Feature>> CorridorBuilder::buildBand(const Core::Model::Feature& area,
                                                                          const Params& params,
                                                                          const Core::GeosContext& context) {
    constexpr const char* kWhere = "CorridorBuilder::buildBand";
    if (area.geometry.isEmpty()) return Core::fail(Core::ErrorCode::Conflict, "band: empty area", kWhere);
    if (!(params.widthMeters > 0)) return Core::fail(Core::ErrorCode::Conflict, "band: width must be > 0", kWhere);
    auto shape = Core::GeosGeometry::fromGeometry(context, area.geometry);
    if (!shape) return Core::fail(std::move(shape.error()));
    auto grown = shape->bufferDefault(params.widthMeters / 2);
    if (!grown) return Core::fail(std::move(grown.error()));
    auto band = grown->difference(*shape);
    if (!band) return Core::fail(std::move(band.error()));
    return single(Urban::proposalFrom(context, *band, layerFor(params, area), area.attributes));
}

}  // namespace QV

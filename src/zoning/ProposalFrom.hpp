#pragma once
// The last step of every zone edit: a GEOS result turned into a clean new feature.

#include <string>

#include "core/AttributeMap.hpp"
#include "core/Error.hpp"
#include "store/Feature.hpp"

namespace QV::Core {
class GeosContext;
class GeosGeometry;
}  // namespace QV::Core

namespace QV::Urban {

// Repairs an invalid result (GEOS's structure method), decodes it and merges vertices closer than
// 1e-9 m. A result with nothing left to draw fails with code 10 "empty edit result"; GEOS failures
// pass through. The feature is new: a random Uuid, generation 0, a zero content hash.
Core::Result<Core::Model::Feature> proposalFrom(const Core::GeosContext& context, const Core::GeosGeometry& result,
                                                const std::string& layer, const Core::Model::AttributeMap& attributes);

}  // namespace QV::Urban

#pragma once
// Combining zones into one new zone. Which input, if any, keeps its identity is the caller's
// decision; here every result is new.

#include <vector>

#include "core/Error.hpp"
#include "store/Feature.hpp"

namespace QV::Core {
class GeosContext;
}

namespace QV {

class ZoneCombiner {
public:
    // The union of at least two zones, with the first zone's layer and attributes. Zones that do
    // not touch give a multipolygon; refusing it is the caller's decision.
    static Core::Result<Core::Model::Feature> combine(const std::vector<Core::Model::Feature>& zones,
                                                      const Core::GeosContext& context);
};

}  // namespace QV

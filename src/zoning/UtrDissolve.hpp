#pragma once
// Land-use blocks dissolved into contiguous parts. The order of the parts (largest first) is
// shared by a reference-unit proposal and its adoption: a proposal's part index points into it.

#include <vector>

#include "core/Error.hpp"
#include "core/Geometry.hpp"

namespace QV::Core {
class GeosContext;
}

namespace QV {

class UtrDissolve {
public:
    // The union of every block split into its parts with an area above 0, largest first (parts of
    // equal area keep GEOS's order). Refuses an empty list and empty blocks (code 10) and blocks
    // that are not Polygon or MultiPolygon (code 12); a union with no area left is code 10.
    static Core::Result<std::vector<Core::Geom::Geometry>> dissolveBlocks(const std::vector<Core::Geom::Geometry>& blocks,
                                                                         const Core::GeosContext& context);
};

}  // namespace QV

#pragma once
// Reshaping one zone with drawn lines or corridors: cutting it into pieces, growing it up to the
// lines, and taking corridors out of it. Pieces are new features with the zone's layer and
// attributes; only an extension keeps the zone's own identity.

#include <vector>

#include "core/Error.hpp"
#include "core/Geometry.hpp"
#include "store/Feature.hpp"

namespace QV::Core {
class GeosContext;
}

namespace QV {

class ZoneSubdivider {
public:
    struct Extension {
        Core::Model::Feature zone;  // the zone's identity, with its old or its grown geometry
        bool changed = false;
        double areaDeltaM2 = 0;     // area after minus area before; 0 when unchanged
    };

    // The faces of the zone cut by the lines, in GEOS's order; faces closed by lines outside the
    // zone are dropped, as are pieces with nothing left to draw. Without lines: the whole zone as
    // one new feature.
    static Core::Result<std::vector<Core::Model::Feature>> subdivide(const Core::Model::Feature& zone,
                                                                     const std::vector<Core::Geom::Geometry>& lines,
                                                                     const Core::GeosContext& context);
    // The zone grown by every face that lies outside it, touches it and meets a line: the room
    // between the zone's outline and the lines. Neighbouring zones are not cut back here.
    static Core::Result<Extension> extendToLine(const Core::Model::Feature& zone,
                                                const std::vector<Core::Geom::Geometry>& lines,
                                                const Core::GeosContext& context);
    // What is left of the zone outside the corridors, one new feature per remaining piece; empty
    // when the corridors cover it.
    static Core::Result<std::vector<Core::Model::Feature>> subtractCorridors(
        const Core::Model::Feature& zone, const std::vector<Core::Geom::Geometry>& corridors,
        const Core::GeosContext& context);
};

}  // namespace QV

#pragma once
// New zones drawn around other features: a corridor of a given width along an axis, and a band
// of half the width around the outside of an area. Widths in metres; GEOS work in the caller's
// context.

#include <string>
#include <vector>

#include "core/Error.hpp"
#include "store/Feature.hpp"

namespace QV::Core {
class GeosContext;
}

namespace QV {

class CorridorBuilder {
public:
    struct Params {
        double widthMeters = 0;   // the full width; must be above 0
        std::string targetLayer;  // empty: the source feature's layer
        bool singleSided = false; // the whole width on the left of the axis direction
    };

    // Flat ends at the axis ends, round joins; width/2 on each side, or the whole width on the
    // left when single-sided. One new feature with the axis's attributes.
    static Core::Result<std::vector<Core::Model::Feature>> build(const Core::Model::Feature& axis,
                                                                 const Params& params,
                                                                 const Core::GeosContext& context);
    // The strip of width/2 around the outside of the area (round outer corners; its inner edge is
    // the area's outline); `singleSided` is not read. One new feature with the area's attributes.
    static Core::Result<std::vector<Core::Model::Feature>> buildBand(const Core::Model::Feature& area,
                                                                     const Params& params,
                                                                     const Core::GeosContext& context);
};

}  // namespace QV

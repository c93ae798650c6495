#pragma once
// Reference territorial units (UTR) proposed from the land-use blocks of a site's context file:
// per land-use category the blocks are dissolved into parts, each part gets a planning function
// with default limits (maximum POT in percent, maximum CUT), and the blocks and buildings that
// stand in it are counted.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/Error.hpp"
#include "core/Geometry.hpp"

namespace QV::Core {
class GeosContext;
}

namespace QV::Urban {

struct Subtip {
    std::string code;
    std::string label;
    friend bool operator==(const Subtip&, const Subtip&) = default;
};

struct Functiune {
    std::string code;
    std::string label;
    std::int32_t potMax = 0;
    double cutMax = 0;
    bool known = false;
    bool perPart = false;  // each dissolved part its own proposal; else one for all parts
    std::vector<Subtip> subtypes;
    friend bool operator==(const Functiune&, const Functiune&) = default;
};

struct StatisticaParte {
    double area = 0;  // m²
    std::int64_t blockCount = 0;
    std::int64_t buildingCount = 0;
    double buildingArea = 0;  // m², sum over the counted buildings
};

// The palette writes the fields under these names, except meanBuildingArea and perPart.
struct ZonaPropusa {
    std::string landuseClass;
    std::int32_t patchIndex = -1;  // index into dissolveBlocks' parts of the category; -1 all parts
    std::string code;
    std::string label;
    std::string codZf;  // empty when the code names no official functional zone
    std::string zfLabel;
    std::int32_t potMax = 0;
    double cutMax = 0;
    std::int64_t blockCount = 0;
    double areaMp = 0;
    std::int64_t buildingCount = 0;
    double meanBuildingArea = 0;
    bool known = false;
    bool perPart = false;
    std::vector<Subtip> subtypes;
};

// Exact, case-sensitive match on the whole land-use text.
Functiune FunctiuneDinFolosinta(const std::string& landuse);
// The housing choices: Liu, Lc, M.
std::vector<Subtip> FunctiuniStandard();
// Where the mean building footprint reaches 300 m², a function with choices becomes collective
// housing ("Lc").
ZonaPropusa PropunereDinFunctiune(const std::string& landuse, const Functiune& functiune, std::int32_t partIndex,
                                  const StatisticaParte& statistica);
// Proposals of every category (keys in byte order; empty categories skipped), sorted by area
// descending, then land-use text, then part index. Buildings and block points that GEOS cannot
// take are left out of the counts; a category that does not dissolve fails the whole call.
Core::Result<std::vector<ZonaPropusa>> ZoneDinBlocuri(const std::map<std::string, std::vector<Core::Geom::Geometry>>& blocuri,
                                                      const std::vector<Core::Geom::Geometry>& cladiri,
                                                      const Core::GeosContext& context);

}  // namespace QV::Urban

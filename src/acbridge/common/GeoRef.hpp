#pragma once
// Ties Stereo 70 map coordinates to the project's coordinates through the host's geo-location: the
// survey point's map position and the rotation of the map grid against the project's axes.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/Error.hpp"
#include "core/Geometry.hpp"
#include "core/ReprojectFn.hpp"

namespace QV::AcBridge {

struct GeoAnchor {
    double east = 0;      // Stereo 70 easting of the survey point, metres
    double north = 0;     // Stereo 70 northing, metres
    double rotation = 0;  // grid east to the project's x axis, radians, counter-clockwise
    std::string crsText;  // free text; empty unless a writer gave one
    std::int32_t epsg = 3844;
    friend bool operator==(const GeoAnchor&, const GeoAnchor&) = default;
};

// "EPSG:<digits>" in any case, blanks and tabs allowed anywhere; anything else (and a code that
// does not fit 32 bits) gives 0.
std::int32_t ParseEpsgCode(std::string_view crsName);

class IGeoRef {
public:
    virtual ~IGeoRef() = default;
    // Read from the host now; the cache is not touched.
    virtual Core::Result<GeoAnchor> anchor() = 0;
    // Both conversions use the cached anchor; they are exact inverses.
    virtual Core::Geom::Point modelToWorld(Core::Geom::Point model) const = 0;
    virtual Core::Geom::Point worldToModel(Core::Geom::Point world) const = 0;
    virtual Core::Status writeGeoReference(const GeoAnchor& anchor) = 0;
    virtual void setTransformer(Core::Geom::ReprojectFn transformer) = 0;
    // Answers the altitude now in the project (the current one when `keepExisting` and it is set).
    virtual Core::Result<double> setProjectAltitude(double altitude, bool keepExisting) = 0;
    virtual Core::Result<double> projectAltitude() = 0;
    // Re-reads the cached anchor. A failed read keeps the last good anchor and is reported: moving
    // the anchor to (0, 0) would place every later conversion wrongly without any error.
    virtual Core::Status refresh() = 0;
};

}  // namespace QV::AcBridge

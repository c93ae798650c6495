#pragma once
// Coordinate dimensions: the host's own "Coordinate Dimensions" part, set up through the object
// tool's defaults so that every dimension placed shows Stereo 70 east, north and altitude.

#include <cstdint>
#include <string_view>

#include "acbridge/common/IAcHost.hpp"
#include "core/Error.hpp"

namespace QV::Host {
class Host;
struct LibraryPart;
}  // namespace QV::Host

namespace QV::AcBridge {

inline constexpr std::string_view kNumePiesaCotei = "Coordinate Dimensions";

// Clears the record and searches the loaded libraries for "Coordinate Dimensions"; the host's
// code, and on 0 the record carries the part's index.
std::int32_t PiesaCoteiDeCoordonate(Host::Host& host, Host::LibraryPart& record);

// Writes the object tool's defaults for a point (east, north) and altitude z, all in metres: the
// custom origin at minus the point, the coordinates shown, and the plan's labels. With a record
// given, it gets the numeric values handed to the host and those the host holds afterwards.
Core::Status applyCoordDimDefaults(Host::Host& host, double est, double nord, double z,
                                   IAcHost::VerificareCote* verificare);

}  // namespace QV::AcBridge

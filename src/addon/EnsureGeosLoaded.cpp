#include "addon/EnsureGeosLoaded.hpp"

#include "core/geos/GeosLibrary.hpp"

namespace QV::AcBridge {

bool EnsureGeosLoaded() { return Core::Geos::load().has_value(); }

}  // namespace QV::AcBridge

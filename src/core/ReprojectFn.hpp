#pragma once
// The reprojection that the application hands to the core: it lets the core place points on the
// globe without linking PROJ.

#include <functional>
#include <string_view>

#include "core/Error.hpp"
#include "core/Geometry.hpp"

namespace QV::Core::Geom {

// Replaces every point of the geometry by its image in the target CRS (source CRS text first,
// then target). Geographic CRSs come out longitude first: x = longitude, y = latitude, degrees.
// An empty function means that no reprojection is installed.
using ReprojectFn = std::function<Status(Geometry&, std::string_view source, std::string_view target)>;

}  // namespace QV::Core::Geom

#pragma once

#include <span>

#include "zoning/PotrivireSimbologie.hpp"

namespace QV::Simbologie::detail {

// The 18 detail rows that subtype rows refer to by index.
std::span<const DetaliuSubtip> DetaliiSubtip();

}  // namespace QV::Simbologie::detail

#pragma once
// The text form of a graphic override style: one (key, value) pair per aspect the style sets,
// in a fixed order. The project editor parses the same texts back.

#include <vector>

#include "acbridge/inventory/IProjectInventory.hpp"

namespace QV::Host {
struct OverrideStyle;
}

namespace QV::AcBridge::detail {

std::vector<TextPair> OverrideStyleAspects(const Host::OverrideStyle& style);

}  // namespace QV::AcBridge::detail

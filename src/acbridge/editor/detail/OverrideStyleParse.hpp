#pragma once
// Reads back the text form of a graphic override style that the inventory writes: each
// (key, value) pair sets one aspect of a host style record.

#include <vector>

#include "acbridge/inventory/IProjectInventory.hpp"
#include "core/Error.hpp"

namespace QV::Host {
struct OverrideStyle;
}

namespace QV::AcBridge::detail {

// Applies the pairs in order onto `style`; aspects not named stay as they are. The first bad
// pair stops the rest and is the answer (`style` may then be half changed).
Core::Status ApplyOverrideStyle(const std::vector<TextPair>& aspects, Host::OverrideStyle& style);

}  // namespace QV::AcBridge::detail

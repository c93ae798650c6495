#pragma once
// The element type names the add-on accepts and reports, with the host's type identifiers.
// Names are matched exactly ("Wall", never "wall").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Error.hpp"

namespace QV::AcBridge {

// The 73 (name, identifier) pairs in their fixed order.
const std::vector<std::pair<std::string_view, std::int32_t>>& ElementTypeTable();

// Code 12 naming every accepted name when the name is not one of them.
Core::Result<std::int32_t> elementTypeFromName(std::string_view name);
std::optional<std::string> TypeNameFromId(std::int32_t id);

}  // namespace QV::AcBridge

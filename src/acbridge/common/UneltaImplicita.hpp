#pragma once
// The planner's current tool settings for an element's type: what a setting falls back to when
// the add-on takes its own official value off an element.

#include <optional>

#include "api/ElementTypes.hpp"

namespace QV::Host {
class Host;
}

namespace QV::AcBridge {

// The tool's default element record for the element's type; nothing when the host refuses.
std::optional<Host::Element> ImplicitulUneltei(Host::Host& host, const Host::Element& element);

}  // namespace QV::AcBridge

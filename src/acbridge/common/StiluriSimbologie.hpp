#pragma once
// Line types and hatch fills that the official symbology styles ("linie:intrerupta:LEA",
// "hasura:romburi" …) need in the project: found by their prefixed name, or made on first use.
// Neither ever fails: when nothing can be had the element keeps its tool's value.

#include <cstdint>
#include <optional>
#include <string_view>

namespace QV::AcBridge {

namespace detail {
class ElementStoreImpl;
}

// The line type of a line style. The solid line names the project's first solid line type and
// is never created.
std::optional<std::int32_t> PuneTipulDeLinie(detail::ElementStoreImpl& store, std::string_view style);
// The fill type of a hatch style.
std::optional<std::int32_t> PuneHasuraZonei(detail::ElementStoreImpl& store, std::string_view style);

}  // namespace QV::AcBridge

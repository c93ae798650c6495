#pragma once
// A zone's or fill's polygon memo as the host keeps it, read back into the add-on's geometry.

#include "core/Error.hpp"
#include "core/Geometry.hpp"

namespace QV::Host {
struct Outline;
}

namespace QV::AcBridge::detail::MemoCodec {

// A polygon of one part, rings as stored (closing vertex included), arcs carried along. Code 20:
// "memo has no polygon handles", "memo pends out of range" or "memo polygon is degenerate".
Core::Result<Core::Geom::Geometry> toGeometry(const Host::Outline& memo);

}  // namespace QV::AcBridge::detail::MemoCodec

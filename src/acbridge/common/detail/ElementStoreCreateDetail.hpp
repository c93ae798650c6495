#pragma once
// Small pieces shared by the creation and change sources of the element store.

#include <string_view>

#include "acbridge/common/AcGuid.hpp"
#include "api/Geometry.hpp"
#include "api/Guid.hpp"
#include "core/Geometry.hpp"

namespace QV::AcBridge::detail {

inline constexpr std::string_view kElementStoreLog = "acbridge.elementstore";

// Both sides keep the 16 bytes in memory order.
inline Host::Guid toHostGuid(const AcGuid& guid) {
    Host::Guid out;
    out.bytes = guid.bytes;
    return out;
}

inline AcGuid fromHostGuid(const Host::Guid& guid) {
    AcGuid out;
    out.bytes = guid.bytes;
    return out;
}

// The first point of the first ring of the first part, when there is one.
inline const Core::Geom::Point* firstPoint(const Core::Geom::Geometry& geometry) {
    if (geometry.parts().empty() || geometry.parts().front().empty() || geometry.parts().front().front().empty())
        return nullptr;
    return &geometry.parts().front().front().front();
}

// The centre of the geometry's bounding box: where a zone's stamp goes.
inline Host::Coord boxCentre(const Core::Geom::Geometry& geometry) {
    const auto b = geometry.bounds();
    return {(b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2};
}

}  // namespace QV::AcBridge::detail

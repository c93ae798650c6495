#include "acbridge/common/Teamwork.hpp"

#include "api/Host.hpp"

namespace QV::AcBridge {

std::int32_t TeamworkSend(Host::Host& host) {
    auto& tw = host.teamwork();
    if (!tw.isShared() || !tw.isServerReachable()) return 0;
    return tw.sendChanges("");
}

std::string_view LockableSetName(std::uint8_t set) {
    switch (set) {
        case 0: return "LayerSettingsDialog";
        case 1: return "ZoneCategories";
        case 2: return "GeoLocation";
        case 3: return "GraphicOverrides";
        default: return {};
    }
}

}  // namespace QV::AcBridge

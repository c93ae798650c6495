#include "acbridge/inventory/ElementTypeTable.hpp"

#include <unordered_map>

namespace QV::AcBridge {

namespace {

std::vector<std::pair<std::string_view, std::int32_t>> makeTable() {
    static constexpr std::string_view kNames[] = {
        "Wall", "Column", "Beam", "Window", "Door", "Object", "Lamp", "Slab", "Roof", "Mesh", "Dimension",
        "RadialDimension", "LevelDimension", "AngleDimension", "Text", "Label", "Zone", "Hatch", "Line",
        "PolyLine", "Arc", "Circle", "Spline", "Hotspot", "CutPlane", "Camera", "CamSet", "Group", "SectElem",
        "Drawing", "Picture", "Detail", "Elevation", "InteriorElevation", "Worksheet", "Hotlink", "CurtainWall",
        "CurtainWallSegment", "CurtainWallFrame", "CurtainWallPanel", "CurtainWallJunction",
        "CurtainWallAccessory", "Shell", "Skylight", "Morph", "ChangeMarker", "Stair", "Riser", "Tread",
        "StairStructure", "Railing", "RailingToprail", "RailingHandrail", "RailingRail", "RailingPost",
        "RailingInnerPost", "RailingBaluster", "RailingPanel", "RailingSegment", "RailingNode",
        "RailingBalusterSet", "RailingPattern", "RailingToprailEnd", "RailingHandrailEnd", "RailingRailEnd",
        "RailingToprailConnection", "RailingHandrailConnection", "RailingRailConnection", "RailingEndFinish",
        "BeamSegment", "ColumnSegment", "Opening", "ExternalElem"};
    std::vector<std::pair<std::string_view, std::int32_t>> table;
    std::int32_t id = 1;
    for (auto name : kNames) table.emplace_back(name, id++);
    // The host numbers its external elements apart from the consecutive run.
    table.back().second = 150;
    return table;
}

struct Lookups {
    std::unordered_map<std::string_view, std::int32_t> byName;
    std::unordered_map<std::int32_t, std::string_view> byId;
    std::string supported;
};

// Built once; a function-local static is safe when two threads ask first at the same time.
const Lookups& lookups() {
    static const Lookups l = [] {
        Lookups out;
        for (const auto& [name, id] : ElementTypeTable()) {
            out.byName.emplace(name, id);
            out.byId.emplace(id, name);
            if (!out.supported.empty()) out.supported += ',';
            out.supported += name;
        }
        return out;
    }();
    return l;
}

}  // namespace

const std::vector<std::pair<std::string_view, std::int32_t>>& ElementTypeTable() {
    static const auto table = makeTable();
    return table;
}

Core::Result<std::int32_t> elementTypeFromName(std::string_view name) {
    const auto& l = lookups();
    auto it = l.byName.find(name);
    if (it == l.byName.end())
        return Core::fail(Core::ErrorCode::Invalid,
                          "unknown element type \"" + std::string(name) + "\" -- supported: " + l.supported,
                          "ProjectInventoryImpl::readElements");
    return it->second;
}

std::optional<std::string> TypeNameFromId(std::int32_t id) {
    const auto& l = lookups();
    auto it = l.byId.find(id);
    if (it == l.byId.end()) return std::nullopt;
    return std::string(it->second);
}

}  // namespace QV::AcBridge

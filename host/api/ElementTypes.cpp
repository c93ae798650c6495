#include "api/ElementTypes.hpp"

namespace QV::Host {

const char* elementTypeName(ElementType type) {
    switch (type) {
        case ElementType::None: return "";
        case ElementType::Wall: return "Wall";
        case ElementType::Column: return "Column";
        case ElementType::Beam: return "Beam";
        case ElementType::Window: return "Window";
        case ElementType::Door: return "Door";
        case ElementType::Object: return "Object";
        case ElementType::Lamp: return "Lamp";
        case ElementType::Slab: return "Slab";
        case ElementType::Roof: return "Roof";
        case ElementType::Mesh: return "Mesh";
        case ElementType::Dimension: return "Dimension";
        case ElementType::RadialDimension: return "RadialDimension";
        case ElementType::LevelDimension: return "LevelDimension";
        case ElementType::AngleDimension: return "AngleDimension";
        case ElementType::Text: return "Text";
        case ElementType::Label: return "Label";
        case ElementType::Zone: return "Zone";
        case ElementType::Hatch: return "Hatch";
        case ElementType::Line: return "Line";
        case ElementType::PolyLine: return "PolyLine";
        case ElementType::Arc: return "Arc";
        case ElementType::Circle: return "Circle";
        case ElementType::Spline: return "Spline";
        case ElementType::Hotspot: return "Hotspot";
        case ElementType::Drawing: return "Drawing";
        case ElementType::Picture: return "Picture";
        case ElementType::CurtainWall: return "CurtainWall";
        case ElementType::Shell: return "Shell";
        case ElementType::Skylight: return "Skylight";
        case ElementType::Morph: return "Morph";
        case ElementType::Stair: return "Stair";
        case ElementType::Railing: return "Railing";
    }
    return "";
}

std::size_t bodyIndexFor(ElementType type) {
    switch (type) {
        case ElementType::Zone: return 1;
        case ElementType::Hatch: return 2;
        case ElementType::PolyLine: return 3;
        case ElementType::Line: return 4;
        case ElementType::Arc:
        case ElementType::Circle: return 5;
        case ElementType::Object:
        case ElementType::Lamp:
        case ElementType::Window:
        case ElementType::Door:
        case ElementType::Skylight: return 6;
        case ElementType::Text:
        case ElementType::Label: return 7;
        case ElementType::Mesh: return 8;
        case ElementType::Picture: return 9;
        case ElementType::Wall:
        case ElementType::Beam: return 10;
        case ElementType::Slab:
        case ElementType::Roof:
        case ElementType::Shell:
        case ElementType::Column:
        case ElementType::Morph:
        case ElementType::Stair:
        case ElementType::Railing:
        case ElementType::CurtainWall:
        case ElementType::Spline: return 11;
        case ElementType::Dimension:
        case ElementType::RadialDimension:
        case ElementType::LevelDimension:
        case ElementType::AngleDimension: return 12;
        case ElementType::Drawing: return 13;
        case ElementType::Hotspot: return 14;
        case ElementType::None: return 0;
    }
    return 0;
}

ElementBody defaultBody(ElementType type) {
    switch (bodyIndexFor(type)) {
        case 1: return ZoneData{};
        case 2: return HatchData{};
        case 3: return PolylineData{};
        case 4: return LineData{};
        case 5: {
            ArcData a;
            a.whole = type == ElementType::Circle;
            return a;
        }
        case 6: return ObjectData{};
        case 7: return TextData{};
        case 8: return MeshData{};
        case 9: return PictureData{};
        case 10: return WallData{};
        case 11: {
            ShapeData s;
            s.open = type == ElementType::Spline || type == ElementType::Railing;
            return s;
        }
        case 12: return DimensionData{};
        case 13: return DrawingData{};
        case 14: return HotspotData{};
        default: return std::monostate{};
    }
}

const Outline* outlineOf(const ElementBody& body) {
    if (auto* z = std::get_if<ZoneData>(&body)) return &z->outline;
    if (auto* h = std::get_if<HatchData>(&body)) return &h->outline;
    if (auto* p = std::get_if<PolylineData>(&body)) return &p->outline;
    if (auto* m = std::get_if<MeshData>(&body)) return &m->outline;
    if (auto* s = std::get_if<ShapeData>(&body)) return &s->outline;
    return nullptr;
}

Outline* outlineOf(ElementBody& body) {
    return const_cast<Outline*>(outlineOf(static_cast<const ElementBody&>(body)));
}

}  // namespace QV::Host

#include "api/AttributeTypes.hpp"

namespace QV::Host {

const char* attributeTypeName(AttributeType type) {
    switch (type) {
        case AttributeType::Layer: return "Layer";
        case AttributeType::Line: return "Line";
        case AttributeType::Fill: return "Fill";
        case AttributeType::Composite: return "Composite";
        case AttributeType::Surface: return "Surface";
        case AttributeType::LayerCombination: return "LayerCombination";
        case AttributeType::ZoneCategory: return "ZoneCategory";
        case AttributeType::Profile: return "Profile";
        case AttributeType::PenTable: return "PenTable";
        case AttributeType::MEPSystem: return "MEPSystem";
        case AttributeType::OperationProfile: return "OperationProfile";
        case AttributeType::BuildingMaterial: return "BuildingMaterial";
    }
    return "";
}

std::size_t attributeBodyIndexFor(AttributeType type) {
    switch (type) {
        case AttributeType::Layer: return 1;
        case AttributeType::Line: return 2;
        case AttributeType::Fill: return 3;
        case AttributeType::ZoneCategory: return 4;
        case AttributeType::Surface: return 5;
        case AttributeType::PenTable: return 6;
        case AttributeType::LayerCombination: return 7;
        default: return 0;
    }
}

AttributeBody defaultAttributeBody(AttributeType type) {
    switch (attributeBodyIndexFor(type)) {
        case 1: return LayerData{};
        case 2: return LineTypeData{};
        case 3: return FillData{};
        case 4: return ZoneCategoryData{};
        case 5: return SurfaceData{};
        case 6: return PenTableData{};
        case 7: return LayerCombinationData{};
        default: return std::monostate{};
    }
}

}  // namespace QV::Host

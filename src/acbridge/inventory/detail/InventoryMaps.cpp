#include "acbridge/inventory/detail/InventoryMaps.hpp"

#include <variant>

#include "acbridge/inventory/detail/InventoryCommon.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge::detail {

std::map<std::int32_t, std::string> BuildLayerNameMap(Host::Host& host, std::vector<ItemError>& errors) {
    std::map<std::int32_t, std::string> out;
    auto layers = host.attributes().list(Host::AttributeType::Layer);
    if (!layers) {
        errors.push_back({"layers", "ACAPI_Attribute_EnumerateAttributesByType failed"});
        return out;
    }
    for (const auto& a : *layers) out[a.index] = LayerDisplayName(a.index, a.name);
    return out;
}

std::map<std::int32_t, ZoneCategoryInfo> BuildZoneCategoryMap(Host::Host& host, std::vector<ItemError>& errors) {
    std::map<std::int32_t, ZoneCategoryInfo> out;
    auto categories = host.attributes().list(Host::AttributeType::ZoneCategory);
    if (!categories) {
        errors.push_back({"zoneCategories", "ACAPI_Attribute_EnumerateAttributesByType failed"});
        return out;
    }
    for (const auto& a : *categories) {
        ZoneCategoryInfo info;
        if (RunItem(errors, "zoneCategory#" + std::to_string(a.index), "zone category", [&] {
                info.name = a.name;
                info.code = std::get<Host::ZoneCategoryData>(a.body).code;
            }))
            out[a.index] = std::move(info);
    }
    return out;
}

bool HasOwnUserData(Host::Host& host, const Host::Guid& element) {
    return host.elements().userData(element).has_value();
}

}  // namespace QV::AcBridge::detail

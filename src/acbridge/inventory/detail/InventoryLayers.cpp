// Layers, layer combinations, stories and property definitions.
#include <algorithm>
#include <functional>
#include <unordered_map>
#include <variant>

#include "acbridge/common/HostErrors.hpp"
#include "acbridge/inventory/detail/InventoryCommon.hpp"
#include "acbridge/inventory/detail/ProjectInventoryImpl.hpp"
#include "acbridge/inventory/detail/PropertyValueText.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge::detail {

namespace {

std::string pathText(const std::vector<std::string>& path) {
    std::string out;
    for (const auto& part : path) {
        if (!out.empty()) out += '/';
        out += part;
    }
    return out;
}

// Depth-first from the root; a folder that cannot be read hides its whole subtree.
void walkLayerFolders(Host::Host& host, const std::vector<std::string>& path,
                      std::unordered_map<Host::Guid, std::string>& folderOf, std::vector<ItemError>& errors) {
    const std::string text = pathText(path);
    auto content = host.attributes().folderContent(Host::AttributeType::Layer, path);
    if (!content) {
        errors.push_back({"layerFolder " + text, "ACAPI_Attribute_GetFolderContent failed"});
        return;
    }
    for (const auto& guid : content->attributes) folderOf[guid] = text;
    for (const auto& sub : content->subfolders) walkLayerFolders(host, sub, folderOf, errors);
}

}  // namespace

Core::Result<LayersResult> ProjectInventoryImpl::readLayers() {
    LayersResult result;
    std::unordered_map<Host::Guid, std::string> folderOf;
    walkLayerFolders(host_, {}, folderOf, result.errors);
    auto layers = host_.attributes().list(Host::AttributeType::Layer);
    if (!layers) return std::unexpected(ErrorFromAcapi(layers.error(), "ProjectInventoryImpl::readLayers"));
    for (const auto& a : *layers) {
        LayerInfo info;
        if (!RunItem(result.errors, "layer#" + std::to_string(a.index), "layer", [&] {
                info.index = a.index;
                info.name = LayerDisplayName(a.index, a.name);
                auto it = folderOf.find(a.guid);
                if (it != folderOf.end()) info.folder = it->second;
                info.hidden = (a.flags & Host::kLayerHidden) != 0;
                info.locked = (a.flags & Host::kLayerLocked) != 0;
                info.wireframe = (a.flags & Host::kLayerWireframe) != 0;
                info.intersectionClass = std::get<Host::LayerData>(a.body).intersectionGroup;
            }))
            continue;
        result.layers.push_back(std::move(info));
    }
    return result;
}

Core::Result<LayerCombinationsResult> ProjectInventoryImpl::readLayerCombinations() {
    LayerCombinationsResult result;
    auto combinations = host_.attributes().list(Host::AttributeType::LayerCombination);
    if (!combinations)
        return std::unexpected(ErrorFromAcapi(combinations.error(), "ProjectInventoryImpl::readLayerCombinations"));
    for (const auto& a : *combinations) {
        const std::string label = "layerCombination#" + std::to_string(a.index);
        LayerCombinationInfo info;
        if (!RunItem(result.errors, label, "layer combination", [&] {
                info.index = a.index;
                info.name = a.name;
                // The status table is read on its own, as the host keeps it apart from the header.
                auto full = host_.attributes().get(Host::AttributeType::LayerCombination, a.index);
                if (!full) {
                    result.errors.push_back({label, "ACAPI_Attribute_GetDefExt failed"});
                    return;
                }
                for (const auto& [layer, status] : std::get<Host::LayerCombinationData>(full->body).status)
                    info.layers.push_back({layer, (status.flags & Host::kLayerHidden) != 0,
                                           (status.flags & Host::kLayerLocked) != 0,
                                           (status.flags & Host::kLayerWireframe) != 0, status.intersectionGroup});
            }))
            continue;
        result.combinations.push_back(std::move(info));
    }
    return result;
}

Core::Result<StoriesResult> ProjectInventoryImpl::readStories() {
    auto stories = host_.project().stories();
    if (!stories) return std::unexpected(ErrorFromAcapi(stories.error(), "ProjectInventoryImpl::readStories"));
    StoriesResult result;
    for (const auto& s : *stories) result.stories.push_back({s.index, s.name, s.level});
    std::sort(result.stories.begin(), result.stories.end(),
              [](const StoryInfo& a, const StoryInfo& b) { return a.elevation < b.elevation; });
    return result;
}

Core::Result<std::vector<PropertyDefinitionInfo>> ProjectInventoryImpl::readPropertyDefinitions() {
    auto groups = host_.properties().groups();
    if (!groups)
        return std::unexpected(ErrorFromAcapi(groups.error(), "ProjectInventoryImpl::readPropertyDefinitions/Groups"));
    std::vector<PropertyDefinitionInfo> out;
    for (const auto& g : *groups) {
        auto definitions = host_.properties().definitions(g.guid);
        if (!definitions) {
            Core::Error e =
                ErrorFromAcapi(definitions.error(), "ProjectInventoryImpl::readPropertyDefinitions/Definitions");
            e.message += " for group " + GuidText(g.guid);
            return std::unexpected(std::move(e));
        }
        for (const auto& d : *definitions) {
            PropertyDefinitionInfo info;
            info.guid = GuidText(d.guid);
            info.group = g.name;
            info.name = d.name;
            info.kind = ValueKindName(d);
            // The host keeps each option's display value as text already.
            if (info.kind == "lista")
                for (const auto& option : d.options) info.enumValues.push_back(option.display);
            info.editable = d.editable && info.kind != "nesuportat";
            out.push_back(std::move(info));
        }
    }
    return out;
}

}  // namespace QV::AcBridge::detail

#pragma once

#include "acbridge/inventory/IProjectInventory.hpp"

namespace QV::Host {
class Host;
}

namespace QV::AcBridge::detail {

// Keeps nothing between calls: every read starts from the project as it is now.
class ProjectInventoryImpl final : public IProjectInventory {
public:
    explicit ProjectInventoryImpl(Host::Host& host) : host_(host) {}

    Core::Result<LayersResult> readLayers() override;
    Core::Result<LayerCombinationsResult> readLayerCombinations() override;
    Core::Result<StoriesResult> readStories() override;
    Core::Result<RoofTopResult> readRoofTop() override;
    Core::Result<ZonesResult> readZones(bool fullGeometry, bool withStamp, std::int32_t offset,
                                        std::int32_t limit) override;
    Core::Result<OverridesResult> readOverrides() override;
    Core::Result<NavigatorResult> readNavigator() override;
    Core::Result<LayoutBookResult> readLayoutBook() override;
    Core::Result<ElementsResult> readElements(const ElementQuery& query) override;
    Core::Result<std::vector<PropertyDefinitionInfo>> readPropertyDefinitions() override;

private:
    Host::Host& host_;
};

}  // namespace QV::AcBridge::detail

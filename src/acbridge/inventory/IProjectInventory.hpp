#pragma once
// The read-only view of the open project's shared data: layers, combinations, stories, zones,
// the roof top, graphic overrides, the navigator, the layout book, elements with their property
// values and the property definitions. A read never stops at one bad item: item failures are
// collected in the result's `errors`, and only a failure to list the items ends a read.
// Main thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/Error.hpp"

namespace QV::AcBridge {

// One failure that did not stop a read: the label of the item and what failed.
struct ItemError {
    std::string item;
    std::string message;
    friend bool operator==(const ItemError&, const ItemError&) = default;
};

struct TextPair {
    std::string key;
    std::string value;
    friend bool operator==(const TextPair&, const TextPair&) = default;
};

// ---- layers, combinations, stories, property definitions ----

struct LayerInfo {
    std::int32_t index = 0;
    std::string name;
    std::string folder;            // "A/B"; empty in the root folder
    bool hidden = false;
    bool locked = false;
    bool wireframe = false;
    std::int32_t intersectionClass = 0;
};

struct LayersResult {
    std::vector<LayerInfo> layers;
    std::vector<ItemError> errors;
};

struct CombLayerStatus {
    std::int32_t layerIndex = 0;
    bool hidden = false;
    bool locked = false;
    bool wireframe = false;
    std::int32_t intersectionClass = 0;
    friend bool operator==(const CombLayerStatus&, const CombLayerStatus&) = default;
};

struct LayerCombinationInfo {
    std::int32_t index = 0;
    std::string name;
    std::vector<CombLayerStatus> layers;   // empty when the status table could not be read
};

struct LayerCombinationsResult {
    std::vector<LayerCombinationInfo> combinations;
    std::vector<ItemError> errors;
};

struct StoryInfo {
    std::int32_t index = 0;
    std::string name;
    double elevation = 0;          // metres
};

struct StoriesResult {
    std::vector<StoryInfo> stories;   // lowest first
    std::vector<ItemError> errors;
};

struct PropertyDefinitionInfo {
    std::string guid;
    std::string group;
    std::string name;
    std::string kind;              // "lista", "intreg", "real", "text", "bool", "nesuportat"
    std::vector<std::string> enumValues;
    bool editable = false;
};

// ---- zones and the roof top ----

struct ZonePoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const ZonePoint&, const ZonePoint&) = default;
};

struct ZoneInfo {
    std::string guid;
    std::string name;
    std::string number;
    std::string categoryCode;
    std::string categoryName;
    std::int32_t layerIndex = 0;
    std::int32_t storyIndex = 0;
    double areaM2 = 0;
    double height = 0;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    std::vector<std::vector<ZonePoint>> polygon;   // only with full geometry
    std::vector<TextPair> stamp;                   // only with the stamp
    bool qvManaged = false;
};

struct ZonesResult {
    std::vector<ZoneInfo> zones;
    std::int32_t total = 0;
    std::int32_t offset = 0;
    std::int32_t limit = 0;
    std::vector<ItemError> errors;
};

struct RoofTopResult {
    bool found = false;
    double top = 0;
    std::vector<ItemError> errors;
};

// ---- navigator, layout book, graphic overrides ----

struct NavigatorView {
    std::string layerCombination;
    std::string scale;             // "1:100"
    std::string penSet;
    std::string overrideCombination;
};

struct NavigatorItemInfo {
    std::string id;
    std::string name;
    std::string type;
    std::optional<NavigatorView> view;
    std::vector<NavigatorItemInfo> children;
};

struct NavigatorMap {
    std::string name;              // "projectMap", "viewMap", "layoutMap", "publisherSets"
    std::vector<NavigatorItemInfo> items;
};

struct NavigatorResult {
    std::vector<NavigatorMap> maps;
    std::vector<ItemError> errors;
};

struct PlacedDrawingInfo {
    std::string guid;
    std::string name;
    std::string sourceViewId;
    double xMm = 0;
    double yMm = 0;
    double scale = 0;
};

struct LayoutInfo {
    std::string id;
    std::string name;
    std::string master;
    double widthMm = 0;
    double heightMm = 0;
    std::vector<PlacedDrawingInfo> drawings;
};

struct LayoutBookResult {
    std::vector<LayoutInfo> layouts;
    std::vector<ItemError> errors;
};

struct OverrideRuleInfo {
    std::string name;
    std::vector<TextPair> criteria;
    std::vector<TextPair> style;
};

struct OverrideCombinationInfo {
    std::string name;
    std::vector<std::string> rules;
};

struct OverridesResult {
    std::vector<OverrideCombinationInfo> combinations;
    std::vector<OverrideRuleInfo> rules;
    std::vector<ItemError> errors;
};

// ---- elements ----

struct ElementQuery {
    std::string type;
    std::optional<std::int32_t> layerIndex;
    std::int32_t offset = 0;       // negative counts as 0
    std::int32_t limit = 0;        // 0 or less: to the end
    bool withProperties = false;
    std::vector<std::string> types;
    std::vector<std::int32_t> layers;
    std::vector<std::int32_t> stories;
    std::vector<std::string> propertyGuids;
    std::vector<std::string> guids;
    bool withAvailability = false;
};

struct ElementInfo {
    std::string guid;
    std::string type;
    std::int32_t layerIndex = 0;
    std::string classification;
    bool qvManaged = false;
    std::vector<TextPair> properties;
    std::int32_t storyIndex = 0;
    std::string layerName;
    std::map<std::string, std::string> values;          // definition GUID text → canonical text
    std::map<std::string, std::string> displayValues;   // definition GUID text → host display text
    std::set<std::string> availableProperties;
    std::set<std::string> unreadableProperties;
};

struct ElementsResult {
    std::vector<ElementInfo> elements;
    std::int32_t total = 0;
    std::int32_t offset = 0;
    std::int32_t limit = 0;
    std::vector<ItemError> errors;
};

class IProjectInventory {
public:
    virtual ~IProjectInventory() = default;

    virtual Core::Result<LayersResult> readLayers() = 0;
    virtual Core::Result<LayerCombinationsResult> readLayerCombinations() = 0;
    virtual Core::Result<StoriesResult> readStories() = 0;
    // Always a value.
    virtual Core::Result<RoofTopResult> readRoofTop() = 0;
    // `offset` is 0 or more; a `limit` of 0 or less gives an empty page.
    virtual Core::Result<ZonesResult> readZones(bool fullGeometry, bool withStamp, std::int32_t offset,
                                                std::int32_t limit) = 0;
    virtual Core::Result<OverridesResult> readOverrides() = 0;
    virtual Core::Result<NavigatorResult> readNavigator() = 0;
    // Switches the current database while it runs and always puts the caller's back.
    virtual Core::Result<LayoutBookResult> readLayoutBook() = 0;
    virtual Core::Result<ElementsResult> readElements(const ElementQuery& query) = 0;
    virtual Core::Result<std::vector<PropertyDefinitionInfo>> readPropertyDefinitions() = 0;
};

}  // namespace QV::AcBridge

// The navigator maps and the layout book.
#include <cmath>
#include <iterator>
#include <utility>
#include <optional>
#include <variant>

#include "acbridge/common/HostErrors.hpp"
#include "acbridge/common/TextCut.hpp"
#include "acbridge/inventory/detail/InventoryCommon.hpp"
#include "acbridge/inventory/detail/ProjectInventoryImpl.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge::detail {

namespace {

constexpr int kMaxDepth = 64;
constexpr std::int16_t kLayoutItem = 14;

std::string itemTypeName(std::int16_t type) {
    static constexpr const char* kNames[] = {
        "undefined", "project",  "story",         "section",     "detail",     "perspective", "axonometry",
        "list",      "schedule", "toc",           "camera",      "cameraSet",  "info",        "help",
        "layout",    "masterLayout", "book",      "masterFolder", "subSet",    "textList",    "elevation",
        "interiorElevation", "worksheet", "documentFrom3D", "folder", "drawing"};
    if (type < 0 || type >= static_cast<std::int16_t>(std::size(kNames))) return "unknown";
    return kNames[type];
}

// The stand-in keeps view settings with the items of the view map; folders there hold none.
std::optional<Host::ViewSettings> viewSettingsOf(const Host::NavigatorItem& item) {
    if (item.map != Host::NavigatorMap::Views) return std::nullopt;
    if (item.type == 0 || item.type == 18 || item.type == 24) return std::nullopt;
    return item.view;
}

std::optional<NavigatorView> navigatorView(const Host::NavigatorItem& item) {
    auto settings = viewSettingsOf(item);
    if (!settings) return std::nullopt;
    NavigatorView v;
    if (settings->storedLayerCombination) v.layerCombination = settings->layerCombination;
    if (settings->scale > 0) v.scale = "1:" + std::to_string(std::llround(settings->scale));
    v.penSet = settings->penSet;
    v.overrideCombination = settings->overrideCombination;
    if (v.layerCombination.empty() && v.scale.empty() && v.penSet.empty() && v.overrideCombination.empty())
        return std::nullopt;
    return v;
}

class NavigatorWalk {
public:
    NavigatorWalk(Host::Host& host, std::vector<ItemError>& errors) : host_(host), errors_(errors) {}

    std::optional<NavigatorItemInfo> walk(const Host::NavigatorItem& item, int depth) {
        NavigatorItemInfo info;
        const std::string label = "navItem " + GuidText(item.guid);
        bool ok = RunItem(errors_, label, "navigator item", [&] {
            info.id = GuidText(item.guid);
            info.name = item.name;
            info.type = itemTypeName(item.type);
            info.view = navigatorView(item);
            if (depth >= kMaxDepth) {
                errors_.push_back({label, "max navigator recursion depth (64) exceeded"});
                return;
            }
            auto children = host_.navigator().children(item.map, item.guid);
            if (!children) {
                errors_.push_back({label, "ACAPI_Navigator_GetNavigatorChildrenItems failed"});
                return;
            }
            for (const auto& child : *children)
                if (auto c = walk(child, depth + 1)) info.children.push_back(std::move(*c));
        });
        if (!ok) return std::nullopt;
        return info;
    }

    // The items under a root whose children are already listed.
    void walkRoot(const std::vector<Host::NavigatorItem>& children, std::vector<NavigatorItemInfo>& out) {
        for (const auto& child : children)
            if (auto c = walk(child, 0)) out.push_back(std::move(*c));
    }

    void walkRoot(Host::NavigatorMap map, const Host::Guid& root, const std::string& label,
                  std::vector<NavigatorItemInfo>& out) {
        auto children = host_.navigator().children(map, root);
        if (!children) {
            errors_.push_back({label, "ACAPI_Navigator_GetNavigatorChildrenItems failed"});
            return;
        }
        walkRoot(*children, out);
    }

private:
    Host::Host& host_;
    std::vector<ItemError>& errors_;
};

void collectLayouts(Host::Host& host, const Host::NavigatorItem& item, int depth,
                    std::vector<Host::NavigatorItem>& layouts, std::vector<ItemError>& errors) {
    if (item.type == kLayoutItem) layouts.push_back(item);
    const std::string label = "layoutMapItem " + GuidText(item.guid);
    if (depth >= kMaxDepth) {
        errors.push_back({label, "max layout map recursion depth (64) exceeded"});
        return;
    }
    auto children = host.navigator().children(item.map, item.guid);
    if (!children) {
        errors.push_back({label, "ACAPI_Navigator_GetNavigatorChildrenItems failed"});
        return;
    }
    for (const auto& child : *children) collectLayouts(host, child, depth + 1, layouts, errors);
}

// Puts the caller's database back on every way out of the read.
class DatabaseRestore {
public:
    DatabaseRestore(Host::Host& host, std::optional<std::int32_t> original) : host_(host), original_(original) {}
    ~DatabaseRestore() {
        if (original_) (void)host_.navigator().switchDatabase(*original_);
    }
    DatabaseRestore(const DatabaseRestore&) = delete;
    DatabaseRestore& operator=(const DatabaseRestore&) = delete;

private:
    Host::Host& host_;
    std::optional<std::int32_t> original_;
};

}  // namespace

// In the stand-in a map's navigator set is its list of top-level items (the children of its
// implicit root), so reading the set and listing the root's children are one host call.
Core::Result<NavigatorResult> ProjectInventoryImpl::readNavigator() {
    auto& nav = host_.navigator();
    auto project = nav.children(Host::NavigatorMap::Project, {});
    if (!project) return std::unexpected(ErrorFromAcapi(project.error(), "ProjectInventoryImpl::readNavigator"));
    NavigatorResult result;
    NavigatorWalk walk(host_, result.errors);
    result.maps.push_back({"projectMap", {}});
    walk.walkRoot(*project, result.maps.back().items);

    using MapName = std::pair<Host::NavigatorMap, const char*>;
    for (auto [map, name] : {MapName{Host::NavigatorMap::Views, "viewMap"}, MapName{Host::NavigatorMap::Layouts, "layoutMap"}}) {
        result.maps.push_back({name, {}});
        auto top = nav.children(map, {});
        if (top) walk.walkRoot(*top, result.maps.back().items);
    }

    // Publisher sets: each top-level item of the publisher map is the root of one set.
    result.maps.push_back({"publisherSets", {}});
    if (auto sets = nav.children(Host::NavigatorMap::Publisher, {})) {
        for (std::size_t position = 0; position < sets->size(); ++position) {
            auto root = nav.item((*sets)[position].guid);
            if (!root) {
                result.errors.push_back(
                    {"publisherSet#" + std::to_string(position), "ACAPI_Navigator_GetNavigatorSet failed"});
                continue;
            }
            const std::string id = GuidText(root->guid);
            NavigatorItemInfo set;
            if (RunItem(result.errors, "publisherSet " + id, "publisher set", [&] {
                    set.id = id;
                    set.name = CutUtf8Bytes(root->name, 128);
                    set.type = "publisherSet";
                    walk.walkRoot(Host::NavigatorMap::Publisher, root->guid, "publisherSet " + id, set.children);
                }))
                result.maps[3].items.push_back(std::move(set));
        }
    }
    return result;
}

Core::Result<LayoutBookResult> ProjectInventoryImpl::readLayoutBook() {
    auto& nav = host_.navigator();
    auto top = nav.children(Host::NavigatorMap::Layouts, {});
    if (!top) return std::unexpected(ErrorFromAcapi(top.error(), "ProjectInventoryImpl::readLayoutBook"));
    LayoutBookResult result;
    // The implicit root is depth 0: its children are depth 1.
    std::vector<Host::NavigatorItem> layoutItems;
    for (const auto& item : *top) collectLayouts(host_, item, 1, layoutItems, result.errors);

    std::optional<std::int32_t> original;
    if (auto current = nav.currentDatabase())
        original = current->id;
    else
        result.errors.push_back({"layoutBook", "ACAPI_Database_GetCurrentDatabase failed; drawings skipped for all layouts"});
    DatabaseRestore restore(host_, original);

    for (const auto& found : layoutItems) {
        const std::string label = "layout " + GuidText(found.guid);
        LayoutInfo layout;
        bool keep = false;
        RunItem(result.errors, label, "layout", [&] {
            auto item = nav.item(found.guid);
            if (!item) {
                result.errors.push_back({label, "ACAPI_Navigator_GetNavigatorItem failed"});
                return;
            }
            layout.id = GuidText(item->guid);
            layout.name = item->name;
            auto database = nav.database(item->databaseId);
            std::optional<Host::Database> master;
            if (database)
                if (auto m = nav.database(database->masterId)) master = *m;
            if (master)
                layout.master = master->name;
            else
                result.errors.push_back({label, "master layout name unavailable"});
            if (database) {
                layout.widthMm = database->widthMm;
                layout.heightMm = database->heightMm;
            } else {
                result.errors.push_back({label, "layout dimensions unavailable"});
            }

            if (!original) {
                result.errors.push_back({label, "drawings skipped: original database unavailable"});
            } else if (nav.switchDatabase(item->databaseId) != Host::kOk) {
                result.errors.push_back({label, "ACAPI_Database_ChangeCurrentDatabase failed; drawings unavailable"});
            } else if (auto drawings = host_.elements().list(Host::ElementType::Drawing); !drawings) {
                result.errors.push_back({label, "ACAPI_Element_GetElemList(API_DrawingID) failed"});
            } else {
                for (const auto& guid : *drawings) {
                    const std::string drawingLabel = "drawing " + GuidText(guid);
                    PlacedDrawingInfo info;
                    bool onLayout = false;
                    RunItem(result.errors, drawingLabel, "drawing", [&] {
                        auto element = host_.elements().get(guid);
                        if (!element) {
                            result.errors.push_back({drawingLabel, "ACAPI_Element_Get failed"});
                            return;
                        }
                        // The stand-in lists the drawings of every database; keep this layout's.
                        if (element->database != item->databaseId) return;
                        const auto& d = std::get<Host::DrawingData>(element->body);
                        info.guid = GuidText(guid);
                        info.name = CutUtf8Bytes(d.name, 256);
                        info.xMm = d.position.x * 1000;
                        info.yMm = d.position.y * 1000;
                        info.scale = d.scale;
                        if (d.linkKind == 1 || d.linkKind == 2) info.sourceViewId = GuidText(d.linkedView);
                        onLayout = true;
                    });
                    if (onLayout) layout.drawings.push_back(std::move(info));
                }
            }
            keep = true;
        });
        if (keep) result.layouts.push_back(std::move(layout));
    }
    return result;
}

}  // namespace QV::AcBridge::detail

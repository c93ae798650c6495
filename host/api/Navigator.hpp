#pragma once
// Documentation structure: databases (the floor plans, layouts and master layouts), the navigator
// maps with their items and the view settings stored with view items.

#include <cstdint>
#include <string>
#include <vector>

#include "api/Codes.hpp"
#include "api/Guid.hpp"

namespace QV::Host {

namespace detail {
struct State;
}

enum class DatabaseKind : std::int16_t { FloorPlan = 1, Section = 2, Model3D = 4, Layout = 5, Master = 9 };

struct Database {
    std::int32_t id = 0;
    DatabaseKind kind = DatabaseKind::FloorPlan;
    std::string name;
    std::int32_t masterId = 0;          // layouts: their master layout
    double widthMm = 420, heightMm = 297;
    friend bool operator==(const Database&, const Database&) = default;
};

enum class NavigatorMap : std::int16_t { Project = 0, Views = 2, Layouts = 4, Publisher = 5 };

struct ViewSettings {
    std::string layerCombination;
    bool storedLayerCombination = true;
    double scale = 100;
    std::string penSet;
    std::string overrideCombination;
    Guid renovationFilter;
    std::string modelViewOptions;
    friend bool operator==(const ViewSettings&, const ViewSettings&) = default;
};

// Item types used here: 2 story, 5 perspective, 6 axonometry, 10 camera, 14 layout, 15 master
// layout, 18 subset, 24 folder (0 … 25 in all).
struct NavigatorItem {
    Guid guid;
    NavigatorMap map = NavigatorMap::Views;
    Guid parent;                        // nil: the map's root
    std::string name;
    std::int16_t type = 0;
    std::int32_t databaseId = 0;
    double order = 0;                   // sibling order
    ViewSettings view;                  // view items only
    friend bool operator==(const NavigatorItem&, const NavigatorItem&) = default;
};

class Navigator {
public:
    explicit Navigator(detail::State& s) : s_(s) {}

    Answer<std::vector<Database>> databases(DatabaseKind kind) const;
    Answer<Database> database(std::int32_t id) const;            // kErrBadIndex
    Answer<Database> currentDatabase() const;
    Code switchDatabase(std::int32_t id);
    // A layout on a master (kErrMissingMaster when the master does not exist), with its item in
    // the layout map under `parent` (nil: the root). Answers the new database id.
    Answer<std::int32_t> createLayout(std::string name, std::int32_t masterId, const Guid& parent = {});
    Answer<std::int32_t> createMaster(std::string name, double widthMm, double heightMm);
    // Renames or re-masters; a layout's size follows its master.
    Code changeDatabase(const Database& database);
    // Layouts and masters only; a master still used by a layout is refused (kErrRefused). The
    // drawings placed on a deleted layout go with it.
    Code removeDatabase(std::int32_t id);

    Answer<std::vector<NavigatorItem>> children(NavigatorMap map, const Guid& parent) const;   // in order
    Answer<NavigatorItem> item(const Guid& guid) const;
    // Adds an item before `before` (nil: last). Fills in its GUID.
    Code addItem(NavigatorItem& item, const Guid& before = {});
    Code changeItem(const NavigatorItem& item);                  // name and view settings
    // Moves an item under another parent of the same map, before a sibling (nil: last).
    Code moveItem(const Guid& item, const Guid& parent, const Guid& before);
    Code removeItem(const Guid& item);                           // and everything under it
    // Opens a view item (its database becomes current). Tests see the last one opened.
    Code openView(const Guid& item);
    Guid lastOpenedView() const;

private:
    detail::State& s_;
};

}  // namespace QV::Host

// The navigator maps, the layout book with its drawings, and the graphic overrides.
#include <gtest/gtest.h>

#include "InventoryFixture.hpp"

namespace QV::AcBridge::detail::testing {
namespace {

using Host::NavigatorMap;

// Item type numbers of the host's navigator.
constexpr std::int16_t kStory = 2, kPerspective = 5, kLayout = 14, kMaster = 15, kFolder = 24, kSubSet = 18;

class NavigatorTest : public InventoryTest {
protected:
    void SetUp() override {
        // Start from empty maps: each test builds exactly the trees it reads.
        change([&] {
            for (auto map : {NavigatorMap::Project, NavigatorMap::Views, NavigatorMap::Layouts, NavigatorMap::Publisher}) {
                const auto top = host.navigator().children(map, {});
                if (!top) return top.error();
                for (const auto& it : *top)
                    if (auto c = host.navigator().removeItem(it.guid)) return c;
            }
            return Host::kOk;
        });
    }

    Host::Guid item(NavigatorMap map, const Host::Guid& parent, const std::string& name, std::int16_t type,
                    std::int32_t database = 0, std::optional<Host::ViewSettings> view = {}) {
        Host::NavigatorItem it;
        it.map = map;
        it.parent = parent;
        it.name = name;
        it.type = type;
        it.databaseId = database;
        if (view) it.view = *view;
        change([&] { return host.navigator().addItem(it); });
        return it.guid;
    }

    // A layout database on the seeded master, listed in the layout map under `parent`.
    std::pair<std::int32_t, Host::Guid> layout(const std::string& name, const Host::Guid& parent = {}) {
        std::int32_t id = 0;
        change([&] {
            auto made = host.navigator().createLayout(name, 3);
            if (!made) return made.error();
            id = *made;
            // The host lists a new layout on its own; the item is rebuilt with the type read here.
            const auto top = host.navigator().children(NavigatorMap::Layouts, {});
            if (!top) return top.error();
            for (const auto& it : *top)
                if (it.databaseId == id) return host.navigator().removeItem(it.guid);
            return Host::kOk;
        });
        return {id, item(NavigatorMap::Layouts, parent, name, kLayout, id)};
    }

    Host::Guid drawing(std::int32_t layoutDb, const std::string& name, Host::Coord at, std::int32_t linkKind,
                       const Host::Guid& view) {
        Host::Guid g;
        change([&] {
            if (auto c = host.navigator().switchDatabase(layoutDb)) return c;
            auto e = host.elements().defaults(Host::ElementType::Drawing);
            if (!e) return e.error();
            auto& d = std::get<Host::DrawingData>(e->body);
            d.name = name;
            d.position = at;
            d.scale = 0.5;
            d.linkKind = linkKind;
            d.linkedView = view;
            e->database = layoutDb;
            auto r = host.elements().create(*e);
            if (!r) return r.error();
            g = *r;
            return host.navigator().switchDatabase(1);
        });
        return g;
    }
};

TEST_F(NavigatorTest, mapsListTreesWithTypesAndStoredViewSettings) {
    const auto story = item(NavigatorMap::Project, {}, "0. Parter", kStory, 1);
    const auto folder = item(NavigatorMap::Views, {}, "Planșe", kFolder);
    Host::ViewSettings scaleOnly;
    scaleOnly.storedLayerCombination = false;
    scaleOnly.scale = 100;
    Host::ViewSettings nothing;
    nothing.storedLayerCombination = false;
    nothing.scale = 0;
    Host::ViewSettings everything{"Toate", true, 500, "Culori", "Suprascrieri", {}, {}};
    const auto a = item(NavigatorMap::Views, folder, "Doar scara", kPerspective, 2, scaleOnly);
    const auto b = item(NavigatorMap::Views, folder, "Nimic", kPerspective, 2, nothing);
    const auto c = item(NavigatorMap::Views, folder, "Tot", kStory, 1, everything);
    const auto set = item(NavigatorMap::Publisher, {}, "Predare", kSubSet);
    const auto inSet = item(NavigatorMap::Publisher, set, "Plan", kPerspective, 2);

    auto r = inventory.readNavigator();
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->errors.empty());
    ASSERT_EQ(4u, r->maps.size());
    EXPECT_EQ("projectMap", r->maps[0].name);
    EXPECT_EQ("viewMap", r->maps[1].name);
    EXPECT_EQ("layoutMap", r->maps[2].name);
    EXPECT_EQ("publisherSets", r->maps[3].name);

    ASSERT_EQ(1u, r->maps[0].items.size());
    EXPECT_EQ(text(story), r->maps[0].items[0].id);
    EXPECT_EQ("story", r->maps[0].items[0].type);
    EXPECT_FALSE(r->maps[0].items[0].view.has_value());   // only view-map items store settings

    ASSERT_EQ(1u, r->maps[1].items.size());
    const auto& f = r->maps[1].items[0];
    EXPECT_EQ("folder", f.type);
    EXPECT_FALSE(f.view.has_value());
    ASSERT_EQ(3u, f.children.size());
    EXPECT_EQ(text(a), f.children[0].id);
    EXPECT_EQ("perspective", f.children[0].type);
    ASSERT_TRUE(f.children[0].view.has_value());
    EXPECT_EQ("", f.children[0].view->layerCombination);
    EXPECT_EQ("1:100", f.children[0].view->scale);
    EXPECT_EQ("", f.children[0].view->penSet);
    EXPECT_EQ("", f.children[0].view->overrideCombination);
    EXPECT_EQ(text(b), f.children[1].id);
    EXPECT_FALSE(f.children[1].view.has_value());
    EXPECT_EQ(text(c), f.children[2].id);
    ASSERT_TRUE(f.children[2].view.has_value());
    EXPECT_EQ("Toate", f.children[2].view->layerCombination);
    EXPECT_EQ("1:500", f.children[2].view->scale);
    EXPECT_EQ("Culori", f.children[2].view->penSet);
    EXPECT_EQ("Suprascrieri", f.children[2].view->overrideCombination);

    EXPECT_TRUE(r->maps[2].items.empty());
    ASSERT_EQ(1u, r->maps[3].items.size());
    const auto& s = r->maps[3].items[0];
    EXPECT_EQ(text(set), s.id);
    EXPECT_EQ("Predare", s.name);
    EXPECT_EQ("publisherSet", s.type);
    ASSERT_EQ(1u, s.children.size());
    EXPECT_EQ(text(inSet), s.children[0].id);
}

TEST_F(NavigatorTest, deepTreeStopsAtDepth64WithOneErrorPerDeepestItem) {
    std::vector<Host::Guid> chain;
    Host::Guid parent;
    for (int depth = 0; depth < 70; ++depth) {
        parent = item(NavigatorMap::Views, parent, "n" + std::to_string(depth), kFolder);
        chain.push_back(parent);
    }
    auto r = inventory.readNavigator();
    ASSERT_TRUE(r.has_value());
    const NavigatorItemInfo* at = &r->maps[1].items.at(0);
    int depth = 0;
    while (!at->children.empty()) {
        at = &at->children.front();
        ++depth;
    }
    EXPECT_EQ(64, depth);
    EXPECT_EQ(text(chain[64]), at->id);
    EXPECT_EQ((std::vector<ItemError>{{"navItem " + text(chain[64]), "max navigator recursion depth (64) exceeded"}}),
              r->errors);
}

TEST_F(NavigatorTest, failuresOfMapsSetsAndChildren) {
    const auto folder = item(NavigatorMap::Views, {}, "F", kFolder);
    item(NavigatorMap::Views, folder, "V", kPerspective, 2);
    const auto first = item(NavigatorMap::Publisher, {}, "Unu", kSubSet);
    const auto second = item(NavigatorMap::Publisher, {}, "Doi", kSubSet);

    // The project map cannot be read: the whole read fails.
    host.test().failNth("navigator.children", 1, Host::kErrGeneral);
    auto failed = inventory.readNavigator();
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ("ProjectInventoryImpl::readNavigator", failed.error().where);

    // Calls: project root, view root, folder's children, ... — the view map's set fails quietly.
    host.test().failNth("navigator.children", 2, Host::kErrGeneral);
    auto r = inventory.readNavigator();
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->maps[1].items.empty());
    EXPECT_TRUE(r->errors.empty());

    // The folder's children cannot be listed: it stays, childless, with an error.
    host.test().failNth("navigator.children", 3, Host::kErrGeneral);
    r = inventory.readNavigator();
    ASSERT_EQ(1u, r->maps[1].items.size());
    EXPECT_TRUE(r->maps[1].items[0].children.empty());
    EXPECT_EQ((std::vector<ItemError>{{"navItem " + text(folder), "ACAPI_Navigator_GetNavigatorChildrenItems failed"}}),
              r->errors);

    // The first publisher set cannot be read; the second is still listed.
    host.test().failNth("navigator.item", 1, Host::kErrGeneral);
    r = inventory.readNavigator();
    ASSERT_EQ(1u, r->maps[3].items.size());
    EXPECT_EQ(text(second), r->maps[3].items[0].id);
    EXPECT_EQ((std::vector<ItemError>{{"publisherSet#0", "ACAPI_Navigator_GetNavigatorSet failed"}}), r->errors);
    (void)first;
}

TEST_F(NavigatorTest, layoutBookListsLayoutsDepthFirstWithTheirDrawings) {
    const auto [dbA, itemA] = layout("A01 Situație");
    const auto folder = item(NavigatorMap::Layouts, {}, "Subset", kSubSet);
    const auto [dbB, itemB] = layout("A02 Reglementări", folder);
    item(NavigatorMap::Layouts, {}, "A3 Landscape", kMaster, 3);
    const auto view = item(NavigatorMap::Views, {}, "Plan", kStory, 1);
    const auto placed = drawing(dbA, "Plan parter", {1.5, 0.25}, 1, view);
    const auto unlinked = drawing(dbA, "Desen", {0, 0}, 3, view);
    const auto onB = drawing(dbB, "Detaliu", {0.1, 0.2}, 2, view);
    const auto current = host.navigator().currentDatabase()->id;

    auto r = inventory.readLayoutBook();
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->errors.empty());
    EXPECT_EQ(current, host.navigator().currentDatabase()->id);
    ASSERT_EQ(2u, r->layouts.size());
    const auto& a = r->layouts[0];
    EXPECT_EQ(text(itemA), a.id);
    EXPECT_EQ("A01 Situație", a.name);
    EXPECT_EQ("A3 Landscape", a.master);
    EXPECT_EQ(420, a.widthMm);
    EXPECT_EQ(297, a.heightMm);
    ASSERT_EQ(2u, a.drawings.size());
    EXPECT_EQ(text(placed), a.drawings[0].guid);
    EXPECT_EQ("Plan parter", a.drawings[0].name);
    EXPECT_EQ(text(view), a.drawings[0].sourceViewId);
    EXPECT_EQ(1500, a.drawings[0].xMm);
    EXPECT_EQ(250, a.drawings[0].yMm);
    EXPECT_EQ(0.5, a.drawings[0].scale);
    EXPECT_EQ(text(unlinked), a.drawings[1].guid);
    EXPECT_EQ("", a.drawings[1].sourceViewId);
    EXPECT_EQ(text(itemB), r->layouts[1].id);
    ASSERT_EQ(1u, r->layouts[1].drawings.size());
    EXPECT_EQ(text(onB), r->layouts[1].drawings[0].guid);
    EXPECT_EQ(text(view), r->layouts[1].drawings[0].sourceViewId);
}

TEST_F(NavigatorTest, layoutBookItemFailuresAndTheDatabaseComesBack) {
    const auto [dbA, itemA] = layout("A01");
    const auto [dbB, itemB] = layout("A02");
    drawing(dbA, "D", {0, 0}, 1, {});
    const auto current = host.navigator().currentDatabase()->id;

    struct Case {
        const char* op;
        int nth;
        std::vector<ItemError> errors;
        std::size_t layouts;
    };
    const std::string la = "layout " + text(itemA), lb = "layout " + text(itemB);
    const Case cases[] = {
        {"navigator.item", 1, {{la, "ACAPI_Navigator_GetNavigatorItem failed"}}, 1},
        // database(A), database(master of A), database(B) …
        {"navigator.database", 2, {{la, "master layout name unavailable"}}, 2},
        {"navigator.database",
         1,
         {{la, "master layout name unavailable"}, {la, "layout dimensions unavailable"}},
         2},
        {"navigator.switchDatabase", 2, {{lb, "ACAPI_Database_ChangeCurrentDatabase failed; drawings unavailable"}}, 2},
        {"elements.list", 1, {{la, "ACAPI_Element_GetElemList(API_DrawingID) failed"}}, 2},
        {"navigator.currentDatabase",
         1,
         {{"layoutBook", "ACAPI_Database_GetCurrentDatabase failed; drawings skipped for all layouts"},
          {la, "drawings skipped: original database unavailable"},
          {lb, "drawings skipped: original database unavailable"}},
         2},
    };
    for (const auto& c : cases) {
        host.test().failNth(c.op, c.nth, Host::kErrGeneral);
        auto r = inventory.readLayoutBook();
        host.test().clearFaults();
        ASSERT_TRUE(r.has_value()) << c.op;
        EXPECT_EQ(c.errors, r->errors) << c.op << " #" << c.nth;
        EXPECT_EQ(c.layouts, r->layouts.size()) << c.op;
        EXPECT_EQ(current, host.navigator().currentDatabase()->id) << c.op;
    }

    host.test().failNth("navigator.children", 1, Host::kErrGeneral);
    auto failed = inventory.readLayoutBook();
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ("ProjectInventoryImpl::readLayoutBook", failed.error().where);
}

class OverridesTest : public InventoryTest {
protected:
    Host::Guid group;
    void SetUp() override {
        Host::OverrideRuleGroup g;
        g.name = "Quorvia";
        change([&] { return host.overrides().createGroup(g); });
        group = g.guid;
    }
    Host::Guid rule(const std::string& name, Host::OverrideStyle style = {}) {
        Host::OverrideRule r;
        r.group = group;
        r.name = name;
        r.style = style;
        r.criterion = "<Criterion layer=\"Zonă\"/>";
        change([&] { return host.overrides().createRule(r); });
        return r.guid;
    }
    Host::Guid combination(const std::string& name, std::vector<Host::Guid> rules) {
        Host::OverrideCombination c;
        c.name = name;
        c.rules = std::move(rules);
        change([&] { return host.overrides().createCombination(c); });
        return c.guid;
    }
};

TEST_F(OverridesTest, rulesAndCombinationsByNameAndUnresolvedRulesByGuid) {
    Host::OverrideStyle fill;
    fill.fillType = 12;
    fill.fillCategories = {true, false, true};
    const auto first = rule("Verde", fill);
    const auto second = rule("Roșu");
    const auto comb = combination("Plan", {second, first});
    const std::size_t builtInRules = host.overrides().rules()->size() - 2;

    auto r = inventory.readOverrides();
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->errors.empty());
    ASSERT_EQ(builtInRules + 2, r->rules.size());
    const auto& verde = r->rules[builtInRules];
    EXPECT_EQ("Verde", verde.name);
    EXPECT_EQ((std::vector<TextPair>{{"criterionRaw", "<Criterion layer=\"Zonă\"/>"}}), verde.criteria);
    EXPECT_EQ((std::vector<TextPair>{{"fillOverride", "12 [cut,drafting]"}}), verde.style);
    ASSERT_FALSE(r->combinations.empty());
    EXPECT_EQ("Plan", r->combinations.back().name);
    EXPECT_EQ((std::vector<std::string>{"Roșu", "Verde"}), r->combinations.back().rules);

    // The second rule of ours cannot be read: it is missing and the combination names it by GUID.
    host.test().failNth("overrides.rule", static_cast<int>(builtInRules) + 2, Host::kErrGeneral);
    r = inventory.readOverrides();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(builtInRules + 1, r->rules.size());
    EXPECT_EQ((std::vector<std::string>{text(second), "Verde"}), r->combinations.back().rules);
    const std::vector<ItemError> expected{
        {"overrideRule " + text(second), "ACAPI_GraphicalOverride_GetOverrideRuleById failed"},
        {"overrideCombination " + text(comb), "rule " + text(second) + " unresolved"}};
    EXPECT_EQ(expected, r->errors);

    const std::size_t combinations = host.overrides().combinations()->size();
    host.test().failNth("overrides.combination", static_cast<int>(combinations), Host::kErrGeneral);
    r = inventory.readOverrides();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(combinations - 1, r->combinations.size());
    EXPECT_EQ((std::vector<ItemError>{{"overrideCombination " + text(comb),
                                       "ACAPI_GraphicalOverride_GetOverrideCombination failed"}}),
              r->errors);

    for (const char* op : {"overrides.rules", "overrides.combinations"}) {
        host.test().failNth(op, 1, Host::kErrGeneral);
        auto failed = inventory.readOverrides();
        ASSERT_FALSE(failed.has_value()) << op;
        EXPECT_EQ("ProjectInventoryImpl::readOverrides", failed.error().where);
    }
}

}  // namespace
}  // namespace QV::AcBridge::detail::testing

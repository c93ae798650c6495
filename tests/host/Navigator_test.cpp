#include "api/Navigator.hpp"

#include <map>

#include "HostFixture.hpp"

namespace QV::Host {
namespace {

using TestHelpers::codeOf;
using TestHelpers::HostTest;

class NavigatorTest : public HostTest {
protected:
    std::int32_t master() { return host.navigator().databases(DatabaseKind::Master)->front().id; }
    std::vector<std::string> names(NavigatorMap map, const Guid& parent) {
        std::vector<std::string> out;
        const auto kids = host.navigator().children(map, parent);
        for (const auto& k : *kids) out.push_back(k.name);
        return out;
    }
};

TEST_F(NavigatorTest, layoutsLiveOnMastersAndInTheLayoutMap) {
    Answer<std::int32_t> layout;
    ASSERT_EQ(kOk, step([&] {
                  layout = host.navigator().createLayout("Plansa 1", master());
                  return codeOf(layout);
              }));
    auto db = host.navigator().database(*layout);
    ASSERT_TRUE(db.has_value());
    EXPECT_EQ(DatabaseKind::Layout, db->kind);
    EXPECT_DOUBLE_EQ(420, db->widthMm);
    EXPECT_EQ((std::vector<std::string>{"A3 Landscape", "Plansa 1"}), names(NavigatorMap::Layouts, {}));
    EXPECT_EQ(kErrMissingMaster, step([&] { return codeOf(host.navigator().createLayout("x", 999)); }));
    // A master in use cannot go; the layout can, with its drawings.
    EXPECT_EQ(kErrRefused, step([&] { return host.navigator().removeDatabase(master()); }));
    Guid drawing;
    ASSERT_EQ(kOk, step([&] {
                  auto e = *host.elements().defaults(ElementType::Drawing);
                  e.database = *layout;
                  std::get<DrawingData>(e.body).position = {1.5, 0.25};
                  auto r = host.elements().create(e);
                  if (r) drawing = *r;
                  return codeOf(r);
              }));
    ASSERT_EQ(kOk, host.navigator().switchDatabase(*layout));
    ASSERT_EQ(kOk, step([&] { return host.navigator().removeDatabase(*layout); }));
    EXPECT_FALSE(host.elements().exists(drawing));
    EXPECT_EQ(DatabaseKind::FloorPlan, host.navigator().currentDatabase()->kind);
    EXPECT_EQ((std::vector<std::string>{"A3 Landscape"}), names(NavigatorMap::Layouts, {}));
}

TEST_F(NavigatorTest, itemsCarryTheHostsTypeNumbers) {
    // 2 story, 14 layout, 15 master layout, 24 folder, as the host's item type table numbers them.
    EXPECT_EQ(2, host.navigator().children(NavigatorMap::Project, {})->front().type);
    const Guid views = host.navigator().children(NavigatorMap::Views, {})->front().guid;
    EXPECT_EQ(24, host.navigator().item(views)->type);
    EXPECT_EQ(2, host.navigator().children(NavigatorMap::Views, views)->front().type);
    std::int32_t layout = 0, master2 = 0;
    ASSERT_EQ(kOk, step([&] {
                  layout = *host.navigator().createLayout("P", master());
                  master2 = *host.navigator().createMaster("A1", 841, 594);
                  return kOk;
              }));
    std::map<std::int32_t, std::int16_t> typeOf;
    const auto layoutItems = host.navigator().children(NavigatorMap::Layouts, {}).value();
    for (const auto& it : layoutItems) typeOf[it.databaseId] = it.type;
    EXPECT_EQ(15, typeOf[master()]);
    EXPECT_EQ(14, typeOf[layout]);
    EXPECT_EQ(15, typeOf[master2]);
    // Renaming a database renames its layout or master item.
    ASSERT_EQ(kOk, step([&] {
                  auto d = *host.navigator().database(layout);
                  d.name = "P2";
                  return host.navigator().changeDatabase(d);
              }));
    EXPECT_EQ((std::vector<std::string>{"A3 Landscape", "P2", "A1"}), names(NavigatorMap::Layouts, {}));
}

TEST_F(NavigatorTest, changingAMasterResizesItsLayouts) {
    std::int32_t layout = 0;
    ASSERT_EQ(kOk, step([&] {
                  layout = *host.navigator().createLayout("P", master());
                  auto m = *host.navigator().database(master());
                  m.widthMm = 594;
                  m.heightMm = 420;
                  m.name = "A2";
                  return host.navigator().changeDatabase(m);
              }));
    EXPECT_DOUBLE_EQ(594, host.navigator().database(layout)->widthMm);
    EXPECT_EQ((std::vector<std::string>{"A2", "P"}), names(NavigatorMap::Layouts, {}));
}

TEST_F(NavigatorTest, itemsKeepTheirOrderWhenAddedAndMoved) {
    const Guid views = host.navigator().children(NavigatorMap::Views, {})->front().guid;
    const auto kids = *host.navigator().children(NavigatorMap::Views, views);
    NavigatorItem camera;
    camera.map = NavigatorMap::Views;
    camera.parent = views;
    camera.name = "Quorvia 3D";
    camera.type = 10;
    camera.databaseId = 2;
    camera.view.overrideCombination = "Quorvia";
    ASSERT_EQ(kOk, step([&] { return host.navigator().addItem(camera, kids[1].guid); }));
    EXPECT_EQ((std::vector<std::string>{"Ground Floor", "Quorvia 3D", "Generic Perspective"}), names(NavigatorMap::Views, views));
    ASSERT_EQ(kOk, step([&] { return host.navigator().moveItem(camera.guid, views, kids[0].guid); }));
    EXPECT_EQ((std::vector<std::string>{"Quorvia 3D", "Ground Floor", "Generic Perspective"}), names(NavigatorMap::Views, views));
    // A folder cannot move into itself; an item of another map is no parent.
    EXPECT_EQ(kErrBadParameter, step([&] { return host.navigator().moveItem(views, camera.guid, {}); }));
    ASSERT_EQ(kOk, host.navigator().openView(camera.guid));
    EXPECT_EQ(camera.guid, host.navigator().lastOpenedView());
    EXPECT_EQ(2, host.navigator().currentDatabase()->id);
    EXPECT_EQ("Quorvia", host.navigator().item(camera.guid)->view.overrideCombination);
    ASSERT_EQ(kOk, step([&] { return host.navigator().removeItem(views); }));
    EXPECT_EQ(kErrNoSuchObject, host.navigator().item(camera.guid).error());
}

class OverridesTest : public HostTest {};

TEST_F(OverridesTest, rulesAndCombinations) {
    OverrideRuleGroup group{{}, "Quorvia"};
    OverrideRule rule;
    OverrideCombination combo;
    ASSERT_EQ(kOk, step([&] {
                  if (Code c = host.overrides().createGroup(group)) return c;
                  rule.group = group.guid;
                  rule.name = "ZF10 rosu";
                  rule.style.fillForegroundPen = 181;
                  rule.style.fillForegroundCategories = {true, true, false};
                  rule.criterion = "<criterion/>";
                  if (Code c = host.overrides().createRule(rule)) return c;
                  combo.name = "Quorvia";
                  combo.rules = {rule.guid};
                  return host.overrides().createCombination(combo);
              }));
    EXPECT_EQ(rule, *host.overrides().rule(rule.guid));
    EXPECT_EQ(kErrNameUsed, step([&] {
                  OverrideRule again = rule;
                  return host.overrides().createRule(again);
              }));
    // A change without a rule list keeps the rules; with one replaces them.
    ASSERT_EQ(kOk, step([&] { return host.overrides().changeCombination(combo.guid, "Quorvia 2", std::nullopt); }));
    EXPECT_EQ((std::vector<Guid>{rule.guid}), host.overrides().combination(combo.guid)->rules);
    ASSERT_EQ(kOk, step([&] { return host.overrides().changeCombination(combo.guid, "Quorvia 2", std::vector<Guid>{}); }));
    EXPECT_TRUE(host.overrides().combination(combo.guid)->rules.empty());
    // Built-in combinations refuse changes.
    const auto builtIn = host.overrides().combinations()->front();
    ASSERT_TRUE(builtIn.builtIn);
    EXPECT_EQ(kErrNoAccessRight, step([&] { return host.overrides().removeCombination(builtIn.guid); }));
    // Removing a rule takes it out of the combinations that use it.
    ASSERT_EQ(kOk, step([&] { return host.overrides().changeCombination(combo.guid, "Quorvia 2", std::vector<Guid>{rule.guid}); }));
    ASSERT_EQ(kOk, step([&] { return host.overrides().removeRule(rule.guid); }));
    EXPECT_TRUE(host.overrides().combination(combo.guid)->rules.empty());
}

TEST_F(OverridesTest, sharedProjectsNeedTheGraphicOverridesSet) {
    host.teamwork().setShared(true);
    OverrideRuleGroup group{{}, "Quorvia"};
    EXPECT_EQ(kErrNotReserved, step([&] { return host.overrides().createGroup(group); }));
    ASSERT_EQ(kOk, host.teamwork().reserveSet(host.teamwork().lockableSet("GraphicOverrides"), nullptr));
    EXPECT_EQ(kOk, step([&] { return host.overrides().createGroup(group); }));
}

}  // namespace
}  // namespace QV::Host

#include "EditorFixture.hpp"

namespace QV::AcBridge::detail::testing {
namespace {

using Host::AttributeType;

class EditLayerCombinations : public EditorTest {
protected:
    std::map<std::int32_t, Host::LayerStatus> table(const std::string& name) {
        auto a = host.attributes().byName(AttributeType::LayerCombination, name);
        EXPECT_TRUE(a.has_value()) << name;
        if (!a) return {};
        return std::get<Host::LayerCombinationData>(a->body).status;
    }

    // A combination with a status entry for each given layer, all shown.
    std::int32_t makeCombination(const std::string& name, const std::vector<std::int32_t>& layers) {
        Host::Attribute a;
        a.type = AttributeType::LayerCombination;
        a.name = name;
        Host::LayerCombinationData data;
        for (auto l : layers) data.status[l] = Host::LayerStatus{0, 1};
        a.body = data;
        EXPECT_EQ(Host::kOk, step([&] { return host.attributes().create(a); }));
        return a.index;
    }
};

CombEditOp op(std::int32_t kind, std::string name, std::vector<CombLayerStatus> layers = {}) {
    CombEditOp o;
    o.kind = kind;
    o.name = std::move(name);
    o.layers = std::move(layers);
    return o;
}

TEST_F(EditLayerCombinations, createHoldsEveryProjectLayer) {
    const std::int32_t walls = makeLayer("Walls");
    const std::int32_t zones = makeLayer("Zones");
    // An index twice: the later entry wins; an index that is no layer is ignored.
    auto r = editor.editLayerCombinations({op(CombEditOp::Create, "Plan",
                                              {{walls, false, false, false, 4},
                                               {walls, true, true, true, 2},
                                               {999, true, false, false, 1}})});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(1, r->applied);
    EXPECT_EQ("create", r->ops[0].op);
    std::map<std::int32_t, Host::LayerStatus> expected;
    const auto layers = host.attributes().list(AttributeType::Layer).value();
    for (const auto& l : layers) expected[l.index] = {0, 1};
    expected[walls] = {Host::kLayerHidden | Host::kLayerLocked | Host::kLayerWireframe, 2};
    EXPECT_EQ(3u, expected.size());   // the default layer, walls and zones
    EXPECT_EQ(1u, expected.count(zones));
    EXPECT_EQ(expected, table("Plan"));
    EXPECT_EQ("qv.undo.editLayerCombinations", host.undo().undoNames().back());
}

TEST_F(EditLayerCombinations, renameModifyAndDelete) {
    const std::int32_t walls = makeLayer("Walls");
    const std::int32_t zones = makeLayer("Zones");
    const std::int32_t plan = makeCombination("Plan", {1, walls, zones});
    makeCombination("Old", {1});
    CombEditOp rename = op(CombEditOp::Rename, "Plan");
    rename.newName = "Plan 1:500";
    CombEditOp modify = op(CombEditOp::Modify, "", {{zones, true, false, true, 9}});
    modify.index = plan;
    auto r = editor.editLayerCombinations({rename, modify, op(CombEditOp::Delete, "Old")});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(3, r->applied);
    const std::map<std::int32_t, Host::LayerStatus> expected{
        {1, {0, 1}}, {walls, {0, 1}}, {zones, {Host::kLayerHidden | Host::kLayerWireframe, 9}}};
    EXPECT_EQ(expected, table("Plan 1:500"));
    EXPECT_FALSE(host.attributes().byName(AttributeType::LayerCombination, "Old").has_value());
}

TEST_F(EditLayerCombinations, failuresLeaveTheProjectAsItWas) {
    const std::int32_t walls = makeLayer("Walls");
    const std::int32_t lone = makeLayer("Lone");
    makeCombination("Plan", {1, walls});
    makeCombination("Bare", {});
    const std::string before = dump();
    CombEditOp odd = op(7, "Plan");
    CombEditOp oddMissing = op(7, "Nowhere");
    struct Case {
        CombEditOp failing;
        std::string message;
    } cases[] = {
        {op(CombEditOp::Modify, "Plan", {{walls, true, false, false, 1}, {lone, true, false, false, 1}}),
         "layerIndex " + std::to_string(lone) + " not present in combination"},
        {op(CombEditOp::Modify, "Bare", {}), "layer combination has no status table"},
        {op(CombEditOp::Rename, "Nowhere"), "layer combination target not resolvable (name 'Nowhere')"},
        {odd, "unhandled layer-combination op kind"},
        // Unlike a layer op, a combination op of an unknown kind is resolved first.
        {oddMissing, "layer combination target not resolvable (name 'Nowhere')"},
    };
    for (const auto& c : cases) {
        auto r = editor.editLayerCombinations({op(CombEditOp::Create, "New"), c.failing});
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(0, r->applied);
        EXPECT_EQ(std::optional<std::int32_t>(1), r->failedOpIndex);
        EXPECT_EQ((std::vector<std::string>{"", c.message}), messages(*r));
        EXPECT_EQ(before, dump()) << c.message;
    }
}

TEST_F(EditLayerCombinations, hostRefusalOfTheWriteRollsBackTheBatch) {
    makeCombination("Plan", {1});
    const std::string before = dump();
    host.test().failNth("attributes.modify", 1, Host::kErrNotReserved);
    CombEditOp rename = op(CombEditOp::Rename, "Plan");
    rename.newName = "Other";
    auto r = editor.editLayerCombinations({op(CombEditOp::Create, "New"), rename});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ((std::vector<std::string>{"", "not reserved by you (Teamwork)"}), messages(*r));
    EXPECT_EQ(before, dump());
}

}  // namespace
}  // namespace QV::AcBridge::detail::testing

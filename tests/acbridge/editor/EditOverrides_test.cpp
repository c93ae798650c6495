#include "EditorFixture.hpp"

namespace QV::AcBridge::detail::testing {
namespace {

OverrideEditOp op(std::int32_t kind, std::string name) {
    OverrideEditOp o;
    o.kind = kind;
    o.name = std::move(name);
    return o;
}

class EditOverrides : public EditorTest {
protected:
    std::optional<Host::OverrideRule> rule(const std::string& name) {
        const auto rules = host.overrides().rules().value();
        for (const auto& r : rules)
            if (r.name == name) return r;
        return std::nullopt;
    }
    std::optional<Host::OverrideCombination> combination(const std::string& name) {
        const auto all = host.overrides().combinations().value();
        for (const auto& c : all)
            if (c.name == name) return c;
        return std::nullopt;
    }
    // A rule in group "G" with a line type and a pen set.
    Host::OverrideRule makeRule(const std::string& name) {
        auto r = editor.editOverrides({[&] {
            auto o = op(OverrideEditOp::CreateRule, name);
            o.ruleGroup = "G";
            o.style = {{"lineType", "2"}, {"lineMarkerTextPen", "4"}};
            o.criterionRaw = "<criterion/>";
            return o;
        }()});
        EXPECT_TRUE(r && r->applied == 1);
        return *rule(name);
    }
};

TEST_F(EditOverrides, createRulesMakeTheirGroupOnce) {
    auto first = op(OverrideEditOp::CreateRule, "Zones");
    first.ruleGroup = "Quorvia";
    first.style = {{"fillOverride", "5 [cut, cover]"}};
    first.criterionRaw = "<c>zone</c>";
    auto second = op(OverrideEditOp::CreateRule, "Empty");
    second.ruleGroup = "Quorvia";
    auto r = editor.editOverrides({first, second});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(2, r->applied);
    EXPECT_EQ("createRule", r->ops[0].op);
    ASSERT_EQ(1u, host.overrides().groups()->size());
    const Host::Guid group = host.overrides().groups()->front().guid;
    const auto zones = *rule("Zones");
    EXPECT_EQ(group, zones.group);
    EXPECT_EQ("<c>zone</c>", zones.criterion);
    EXPECT_EQ(std::optional<std::int32_t>(5), zones.style.fillType);
    EXPECT_EQ((Host::FillCategories{true, true, false}), zones.style.fillCategories);
    EXPECT_EQ(group, rule("Empty")->group);
    EXPECT_EQ(Host::OverrideStyle{}, rule("Empty")->style);   // no aspect set
    EXPECT_EQ((std::vector<std::string>{"qv.undo.editOverrides"}), host.undo().undoNames());
}

TEST_F(EditOverrides, modifyRuleChangesOnlyWhatIsGiven) {
    const auto original = makeRule("Walls");
    auto same = op(OverrideEditOp::ModifyRule, "Walls");
    auto r = editor.editOverrides({same});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(1, r->applied);
    EXPECT_EQ(original, *rule("Walls"));

    auto change = op(OverrideEditOp::ModifyRule, "Walls");
    change.style = {{"lineType", "9"}};
    change.criterionRaw = "<other/>";
    change.newName = "Pereti";
    r = editor.editOverrides({change});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(1, r->applied);
    const auto changed = *rule("Pereti");
    EXPECT_EQ(original.guid, changed.guid);
    EXPECT_EQ(std::optional<std::int32_t>(9), changed.style.lineType);
    EXPECT_EQ(std::optional<std::int16_t>(4), changed.style.lineMarkerTextPen);
    EXPECT_EQ("<other/>", changed.criterion);
}

TEST_F(EditOverrides, combinationsAreBuiltRenamedAndDeletedByRuleName) {
    const auto a = makeRule("A");
    const auto b = makeRule("B");
    auto create = op(OverrideEditOp::CreateCombination, "Plan");
    create.ruleNames = {"B", "A"};
    auto rename = op(OverrideEditOp::ModifyCombination, "Plan");
    rename.newName = "Plan nou";   // no rule names: the rules stay
    auto r = editor.editOverrides({create, rename});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(2, r->applied);
    EXPECT_EQ((std::vector<Host::Guid>{b.guid, a.guid}), combination("Plan nou")->rules);

    auto reorder = op(OverrideEditOp::ModifyCombination, "Plan nou");
    reorder.ruleNames = {"A"};
    r = editor.editOverrides({reorder, op(OverrideEditOp::DeleteRule, "B")});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(2, r->applied);
    EXPECT_EQ((std::vector<Host::Guid>{a.guid}), combination("Plan nou")->rules);
    EXPECT_FALSE(rule("B").has_value());

    r = editor.editOverrides({op(OverrideEditOp::DeleteCombination, "Plan nou")});
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(combination("Plan nou").has_value());
}

TEST_F(EditOverrides, anyFailureTakesBackTheWholeBatch) {
    makeRule("A");
    const std::string before = dump();
    auto newRule = op(OverrideEditOp::CreateRule, "New");
    newRule.ruleGroup = "Fresh";   // the group made in the batch goes back with it
    auto missingSecond = op(OverrideEditOp::CreateCombination, "Plan");
    missingSecond.ruleNames = {"A", "Nope"};
    auto badStyle = op(OverrideEditOp::ModifyRule, "A");
    badStyle.style = {{"fillBackgroundPenOverride", "1,2,3"}};
    struct Case {
        OverrideEditOp failing;
        std::string name;
        std::string message;
    } cases[] = {
        {missingSecond, "createCombination", "override rule 'Nope' not found"},
        {op(OverrideEditOp::DeleteRule, "Nope"), "deleteRule", "override rule 'Nope' not found"},
        {op(OverrideEditOp::ModifyCombination, "Nope"), "modifyCombination", "override combination 'Nope' not found"},
        {op(OverrideEditOp::DeleteCombination, "No Overrides"), "deleteCombination",
         "APIERR_NOACCESSRIGHT: combination 'No Overrides' is built-in / read-only"},
        {badStyle, "modifyRule",
         "aspect 'fillBackgroundPenOverride': writing an RGB override is probe-gated; P0 accepts only pen/attribute "
         "indices"},
        {op(9, "A"), "override", "unhandled override op kind"},
    };
    for (const auto& c : cases) {
        auto r = editor.editOverrides({newRule, c.failing, op(OverrideEditOp::DeleteRule, "A")});
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(0, r->applied);
        EXPECT_EQ(std::optional<std::int32_t>(1), r->failedOpIndex);
        ASSERT_EQ(2u, r->ops.size());
        EXPECT_EQ(c.name, r->ops[1].op);
        EXPECT_EQ((std::vector<std::string>{"", c.message}), messages(*r));
        EXPECT_EQ(before, dump()) << c.message;
    }
}

TEST_F(EditOverrides, readOnlyErrorKeepsTheHostCode) {
    // The read-only text names the op's own name even when the op would rename.
    auto rename = op(OverrideEditOp::ModifyCombination, "No Overrides");
    rename.newName = "Mine";
    auto r = editor.editOverrides({rename});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ((std::vector<std::string>{"APIERR_NOACCESSRIGHT: combination 'No Overrides' is built-in / read-only"}),
              messages(*r));
}

TEST_F(EditOverrides, otherHostRefusalsAreMapped) {
    makeRule("A");
    const std::string before = dump();
    host.test().failNth("overrides.changeRule", 1, Host::kErrNotReserved);
    auto r = editor.editOverrides({op(OverrideEditOp::ModifyRule, "A")});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ((std::vector<std::string>{"not reserved by you (Teamwork)"}), messages(*r));
    EXPECT_EQ(before, dump());
}

TEST_F(EditOverrides, emptyBatchAndRefusedStep) {
    auto r = editor.editOverrides({});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(EditResult{}, *r);
    host.test().failNth("undo.run", 1, Host::kErrUndoRefused);
    r = editor.editOverrides({op(OverrideEditOp::CreateRule, "X")});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(Host::kErrUndoRefused, r.error().nativeCode);
}

}  // namespace
}  // namespace QV::AcBridge::detail::testing

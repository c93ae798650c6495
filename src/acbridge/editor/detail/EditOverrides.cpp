// Graphic override rules and combinations, found by exact name, edited in one undo step.
#include "acbridge/common/HostErrors.hpp"
#include "acbridge/common/IAcHost.hpp"
#include "acbridge/editor/detail/EditBatch.hpp"
#include "acbridge/editor/detail/OverrideStyleParse.hpp"
#include "acbridge/editor/detail/ProjectEditorImpl.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge::detail {

namespace {

constexpr const char* kWhere = "editOverrides";

std::string overrideOpName(std::int32_t kind) {
    static constexpr const char* kNames[] = {"modifyRule",        "createRule",        "deleteRule",
                                             "createCombination", "modifyCombination", "deleteCombination"};
    return kind >= 0 && kind < 6 ? kNames[kind] : "override";
}

// Built-in rules and combinations refuse every change with the no-access code.
Core::Status changeStatus(Host::Code code, const std::string& what, const char* context) {
    if (code == Host::kOk) return {};
    if (code == Host::kErrNoAccessRight)
        return Core::fail(Core::ErrorCode::State, "APIERR_NOACCESSRIGHT: " + what + " is built-in / read-only", kWhere,
                          code);
    return Core::fail(ErrorFromAcapi(code, context));
}

}  // namespace

Core::Result<EditResult> ProjectEditorImpl::editOverrides(const std::vector<OverrideEditOp>& ops) {
    const OpNameAt nameAt = [&](std::size_t i) { return overrideOpName(ops[i].kind); };
    std::optional<std::size_t> failedAt;
    std::string failure;
    auto step = acHost_.runUndoable("qv.undo.editOverrides", [&]() -> Core::Status {
        for (std::size_t i = 0; i < ops.size(); ++i) {
            auto applied = ApplyOverrideOp(ops[i]);
            if (!applied) {
                failedAt = i;
                failure = applied.error().message;
                return applied;
            }
        }
        return {};
    });
    if (failedAt) return FailedBatch(*failedAt, failure, nameAt);
    if (!step) return std::unexpected(step.error());
    return AppliedBatch(ops.size(), nameAt);
}

Core::Status ProjectEditorImpl::ApplyOverrideOp(const OverrideEditOp& op) {
    auto& overrides = host_.overrides();
    const std::string ruleWhat = "rule '" + op.name + "'";
    const std::string combinationWhat = "combination '" + op.name + "'";
    switch (op.kind) {
        case OverrideEditOp::ModifyRule: {
            auto found = FindRuleByName(op.name);
            if (!found) return std::unexpected(found.error());
            Host::OverrideRule rule = *found;
            if (auto styled = ApplyOverrideStyle(op.style, rule.style); !styled) return styled;
            if (!op.criterionRaw.empty()) rule.criterion = op.criterionRaw;
            if (!op.newName.empty()) rule.name = op.newName;
            return changeStatus(overrides.changeRule(rule), ruleWhat, "editOverrides.ModifyRule");
        }
        case OverrideEditOp::CreateRule: {
            auto group = EnsureRuleGroup(op.ruleGroup);
            if (!group) return std::unexpected(group.error());
            Host::OverrideRule rule;
            rule.group = *group;
            rule.name = op.name;
            if (auto styled = ApplyOverrideStyle(op.style, rule.style); !styled) return styled;
            rule.criterion = op.criterionRaw;
            const Host::Code code = overrides.createRule(rule);
            if (code != Host::kOk) return Core::fail(ErrorFromAcapi(code, "editOverrides.CreateRule"));
            return {};
        }
        case OverrideEditOp::DeleteRule: {
            auto found = FindRuleByName(op.name);
            if (!found) return std::unexpected(found.error());
            return changeStatus(overrides.removeRule(found->guid), ruleWhat, "editOverrides.DeleteRule");
        }
        case OverrideEditOp::CreateCombination: {
            auto rules = RuleGuidsByName(op.ruleNames);
            if (!rules) return std::unexpected(rules.error());
            Host::OverrideCombination combination;
            combination.name = op.name;
            combination.rules = std::move(*rules);
            const Host::Code code = overrides.createCombination(combination);
            if (code != Host::kOk) return Core::fail(ErrorFromAcapi(code, "editOverrides.CreateCombination"));
            return {};
        }
        case OverrideEditOp::ModifyCombination: {
            auto found = FindCombinationByName(op.name);
            if (!found) return std::unexpected(found.error());
            std::optional<std::vector<Host::Guid>> rules;   // none: the combination keeps its rules
            if (!op.ruleNames.empty()) {
                auto listed = RuleGuidsByName(op.ruleNames);
                if (!listed) return std::unexpected(listed.error());
                rules = std::move(*listed);
            }
            const std::string& name = op.newName.empty() ? op.name : op.newName;
            return changeStatus(overrides.changeCombination(*found, name, rules), combinationWhat,
                                "editOverrides.ModifyCombination");
        }
        case OverrideEditOp::DeleteCombination: {
            auto found = FindCombinationByName(op.name);
            if (!found) return std::unexpected(found.error());
            return changeStatus(overrides.removeCombination(*found), combinationWhat,
                                "editOverrides.DeleteCombination");
        }
        default:
            return Core::fail(Core::ErrorCode::State, "unhandled override op kind", "ProjectEditorImpl::ApplyOverrideOp");
    }
}

Core::Result<Host::OverrideRule> ProjectEditorImpl::FindRuleByName(const std::string& name) {
    auto listed = host_.overrides().rules();
    if (!listed) return Core::fail(ErrorFromAcapi(listed.error(), "editOverrides.FindRuleByName"));
    for (const auto& entry : *listed) {
        auto rule = host_.overrides().rule(entry.guid);
        if (rule && rule->name == name) return *rule;   // an unreadable rule is skipped
    }
    return Core::fail(Core::ErrorCode::NotFound, "override rule '" + name + "' not found", kWhere);
}

Core::Result<Host::Guid> ProjectEditorImpl::FindCombinationByName(const std::string& name) {
    auto listed = host_.overrides().combinations();
    if (!listed) return Core::fail(ErrorFromAcapi(listed.error(), "editOverrides.FindCombinationByName"));
    for (const auto& entry : *listed) {
        auto combination = host_.overrides().combination(entry.guid);
        if (combination && combination->name == name) return combination->guid;
    }
    return Core::fail(Core::ErrorCode::NotFound, "override combination '" + name + "' not found", kWhere);
}

Core::Result<Host::Guid> ProjectEditorImpl::EnsureRuleGroup(const std::string& name) {
    auto groups = host_.overrides().groups();
    if (!groups) return Core::fail(ErrorFromAcapi(groups.error(), "editOverrides.EnsureRuleGroup.list"));
    for (const auto& group : *groups)
        if (group.name == name) return group.guid;
    Host::OverrideRuleGroup group;
    group.name = name;
    const Host::Code code = host_.overrides().createGroup(group);
    if (code != Host::kOk) return Core::fail(ErrorFromAcapi(code, "editOverrides.EnsureRuleGroup.create"));
    return group.guid;
}

Core::Result<std::vector<Host::Guid>> ProjectEditorImpl::RuleGuidsByName(const std::vector<std::string>& names) {
    std::vector<Host::Guid> out;
    for (const auto& name : names) {
        auto rule = FindRuleByName(name);
        if (!rule) return std::unexpected(rule.error());
        out.push_back(rule->guid);
    }
    return out;
}

}  // namespace QV::AcBridge::detail

// Graphic override rules and combinations.
#include <unordered_map>

#include "acbridge/common/HostErrors.hpp"
#include "acbridge/inventory/detail/InventoryCommon.hpp"
#include "acbridge/inventory/detail/OverrideStyleText.hpp"
#include "acbridge/inventory/detail/ProjectInventoryImpl.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge::detail {

Core::Result<OverridesResult> ProjectInventoryImpl::readOverrides() {
    constexpr const char* kWhere = "ProjectInventoryImpl::readOverrides";
    auto& overrides = host_.overrides();
    auto rules = overrides.rules();
    if (!rules) return std::unexpected(ErrorFromAcapi(rules.error(), kWhere));
    OverridesResult result;
    std::unordered_map<Host::Guid, std::string> ruleNames;
    for (const auto& listed : *rules) {
        const std::string label = "overrideRule " + GuidText(listed.guid);
        OverrideRuleInfo info;
        bool keep = false;
        RunItem(result.errors, label, "override rule", [&] {
            auto rule = overrides.rule(listed.guid);
            if (!rule) {
                result.errors.push_back({label, "ACAPI_GraphicalOverride_GetOverrideRuleById failed"});
                return;
            }
            info.name = rule->name;
            ruleNames[listed.guid] = rule->name;
            info.criteria = {{"criterionRaw", rule->criterion}};
            info.style = OverrideStyleAspects(rule->style);
            keep = true;
        });
        if (keep) result.rules.push_back(std::move(info));
    }

    auto combinations = overrides.combinations();
    if (!combinations) return std::unexpected(ErrorFromAcapi(combinations.error(), kWhere));
    for (const auto& listed : *combinations) {
        const std::string label = "overrideCombination " + GuidText(listed.guid);
        OverrideCombinationInfo info;
        bool keep = false;
        RunItem(result.errors, label, "override combination", [&] {
            auto combination = overrides.combination(listed.guid);
            if (!combination) {
                result.errors.push_back({label, "ACAPI_GraphicalOverride_GetOverrideCombination failed"});
                return;
            }
            info.name = combination->name;
            for (const auto& guid : combination->rules) {
                auto it = ruleNames.find(guid);
                if (it != ruleNames.end()) {
                    info.rules.push_back(it->second);
                } else {
                    info.rules.push_back(GuidText(guid));
                    result.errors.push_back({label, "rule " + GuidText(guid) + " unresolved"});
                }
            }
            keep = true;
        });
        if (keep) result.combinations.push_back(std::move(info));
    }
    return result;
}

}  // namespace QV::AcBridge::detail

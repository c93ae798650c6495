#include "api/Overrides.hpp"

#include <algorithm>

#include "api/detail/State.hpp"

namespace QV::Host {

Answer<std::vector<OverrideRuleGroup>> Overrides::groups() const {
    auto call = s_.enter("overrides.groups");
    if (call.refusal) return std::unexpected(call.refusal);
    std::vector<OverrideRuleGroup> out;
    for (const auto& [seq, g] : s_.overrideGroups.rows()) out.push_back(g);
    return out;
}

Code Overrides::createGroup(OverrideRuleGroup& group) {
    auto call = s_.enter("overrides.createGroup", group.name);
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    if (Code c = s_.guardSet("GraphicOverrides")) return call.done(c);
    if (group.name.empty()) return call.done(kErrBadName);
    for (const auto& [seq, g] : s_.overrideGroups.rows())
        if (g.name == group.name) return call.done(kErrNameUsed);
    group.guid = Guid::random();
    s_.overrideGroups.put(static_cast<std::uint64_t>(s_.nextCounter(detail::kNextSeq)), group);
    return call.done(kOk);
}

Answer<std::vector<OverrideRule>> Overrides::rules() const {
    auto call = s_.enter("overrides.rules");
    if (call.refusal) return std::unexpected(call.refusal);
    std::vector<OverrideRule> out;
    for (const auto& [gs, g] : s_.overrideGroups.rows())
        for (const auto& [seq, r] : s_.overrideRules.rows())
            if (r.group == g.guid) out.push_back(r);
    return out;
}

Answer<OverrideRule> Overrides::rule(const Guid& guid) const {
    auto call = s_.enter("overrides.rule", guid.text());
    if (call.refusal) return std::unexpected(call.refusal);
    const OverrideRule* r = s_.overrideRules.find(guid);
    if (!r) return std::unexpected(call.done(kErrNoSuchObject));
    return *r;
}

Code Overrides::createRule(OverrideRule& rule) {
    auto call = s_.enter("overrides.createRule", rule.name);
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    if (Code c = s_.guardSet("GraphicOverrides")) return call.done(c);
    if (!s_.overrideGroups.find(rule.group)) return call.done(kErrNoSuchObject);
    if (rule.name.empty()) return call.done(kErrBadName);
    for (const auto& [seq, r] : s_.overrideRules.rows())
        if (r.name == rule.name) return call.done(kErrNameUsed);
    rule.guid = Guid::random();
    rule.builtIn = false;
    s_.overrideRules.put(static_cast<std::uint64_t>(s_.nextCounter(detail::kNextSeq)), rule);
    return call.done(kOk);
}

Code Overrides::changeRule(const OverrideRule& rule) {
    auto call = s_.enter("overrides.changeRule", rule.name);
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    const OverrideRule* old = s_.overrideRules.find(rule.guid);
    if (!old) return call.done(kErrNoSuchObject);
    if (old->builtIn) return call.done(kErrNoAccessRight);
    if (Code c = s_.guardSet("GraphicOverrides")) return call.done(c);
    if (rule.name.empty()) return call.done(kErrBadName);
    for (const auto& [seq, r] : s_.overrideRules.rows())
        if (r.guid != rule.guid && r.name == rule.name) return call.done(kErrNameUsed);
    OverrideRule* r = s_.overrideRules.edit(rule.guid);
    r->name = rule.name;
    r->style = rule.style;
    r->criterion = rule.criterion;
    return call.done(kOk);
}

Code Overrides::removeRule(const Guid& guid) {
    auto call = s_.enter("overrides.removeRule", guid.text());
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    const OverrideRule* r = s_.overrideRules.find(guid);
    if (!r) return call.done(kErrNoSuchObject);
    if (r->builtIn) return call.done(kErrNoAccessRight);
    if (Code c = s_.guardSet("GraphicOverrides")) return call.done(c);
    for (const auto& [seq, c] : s_.overrideCombinations.rows())
        if (std::find(c.rules.begin(), c.rules.end(), guid) != c.rules.end()) {
            auto& rules = s_.overrideCombinations.edit(c.guid)->rules;
            rules.erase(std::remove(rules.begin(), rules.end(), guid), rules.end());
        }
    s_.overrideRules.erase(guid);
    return call.done(kOk);
}

Answer<std::vector<OverrideCombination>> Overrides::combinations() const {
    auto call = s_.enter("overrides.combinations");
    if (call.refusal) return std::unexpected(call.refusal);
    std::vector<OverrideCombination> out;
    for (const auto& [seq, c] : s_.overrideCombinations.rows()) out.push_back(c);
    return out;
}

Answer<OverrideCombination> Overrides::combination(const Guid& guid) const {
    auto call = s_.enter("overrides.combination", guid.text());
    if (call.refusal) return std::unexpected(call.refusal);
    const OverrideCombination* c = s_.overrideCombinations.find(guid);
    if (!c) return std::unexpected(call.done(kErrNoSuchObject));
    return *c;
}

Code Overrides::createCombination(OverrideCombination& combination) {
    auto call = s_.enter("overrides.createCombination", combination.name);
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    if (Code c = s_.guardSet("GraphicOverrides")) return call.done(c);
    if (combination.name.empty()) return call.done(kErrBadName);
    for (const auto& [seq, c] : s_.overrideCombinations.rows())
        if (c.name == combination.name) return call.done(kErrNameUsed);
    for (const auto& r : combination.rules)
        if (!s_.overrideRules.find(r)) return call.done(kErrNoSuchObject);
    combination.guid = Guid::random();
    combination.builtIn = false;
    s_.overrideCombinations.put(static_cast<std::uint64_t>(s_.nextCounter(detail::kNextSeq)), combination);
    return call.done(kOk);
}

Code Overrides::changeCombination(const Guid& guid, const std::string& name,
                                  const std::optional<std::vector<Guid>>& rules) {
    auto call = s_.enter("overrides.changeCombination", name);
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    const OverrideCombination* old = s_.overrideCombinations.find(guid);
    if (!old) return call.done(kErrNoSuchObject);
    if (old->builtIn) return call.done(kErrNoAccessRight);
    if (Code c = s_.guardSet("GraphicOverrides")) return call.done(c);
    if (name.empty()) return call.done(kErrBadName);
    for (const auto& [seq, c] : s_.overrideCombinations.rows())
        if (c.guid != guid && c.name == name) return call.done(kErrNameUsed);
    if (rules)
        for (const auto& r : *rules)
            if (!s_.overrideRules.find(r)) return call.done(kErrNoSuchObject);
    OverrideCombination* c = s_.overrideCombinations.edit(guid);
    c->name = name;
    if (rules) c->rules = *rules;
    return call.done(kOk);
}

Code Overrides::removeCombination(const Guid& guid) {
    auto call = s_.enter("overrides.removeCombination", guid.text());
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    const OverrideCombination* c = s_.overrideCombinations.find(guid);
    if (!c) return call.done(kErrNoSuchObject);
    if (c->builtIn) return call.done(kErrNoAccessRight);
    if (Code x = s_.guardSet("GraphicOverrides")) return call.done(x);
    s_.overrideCombinations.erase(guid);
    if (s_.settings.find(0)->activeOverrides == guid) s_.settings.edit(0)->activeOverrides = Guid{};
    return call.done(kOk);
}

Guid Overrides::activeCombination() const { return s_.settings.find(0)->activeOverrides; }

Code Overrides::setActiveCombination(const Guid& guid) {
    auto call = s_.enter("overrides.setActiveCombination", guid.text());
    if (call.refusal) return call.refusal;
    if (!guid.isNil() && !s_.overrideCombinations.find(guid)) return call.done(kErrNoSuchObject);
    s_.settings.edit(0)->activeOverrides = guid;
    return call.done(kOk);
}

}  // namespace QV::Host

#include "api/Properties.hpp"

#include <algorithm>
#include <cstdio>

#include "api/detail/State.hpp"

namespace QV::Host {

namespace {

bool valueFits(const Value& v, ValueType t) { return v.type == t; }

// kOk when the value suits the definition (types, enumeration keys, single/list shape).
Code checkValue(const PropertyDefinition& d, const PropertyValue& pv) {
    if (pv.status != ValueStatus::Normal) return kOk;
    const bool single = d.collection == CollectionType::Single || d.collection == CollectionType::SingleEnum;
    if (single && pv.values.size() != 1) return kErrBadParameter;
    const bool isEnum = d.collection == CollectionType::SingleEnum || d.collection == CollectionType::MultiEnum;
    for (const auto& v : pv.values) {
        if (isEnum) {
            if (std::none_of(d.options.begin(), d.options.end(), [&](const EnumOption& o) { return o.key == v; }))
                return kErrBadValue;
        } else if (!valueFits(v, d.valueType)) {
            return kErrBadParameter;
        }
    }
    return kOk;
}

bool available(const detail::State& s, const Element& e, const PropertyDefinition& d) {
    for (const auto& [system, item] : e.classification)
        if (std::find(d.availability.begin(), d.availability.end(), item) != d.availability.end()) return true;
    (void)s;
    return false;
}

std::string valueText(const Value& v, const PropertyDefinition& d) {
    for (const auto& o : d.options)
        if (o.key == v) return o.display;
    char buf[64];
    switch (v.type) {
        case ValueType::Integer: return std::to_string(v.integer);
        case ValueType::Real: std::snprintf(buf, sizeof buf, "%.2f", v.real); return buf;
        case ValueType::String: return v.text;
        case ValueType::Boolean: return v.boolean ? "true" : "false";
        case ValueType::Guid: return v.guid.text();
        case ValueType::Undefined: return "";
    }
    return "";
}

}  // namespace

Answer<std::vector<PropertyGroup>> Properties::groups() const {
    auto call = s_.enter("properties.groups");
    if (call.refusal) return std::unexpected(call.refusal);
    std::vector<PropertyGroup> out;
    for (const auto& [seq, g] : s_.propertyGroups.rows()) out.push_back(g);
    return out;
}

Code Properties::createGroup(PropertyGroup& group) {
    auto call = s_.enter("properties.createGroup", group.name);
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    if (group.name.empty()) return call.done(kErrBadName);
    for (const auto& [seq, g] : s_.propertyGroups.rows())
        if (g.name == group.name) return call.done(kErrNameInGroup);
    group.guid = Guid::random();
    group.builtIn = false;
    s_.propertyGroups.put(static_cast<std::uint64_t>(s_.nextCounter(detail::kNextSeq)), group);
    return call.done(kOk);
}

Code Properties::removeGroup(const Guid& group) {
    auto call = s_.enter("properties.removeGroup", group.text());
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    const PropertyGroup* g = s_.propertyGroups.find(group);
    if (!g) return call.done(kErrNoSuchObject);
    if (g->builtIn) return call.done(kErrRefused);
    std::vector<Guid> defs;
    for (const auto& [seq, d] : s_.propertyDefinitions.rows())
        if (d.group == group) defs.push_back(d.guid);
    for (const auto& d : defs) {
        for (const auto& [seq, e] : s_.elements.rows())
            if (e.properties.count(d)) s_.elements.edit(e.guid)->properties.erase(d);
        s_.propertyDefinitions.erase(d);
    }
    s_.propertyGroups.erase(group);
    return call.done(kOk);
}

Answer<std::vector<PropertyDefinition>> Properties::definitions(const Guid& group) const {
    auto call = s_.enter("properties.definitions", group.text());
    if (call.refusal) return std::unexpected(call.refusal);
    if (!s_.propertyGroups.find(group)) return std::unexpected(call.done(kErrNoSuchObject));
    std::vector<PropertyDefinition> out;
    for (const auto& [seq, d] : s_.propertyDefinitions.rows())
        if (d.group == group) out.push_back(d);
    return out;
}

Answer<PropertyDefinition> Properties::definition(const Guid& guid) const {
    auto call = s_.enter("properties.definition", guid.text());
    if (call.refusal) return std::unexpected(call.refusal);
    const PropertyDefinition* d = s_.propertyDefinitions.find(guid);
    if (!d) return std::unexpected(call.done(kErrNoSuchObject));
    return *d;
}

Code Properties::createDefinition(PropertyDefinition& def) {
    auto call = s_.enter("properties.createDefinition", def.name);
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    if (!s_.propertyGroups.find(def.group)) return call.done(kErrNoSuchObject);
    if (def.name.empty()) return call.done(kErrBadName);
    for (const auto& [seq, d] : s_.propertyDefinitions.rows())
        if (d.group == def.group && d.name == def.name) return call.done(kErrNameInGroup);
    for (const auto& o : def.options)
        if (o.key.type == ValueType::Undefined) return call.done(kErrBadParameter);
    if (!def.defaultValue.values.empty() || def.defaultValue.status != ValueStatus::Normal)
        if (Code c = checkValue(def, def.defaultValue)) return call.done(c);
    def.guid = Guid::random();
    def.builtIn = false;
    s_.propertyDefinitions.put(static_cast<std::uint64_t>(s_.nextCounter(detail::kNextSeq)), def);
    return call.done(kOk);
}

Code Properties::modifyDefinition(const PropertyDefinition& def) {
    auto call = s_.enter("properties.modifyDefinition", def.guid.text());
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    const PropertyDefinition* old = s_.propertyDefinitions.find(def.guid);
    if (!old) return call.done(kErrNoSuchObject);
    if (old->builtIn) return call.done(kErrRefused);
    if (!s_.propertyGroups.find(def.group)) return call.done(kErrNoSuchObject);
    for (const auto& [seq, d] : s_.propertyDefinitions.rows())
        if (d.guid != def.guid && d.group == def.group && d.name == def.name) return call.done(kErrNameInGroup);
    if (!def.defaultValue.values.empty())
        if (Code c = checkValue(def, def.defaultValue)) return call.done(c);
    *s_.propertyDefinitions.edit(def.guid) = def;
    return call.done(kOk);
}

Code Properties::removeDefinition(const Guid& definition) {
    auto call = s_.enter("properties.removeDefinition", definition.text());
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    const PropertyDefinition* d = s_.propertyDefinitions.find(definition);
    if (!d) return call.done(kErrNoSuchObject);
    if (d->builtIn) return call.done(kErrRefused);
    for (const auto& [seq, e] : s_.elements.rows())
        if (e.properties.count(definition)) s_.elements.edit(e.guid)->properties.erase(definition);
    s_.propertyDefinitions.erase(definition);
    return call.done(kOk);
}

Answer<std::vector<Guid>> Properties::applicable(const Guid& element) const {
    auto call = s_.enter("properties.applicable", element.text());
    if (call.refusal) return std::unexpected(call.refusal);
    const Element* e = s_.elements.find(element);
    if (!e) return std::unexpected(call.done(kErrNoSuchElement));
    std::vector<Guid> out;
    for (const auto& [gs, g] : s_.propertyGroups.rows())
        for (const auto& [ds, d] : s_.propertyDefinitions.rows())
            if (d.group == g.guid && available(s_, *e, d)) out.push_back(d.guid);
    return out;
}

Answer<PropertyReading> Properties::value(const Guid& element, const Guid& definition) const {
    auto call = s_.enter("properties.value", element.text());
    if (call.refusal) return std::unexpected(call.refusal);
    const Element* e = s_.elements.find(element);
    if (!e) return std::unexpected(call.done(kErrNoSuchElement));
    const PropertyDefinition* d = s_.propertyDefinitions.find(definition);
    if (!d) return std::unexpected(call.done(kErrNoSuchObject));
    if (!available(s_, *e, *d)) return std::unexpected(call.done(kErrNotAvailable));
    PropertyReading r;
    r.definition = *d;
    auto it = e->properties.find(definition);
    if (it != e->properties.end()) {
        r.value = it->second;
        r.isDefault = false;
    } else {
        r.value = d->defaultValue;
        if (r.value.values.empty() && r.value.status == ValueStatus::Normal) r.value.status = ValueStatus::UserUndefined;
    }
    return r;
}

Code Properties::setValue(const Guid& element, const Guid& definition, PropertyValue value) {
    auto call = s_.enter("properties.setValue", element.text());
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    const Element* e = s_.elements.find(element);
    if (!e) return call.done(kErrNoSuchElement);
    const PropertyDefinition* d = s_.propertyDefinitions.find(definition);
    if (!d) return call.done(kErrNoSuchObject);
    if (!available(s_, *e, *d)) return call.done(kErrNotAvailable);
    if (!d->editable) return call.done(kErrRefused);
    if (Code c = s_.guardElement(*e)) return call.done(c);
    if (Code c = checkValue(*d, value)) return call.done(c);
    Element* m = s_.elements.edit(element);
    m->properties[definition] = std::move(value);
    s_.notifyElement(ElementNote::PropertyChanged, *m);
    return call.done(kOk);
}

Code Properties::resetValue(const Guid& element, const Guid& definition) {
    auto call = s_.enter("properties.resetValue", element.text());
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    const Element* e = s_.elements.find(element);
    if (!e) return call.done(kErrNoSuchElement);
    if (Code c = s_.guardElement(*e)) return call.done(c);
    if (!e->properties.count(definition)) return call.done(kOk);
    Element* m = s_.elements.edit(element);
    m->properties.erase(definition);
    s_.notifyElement(ElementNote::PropertyChanged, *m);
    return call.done(kOk);
}

Answer<std::string> Properties::displayText(const Guid& element, const Guid& definition) const {
    auto r = value(element, definition);
    if (!r) return std::unexpected(r.error());
    std::string out;
    for (std::size_t i = 0; i < r->value.values.size(); ++i) {
        if (i) out += "; ";
        out += valueText(r->value.values[i], r->definition);
    }
    return out;
}

// ---- classification ----

Answer<std::vector<ClassificationSystem>> Classifications::systems() const {
    auto call = s_.enter("classification.systems");
    if (call.refusal) return std::unexpected(call.refusal);
    std::vector<ClassificationSystem> out;
    for (const auto& [seq, sy] : s_.classificationSystems.rows()) out.push_back(sy);
    return out;
}

Code Classifications::createSystem(ClassificationSystem& system) {
    auto call = s_.enter("classification.createSystem", system.name);
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    if (system.name.empty()) return call.done(kErrBadName);
    for (const auto& [seq, sy] : s_.classificationSystems.rows())
        if (sy.name == system.name && sy.editionVersion == system.editionVersion) return call.done(kErrNameInGroup);
    system.guid = Guid::random();
    s_.classificationSystems.put(static_cast<std::uint64_t>(s_.nextCounter(detail::kNextSeq)), system);
    return call.done(kOk);
}

Answer<std::vector<ClassificationItem>> Classifications::items(const Guid& system) const {
    auto call = s_.enter("classification.items", system.text());
    if (call.refusal) return std::unexpected(call.refusal);
    if (!s_.classificationSystems.find(system)) return std::unexpected(call.done(kErrNoSuchObject));
    std::vector<const ClassificationItem*> all;
    for (const auto& [seq, it] : s_.classificationItems.rows())
        if (it.system == system) all.push_back(&it);
    std::vector<ClassificationItem> out;
    std::function<void(const Guid&)> walk = [&](const Guid& parent) {
        std::vector<const ClassificationItem*> kids;
        for (auto* it : all)
            if (it->parent == parent) kids.push_back(it);
        std::stable_sort(kids.begin(), kids.end(), [](auto* a, auto* b) { return a->order < b->order; });
        for (auto* k : kids) {
            out.push_back(*k);
            walk(k->guid);
        }
    };
    walk(Guid{});
    return out;
}

Answer<ClassificationItem> Classifications::item(const Guid& guid) const {
    auto call = s_.enter("classification.item", guid.text());
    if (call.refusal) return std::unexpected(call.refusal);
    const ClassificationItem* it = s_.classificationItems.find(guid);
    if (!it) return std::unexpected(call.done(kErrNoSuchObject));
    return *it;
}

Code Classifications::createItem(ClassificationItem& item, const Guid& nextSibling) {
    auto call = s_.enter("classification.createItem", item.id);
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    if (!s_.classificationSystems.find(item.system)) return call.done(kErrNoSuchObject);
    if (!item.parent.isNil()) {
        const ClassificationItem* p = s_.classificationItems.find(item.parent);
        if (!p || p->system != item.system) return call.done(kErrNoSuchObject);
    }
    if (item.id.empty()) return call.done(kErrBadName);
    double last = 0, before = 0;
    bool found = nextSibling.isNil();
    const ClassificationItem* next = nullptr;
    for (const auto& [seq, it] : s_.classificationItems.rows()) {
        if (it.system != item.system) continue;
        if (it.id == item.id) return call.done(kErrNameInGroup);
        if (it.parent == item.parent) last = std::max(last, it.order);
        if (it.guid == nextSibling) {
            next = &it;
            found = it.parent == item.parent;
        }
    }
    if (!found) return call.done(kErrBadParameter);
    if (next) {
        before = -1e300;
        for (const auto& [seq, it] : s_.classificationItems.rows())
            if (it.system == item.system && it.parent == item.parent && it.order < next->order)
                before = std::max(before, it.order);
        item.order = before == -1e300 ? next->order - 1 : (before + next->order) / 2;
    } else {
        item.order = last + 1;
    }
    item.guid = Guid::random();
    s_.classificationItems.put(static_cast<std::uint64_t>(s_.nextCounter(detail::kNextSeq)), item);
    return call.done(kOk);
}

Answer<std::vector<std::pair<Guid, Guid>>> Classifications::ofElement(const Guid& element) const {
    auto call = s_.enter("classification.ofElement", element.text());
    if (call.refusal) return std::unexpected(call.refusal);
    const Element* e = s_.elements.find(element);
    if (!e) return std::unexpected(call.done(kErrNoSuchElement));
    std::vector<std::pair<Guid, Guid>> out;
    for (const auto& [seq, sy] : s_.classificationSystems.rows()) {
        auto it = e->classification.find(sy.guid);
        if (it != e->classification.end()) out.emplace_back(sy.guid, it->second);
    }
    return out;
}

Code Classifications::classify(const Guid& element, const Guid& item) {
    auto call = s_.enter("classification.classify", element.text());
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    const Element* e = s_.elements.find(element);
    if (!e) return call.done(kErrNoSuchElement);
    const ClassificationItem* it = s_.classificationItems.find(item);
    if (!it) return call.done(kErrNoSuchObject);
    if (Code c = s_.guardElement(*e)) return call.done(c);
    Element* m = s_.elements.edit(element);
    m->classification[it->system] = item;
    s_.notifyElement(ElementNote::Reclassified, *m);
    return call.done(kOk);
}

Code Classifications::unclassify(const Guid& element, const Guid& system) {
    auto call = s_.enter("classification.unclassify", element.text());
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    const Element* e = s_.elements.find(element);
    if (!e) return call.done(kErrNoSuchElement);
    if (Code c = s_.guardElement(*e)) return call.done(c);
    if (!e->classification.count(system)) return call.done(kOk);
    Element* m = s_.elements.edit(element);
    m->classification.erase(system);
    s_.notifyElement(ElementNote::Reclassified, *m);
    return call.done(kOk);
}

}  // namespace QV::Host

#include "api/Attributes.hpp"

#include <algorithm>

#include "api/detail/State.hpp"

namespace QV::Host {

namespace {

detail::AttrKey key(AttributeType t, std::int32_t i) { return {static_cast<std::int16_t>(t), i}; }

const Attribute* findByName(const detail::State& s, AttributeType type, std::string_view name) {
    auto lo = s.attributes.rows().lower_bound(key(type, 0));
    for (auto it = lo; it != s.attributes.rows().end() && it->first.first == static_cast<std::int16_t>(type); ++it)
        if (it->second.name == name) return &it->second;
    return nullptr;
}

std::string label(AttributeType t, std::int32_t i) { return std::string(attributeTypeName(t)) + " " + std::to_string(i); }

}  // namespace

std::string_view Attributes::lockableSetOf(AttributeType type) {
    switch (type) {
        case AttributeType::Layer:
        case AttributeType::LayerCombination: return "LayerSettingsDialog";
        case AttributeType::Line: return "LineTypes";
        case AttributeType::Fill: return "FillTypes";
        case AttributeType::Composite: return "Composites";
        case AttributeType::Surface: return "Surfaces";
        case AttributeType::ZoneCategory: return "ZoneCategories";
        case AttributeType::Profile: return "Profiles";
        case AttributeType::PenTable: return "PenTables";
        case AttributeType::MEPSystem: return "MEPSystems";
        case AttributeType::OperationProfile: return "OperationProfiles";
        case AttributeType::BuildingMaterial: return "BuildingMaterials";
    }
    return "";
}

Answer<std::int32_t> Attributes::count(AttributeType type) const {
    auto call = s_.enter("attributes.count", attributeTypeName(type));
    if (call.refusal) return std::unexpected(call.refusal);
    std::int32_t n = 0;
    auto lo = s_.attributes.rows().lower_bound(key(type, 0));
    for (auto it = lo; it != s_.attributes.rows().end() && it->first.first == static_cast<std::int16_t>(type); ++it) ++n;
    return n;
}

std::int32_t Attributes::lastIndex(AttributeType type) const {
    return static_cast<std::int32_t>(s_.counter(detail::kAttrBase + static_cast<int>(type)));
}

Answer<std::vector<Attribute>> Attributes::list(AttributeType type) const {
    auto call = s_.enter("attributes.list", attributeTypeName(type));
    if (call.refusal) return std::unexpected(call.refusal);
    std::vector<Attribute> out;
    auto lo = s_.attributes.rows().lower_bound(key(type, 0));
    for (auto it = lo; it != s_.attributes.rows().end() && it->first.first == static_cast<std::int16_t>(type); ++it)
        out.push_back(it->second);
    return out;
}

Answer<Attribute> Attributes::get(AttributeType type, std::int32_t index) const {
    auto call = s_.enter("attributes.get", label(type, index));
    if (call.refusal) return std::unexpected(call.refusal);
    const Attribute* a = s_.attributes.find(key(type, index));
    if (!a) return std::unexpected(call.done(kErrNoSuchAttribute));
    return *a;
}

Answer<Attribute> Attributes::byName(AttributeType type, std::string_view name) const {
    auto call = s_.enter("attributes.byName", std::string(attributeTypeName(type)) + " " + std::string(name));
    if (call.refusal) return std::unexpected(call.refusal);
    const Attribute* a = findByName(s_, type, name);
    if (!a) return std::unexpected(call.done(kErrNoSuchAttribute));
    return *a;
}

Answer<Attribute> Attributes::byGuid(AttributeType type, const Guid& guid) const {
    auto call = s_.enter("attributes.byGuid", std::string(attributeTypeName(type)) + " " + guid.text());
    if (call.refusal) return std::unexpected(call.refusal);
    auto it = s_.attributeByGuid.find(guid);
    if (it == s_.attributeByGuid.end() || it->second.first != static_cast<std::int16_t>(type))
        return std::unexpected(call.done(kErrNoSuchAttribute));
    return *s_.attributes.find(it->second);
}

namespace {

using FolderKey = std::pair<std::int16_t, std::vector<std::string>>;

bool folderExists(const detail::State& s, AttributeType type, const std::vector<std::string>& path) {
    return path.empty() || s.attributeFolders.find(FolderKey{static_cast<std::int16_t>(type), path});
}

void makeFolders(detail::State& s, AttributeType type, const std::vector<std::string>& path) {
    std::vector<std::string> p;
    for (const auto& name : path) {
        p.push_back(name);
        if (!folderExists(s, type, p)) s.attributeFolders.put({static_cast<std::int16_t>(type), p}, AttributeFolder{type, p});
    }
}

bool validPath(const std::vector<std::string>& path) {
    return std::none_of(path.begin(), path.end(), [](const std::string& n) { return n.empty(); });
}

}  // namespace

Answer<FolderContent> Attributes::folderContent(AttributeType type, const std::vector<std::string>& path) const {
    auto call = s_.enter("attributes.folderContent", attributeTypeName(type));
    if (call.refusal) return std::unexpected(call.refusal);
    if (!folderExists(s_, type, path)) return std::unexpected(call.done(kErrBadName));
    FolderContent out;
    for (const auto& [k, f] : s_.attributeFolders.rows())
        if (k.first == static_cast<std::int16_t>(type) && f.path.size() == path.size() + 1 &&
            std::equal(path.begin(), path.end(), f.path.begin()))
            out.subfolders.push_back(f.path);
    auto lo = s_.attributes.rows().lower_bound(key(type, 0));
    for (auto it = lo; it != s_.attributes.rows().end() && it->first.first == static_cast<std::int16_t>(type); ++it)
        if (it->second.folder == path) out.attributes.push_back(it->second.guid);
    return out;
}

Code Attributes::createFolder(AttributeType type, const std::vector<std::string>& path) {
    auto call = s_.enter("attributes.createFolder", attributeTypeName(type));
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    if (Code c = s_.guardSet(lockableSetOf(type))) return call.done(c);
    if (path.empty() || !validPath(path)) return call.done(kErrBadName);
    makeFolders(s_, type, path);
    return call.done(kOk);
}

Code Attributes::moveToFolder(AttributeType type, const std::vector<Guid>& attributes, const std::vector<std::string>& path) {
    auto call = s_.enter("attributes.moveToFolder", attributeTypeName(type));
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    if (Code c = s_.guardSet(lockableSetOf(type))) return call.done(c);
    if (!folderExists(s_, type, path)) return call.done(kErrBadName);
    for (const auto& g : attributes) {
        auto it = s_.attributeByGuid.find(g);
        if (it == s_.attributeByGuid.end() || it->second.first != static_cast<std::int16_t>(type))
            return call.done(kErrNoSuchAttribute);
    }
    for (const auto& g : attributes) s_.attributes.edit(s_.attributeByGuid.at(g))->folder = path;
    return call.done(kOk);
}

Code Attributes::create(Attribute& a) {
    auto call = s_.enter("attributes.create", std::string(attributeTypeName(a.type)) + " " + a.name);
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    if (Code c = s_.guardSet(lockableSetOf(a.type))) return call.done(c);
    if (a.name.empty()) return call.done(kErrBadName);
    if (const Attribute* existing = findByName(s_, a.type, a.name)) {
        a.index = existing->index;
        return call.done(kErrNameUsed);
    }
    if (std::holds_alternative<std::monostate>(a.body)) a.body = defaultAttributeBody(a.type);
    if (a.body.index() != attributeBodyIndexFor(a.type)) return call.done(kErrWrongType);
    a.index = static_cast<std::int32_t>(s_.nextCounter(detail::kAttrBase + static_cast<int>(a.type)));
    do {
        a.guid = Guid::random();
    } while (s_.attributeByGuid.count(a.guid));
    a.builtIn = false;
    if (!validPath(a.folder)) return call.done(kErrBadName);
    makeFolders(s_, a.type, a.folder);
    s_.attributes.put(key(a.type, a.index), a);
    return call.done(kOk);
}

Code Attributes::modify(const Attribute& a) {
    auto call = s_.enter("attributes.modify", label(a.type, a.index));
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    const Attribute* old = s_.attributes.find(key(a.type, a.index));
    if (!old) return call.done(kErrNoSuchAttribute);
    if (Code c = s_.guardSet(lockableSetOf(a.type))) return call.done(c);
    if (a.name.empty()) return call.done(kErrBadName);
    if (const Attribute* other = findByName(s_, a.type, a.name); other && other->index != a.index)
        return call.done(kErrNameUsed);
    Attribute x = a;
    if (std::holds_alternative<std::monostate>(x.body)) x.body = defaultAttributeBody(x.type);
    if (x.body.index() != attributeBodyIndexFor(x.type)) return call.done(kErrWrongType);
    x.guid = old->guid;
    x.builtIn = old->builtIn;
    if (!validPath(x.folder)) return call.done(kErrBadName);
    makeFolders(s_, x.type, x.folder);
    *s_.attributes.edit(key(a.type, a.index)) = std::move(x);
    s_.plan.attributesAt = ++s_.plan.revision;
    return call.done(kOk);
}

Code Attributes::remove(AttributeType type, std::int32_t index) {
    auto call = s_.enter("attributes.remove", label(type, index));
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    const Attribute* a = s_.attributes.find(key(type, index));
    if (!a) return call.done(kErrNoSuchAttribute);
    if (a->builtIn) return call.done(kErrRefused);
    if (Code c = s_.guardSet(lockableSetOf(type))) return call.done(c);
    if (type == AttributeType::Layer) {
        // Deleting a layer deletes what is on it; every such element must be removable.
        std::vector<Guid> onLayer;
        for (const auto& [seq, e] : s_.elements.rows())
            if (e.layer == index) onLayer.push_back(e.guid);
        for (const auto& g : onLayer) {
            const Element* e = s_.elements.find(g);
            if (s_.tw.shared) {
                auto it = s_.tw.elementOwners.find(g);
                if (it != s_.tw.elementOwners.end() && it->second != s_.tw.me) return call.done(kErrNotReserved);
            }
            (void)e;
        }
        for (const auto& g : onLayer) {
            const Element* e = s_.elements.find(g);
            if (!e->group.isNil())
                if (Group* grp = s_.groups.edit(e->group))
                    grp->members.erase(std::remove(grp->members.begin(), grp->members.end(), g), grp->members.end());
            s_.notifyElement(ElementNote::Deleted, *e);
            s_.elements.erase(g);
            s_.dropFromSelection(g);
        }
    }
    s_.attributes.erase(key(type, index));
    return call.done(kOk);
}

}  // namespace QV::Host

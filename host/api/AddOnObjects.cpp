#include "api/AddOnObjects.hpp"

#include <algorithm>

#include "api/detail/State.hpp"

namespace QV::Host {

namespace {

const AddOnObject* byName(const detail::State& s, std::string_view name, bool unique) {
    for (const auto& [seq, o] : s.addOnObjects.rows())
        if (o.unique == unique && o.name == name) return &o;
    return nullptr;
}

// A unique object in a shared project changes only under this user's reservation.
Code guardObject(const detail::State& s, const AddOnObject& o) {
    if (!s.tw.shared || !o.unique) return kOk;
    auto it = s.tw.objectOwners.find(o.id);
    if (it == s.tw.objectOwners.end() || it->second != s.tw.me) return kErrNotReserved;
    return kOk;
}

// A change outside an undo step is a change of the project all the same: it is unsaved until the
// next save (inside a step, the step counts it).
void countChange(detail::State& s) {
    if (s.journal.depth() == 0) ++s.edits;
}

}  // namespace

Answer<std::vector<Guid>> AddOnObjects::list() const {
    auto call = s_.enter("addOnObjects.list");
    if (call.refusal) return std::unexpected(call.refusal);
    std::vector<Guid> out;
    for (const auto& [seq, o] : s_.addOnObjects.rows()) out.push_back(o.id);
    return out;
}

Answer<Guid> AddOnObjects::find(std::string_view name) const {
    auto call = s_.enter("addOnObjects.find", std::string(name));
    if (call.refusal) return std::unexpected(call.refusal);
    const AddOnObject* o = byName(s_, name, false);
    return o ? o->id : Guid{};
}

Answer<Guid> AddOnObjects::findUnique(std::string_view name) const {
    auto call = s_.enter("addOnObjects.findUnique", std::string(name));
    if (call.refusal) return std::unexpected(call.refusal);
    const AddOnObject* o = byName(s_, name, true);
    return o ? o->id : Guid{};
}

Answer<AddOnObject> AddOnObjects::get(const Guid& id) const {
    auto call = s_.enter("addOnObjects.get", id.text());
    if (call.refusal) return std::unexpected(call.refusal);
    const AddOnObject* o = s_.addOnObjects.find(id);
    if (!o) return std::unexpected(call.done(kErrNoSuchObject));
    return *o;
}

Answer<Guid> AddOnObjects::create(std::string_view name, std::span<const std::uint8_t> content) {
    auto call = s_.enter("addOnObjects.create", std::string(name));
    if (call.refusal) return std::unexpected(call.refusal);
    if (name.empty()) return std::unexpected(call.done(kErrBadName));
    if (byName(s_, name, false)) return std::unexpected(call.done(kErrNameUsed));
    AddOnObject o;
    o.id = Guid::random();
    o.name = std::string(name);
    o.content.assign(content.begin(), content.end());
    const Guid id = o.id;
    s_.addOnObjects.put(static_cast<std::uint64_t>(s_.nextCounter(detail::kNextSeq)), std::move(o));
    countChange(s_);
    call.done(kOk);
    return id;
}

Answer<Guid> AddOnObjects::createUnique(std::string_view name) {
    auto call = s_.enter("addOnObjects.createUnique", std::string(name));
    if (call.refusal) return std::unexpected(call.refusal);
    if (name.empty()) return std::unexpected(call.done(kErrBadName));
    if (byName(s_, name, true)) return std::unexpected(call.done(kErrNameUsed));
    AddOnObject o;
    o.id = Guid::random();
    o.name = std::string(name);
    o.unique = true;
    const Guid id = o.id;
    s_.addOnObjects.put(static_cast<std::uint64_t>(s_.nextCounter(detail::kNextSeq)), std::move(o));
    countChange(s_);
    call.done(kOk);
    return id;
}

Code AddOnObjects::setContent(const Guid& id, std::span<const std::uint8_t> content) {
    auto call = s_.enter("addOnObjects.setContent", id.text());
    if (call.refusal) return call.refusal;
    const AddOnObject* o = s_.addOnObjects.find(id);
    if (!o) return call.done(kErrNoSuchObject);
    if (Code c = guardObject(s_, *o)) return call.done(c);
    if (std::equal(o->content.begin(), o->content.end(), content.begin(), content.end())) return call.done(kOk);
    s_.addOnObjects.edit(id)->content.assign(content.begin(), content.end());
    countChange(s_);
    return call.done(kOk);
}

Code AddOnObjects::remove(const Guid& id) {
    auto call = s_.enter("addOnObjects.remove", id.text());
    if (call.refusal) return call.refusal;
    const AddOnObject* o = s_.addOnObjects.find(id);
    if (!o) return call.done(kErrNoSuchObject);
    if (s_.tw.shared && o->unique) {
        auto it = s_.tw.objectOwners.find(id);
        if (it != s_.tw.objectOwners.end() && it->second != s_.tw.me) return call.done(kErrNotReserved);
    }
    s_.addOnObjects.erase(id);
    countChange(s_);
    return call.done(kOk);
}

Code AddOnObjects::reserve(std::span<const Guid> ids, std::map<Guid, std::int16_t>* conflicts) {
    auto call = s_.enter("addOnObjects.reserve", std::to_string(ids.size()));
    if (call.refusal) return call.refusal;
    if (conflicts) conflicts->clear();
    if (!s_.tw.shared) return call.done(kOk);
    if (!s_.tw.reachable) return call.done(kErrTeamworkOffline);
    for (const auto& id : ids) {
        if (!s_.addOnObjects.find(id)) return call.done(kErrNoSuchObject);
        auto it = s_.tw.objectOwners.find(id);
        if (it != s_.tw.objectOwners.end() && it->second != s_.tw.me) {
            if (conflicts) (*conflicts)[id] = it->second;
            continue;
        }
        s_.tw.objectOwners[id] = s_.tw.me;
    }
    return call.done(kOk);
}

Code AddOnObjects::release(std::span<const Guid> ids) {
    auto call = s_.enter("addOnObjects.release", std::to_string(ids.size()));
    if (call.refusal) return call.refusal;
    if (!s_.tw.shared) return call.done(kOk);
    for (const auto& id : ids) {
        auto it = s_.tw.objectOwners.find(id);
        if (it != s_.tw.objectOwners.end() && it->second == s_.tw.me) s_.tw.objectOwners.erase(it);
    }
    return call.done(kOk);
}

Answer<std::int16_t> AddOnObjects::owner(const Guid& id) const {
    auto call = s_.enter("addOnObjects.owner", id.text());
    if (call.refusal) return std::unexpected(call.refusal);
    if (!s_.addOnObjects.find(id)) return std::unexpected(call.done(kErrNoSuchObject));
    auto it = s_.tw.objectOwners.find(id);
    return it == s_.tw.objectOwners.end() ? std::int16_t{0} : it->second;
}

}  // namespace QV::Host

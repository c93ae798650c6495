#include "api/Selection.hpp"

#include <algorithm>

#include "api/detail/State.hpp"

namespace QV::Host {

Code Selection::clear() {
    auto call = s_.enter("selection.clear");
    if (call.refusal) return call.refusal;
    if (!s_.selected.empty()) {
        s_.selected.clear();
        s_.notifySelection();
    }
    return call.done(kOk);
}

Code Selection::add(std::span<const Guid> guids) {
    auto call = s_.enter("selection.add", std::to_string(guids.size()));
    if (call.refusal) return call.refusal;
    for (const auto& g : guids)
        if (!s_.elements.find(g)) return call.done(kErrNoSuchElement);
    bool changed = false;
    auto addOne = [&](const Guid& g) {
        if (std::find(s_.selected.begin(), s_.selected.end(), g) != s_.selected.end()) return;
        s_.selected.push_back(g);
        changed = true;
    };
    for (const auto& g : guids) {
        const Element* e = s_.elements.find(g);
        if (!s_.groupsSuspended && !e->group.isNil()) {
            if (const Group* grp = s_.groups.find(e->group))
                for (const auto& m : grp->members) addOne(m);
        }
        addOne(g);
    }
    if (changed) s_.notifySelection();
    return call.done(kOk);
}

Code Selection::remove(std::span<const Guid> guids) {
    auto call = s_.enter("selection.remove", std::to_string(guids.size()));
    if (call.refusal) return call.refusal;
    const std::size_t before = s_.selected.size();
    for (const auto& g : guids) s_.selected.erase(std::remove(s_.selected.begin(), s_.selected.end(), g), s_.selected.end());
    if (s_.selected.size() != before) s_.notifySelection();
    return call.done(kOk);
}

Answer<std::vector<Guid>> Selection::get() const {
    auto call = s_.enter("selection.get");
    if (call.refusal) return std::unexpected(call.refusal);
    if (s_.selected.empty()) return std::unexpected(call.done(kErrNothingSelected));
    return s_.selected;
}

bool Selection::groupsSuspended() const { return s_.groupsSuspended; }

Code Selection::setGroupsSuspended(bool suspended) {
    auto call = s_.enter("selection.setGroupsSuspended");
    if (call.refusal) return call.refusal;
    s_.groupsSuspended = suspended;
    return call.done(kOk);
}

Answer<Guid> Selection::createGroup(std::span<const Guid> members, const Guid& parent) {
    auto call = s_.enter("groups.create", std::to_string(members.size()));
    if (call.refusal) return std::unexpected(call.refusal);
    if (Code c = s_.needStep()) return std::unexpected(call.done(c));
    if (members.size() < 2) return std::unexpected(call.done(kErrBadParameter));
    if (!parent.isNil() && !s_.groups.find(parent)) return std::unexpected(call.done(kErrNoSuchObject));
    for (const auto& g : members) {
        const Element* e = s_.elements.find(g);
        if (!e) return std::unexpected(call.done(kErrNoSuchElement));
        if (Code c = s_.guardElement(*e)) return std::unexpected(call.done(c));
    }
    Group grp;
    grp.guid = Guid::random();
    grp.parent = parent;
    for (const auto& g : members) {
        Element* e = s_.elements.edit(g);
        if (!e->group.isNil()) {
            if (Group* old = s_.groups.edit(e->group))
                old->members.erase(std::remove(old->members.begin(), old->members.end(), g), old->members.end());
        }
        e->group = grp.guid;
        if (std::find(grp.members.begin(), grp.members.end(), g) == grp.members.end()) grp.members.push_back(g);
    }
    const Guid id = grp.guid;
    s_.groups.put(static_cast<std::uint64_t>(s_.nextCounter(detail::kNextSeq)), std::move(grp));
    call.done(kOk);
    return id;
}

Code Selection::ungroup(const Guid& group) {
    auto call = s_.enter("groups.ungroup", group.text());
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    const Group* grp = s_.groups.find(group);
    if (!grp) return call.done(kErrNoSuchObject);
    for (const auto& g : grp->members)
        if (Element* e = s_.elements.edit(g)) e->group = Guid{};
    s_.groups.erase(group);
    return call.done(kOk);
}

Answer<Guid> Selection::groupOf(const Guid& element) const {
    auto call = s_.enter("groups.groupOf", element.text());
    if (call.refusal) return std::unexpected(call.refusal);
    const Element* e = s_.elements.find(element);
    if (!e) return std::unexpected(call.done(kErrNoSuchElement));
    return e->group;
}

Answer<std::vector<Guid>> Selection::members(const Guid& group) const {
    auto call = s_.enter("groups.members", group.text());
    if (call.refusal) return std::unexpected(call.refusal);
    const Group* grp = s_.groups.find(group);
    if (!grp) return std::unexpected(call.done(kErrNoSuchObject));
    return grp->members;
}

}  // namespace QV::Host

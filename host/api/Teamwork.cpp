#include "api/Teamwork.hpp"

#include <algorithm>

#include "api/detail/State.hpp"

namespace QV::Host {

namespace {

const std::string* setName(const detail::State& s, const Guid& set) {
    for (const auto& [name, g] : s.tw.sets)
        if (g == set) return &name;
    return nullptr;
}

}  // namespace

void Teamwork::setShared(bool shared) { s_.tw.shared = shared; }
void Teamwork::setProjectName(std::string name) { s_.tw.projectName = std::move(name); }
void Teamwork::setServerReachable(bool reachable) { s_.tw.reachable = reachable; }
void Teamwork::addMember(std::int16_t id, std::string name) { s_.tw.members[id] = std::move(name); }
void Teamwork::setCurrentUser(std::int16_t id) { s_.tw.me = id; }

void Teamwork::holdElements(std::span<const Guid> elements, std::int16_t member) {
    for (const auto& g : elements) {
        if (member == 0)
            s_.tw.elementOwners.erase(g);
        else
            s_.tw.elementOwners[g] = member;
    }
}

void Teamwork::holdObject(const Guid& addOnObject, std::int16_t member) {
    if (member == 0)
        s_.tw.objectOwners.erase(addOnObject);
    else
        s_.tw.objectOwners[addOnObject] = member;
}

void Teamwork::holdSet(std::string_view name, std::vector<std::int16_t> members) {
    if (members.empty())
        s_.tw.setHolders.erase(std::string(name));
    else
        s_.tw.setHolders[std::string(name)] = std::move(members);
}

void Teamwork::setSetAvailable(std::string_view name, bool available) {
    if (available)
        s_.tw.unavailableSets.erase(std::string(name));
    else
        s_.tw.unavailableSets.emplace(name);
}

void Teamwork::setReserveRight(std::string_view name, bool allowed) {
    if (allowed)
        s_.tw.noRightSets.erase(std::string(name));
    else
        s_.tw.noRightSets.emplace(name);
}

std::size_t Teamwork::sendCount() const { return s_.tw.sends; }

Code Teamwork::receiveChanges() {
    auto call = s_.enter("teamwork.receiveChanges");
    if (call.refusal) return call.refusal;
    if (!s_.tw.shared) return call.done(kErrRefused);
    if (!s_.tw.reachable) return call.done(kErrTeamworkOffline);
    s_.notifyProject(ProjectEvent::TeamworkReceive);
    return call.done(kOk);
}

bool Teamwork::isShared() const {
    s_.enter("teamwork.isShared");
    return s_.tw.shared;
}

std::string Teamwork::projectName() const {
    s_.enter("teamwork.projectName");
    return s_.tw.shared ? s_.tw.projectName : std::string();
}

bool Teamwork::isServerReachable() const {
    s_.enter("teamwork.isServerReachable");
    return s_.tw.shared && s_.tw.reachable;
}

std::int16_t Teamwork::currentUser() const { return s_.tw.shared ? s_.tw.me : 0; }

Answer<std::string> Teamwork::userName(std::int16_t id) const {
    auto call = s_.enter("teamwork.userName", std::to_string(id));
    if (call.refusal) return std::unexpected(call.refusal);
    auto it = s_.tw.members.find(id);
    if (it == s_.tw.members.end()) return std::unexpected(call.done(kErrBadIndex));
    return it->second;
}

Guid Teamwork::lockableSet(std::string_view name) const {
    s_.enter("teamwork.lockableSet", std::string(name));
    auto it = s_.tw.sets.find(name);
    return it == s_.tw.sets.end() ? Guid{} : it->second;
}

LockStatus Teamwork::status(const Guid& set, std::vector<std::int16_t>* holders) const {
    s_.enter("teamwork.status", set.text());
    if (holders) holders->clear();
    const std::string* name = setName(s_, set);
    if (!name || !s_.tw.shared || !s_.tw.reachable || s_.tw.unavailableSets.count(*name)) return LockStatus::NotAvailable;
    auto it = s_.tw.setHolders.find(*name);
    if (it == s_.tw.setHolders.end()) return LockStatus::Free;
    if (std::find(it->second.begin(), it->second.end(), s_.tw.me) != it->second.end()) return LockStatus::Editable;
    if (holders) *holders = it->second;
    return LockStatus::HeldByOthers;
}

bool Teamwork::hasReserveRight(const Guid& set) const {
    s_.enter("teamwork.hasReserveRight", set.text());
    const std::string* name = setName(s_, set);
    return name && !s_.tw.noRightSets.count(*name);
}

Code Teamwork::reserveSet(const Guid& set, std::vector<std::int16_t>* holders) {
    auto call = s_.enter("teamwork.reserveSet", set.text());
    if (call.refusal) return call.refusal;
    if (holders) holders->clear();
    const std::string* name = setName(s_, set);
    if (!name) return call.done(kErrBadName);
    if (!s_.tw.shared) return call.done(kOk);
    if (!s_.tw.reachable) return call.done(kErrTeamworkOffline);
    if (s_.tw.unavailableSets.count(*name)) return call.done(kErrRefused);
    if (s_.tw.noRightSets.count(*name)) return call.done(kErrNoAccessRight);
    auto it = s_.tw.setHolders.find(*name);
    if (it != s_.tw.setHolders.end()) {
        if (std::find(it->second.begin(), it->second.end(), s_.tw.me) != it->second.end()) return call.done(kOk);
        if (holders) *holders = it->second;
        return call.done(kErrHeldByOther);
    }
    s_.tw.setHolders[*name] = {s_.tw.me};
    return call.done(kOk);
}

Code Teamwork::releaseSet(const Guid& set) {
    auto call = s_.enter("teamwork.releaseSet", set.text());
    if (call.refusal) return call.refusal;
    const std::string* name = setName(s_, set);
    if (!name) return call.done(kErrBadName);
    if (!s_.tw.shared) return call.done(kOk);
    auto it = s_.tw.setHolders.find(*name);
    if (it == s_.tw.setHolders.end()) return call.done(kOk);
    auto& v = it->second;
    if (std::find(v.begin(), v.end(), s_.tw.me) == v.end()) return call.done(kErrNotReserved);
    v.erase(std::remove(v.begin(), v.end(), s_.tw.me), v.end());
    if (v.empty()) s_.tw.setHolders.erase(it);
    return call.done(kOk);
}

bool Teamwork::holdsSet(std::string_view name) const { return s_.guardSet(name) == kOk; }

Code Teamwork::sendChanges(std::string_view comment) {
    auto call = s_.enter("teamwork.sendChanges", std::string(comment));
    if (call.refusal) return call.refusal;
    if (!s_.tw.shared) return call.done(kErrRefused);
    if (!s_.tw.reachable) return call.done(kErrTeamworkOffline);
    ++s_.tw.sends;
    s_.notifyProject(ProjectEvent::TeamworkSend);
    return call.done(kOk);
}

Code Teamwork::reserveElements(std::span<const Guid> elements, std::map<Guid, std::int16_t>* conflicts) {
    auto call = s_.enter("teamwork.reserveElements", std::to_string(elements.size()));
    if (call.refusal) return call.refusal;
    if (conflicts) conflicts->clear();
    if (!s_.tw.shared) return call.done(kOk);
    if (!s_.tw.reachable) return call.done(kErrTeamworkOffline);
    for (const auto& g : elements)
        if (!s_.elements.find(g)) return call.done(kErrNoSuchElement);
    for (const auto& g : elements) {
        auto it = s_.tw.elementOwners.find(g);
        if (it != s_.tw.elementOwners.end() && it->second != s_.tw.me) {
            if (conflicts) (*conflicts)[g] = it->second;
            continue;
        }
        s_.tw.elementOwners[g] = s_.tw.me;
    }
    return call.done(kOk);
}

Code Teamwork::releaseElements(std::span<const Guid> elements) {
    auto call = s_.enter("teamwork.releaseElements", std::to_string(elements.size()));
    if (call.refusal) return call.refusal;
    if (!s_.tw.shared) return call.done(kOk);
    for (const auto& g : elements) {
        auto it = s_.tw.elementOwners.find(g);
        if (it != s_.tw.elementOwners.end() && it->second == s_.tw.me) s_.tw.elementOwners.erase(it);
    }
    return call.done(kOk);
}

std::int16_t Teamwork::ownerOf(const Guid& element) const {
    auto it = s_.tw.elementOwners.find(element);
    return it == s_.tw.elementOwners.end() ? std::int16_t{0} : it->second;
}

}  // namespace QV::Host

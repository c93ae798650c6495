#pragma once
// Teamwork simulation: a shared flag, a server-reachable flag, this user and other members, who
// hold elements, add-on objects and lockable sets. The configuration side is for tests and the
// host program; the query and reservation side is what the add-on calls.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api/Codes.hpp"
#include "api/Guid.hpp"

namespace QV::Host {

namespace detail {
struct State;
}

// Status of a lockable set as the host answers it.
enum class LockStatus : std::uint8_t { Free = 1, Editable = 2, HeldByOthers = 3, NotAvailable = 4 };

class Teamwork {
public:
    explicit Teamwork(detail::State& s) : s_(s) {}

    // Configuration.
    void setShared(bool shared);
    // The name under which the Teamwork server knows the shared project.
    void setProjectName(std::string name);
    void setServerReachable(bool reachable);
    void addMember(std::int16_t id, std::string name);   // id 1 is this user ("Me") unless changed
    void setCurrentUser(std::int16_t id);
    void holdElements(std::span<const Guid> elements, std::int16_t member);   // member 0 frees
    void holdObject(const Guid& addOnObject, std::int16_t member);
    void holdSet(std::string_view setName, std::vector<std::int16_t> members);
    void setSetAvailable(std::string_view setName, bool available);
    void setReserveRight(std::string_view setName, bool allowed);
    std::size_t sendCount() const;
    // Another member's changes arrive: queues the receive event.
    Code receiveChanges();

    // Queries.
    bool isShared() const;
    // The shared project's name; empty for a solo project.
    std::string projectName() const;
    bool isServerReachable() const;
    std::int16_t currentUser() const;
    Answer<std::string> userName(std::int16_t id) const;   // kErrBadIndex for an unknown user

    // Lockable sets by name: the attribute sets, "GeoLocation", "GraphicOverrides" …; nil when
    // the host has no set of that name.
    Guid lockableSet(std::string_view name) const;
    LockStatus status(const Guid& set, std::vector<std::int16_t>* holders) const;
    bool hasReserveRight(const Guid& set) const;
    Code reserveSet(const Guid& set, std::vector<std::int16_t>* holders);
    Code releaseSet(const Guid& set);
    bool holdsSet(std::string_view name) const;   // this user holds it (or the project is solo)

    Code sendChanges(std::string_view comment);
    // Reserves every element nobody else holds; `conflicts` gets the others (element → member).
    Code reserveElements(std::span<const Guid> elements, std::map<Guid, std::int16_t>* conflicts);
    Code releaseElements(std::span<const Guid> elements);
    std::int16_t ownerOf(const Guid& element) const;

private:
    detail::State& s_;
};

}  // namespace QV::Host

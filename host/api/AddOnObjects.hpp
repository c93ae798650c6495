#pragma once
// Named byte blobs that an add-on keeps in the project. Plain objects are private to this user's
// copy; unique ones are shared in Teamwork and must be reserved before they change. A unique
// object may exist with no content yet (created, or not received from the server): that is not
// the same as a missing one.

#include <cstdint>
#include <map>
#include <span>
#include <string_view>
#include <vector>

#include "api/Codes.hpp"
#include "api/ProjectTypes.hpp"

namespace QV::Host {

namespace detail {
struct State;
}

class AddOnObjects {
public:
    explicit AddOnObjects(detail::State& s) : s_(s) {}

    Answer<std::vector<Guid>> list() const;                      // creation order
    Answer<Guid> find(std::string_view name) const;              // plain; nil when none
    Answer<Guid> findUnique(std::string_view name) const;        // unique; nil when none
    Answer<AddOnObject> get(const Guid& id) const;               // kErrNoSuchObject
    Answer<Guid> create(std::string_view name, std::span<const std::uint8_t> content);
    Answer<Guid> createUnique(std::string_view name);            // kErrNameUsed when it exists
    // A unique object in a shared project must be reserved by this user (kErrNotReserved).
    Code setContent(const Guid& id, std::span<const std::uint8_t> content);
    Code remove(const Guid& id);

    // Reserves what it can; `conflicts` gets every object another member holds (id → member).
    // Offline: kErrTeamworkOffline.
    Code reserve(std::span<const Guid> ids, std::map<Guid, std::int16_t>* conflicts);
    Code release(std::span<const Guid> ids);
    Answer<std::int16_t> owner(const Guid& id) const;            // 0 when nobody holds it

private:
    detail::State& s_;
};

}  // namespace QV::Host

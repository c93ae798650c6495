#pragma once
// The user's selection and element groups. Selection changes are notified; they are not undo
// steps. Groups are model data and change only inside an undo step.

#include <span>
#include <vector>

#include "api/Codes.hpp"
#include "api/Guid.hpp"

namespace QV::Host {

namespace detail {
struct State;
}

class Selection {
public:
    explicit Selection(detail::State& s) : s_(s) {}

    Code clear();
    // Adds existing elements (unknown ones: kErrNoSuchElement, nothing added). While groups are
    // not suspended, selecting a group member selects the whole group.
    Code add(std::span<const Guid> guids);
    Code remove(std::span<const Guid> guids);
    // kErrNothingSelected when empty.
    Answer<std::vector<Guid>> get() const;

    bool groupsSuspended() const;
    Code setGroupsSuspended(bool suspended);
    Answer<Guid> createGroup(std::span<const Guid> members, const Guid& parent = {});
    Code ungroup(const Guid& group);
    Answer<Guid> groupOf(const Guid& element) const;   // nil when in no group
    Answer<std::vector<Guid>> members(const Guid& group) const;

private:
    detail::State& s_;
};

}  // namespace QV::Host

#pragma once
// Element, project and selection notifications of the host, turned into the add-on's own events
// for the sync coordinator (the dirty sink) and into refreshes of the palettes.

#include <cstdint>
#include <span>

#include "acbridge/common/AcGuid.hpp"
#include "core/Error.hpp"

namespace QV::AcBridge {

enum class ElementEventCause : std::uint8_t {
    Created = 0,
    Changed = 1,
    Deleted = 2,
    Reclassified = 3,
    Copied = 4,
    PropertyValueChanged = 5,
    UndoneOrRedone = 6,
    Other = 7,
};

struct ElementEvent {
    AcGuid guid;
    ElementEventCause cause = ElementEventCause::Other;
    std::int64_t time = 0;  // std::chrono::steady_clock nanoseconds at the notification
    bool own = false;       // the add-on's own change; never set by the hub
};

enum class ProjectEvent : std::uint8_t {
    NewProject = 0,
    Opened = 1,
    Closed = 2,
    Quitting = 3,
    AboutToSave = 4,
    Saved = 5,
    TeamworkSent = 6,
    TeamworkReceived = 7,
    Other = 8,
    AllInputFinished = 9,
    WorkingUnitsChanged = 10,
};

// Receives the hub's events on the main thread (the sync coordinator).
class IDirtySink {
public:
    virtual void onElementEvent(const ElementEvent& event) = 0;
    virtual void onProjectEvent(ProjectEvent event) = 0;
    virtual ~IDirtySink() = default;
};

class IObserverHub {
public:
    virtual ~IObserverHub() = default;
    // The sink is used, not owned; it must outlive the next `stop`.
    virtual Core::Status start(IDirtySink* sink) = 0;
    virtual void stop() = 0;
    // Existing elements are notified of edits only once observed; always succeeds.
    virtual Core::Status observeElements(std::span<const AcGuid> guids) = 0;
};

}  // namespace QV::AcBridge

#pragma once
// What the host tells the add-on: element events, project events and selection changes. Every
// notice is queued on the event loop and delivered on the main thread when the loop runs, after
// the undo step that caused it succeeded (a step that fails notifies nothing).

#include <cstdint>
#include <functional>
#include <vector>

#include "api/Codes.hpp"
#include "api/ElementTypes.hpp"
#include "api/Guid.hpp"

namespace QV::Host {

namespace detail {
struct State;
}

enum class ElementNote : std::int32_t {
    BatchBegin = -1,
    BatchEnd = -2,
    New = 1,
    Copied = 2,
    Changed = 3,          // settings changed through the element interface
    Edited = 4,           // moved, mirrored, resized, elevated
    Deleted = 5,
    UndoneCreation = 11,
    UndoneChange = 12,
    UndoneDeletion = 13,
    RedoneCreation = 14,
    RedoneChange = 15,
    RedoneDeletion = 16,
    PropertyChanged = 17,
    Reclassified = 18,
};

struct ElementNotice {
    ElementNote note = ElementNote::New;
    ElementType type = ElementType::None;
    Guid guid;
    std::int32_t layer = 0;
    Guid source;                        // the original of a copy; nil otherwise
    std::int64_t time = 0;              // the host clock's steady nanoseconds
};

// Project event bits.
namespace ProjectEvent {
inline constexpr std::uint32_t New = 0x1;
inline constexpr std::uint32_t NewAndReset = 0x2;
inline constexpr std::uint32_t Open = 0x4;
inline constexpr std::uint32_t BeforeSave = 0x8;
inline constexpr std::uint32_t Saved = 0x10;
inline constexpr std::uint32_t Close = 0x20;
inline constexpr std::uint32_t Quit = 0x40;
inline constexpr std::uint32_t TeamworkSend = 0x8000;
inline constexpr std::uint32_t TeamworkReceive = 0x10000;
inline constexpr std::uint32_t Other = 0x80000;
inline constexpr std::uint32_t AllInputFinished = 0x400000;
inline constexpr std::uint32_t UnitsChanged = 0x800000;
}  // namespace ProjectEvent

using ElementHandler = std::function<Code(const ElementNotice&)>;
using ProjectHandler = std::function<Code(std::uint32_t eventBit)>;
using SelectionHandler = std::function<Code()>;

class Notifications {
public:
    explicit Notifications(detail::State& s) : s_(s) {}

    // New and copied elements of the given types (empty: every type). An empty handler uninstalls.
    Code catchNewElements(std::vector<ElementType> types, ElementHandler handler);
    // Every other element event, for elements that carry an observer.
    Code installObserverHandler(ElementHandler handler);
    Code attachObserver(const Guid& element);
    Code detachObserver(const Guid& element);
    bool observed(const Guid& element) const;
    // Project events whose bit is in the mask. A zero mask or an empty handler uninstalls.
    Code catchProjectEvents(std::uint32_t mask, ProjectHandler handler);
    Code catchSelectionChanges(SelectionHandler handler);

    // Queues a project event as the host would raise it (tests: quit, units changed …).
    void raiseProjectEvent(std::uint32_t eventBit);
    // Every element notice handed to a handler so far, in delivery order.
    const std::vector<ElementNotice>& delivered() const;
    // The answers the handlers gave, non-zero ones only (a handler that failed).
    const std::vector<Code>& handlerFailures() const;

private:
    detail::State& s_;
};

}  // namespace QV::Host

#include "acbridge/common/detail/ObserverHubImpl.hpp"

#include <exception>
#include <string>

#include "acbridge/common/HostErrors.hpp"
#include "api/Host.hpp"
#include "core/Log.hpp"

namespace QV::AcBridge::detail {

namespace {

constexpr std::uint32_t kProjectMask = 0xC9807F;

AcGuid toAcGuid(const Host::Guid& g) { return AcGuid{g.bytes}; }
Host::Guid toHostGuid(const AcGuid& g) {
    Host::Guid h;
    h.bytes = g.bytes;
    return h;
}

bool keptType(Host::ElementType t) {
    return t == Host::ElementType::Object || t == Host::ElementType::Zone || t == Host::ElementType::Line ||
           t == Host::ElementType::PolyLine;
}

// Nothing may escape into the host: it answers the general error and logs one line.
template <class F>
std::int32_t atBoundary(F&& body) {
    try {
        body();
        return 0;
    } catch (const std::exception& e) {
        Log::error("acbridge.boundary", e.what());
    } catch (...) {
        Log::error("acbridge.boundary", "non-std exception at ACAPI boundary");
    }
    return kHostGeneralError;
}

}  // namespace

ElementEventCause CauseOfNotification(std::int32_t id) {
    switch (id) {
    case 1: return ElementEventCause::Created;
    case 2: return ElementEventCause::Copied;
    case 3:
    case 4: return ElementEventCause::Changed;
    case 5: return ElementEventCause::Deleted;
    case 17: return ElementEventCause::PropertyValueChanged;
    case 18: return ElementEventCause::Reclassified;
    default: break;
    }
    if (id >= 11 && id <= 16) return ElementEventCause::UndoneOrRedone;
    return ElementEventCause::Other;
}

ProjectEvent ProjectEventOfBit(std::uint32_t bit) {
    switch (bit) {
    case 0x1:
    case 0x2: return ProjectEvent::NewProject;
    case 0x4: return ProjectEvent::Opened;
    case 0x8: return ProjectEvent::AboutToSave;
    case 0x10: return ProjectEvent::Saved;
    case 0x20: return ProjectEvent::Closed;
    case 0x40: return ProjectEvent::Quitting;
    case 0x8000: return ProjectEvent::TeamworkSent;
    case 0x10000: return ProjectEvent::TeamworkReceived;
    case 0x400000: return ProjectEvent::AllInputFinished;
    case 0x800000: return ProjectEvent::WorkingUnitsChanged;
    default: return ProjectEvent::Other;
    }
}

ObserverHubImpl::~ObserverHubImpl() {
    // The host's handlers point at this object.
    if (installed_) stop();
}

Core::Status ObserverHubImpl::start(IDirtySink* sink) {
    sink_ = sink;
    installed_ = true;
    auto& notes = host_.notifications();
    auto onElementNotice = [this](const Host::ElementNotice& n) { return onElement(n); };
    if (const Host::Code c = notes.catchNewElements({}, onElementNotice); c != Host::kOk)
        return std::unexpected(ErrorFromAcapi(c, "ObserverHubImpl::start/CatchNewElement"));
    if (const Host::Code c = notes.installObserverHandler(onElementNotice); c != Host::kOk)
        return std::unexpected(ErrorFromAcapi(c, "ObserverHubImpl::start/InstallElementObserver"));
    if (const Host::Code c = notes.catchProjectEvents(kProjectMask, [this](std::uint32_t bit) { return onProject(bit); });
        c != Host::kOk)
        return std::unexpected(ErrorFromAcapi(c, "ObserverHubImpl::start/CatchProjectEvent"));
    (void)notes.catchSelectionChanges([this] { return onSelection(); });
    return {};
}

void ObserverHubImpl::stop() {
    auto& notes = host_.notifications();
    (void)notes.catchNewElements({}, {});
    (void)notes.installObserverHandler({});
    (void)notes.catchProjectEvents(0, {});
    (void)notes.catchSelectionChanges({});
    sink_ = nullptr;
    installed_ = false;
}

Core::Status ObserverHubImpl::observeElements(std::span<const AcGuid> guids) {
    for (const auto& g : guids) (void)host_.notifications().attachObserver(toHostGuid(g));
    return {};
}

std::int32_t ObserverHubImpl::onElement(const Host::ElementNotice& notice) {
    return atBoundary([&] { handleElement(notice); });
}
std::int32_t ObserverHubImpl::onProject(std::uint32_t bit) {
    return atBoundary([&] { handleProject(bit); });
}
std::int32_t ObserverHubImpl::onSelection() {
    return atBoundary([&] { handleSelection(); });
}

void ObserverHubImpl::handleElement(const Host::ElementNotice& notice) {
    if (sink_ == nullptr) return;
    const auto id = static_cast<std::int32_t>(notice.note);
    if (id == -1 || id == -2) return;
    if (!keptType(notice.type)) return;
    if (hooks_.isContextLayer && hooks_.isContextLayer(notice.layer)) return;
    if (id == 1) (void)host_.notifications().attachObserver(notice.guid);
    ElementEvent event;
    event.guid = toAcGuid(notice.guid);
    event.cause = CauseOfNotification(id);
    // The host's steady clock: the same one the add-on stamps its own changes with.
    event.time = host_.test().clock().steadyNanos();
    event.own = false;
    sink_->onElementEvent(event);
    if (notice.type == Host::ElementType::Object && hooks_.networkObjectChanged)
        hooks_.networkObjectChanged(event.guid, event.cause);
}

void ObserverHubImpl::handleProject(std::uint32_t bit) {
    const ProjectEvent event = ProjectEventOfBit(bit);
    if (sink_ != nullptr) sink_->onProjectEvent(event);
    if (event != ProjectEvent::NewProject && event != ProjectEvent::Opened) return;
    if (hooks_.clearContextLayers) hooks_.clearContextLayers();
    if (hooks_.networkClear) hooks_.networkClear();
    if (hooks_.emitBareEvent) hooks_.emitBareEvent("projectChanged");
    for (const auto& hook : hooks_.projectChanged)
        if (hook) hook();
}

void ObserverHubImpl::handleSelection() {
    if (hooks_.emitBareEvent) hooks_.emitBareEvent("selectionChanged");
    for (const auto& hook : hooks_.selectionChanged)
        if (hook) hook();
}

}  // namespace QV::AcBridge::detail

#include "api/Notifications.hpp"

#include "api/detail/State.hpp"

namespace QV::Host {

Code Notifications::catchNewElements(std::vector<ElementType> types, ElementHandler handler) {
    auto call = s_.enter("notify.catchNewElements");
    if (call.refusal) return call.refusal;
    s_.newElementTypes = std::move(types);
    s_.newElementHandler = std::move(handler);
    return call.done(kOk);
}

Code Notifications::installObserverHandler(ElementHandler handler) {
    auto call = s_.enter("notify.installObserverHandler");
    if (call.refusal) return call.refusal;
    s_.observerHandler = std::move(handler);
    return call.done(kOk);
}

Code Notifications::attachObserver(const Guid& element) {
    auto call = s_.enter("notify.attachObserver", element.text());
    if (call.refusal) return call.refusal;
    if (!s_.elements.find(element)) return call.done(kErrNoSuchElement);
    s_.observed.insert(element);
    return call.done(kOk);
}

Code Notifications::detachObserver(const Guid& element) {
    auto call = s_.enter("notify.detachObserver", element.text());
    if (call.refusal) return call.refusal;
    s_.observed.erase(element);
    return call.done(kOk);
}

bool Notifications::observed(const Guid& element) const { return s_.observed.count(element) > 0; }

Code Notifications::catchProjectEvents(std::uint32_t mask, ProjectHandler handler) {
    auto call = s_.enter("notify.catchProjectEvents");
    if (call.refusal) return call.refusal;
    if (mask == 0 || !handler) {
        s_.projectMask = 0;
        s_.projectHandler = nullptr;
    } else {
        s_.projectMask = mask;
        s_.projectHandler = std::move(handler);
    }
    return call.done(kOk);
}

Code Notifications::catchSelectionChanges(SelectionHandler handler) {
    auto call = s_.enter("notify.catchSelectionChanges");
    if (call.refusal) return call.refusal;
    s_.selectionHandler = std::move(handler);
    return call.done(kOk);
}

void Notifications::raiseProjectEvent(std::uint32_t eventBit) { s_.notifyProject(eventBit); }

const std::vector<ElementNotice>& Notifications::delivered() const { return s_.delivered; }
const std::vector<Code>& Notifications::handlerFailures() const { return s_.handlerFailures; }

}  // namespace QV::Host

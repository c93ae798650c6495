#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "acbridge/common/ObserverHub.hpp"

namespace QV::Host {
class Host;
struct ElementNotice;
}  // namespace QV::Host

namespace QV::AcBridge::detail {

// What the hub calls in the element store, the palettes and their controllers. Empty members are
// skipped; the vectors run in their order.
struct ObserverHooks {
    // The element store's layers of imported context drawings and the coordinate grid.
    std::function<bool(std::int32_t layerIndex)> isContextLayer;
    std::function<void()> clearContextLayers;
    // The network palette: an object element changed; a project was opened or created.
    std::function<void(const AcGuid&, ElementEventCause)> networkObjectChanged;
    std::function<void()> networkClear;
    // A page event without payload to the HTML palettes ("projectChanged", "selectionChanged").
    std::function<void(std::string_view name)> emitBareEvent;
    // After the page event of a new or opened project: the route, then the guide controller.
    std::vector<std::function<void()>> projectChanged;
    // After the page event of a selection change: indicators, "spune", route, network, zones-and-lines.
    std::vector<std::function<void()>> selectionChanged;
};

// Main thread only; the host calls the handlers from its event loop.
class ObserverHubImpl final : public IObserverHub {
public:
    ObserverHubImpl(Host::Host& host, ObserverHooks hooks) : host_(host), hooks_(std::move(hooks)) {}
    ~ObserverHubImpl() override;
    ObserverHubImpl(const ObserverHubImpl&) = delete;
    ObserverHubImpl& operator=(const ObserverHubImpl&) = delete;

    Core::Status start(IDirtySink* sink) override;
    void stop() override;
    Core::Status observeElements(std::span<const AcGuid> guids) override;

    // The answers the host receives (0, or the general error after an exception).
    std::int32_t onElement(const Host::ElementNotice& notice);
    std::int32_t onProject(std::uint32_t eventBit);
    std::int32_t onSelection();

private:
    void handleElement(const Host::ElementNotice& notice);
    void handleProject(std::uint32_t eventBit);
    void handleSelection();

    Host::Host& host_;
    ObserverHooks hooks_;
    IDirtySink* sink_ = nullptr;
    bool installed_ = false;
};

ElementEventCause CauseOfNotification(std::int32_t notificationId);
ProjectEvent ProjectEventOfBit(std::uint32_t eventBit);

}  // namespace QV::AcBridge::detail

#include "addon/ui/JsBridgeRouter.hpp"

#include <exception>
#include <mutex>
#include <utility>

#include <nlohmann/json.hpp>

#include "addon/ui/Replies.hpp"

namespace QV::Addon::Ui {

namespace {

using nlohmann::json;

struct UiRecordGuarded {
    std::mutex mutex;
    UiRecord record;
};

UiRecordGuarded& uiState() {
    static UiRecordGuarded state;
    return state;
}

}  // namespace

UiRecord uiRecord() {
    UiRecordGuarded& s = uiState();
    std::lock_guard lock(s.mutex);
    return s.record;
}

AcBridge::EndpointHandler JsBridgeRouter::guard(AcBridge::EndpointHandler handler) {
    return [handler = std::move(handler)](const json& request) -> json {
        try {
            return handler(request);
        } catch (const std::exception& e) {
            return errorReply("E_INTERNAL", e.what());
        } catch (...) {
            return errorReply("E_INTERNAL", "unknown error");
        }
    };
}

void JsBridgeRouter::mount(AcBridge::IBrowserPane& pane) {
    using Handler = json (JsBridgeRouter::*)(const json&);
    const std::pair<const char*, Handler> routes[] = {
        {"getHostTheme", &JsBridgeRouter::handleGetHostTheme},
        {"uiReady", &JsBridgeRouter::handleUiReady},
    };
    for (const auto& [name, handler] : routes) {
        pane.registerEndpoint(name, guard([this, handler](const json& request) { return (this->*handler)(request); }));
    }
}

json JsBridgeRouter::handleGetHostTheme(const json&) { return okReply(json{{"mode", "light"}}); }

json JsBridgeRouter::handleUiReady(const json& request) {
    std::string version;
    if (request.is_object()) {
        if (auto it = request.find("spaVersion"); it != request.end() && it->is_string()) version = it->get<std::string>();
    }
    UiRecordGuarded& s = uiState();
    {
        std::lock_guard lock(s.mutex);
        s.record.ready = true;
        s.record.spaVersion = std::move(version);
    }
    if (request.is_object()) {
        if (auto it = request.find("webgl"); it != request.end() && it->is_object()) {
            std::string text = it->dump(-1, ' ', false, json::error_handler_t::replace);
            std::lock_guard lock(s.mutex);
            s.record.webgl = std::move(text);
        }
    }
    return okReply(json::object());
}

}  // namespace QV::Addon::Ui

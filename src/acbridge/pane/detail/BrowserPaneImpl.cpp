#include "acbridge/pane/detail/BrowserPaneImpl.hpp"

#include <exception>
#include <utility>

#include <nlohmann/json.hpp>

#include "api/Windows.hpp"

namespace QV::AcBridge::detail {

namespace {

using nlohmann::json;

constexpr const char* kPageObject = "QV";

// Error replies must always reach the page: an exception text that is not valid UTF-8 gets
// U+FFFD in its place instead of failing the reply itself.
std::string errorText(std::string_view code, std::string_view message) {
    return ErrorJson(code, message).dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string malformedArgument() { return errorText("E_BAD_REQUEST", "malformed JSON argument"); }

// The JSON library skips a leading byte-order mark, but such a text is not one JSON value.
bool startsWithByteOrderMark(const std::string& text) { return text.starts_with("\xEF\xBB\xBF"); }

}  // namespace

json ErrorJson(std::string_view code, std::string_view message) {
    json error = json::object();
    error["code"] = code;
    error["message"] = message;
    json reply = json::object();
    reply["ok"] = false;
    reply["error"] = std::move(error);
    return reply;
}

void BrowserPaneImpl::loadPage(const std::string& address) {
    (void)windows_->loadUrl(windowRef_, browserItem_, address);
}

void BrowserPaneImpl::executeScript(const std::string& source) {
    (void)windows_->executeScript(windowRef_, browserItem_, source);
}

void BrowserPaneImpl::registerEndpoint(std::string name, EndpointHandler handler) {
    endpoints_[std::move(name)] = std::move(handler);
}

void BrowserPaneImpl::commitBridge() {
    std::map<std::string, Host::JsFunction> functions;
    for (const auto& [name, handler] : endpoints_) {
        // The function owns its handler copy and nothing of the pane, so later registrations
        // never reach the page and a call can never touch a pane that is gone.
        functions.emplace(name, [handler](const std::string& argument) {
            // The host's script engine hands every argument over as text.
            return dispatchJsCall(handler, JsArgument{JsArgument::Kind::String, argument});
        });
    }
    (void)windows_->registerJsObject(windowRef_, browserItem_, kPageObject, std::move(functions));
}

std::string BrowserPaneImpl::dispatchJsCall(const EndpointHandler& handler, const JsArgument& argument) {
    switch (argument.kind) {
        case JsArgument::Kind::String:
            return callEndpoint(handler, argument.text);
        case JsArgument::Kind::Missing:
        case JsArgument::Kind::OtherValue:
            return callEndpoint(handler, std::string());
        case JsArgument::Kind::NotAValue:
            break;
    }
    // Nothing that reads as text: refused like a malformed argument, the handler does not run.
    return malformedArgument();
}

std::string BrowserPaneImpl::callEndpoint(const EndpointHandler& handler, const std::string& text) {
    try {
        json argument = json::object();
        if (!text.empty()) {
            if (startsWithByteOrderMark(text)) return malformedArgument();
            argument = json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/false);
            if (argument.is_discarded()) return malformedArgument();
        }
        // Compact, keys in byte order, UTF-8 written as it is; invalid UTF-8 throws.
        return handler(argument).dump();
    } catch (const std::exception& e) {
        return errorText("E_INTERNAL", e.what());
    } catch (...) {
        return errorText("E_INTERNAL", "unknown error");
    }
}

}  // namespace QV::AcBridge::detail

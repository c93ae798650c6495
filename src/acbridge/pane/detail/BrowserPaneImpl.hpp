#pragma once
// The browser pane over the host's browser control: endpoints are collected first and published
// together as the page object "QV"; each published function parses its argument, runs its
// handler and answers the reply as text.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "acbridge/pane/IBrowserPane.hpp"

namespace QV::Host {
class Windows;
}

namespace QV::AcBridge::detail {

// What a page call hands over, as the host's script engine sees it.
struct JsArgument {
    enum class Kind : std::uint8_t {
        Missing = 0,     // called without an argument
        String = 1,      // a string value: `text` holds it (UTF-8)
        OtherValue = 2,  // a number, a boolean, undefined …
        NotAValue = 3,   // an object or a function: nothing that reads as text
    };
    Kind kind = Kind::Missing;
    std::string text;
};

// The error reply {"error":{"code":…,"message":…},"ok":false}.
nlohmann::json ErrorJson(std::string_view code, std::string_view message);

class BrowserPaneImpl final : public IBrowserPane {
public:
    // The browser control is item `browserItem` of window `windowRef`; the palette owns both the
    // control and this pane.
    BrowserPaneImpl(Host::Windows& windows, std::int32_t windowRef, std::int32_t browserItem)
        : windows_(&windows), windowRef_(windowRef), browserItem_(browserItem) {}

    void loadPage(const std::string& address) override;
    void executeScript(const std::string& source) override;
    void registerEndpoint(std::string name, EndpointHandler handler) override;

    // Publishes "QV" with one function per endpoint registered so far; the owning palette calls
    // it once, after mounting. Each function keeps its own copy of the handler.
    void commitBridge();

    // The body of every published function.
    static std::string dispatchJsCall(const EndpointHandler& handler, const JsArgument& argument);
    // Argument text in, reply text out; never throws.
    static std::string callEndpoint(const EndpointHandler& handler, const std::string& text);

private:
    Host::Windows* windows_;
    std::int32_t windowRef_;
    std::int32_t browserItem_;
    std::map<std::string, EndpointHandler> endpoints_;
};

}  // namespace QV::AcBridge::detail

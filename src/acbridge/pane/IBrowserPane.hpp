#pragma once
// The add-on's view of one browser control: the page it shows, the scripts run in that page, and
// the named endpoints the page calls through the object "QV" with one JSON text argument.

#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace QV::AcBridge {

// One endpoint: the parsed argument in, the reply document out ({"ok":true,"data":…} or an error
// object, built by the handler itself).
using EndpointHandler = std::function<nlohmann::json(const nlohmann::json&)>;

class IBrowserPane {
public:
    virtual ~IBrowserPane() = default;
    // Asks the control to load the page (UTF-8 address); nothing waits for the page.
    virtual void loadPage(const std::string& address) = 0;
    // Runs the script in the current page, fire and forget: nothing is returned, nothing waits.
    virtual void executeScript(const std::string& source) = 0;
    // The last registration of a name wins; a pane whose object is already published keeps
    // what it published.
    virtual void registerEndpoint(std::string name, EndpointHandler handler) = 0;
};

// Called once with a new pane, before its object is published, to mount the endpoints on it.
using PaneMountHook = std::function<void(IBrowserPane&)>;

}  // namespace QV::AcBridge

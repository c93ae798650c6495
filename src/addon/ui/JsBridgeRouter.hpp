#pragma once
// The router between the HTML palettes (and native dialogs) and the add-on's services: it mounts
// its named routes on any browser pane, each wrapped in a guard so that no exception leaves a
// route. It runs on the host's main thread and holds no lock of its own.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "acbridge/pane/IBrowserPane.hpp"

namespace QV::Addon::Ui {

// What the page told the add-on when it had loaded. Process-wide, under its own mutex.
struct UiRecord {
    bool ready = false;
    std::string spaVersion;
    std::string webgl;  // compact JSON text of the page's graphics facts, empty until given
};

UiRecord uiRecord();

class JsBridgeRouter {
public:
    // Each pane gets its own handler objects over this router; the router must outlive every pane
    // it was mounted on. Mounting twice on one pane replaces each route.
    void mount(AcBridge::IBrowserPane& pane);

    // A standard exception becomes "E_INTERNAL" with its text, anything else "E_INTERNAL"
    // "unknown error"; nothing is logged.
    static AcBridge::EndpointHandler guard(AcBridge::EndpointHandler handler);

    nlohmann::json handleGetHostTheme(const nlohmann::json& request);
    nlohmann::json handleUiReady(const nlohmann::json& request);
};

}  // namespace QV::Addon::Ui

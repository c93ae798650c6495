#pragma once
// The endpoint bus of the native dialogs: one process-wide pane that the router mounts its routes
// on exactly as on a browser pane, and that answers a call by route name with the same reply the
// page would get. Main thread only; the table is not locked.
//
// The routes capture the application that mounted them, so the pane is emptied (and may mount
// again) before that application goes away; a call in between answers "E_NO_ENDPOINT".

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "acbridge/pane/IBrowserPane.hpp"

namespace QV::AcBridge {

class EndpointPane final : public IBrowserPane {
public:
    // The process-wide pane. While nothing is mounted and a hook is set, the hook runs first; the
    // pane counts as mounted only when the hook left routes in it. A call made while the hook runs
    // (a nested instance()) gets the pane as it is.
    static EndpointPane& instance();
    // Replaces the hook; an empty hook clears it. Does not touch the routes.
    static void SetMountHook(PaneMountHook hook);
    static bool HasMountHook();

    // Drops every route and forgets that they were mounted, so the next instance() mounts anew.
    void clear();
    // clear() on the process-wide pane, without running the hook.
    static void EmptyInstance();

    void loadPage(const std::string&) override {}
    void executeScript(const std::string&) override {}
    // The last registration of a name wins.
    void registerEndpoint(std::string name, EndpointHandler handler) override;

    // The route's reply, or {"ok":false,"error":{"code":"E_NO_ENDPOINT","message":name}}.
    nlohmann::json call(const std::string& name, const nlohmann::json& request) const;
    // A copy of the route's handler, empty when there is none: for a call on another thread, taken
    // on the main thread. The code that mounted the route must outlive that call.
    EndpointHandler handler(const std::string& name) const;
    // The reply `call` gives for a name without a route.
    static nlohmann::json NoEndpointReply(const std::string& name);

    std::size_t size() const { return routes_.size(); }
    std::vector<std::string> names() const;
    bool mounted() const { return mounted_; }

    EndpointPane() = default;
    EndpointPane(const EndpointPane&) = delete;
    EndpointPane& operator=(const EndpointPane&) = delete;

private:
    std::map<std::string, EndpointHandler, std::less<>> routes_;
    bool mounted_ = false;
    bool mounting_ = false;
};

}  // namespace QV::AcBridge

#include "acbridge/pane/EndpointPane.hpp"

#include <utility>

#include <nlohmann/json.hpp>

namespace QV::AcBridge {

namespace {

PaneMountHook& hookStorage() {
    static PaneMountHook hook;
    return hook;
}

EndpointPane& thePane() {
    static EndpointPane pane;
    return pane;
}

}  // namespace

EndpointPane& EndpointPane::instance() {
    EndpointPane& pane = thePane();
    if (!pane.mounted_ && !pane.mounting_ && hookStorage()) {
        // A copy: the hook may replace itself while it runs.
        PaneMountHook hook = hookStorage();
        pane.mounting_ = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{pane.mounting_};
        hook(pane);
        pane.mounted_ = !pane.routes_.empty();
    }
    return pane;
}

void EndpointPane::EmptyInstance() { thePane().clear(); }

void EndpointPane::SetMountHook(PaneMountHook hook) { hookStorage() = std::move(hook); }

bool EndpointPane::HasMountHook() { return static_cast<bool>(hookStorage()); }

void EndpointPane::clear() {
    // Moved out first: destroying a handler must not find the table half torn down.
    auto routes = std::move(routes_);
    routes_.clear();
    mounted_ = false;
    routes.clear();
}

void EndpointPane::registerEndpoint(std::string name, EndpointHandler handler) {
    routes_.insert_or_assign(std::move(name), std::move(handler));
}

nlohmann::json EndpointPane::NoEndpointReply(const std::string& name) {
    nlohmann::json error = nlohmann::json::object();
    error["code"] = "E_NO_ENDPOINT";
    error["message"] = name;
    nlohmann::json reply = nlohmann::json::object();
    reply["ok"] = false;
    reply["error"] = std::move(error);
    return reply;
}

EndpointHandler EndpointPane::handler(const std::string& name) const {
    auto it = routes_.find(name);
    return it == routes_.end() ? EndpointHandler() : it->second;
}

nlohmann::json EndpointPane::call(const std::string& name, const nlohmann::json& request) const {
    auto it = routes_.find(name);
    if (it == routes_.end()) return NoEndpointReply(name);
    // A copy: a route may remount or clear the pane while it runs.
    const EndpointHandler ruta = it->second;
    return ruta(request);
}

std::vector<std::string> EndpointPane::names() const {
    std::vector<std::string> out;
    out.reserve(routes_.size());
    for (const auto& [name, handler] : routes_) out.push_back(name);
    return out;
}

}  // namespace QV::AcBridge

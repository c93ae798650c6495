#pragma once
// The add-on as the host bridge sees it: built from the host-services table, it mounts the
// endpoint routes on a browser pane and is taken down before the runtime.

#include <functional>
#include <memory>

#include "acbridge/pane/IBrowserPane.hpp"
#include "core/Error.hpp"

namespace QV::AcBridge {

struct HostServices;

class IAddOnDelegate {
public:
    virtual ~IAddOnDelegate() = default;
    virtual Core::Status initialize(const HostServices& services) = 0;
    virtual void mount(IBrowserPane& pane) = 0;
    virtual void shutdown() = 0;
};

}  // namespace QV::AcBridge

namespace QV::Addon {

// Makes a new delegate without an application. The binding sets the maker when the host arrives;
// without a maker there is no delegate: start-up skips the delegate's initialisation and panes get
// no endpoints.
using FabricaDelegat = std::function<std::unique_ptr<AcBridge::IAddOnDelegate>()>;
void SeteazaFabricaDelegat(FabricaDelegat fabrica);

}  // namespace QV::Addon

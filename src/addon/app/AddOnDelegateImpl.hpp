#pragma once
// The add-on as the host bridge sees it. It owns the application: `initialize` builds it from the
// host-services table and registers the add-on's named commands, `mount` puts the router's routes
// on a browser pane, `shutdown` takes the application down. One per process, main thread only.

#include <functional>
#include <memory>
#include <string>

#include "addon/AddOnDelegate.hpp"

namespace QV::Addon {

class Application;

struct DelegateStatus {
    std::string text;
    std::string detaliu;
    bool ok = false;
};

class AddOnDelegateImpl final : public AcBridge::IAddOnDelegate {
public:
    // Builds the application; the default makes an `Application`.
    using FabricaAplicatie = std::function<std::unique_ptr<Application>(const AcBridge::HostServices&)>;

    AddOnDelegateImpl();
    explicit AddOnDelegateImpl(FabricaAplicatie fabrica);
    ~AddOnDelegateImpl() override;
    AddOnDelegateImpl(const AddOnDelegateImpl&) = delete;
    AddOnDelegateImpl& operator=(const AddOnDelegateImpl&) = delete;

    DelegateStatus status() const;

    // Sets the saved interface language first. An application that cannot be built answers code 20
    // and leaves any earlier application in place; a refused command ends the registration, the
    // commands registered before it stay.
    Core::Status initialize(const AcBridge::HostServices& services) override;
    // Without an application the pane gets no endpoints.
    void mount(AcBridge::IBrowserPane& pane) override;
    void shutdown() override;

private:
    Core::Status inregistreaza(const AcBridge::HostServices& services);

    FabricaAplicatie fabrica_;
    std::unique_ptr<Application> aplicatie_;
};

std::unique_ptr<AcBridge::IAddOnDelegate> CreateAddOnDelegate();

}  // namespace QV::Addon

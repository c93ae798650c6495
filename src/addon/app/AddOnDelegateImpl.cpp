#include "addon/app/AddOnDelegateImpl.hpp"

#include <exception>

#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "addon/app/Application.hpp"
#include "addon/app/ComenziFereastra.hpp"
#include "addon/app/PacheteReguli.hpp"
#include "addon/features/ProjectFollowUp.hpp"
#include "addon/features/SyncCoordinator.hpp"
#include "addon/features/ValidationService.hpp"
#include "addon/net/UrcareService.hpp"
#include "addon/regulations/ComenziRegulament.hpp"
#include "addon/svc/ProjectService.hpp"
#include "addon/svc/RegistrarCuCopie.hpp"
#include "acbridge/pane/EndpointPane.hpp"
#include "addon/ui/InventarEndpoint.hpp"
#include "addon/ui/JsBridgeRouter.hpp"
#include "core/Limba.hpp"
#include "core/Setari.hpp"

namespace QV::Addon {

namespace {

// The project status the read commands start from: the identity, "ready" (the application is
// built), and "uat": the SIRUTA code of the UAT anchor, else of the compliance anchor.
Svc::StatusFn StareProiect(Application& aplicatie) {
    return [&aplicatie]() {
        nlohmann::json stare = Svc::ProjectIdentityJson(aplicatie.project());
        stare["ready"] = true;
        // An unreadable project object: the checks say so rather than "no rule pack pinned".
        if (auto ilizibil = aplicatie.project().pinsReadError()) {
            stare["ready"] = false;
            stare["pinsError"] = Svc::ProjectService::unreadableDataText() + ". " + ilizibil->message;
        }
        stare["uat"] = nullptr;
        if (auto ancora = aplicatie.project().uatAnchor(); ancora && *ancora && !(*ancora)->siruta.empty()) {
            stare["uat"] = {{"siruta", (*ancora)->siruta}, {"sursa", "ancora UAT"}};
        } else if (auto conformare = aplicatie.project().loadComplianceAnchor();
                   conformare && *conformare && !(*conformare)->siruta.empty()) {
            stare["uat"] = {{"siruta", (*conformare)->siruta}, {"sursa", "conformare"}};
        }
        return stare;
    };
}

}  // namespace

AddOnDelegateImpl::AddOnDelegateImpl()
    : AddOnDelegateImpl([](const AcBridge::HostServices& s) { return std::make_unique<Application>(s); }) {}

AddOnDelegateImpl::AddOnDelegateImpl(FabricaAplicatie fabrica) : fabrica_(std::move(fabrica)) {}

AddOnDelegateImpl::~AddOnDelegateImpl() { shutdown(); }

DelegateStatus AddOnDelegateImpl::status() const { return DelegateStatus{{}, {}, true}; }

Core::Status AddOnDelegateImpl::initialize(const AcBridge::HostServices& services) {
    Limba::Seteaza(Setari::LimbaSalvata() ? Limba::kEngleza : Limba::kRomana);
    constexpr const char* kWhere = "AddOnDelegateImpl::initialize";
    std::unique_ptr<Application> noua;
    try {
        noua = fabrica_(services);
    } catch (const std::exception& e) {
        return Core::fail(Core::ErrorCode::State, std::string("Application ctor threw: ") + e.what(), kWhere);
    } catch (...) {
        return Core::fail(Core::ErrorCode::State, "Application ctor threw", kWhere);
    }
    // The endpoint pane's routes point into the application being replaced.
    if (aplicatie_) AcBridge::EndpointPane::EmptyInstance();
    aplicatie_ = std::move(noua);
    return inregistreaza(services);
}

Core::Status AddOnDelegateImpl::inregistreaza(const AcBridge::HostServices& services) {
    if (!services.commands)
        return Core::fail(Core::ErrorCode::State, "host services table lacks commands",
                          "AddOnDelegateImpl::inregistreaza");
    Svc::RegistrarCuCopie copiere(*services.commands, std::set<std::string>{});
    // The upload commands take the application's upload service at each call.
    UrcareCurenta urcare = [this]() -> Svc::IUrcareGhid* { return aplicatie_ ? aplicatie_->urcare() : nullptr; };
    if (auto r = InregistreazaComenziFereastra(copiere, services, std::move(urcare)); !r) return r;
    // Read commands go to the host's own registrar: nothing keeps a copy of them.
    if (auto r = Svc::RegisterReadRegulation(*services.commands, aplicatie_->regulation(), aplicatie_->project()); !r)
        return r;
    if (!services.host)
        return Core::fail(Core::ErrorCode::State, "host services table lacks the host", "AddOnDelegateImpl::inregistreaza");
    // The "mdlpa" source of the check: a fresh tier-1 run of the plan, answered as its result.
    Svc::Tier1Fn tier1 = [app = aplicatie_.get()]() -> Core::Result<nlohmann::json> {
        auto run = app->validation().runTier1();
        if (!run) return std::unexpected(std::move(run.error()));
        return Svc::ValidationService::runResultJson(*run);
    };
    if (auto r = Svc::RegisterReadProjectChecks(*services.commands, StareProiect(*aplicatie_), aplicatie_->regulation(),
                                                std::move(tier1), aplicatie_->store(), RadaciniPacheteGazda(*services.host));
        !r)
        return r;
    if (!services.observers)
        return Core::fail(Core::ErrorCode::State, "host services table lacks observers", "AddOnDelegateImpl::inregistreaza");
    // From here on the host's notifications reach the sync coordinator.
    return aplicatie_->sync().startObservers(*services.observers);
}

void AddOnDelegateImpl::mount(AcBridge::IBrowserPane& pane) {
    if (!aplicatie_) return;
    aplicatie_->router().mount(pane);
    Ui::mountInventarEndpoint(pane, aplicatie_->inventar());
}

void AddOnDelegateImpl::shutdown() {
    if (aplicatie_) aplicatie_->sync().stopObservers();
    std::unique_ptr<Application> aplicatie = std::move(aplicatie_);
    // The native endpoint pane's routes point into this application: emptied first, so that a
    // call in between answers "E_NO_ENDPOINT" and a later application mounts its own.
    if (aplicatie) AcBridge::EndpointPane::EmptyInstance();
    aplicatie.reset();
}

std::unique_ptr<AcBridge::IAddOnDelegate> CreateAddOnDelegate() { return std::make_unique<AddOnDelegateImpl>(); }

}  // namespace QV::Addon

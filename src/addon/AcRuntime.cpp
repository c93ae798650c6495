#include "addon/AcRuntime.hpp"

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "acbridge/auth/LoopbackBrowserFlow.hpp"
#include "acbridge/auth/SodiumCipher.hpp"
#include "acbridge/common/AcHostImpl.hpp"
#include "acbridge/common/ElementStoreImpl.hpp"
#include "acbridge/common/detail/AddOnObjectStoreImpl.hpp"
#include "acbridge/common/detail/CommandRegistrarImpl.hpp"
#include "acbridge/common/detail/GeoRefImpl.hpp"
#include "acbridge/common/detail/MainThreadExecutorImpl.hpp"
#include "acbridge/common/detail/ObserverHubImpl.hpp"
#include "acbridge/editor/detail/ProjectEditorImpl.hpp"
#include "acbridge/inventory/detail/ProjectInventoryImpl.hpp"
#include "acbridge/pane/detail/AttributeFactoryImpl.hpp"
#include "acbridge/pane/detail/PaletteRegistryImpl.hpp"
#include "acbridge/properties/detail/PropertyReaderImpl.hpp"
#include "acbridge/properties/detail/PropertyWriterImpl.hpp"
#include "acbridge/urcare/SursaUrcareImpl.hpp"
#include "acbridge/web/CurlHttpClient.hpp"
#include "addon/Intrare.hpp"
#include "addon/Palete.hpp"
#include "addon/dialogs/ImportDialog.hpp"
#include "addon/dialogs/IndicatoriDialog.hpp"
#include "addon/dialogs/PredareAsistent.hpp"
#include "addon/net/FurnizorTokenuri.hpp"
#include "addon/net/IdentityHttpClient.hpp"
#include "addon/ui/JsBridgeRouter.hpp"
#include "addon/update/ActualizareFereastra.hpp"
#include "api/Host.hpp"
#include "core/Ceas.hpp"
#include "core/Dosare.hpp"
#include "core/Setari.hpp"

namespace QV::Addon {

namespace {

AcBridge::detail::ObserverHooks observerHooks() {
    AcBridge::detail::ObserverHooks h;
    h.emitBareEvent = [](std::string_view name) { AcBridge::QVPalette::EmitBareEvent(std::string(name).c_str()); };
    h.selectionChanged.push_back([] { AcBridge::IndicatoriController::SelectiaSaSchimbat(); });
    return h;
}

AcBridge::detail::PaletteHooks paletteHooks() {
    AcBridge::detail::PaletteHooks h;
    h.emitEvent = [](const char* name, const std::string& payload) { AcBridge::QVPalette::EmitEvent(name, payload); };
    h.indicatoriPlanulSaSchimbat = [] { AcBridge::IndicatoriController::PlanulSaSchimbat(); };
    return h;
}

// The provider calls this from its own thread, possibly before the runtime has finished building:
// it needs nothing but the executor, built before the provider and destroyed after it.
void anuntaAutentificarea(AcBridge::detail::EventLoopExecutor& executor) {
    executor.post([] { AcBridge::QVPalette::EmitBareEvent("gisAuthChanged"); });
}

// Every account status answer goes to the update check, which shows its window when the answer
// offers a newer version; an answer that is not JSON offers nothing.
void predaStatusulContului(const std::string& corp) {
    auto raspuns = nlohmann::json::parse(corp, nullptr, false);
    if (!raspuns.is_discarded()) AcBridge::ActualizareController::LaStatusulContului(raspuns);
}

// The sign-in's folder in the data root: the sealing key, the sealed tokens, the machine identifier.
std::filesystem::path dosarAutentificare() { return Dosare::Radacina() / "autentificare"; }

// The sign-in addresses are settings of the "web" object; without them sign-in says it is not set up.
Core::GisApi::SetariCont setariCont() {
    Core::GisApi::SetariCont s;
    s.adresaAutentificare = Setari::AdresaWeb("autentificare", "");
    s.adresaToken = Setari::AdresaWeb("token", "");
    s.adresaStareCont = Setari::AdresaWeb("stareCont", "");
    s.dosar = dosarAutentificare();
    return s;
}

}  // namespace

// Members in construction order; C++ destroys them in reverse, which is the order tear-down needs
// (the executor's queue goes before the services its tasks may use).
struct AcRuntime::Membri {
    explicit Membri(Host::Host& host)
        : acHost(host),
          elements(host),
          observers(host, observerHooks()),
          geoRef(host,
                 [this](const AcBridge::GeoAnchor& a, double altitude) {
                     return acHost.applyCoordDimDefaults(a.east, a.north, altitude, nullptr);
                 }),
          palettes(paletteHooks()),
          addOnObjects(host),
          propertyWriter(host),
          propertyReader(host),
          inventory(host),
          editor(acHost, host),
          commands(host, {}),
          executor(host.loop()),
          cipher(dosarAutentificare() / "cheie"),
          // The flow is the next member: only its address is taken here, it is used once a sign-in starts.
          tokens(cipher, http, &browserAuth, setariCont(), [this] { anuntaAutentificarea(executor); },
                 predaStatusulContului),
          uploadSource(host) {}

    AcBridge::detail::AcHostImpl acHost;
    AcBridge::detail::ElementStoreImpl elements;
    AcBridge::detail::ObserverHubImpl observers;
    AcBridge::detail::GeoRefImpl geoRef;
    AcBridge::detail::PaletteRegistryImpl palettes;
    AcBridge::detail::AttributeFactoryImpl attributes;
    AcBridge::detail::AddOnObjectStoreImpl addOnObjects;
    AcBridge::detail::PropertyWriterImpl propertyWriter;
    AcBridge::detail::PropertyReaderImpl propertyReader;
    AcBridge::detail::ProjectInventoryImpl inventory;
    AcBridge::detail::ProjectEditorImpl editor;
    AcBridge::detail::CommandRegistrarImpl commands;
    AcBridge::detail::GsProcessRunner processes;
    AcBridge::detail::EventLoopExecutor executor;
    AcBridge::CurlHttpClient http;
    AcBridge::SodiumCipher cipher;
    // Goes before the flow's thread and the executor it posts its changes to.
    Core::GisApi::FurnizorTokenuri tokens;
    // Goes first: a wait still running ends, and its completion finds the provider still there.
    AcBridge::LoopbackBrowserFlow browserAuth;
    AcBridge::SursaUrcareImpl uploadSource;
};

AcRuntime::AcRuntime(Host::Host& host) : m_(std::make_unique<Membri>(host)) {
    // Event times follow the host's clock, which tests freeze and move.
    Ceas::SeteazaSursa([&host] { return host.test().clock().steadyNanos(); });
    services_.host = &m_->acHost;
    services_.elements = &m_->elements;
    services_.observers = &m_->observers;
    services_.geoRef = &m_->geoRef;
    services_.palettes = &m_->palettes;
    services_.attributes = &m_->attributes;
    services_.addOnObjects = &m_->addOnObjects;
    services_.propertyWriter = &m_->propertyWriter;
    services_.propertyReader = &m_->propertyReader;
    services_.inventory = &m_->inventory;
    services_.editor = &m_->editor;
    services_.commands = &m_->commands;
    services_.processes = &m_->processes;
    services_.mainThread = &m_->executor;
    services_.httpClient = &m_->http;
    services_.tokens = &m_->tokens;
    services_.browserAuth = &m_->browserAuth;
    services_.uploadSource = &m_->uploadSource;
    services_.predareAsistent = &AcBridge::PredareAsistentImpl::Instanta();
    services_.importAsistent = &AcBridge::ImportAsistentImpl::Instanta();
}

AcRuntime::~AcRuntime() { Ceas::SeteazaSursa({}); }

AcBridge::detail::EventLoopExecutor& AcRuntime::executor() { return m_->executor; }

void AcRuntime::OnAuthChanged() { anuntaAutentificarea(m_->executor); }

AcBridge::AccesGisApi AcRuntime::accesGisApi() {
    AcBridge::AccesGisApi acces;
    acces.baza = GisApiBaseUrl(false, {});
    acces.token = m_->tokens.accessToken();
    acces.masina = m_->tokens.machineText();
    acces.antete = Core::GisApi::IdentityHeaders(Ui::kVersiuneAddOn, Core::GisApi::PlatformName(),
                                                 m_->acHost.hostInfo().mainVersion, 0);
    return acces;
}

AcBridge::AccesGisApi AccesGisApiCurent() {
    AcRuntime* runtime = Runtime();
    return runtime ? runtime->accesGisApi() : AcBridge::AccesGisApi{};
}

std::string GisApiBaseUrl(bool permiteMediul, const CititorMediu& citeste) {
    return EnvSauImplicit(Setari::CitesteAdreseWeb().gisApi, "QUORVIA__GISAPI_BASE", permiteMediul, citeste);
}

std::string EnvSauImplicit(std::string_view implicit, std::string_view variabila, bool permiteMediul,
                           const CititorMediu& citeste) {
    if (permiteMediul && citeste) {
        if (auto v = citeste(variabila); v && !v->empty()) return *v;
    }
    return std::string(implicit);
}

}  // namespace QV::Addon

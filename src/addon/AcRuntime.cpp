#include "addon/AcRuntime.hpp"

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
#include "addon/Palete.hpp"
#include "addon/dialogs/ImportDialog.hpp"
#include "api/Host.hpp"
#include "core/Ceas.hpp"

namespace QV::Addon {

namespace {

AcBridge::detail::ObserverHooks observerHooks() {
    AcBridge::detail::ObserverHooks h;
    h.emitBareEvent = [](std::string_view name) { AcBridge::QVPalette::EmitBareEvent(std::string(name).c_str()); };
    return h;
}

AcBridge::detail::PaletteHooks paletteHooks() {
    AcBridge::detail::PaletteHooks h;
    h.emitEvent = [](const char* name, const std::string& payload) { AcBridge::QVPalette::EmitEvent(name, payload); };
    return h;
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
          executor(host.loop()) {}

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
    services_.importAsistent = &AcBridge::ImportAsistentImpl::Instanta();
}

AcRuntime::~AcRuntime() { Ceas::SeteazaSursa({}); }

AcBridge::detail::EventLoopExecutor& AcRuntime::executor() { return m_->executor; }

void AcRuntime::OnAuthChanged() {
    m_->executor.post([] { AcBridge::QVPalette::EmitBareEvent("gisAuthChanged"); });
}

std::string EnvSauImplicit(std::string_view implicit, std::string_view variabila, bool permiteMediul,
                           const CititorMediu& citeste) {
    if (permiteMediul && citeste) {
        if (auto v = citeste(variabila); v && !v->empty()) return *v;
    }
    return std::string(implicit);
}

}  // namespace QV::Addon

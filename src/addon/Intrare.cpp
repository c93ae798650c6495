#include "addon/Intrare.hpp"

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "acbridge/common/AcHostPalettes.hpp"
#include "acbridge/common/FirulPrincipal.hpp"
#include "acbridge/common/HostErrors.hpp"
#include "acbridge/common/StatusCommands.hpp"
#include "acbridge/common/detail/MainThreadExecutorImpl.hpp"
#include "acbridge/pane/EndpointPane.hpp"
#include "addon/AcRuntime.hpp"
#include "addon/AddOnDelegate.hpp"
#include "addon/EnsureGeosLoaded.hpp"
#include "addon/Ferestre.hpp"
#include "addon/Gazda.hpp"
#include "addon/Meniuri.hpp"
#include "addon/PaletaToolbar.hpp"
#include "addon/Palete.hpp"
#include "addon/Resurse.hpp"
#include "addon/dialogs/PredareDialog.hpp"
#include "addon/TabelUnelte.hpp"
#include "addon/dialogs/ExportDialog.hpp"
#include "addon/dialogs/ImportDialog.hpp"
#include "addon/dialogs/RaportController.hpp"
#include "addon/dialogs/RaportDialog.hpp"
#include "addon/dialogs/IndicatoriDialog.hpp"
#include "addon/ToolbarTinte.hpp"
#include "addon/ui/JsBridgeRouter.hpp"
#include "addon/update/ActualizareFereastra.hpp"
#include "addon/update/ActualizareFlux.hpp"
#include "api/Host.hpp"
#include "core/Dosare.hpp"
#include "core/Limba.hpp"
#include "core/Log.hpp"
#include "core/Uuid.hpp"

namespace QV::Addon {

namespace {

constexpr std::string_view kBoundary = "acbridge.boundary";
constexpr std::int32_t kGeneral = AcBridge::kHostGeneralError;

std::unique_ptr<AcRuntime> gRuntime;
std::unique_ptr<AcBridge::IAddOnDelegate> gDelegate;
FabricaDelegat gFabrica;

// The executor through which the update window's poster posts, while the runtime exists. The
// poster runs on any thread (the account status arrives on the sign-in's own), so the executor is
// read under a lock; after the runtime is gone the task is dropped.
std::mutex gMutexPostareActualizare;
Core::Threads::IMainThreadExecutor* gExecutorActualizare = nullptr;

void puneExecutorulActualizarii(Core::Threads::IMainThreadExecutor* executor) {
    std::lock_guard lock(gMutexPostareActualizare);
    gExecutorActualizare = executor;
}

void posteazaActualizarea(AcBridge::Sarcina sarcina) {
    std::lock_guard lock(gMutexPostareActualizare);
    if (gExecutorActualizare) gExecutorActualizare->post(std::move(sarcina));
}

std::int32_t laGranita(const std::exception* e) {
    Log::error(kBoundary, e ? std::string_view(e->what()) : std::string_view("non-std exception at ACAPI boundary"));
    return kGeneral;
}

// A Core::Error from a host refusal carries the host's code; anything else is the general error.
std::int32_t codGazda(const Core::Error& e) {
    if (e.nativeCode && *e.nativeCode != 0) return *e.nativeCode;
    return AcBridge::ToAcapiCode(e);
}

void copiaza(char* destinatie, std::size_t marime, const std::string& text) {
    const std::size_t n = std::min(marime - 1, text.size());
    std::memcpy(destinatie, text.data(), n);
    destinatie[n] = '\0';
}

struct FereastraOptionala {
    const IdentitateFereastra* fereastra;
    std::int32_t kind;   // IsToolEnabled's kind; -1: tool `tool` must be in the build
    std::int32_t tool;
};

Host::Code inregistreazaFerestrele() {
    using namespace Fereastra;
    if (Host::Code c = AcBridge::QVPalette::Register()) return c;
    if (Host::Code c = AcBridge::QVToolbarPalette::Register()) return c;
    if (Host::Code c = AcBridge::QVSurfacePalette::Register()) return c;
    if (Host::Code c = InregistreazaFereastra(ParcelaDialog)) return c;
    if (Host::Code c = AcBridge::ExportDialog::Inregistreaza()) return c;
    if (Host::Code c = AcBridge::ImportDialog::Inregistreaza()) return c;
    if (Host::Code c = AcBridge::RaportDialog::Inregistreaza()) return c;
    const FereastraOptionala optionale[] = {
        {&SpuneDialog, 0, 0},           {&PredareDialog, 1, 0},  {&TraseuDialog, 2, 0},
        {&ProfilFereastra, 3, 0},       {&TraseuPaletaMicaDialog, 4, 0}, {&GhidDialog, 5, 0},
        {&GhidBulaDialog, 6, 0},        {&RandareDialog, 7, 0},  {&AsistentDialog, 8, 0},
        {&ZoneLiniiDialog, -1, 12},     {&SemnareDialog, -1, 13},
    };
    for (const auto& o : optionale) {
        const bool inBuild = o.kind >= 0 ? IsToolEnabled(o.kind) : UnealtaInBuild(o.tool);
        if (!inBuild) continue;
        // The hand-over palette registers itself, with its own answers to the host's messages.
        if (o.fereastra == &PredareDialog) {
            if (Host::Code c = AcBridge::PredareDialog::Inregistreaza()) return c;
            continue;
        }
        if (Host::Code c = InregistreazaFereastra(*o.fereastra)) return c;
    }
    return Host::kOk;
}

void desfiinteazaFerestrele() {
    using namespace Fereastra;
    AcBridge::QVPalette::Unregister();
    AcBridge::QVToolbarPalette::Unregister();
    AcBridge::QVSurfacePalette::Unregister();
    for (const IdentitateFereastra* f : {&ParcelaDialog, &SpuneDialog})
        DesfiinteazaFereastra(*f);
    AcBridge::ExportDialog::Desfiinteaza();
    AcBridge::IndicatoriDialog::Desfiinteaza();
    // Waits for a feedback send in flight: its thread runs code of this library.
    AcBridge::RaportDialog::Desfiinteaza();
    AcBridge::PredareDialog::Desfiinteaza();
    for (const IdentitateFereastra* f : {&ProfilFereastra, &TraseuPaletaMicaDialog, &GhidBulaDialog, &GhidDialog, &TraseuDialog})
        DesfiinteazaFereastra(*f);
    AcBridge::ImportDialog::Desfiinteaza();
    // The windows of the features that own threads go down after them: render, assistant, zones
    // and lines, signing.
    for (const IdentitateFereastra* f : {&RandareDialog, &AsistentDialog, &ZoneLiniiDialog, &SemnareDialog})
        DesfiinteazaFereastra(*f);
}

// The first start shows the toolbar once; the marker is written first, so that a start that
// fails later still never shows it again.
void introducereToolbar() {
    namespace fs = std::filesystem;
    const fs::path marker = Dosare::Radacina() / "toolbar-intro.marker";
    std::error_code ec;
    const fs::file_status st = fs::status(marker, ec);
    const bool negasit = st.type() == fs::file_type::not_found;
    if (!negasit) {
        if (!ec) return;  // it exists (as a file or anything else)
        if (ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory &&
            ec != std::errc::filename_too_long && ec != std::errc::invalid_argument)
            return;
    }
    fs::create_directories(marker.parent_path(), ec);
    std::ofstream out(marker, std::ios::binary | std::ios::trunc);
    if (!out.is_open()) return;
    out << "shown\n";
    out.close();
    if (gRuntime) gRuntime->executor().post([] { AcBridge::QVToolbarPalette::Show(); });
}

// The host interface opens the add-on's own windows through this registry; the entries point at
// code of this library, so they are cleared before it can be unloaded.
void puneFerestreleGazdei() {
    AcBridge::FerestreAddOn& f = AcBridge::Ferestre();
    f.paletaOpenAt = [](std::string_view ruta) { AcBridge::QVPalette::OpenAt(ruta); };
    f.toolbarOpen = [] { AcBridge::QVToolbarPalette::Toggle(); };
    f.toolbarSetStatus = [](std::uint8_t status) { AcBridge::QVToolbarPalette::SetStatus(status); };
    f.toolbarSetItemsEnabled = [](bool enabled) { AcBridge::QVToolbarPalette::SetItemsEnabled(enabled); };
    f.toolbarSetMark = [](std::uint8_t mark) { AcBridge::QVToolbarPalette::SetMark(mark != 0); };
    f.suprafataOpenAt = [](std::string_view ruta) { AcBridge::QVSurfacePalette::OpenAt(ruta); };
    f.suprafataClose = [] { AcBridge::QVSurfacePalette::Close(); };
    f.importDeschideCuFisier = [](std::string_view fisier) { AcBridge::ImportDialog::DeschideCuFisier(fisier); };
    f.exportRun = [] { AcBridge::ExportController::Run(); };
    AcBridge::TinteleToolbarului().exportPaleta = [] { AcBridge::ExportController::Run(); };
    AcBridge::TinteleToolbarului().importFisier = [](const std::filesystem::path& fisier) {
        AcBridge::ImportDialog::DeschideCuFisier(fisier.string());
    };
}

void puneCarligeleDeMontare() {
    auto monteaza = [](AcBridge::IBrowserPane& pane) {
        if (AcBridge::IAddOnDelegate* d = GetAddOnDelegate()) d->mount(pane);
    };
    AcBridge::QVPalette::SetMountHook(monteaza);
    AcBridge::QVSurfacePalette::SetMountHook(monteaza);
    AcBridge::EndpointPane::SetMountHook(monteaza);
}

std::int32_t initializeaza() {
    if (!AcBridge::EnsureGeosLoaded()) return kGeneral;
    Host::Host* gazda = Gazda();
    if (!gazda) return kGeneral;
    AcBridge::RetineFirulPrincipal();

    for (std::int32_t meniu : MeniurileBuildului()) {
        Host::Code c = gazda->windows().installMenuHandler(
            meniu, [](std::int32_t resursa, std::int32_t) { return MenuCommandHandler(resursa); });
        if (c != Host::kOk) return c;
    }

    if (Host::Code c = inregistreazaFerestrele()) return c;
    puneCarligeleDeMontare();
    puneFerestreleGazdei();

    if (auto s = AcBridge::registerAsistentCineCommand(*gazda, [] { return AmprentaInstantei(); }); !s)
        return codGazda(s.error());
    if (auto s = AcBridge::registerFilmCadreCommand(*gazda, {}); !s) return codGazda(s.error());

    if (Host::Code c = gazda->loop().installWakeHandler(std::string(AcBridge::detail::kWakeService),
                                                        AcBridge::detail::kWakeVersion,
                                                        [](std::int32_t p) { return ModulCommandHandler(p); }))
        return c;

    AcBridge::QVPalette::SetExecutor(nullptr);
    AcBridge::QVSurfacePalette::SetExecutor(nullptr);
    puneExecutorulActualizarii(nullptr);
    gRuntime.reset();
    gRuntime = std::make_unique<AcRuntime>(*gazda);
    AcBridge::QVPalette::SetExecutor(&gRuntime->executor());
    AcBridge::QVSurfacePalette::SetExecutor(&gRuntime->executor());
    puneExecutorulActualizarii(&gRuntime->executor());
    AcBridge::ActualizareController::SeteazaHook(posteazaActualizarea);
    // The feedback palette's sends come back through the same poster.
    AcBridge::RaportController::SeteazaHook(posteazaActualizarea);
    // The indicators palette defers its refreshes through the same poster.
    AcBridge::IndicatoriController::SeteazaHook(posteazaActualizarea);

    introducereToolbar();

    std::int32_t raspuns = Host::kOk;
    if (AcBridge::IAddOnDelegate* d = GetAddOnDelegate()) {
        if (auto s = d->initialize(gRuntime->services()); !s) raspuns = AcBridge::ToAcapiCode(s.error());
    }
    // The delegate sets the saved language before anything can fail in it: the menus follow that
    // language even when the rest of its start-up failed.
    if (Limba::Curenta() == Limba::kEngleza) LocalizeMenuTexts();
    return raspuns;
}

}  // namespace

void SeteazaFabricaDelegat(FabricaDelegat fabrica) { gFabrica = std::move(fabrica); }

AcRuntime* Runtime() { return gRuntime.get(); }

AcBridge::IAddOnDelegate* GetAddOnDelegate() {
    if (!gDelegate && gFabrica) gDelegate = gFabrica();
    return gDelegate.get();
}

const std::string& AmprentaInstantei() {
    static const std::string amprenta = [] {
        std::string s = Core::Uuid::random().toString();
        std::erase(s, '-');
        return s;
    }();
    return amprenta;
}

std::int32_t CheckEnvironment(QvAddOnEnvironment* environment) {
    try {
        if (!AcBridge::EnsureGeosLoaded()) return Host::Abi::kDoNotLoad;
        if (environment) {
            copiaza(environment->name, sizeof environment->name, TextResursa(kResursaDescriere, 1).value_or(""));
            copiaza(environment->description, sizeof environment->description,
                    TextResursa(kResursaDescriere, 2).value_or(""));
        }
        return Host::Abi::kPreloaded;
    } catch (...) {
        return Host::Abi::kDoNotLoad;
    }
}

std::int32_t RegisterInterface() {
    try {
        Host::Host* gazda = Gazda();
        if (!gazda) return kGeneral;
        for (std::int32_t meniu : MeniurileBuildului()) {
            std::vector<std::string> texte;
            for (const std::string& t : ListaResursa(meniu)) texte.push_back(TextAfisatMeniu(t));
            if (Host::Code c = gazda->windows().registerMenu(meniu, std::move(texte), {})) return c;
        }
        if (Host::Code c = gazda->loop().installWakeHandler(std::string(AcBridge::detail::kWakeService),
                                                            AcBridge::detail::kWakeVersion,
                                                            [](std::int32_t) { return Host::kOk; }))
            return c;
        gDelegate.reset();
        return Host::kOk;
    } catch (const std::exception& e) {
        return laGranita(&e);
    } catch (...) {
        return laGranita(nullptr);
    }
}

std::int32_t Initialize() {
    try {
        return initializeaza();
    } catch (const std::exception& e) {
        return laGranita(&e);
    } catch (...) {
        return laGranita(nullptr);
    }
}

std::int32_t FreeData() {
    try {
        desfiinteazaFerestrele();
        // A running installer download stops before the code it runs is unloaded; the update
        // window's poster stays and drops what comes after the runtime.
        AcBridge::ActualizareController::Desfiinteaza();
        AcBridge::OpresteActualizarea();
        // The pane's routes, its hook and the route-scene provider all point into this library.
        AcBridge::EndpointPane::EmptyInstance();
        AcBridge::EndpointPane::SetMountHook({});
        Ui::SetRouteSceneProvider({});
        AcBridge::Ferestre() = {};
        AcBridge::TinteleToolbarului() = {};
        if (gDelegate) {
            gDelegate->shutdown();
            gDelegate.reset();
        }
        puneExecutorulActualizarii(nullptr);
        gRuntime.reset();
        return Host::kOk;
    } catch (const std::exception& e) {
        return laGranita(&e);
    } catch (...) {
        return laGranita(nullptr);
    }
}

std::int32_t ModulCommandHandler(std::int32_t) {
    try {
        if (gRuntime) gRuntime->executor().drain();
        return Host::kOk;
    } catch (const std::exception& e) {
        return laGranita(&e);
    } catch (...) {
        return laGranita(nullptr);
    }
}

}  // namespace QV::Addon

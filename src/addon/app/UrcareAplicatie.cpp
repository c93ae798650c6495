#include "addon/app/UrcareAplicatie.hpp"

#include <atomic>
#include <ctime>

#include <nlohmann/json.hpp>

#include "acbridge/common/IAcHost.hpp"
#include "acbridge/pane/IPaletteHost.hpp"
#include "addon/HostServices.hpp"
#include "addon/net/Autentificare.hpp"
#include "addon/net/NimbaraClient.hpp"
#include "addon/net/PlanuriClient.hpp"
#include "addon/net/UrcareService.hpp"
#include "addon/features/ValidationService.hpp"
#include "addon/ui/JsBridgeRouter.hpp"
#include "core/Setari.hpp"
#include "export/PlanElements.hpp"
#include "store/ReadSnapshot.hpp"
#include "store/WorkingStore.hpp"

namespace QV::Addon {

namespace {

std::string oraLocala() {
    const std::time_t acum = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&acum, &local)) return {};
    char text[8] = {};
    return std::strftime(text, sizeof text, "%H:%M", &local) ? std::string(text) : std::string();
}

}  // namespace

Core::Result<std::map<std::string, Core::Nimbara::ElementUrcare>> CitesteElementelePlanului(
    Store::WorkingStore& store, const std::map<std::string, std::vector<std::string>>& texte) {
    if (!store.isOpen()) return Core::fail(Core::ErrorCode::NotFound, "depozitul nu e deschis", "urcare");
    std::vector<Core::Export::Symbology::LayerFeatures> straturi;
    {
        const Store::ReadSnapshot instantaneu = Store::ReadSnapshot::open(store.databasePath());
        if (!instantaneu.isOpen())
            return Core::fail(Core::ErrorCode::NotFound, "depozitul nu se citeste", "urcare");
        for (const std::string& strat : Core::Export::Symbology::defaults()) {
            auto randuri = instantaneu.authoredFeatures(strat);
            if (!randuri) return std::unexpected(std::move(randuri.error()));
            straturi.push_back({strat, std::move(*randuri)});
        }
    }
    return Core::Export::Symbology::load(straturi, texte);
}

std::unique_ptr<Svc::UrcareService> FaUrcarea(const AcBridge::HostServices& services, Svc::ProjectService& proiect,
                                              Svc::ValidationService& validare, Store::WorkingStore& store,
                                              Ui::JsBridgeRouter& router) {
    if (!services.uploadSource) return nullptr;

    Svc::UrcareService::Config c;
    c.executor = services.mainThread;
    c.sursa = services.uploadSource;
    c.proiect = &proiect;
    c.obiecte = services.addOnObjects;
    c.stareValidare = [&validare] { return validare.statusJson(); };
    c.citesteElementele = [&store](const std::map<std::string, std::vector<std::string>>& texte) {
        return CitesteElementelePlanului(store, texte);
    };
    // The router's clients: a plans client with the current access token (none while nobody is signed
    // in), a platform client that gets only its ticket; both give up when the service is destroyed.
    c.clientPlanuri = [&router](const std::atomic<bool>* anulare) { return router.plansClient(anulare); };
    c.ceas = oraLocala;
    c.cheieMica = true;
    c.unitateMs = 1000;
    c.clientNimbara = [&router](const std::string& adresa, const std::atomic<bool>* anulare) {
        return router.platformClient(adresa, anulare);
    };
    c.cereValidare = [&validare] { validare.noteChange(); };
    auto urcare = std::make_unique<Svc::UrcareService>(std::move(c));

    urcare->puneAscultator([host = services.host, palettes = services.palettes](const Core::Nimbara::StareUrcare& s) {
        if (host) host->setToolbarMark(s.fel == Core::Nimbara::StareUrcare::Stare::Intrebare ? 1 : 0);
        if (palettes) palettes->notifyUploadChanged();
    });
    return urcare;
}

}  // namespace QV::Addon

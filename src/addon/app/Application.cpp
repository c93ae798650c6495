#include "addon/app/Application.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "acbridge/common/GeoRef.hpp"
#include "acbridge/common/IAcHost.hpp"
#include "acbridge/common/WideText.hpp"
#include "acbridge/pane/IPaletteHost.hpp"
#include "addon/app/PacheteReguli.hpp"
#include "addon/app/UrcareAplicatie.hpp"
#include "addon/coverage/AcoperireService.hpp"
#include "addon/export/BilantPastrat.hpp"
#include "addon/export/AttachmentService.hpp"
#include "addon/export/ExportService.hpp"
#include "addon/features/CalcSyncService.hpp"
#include "addon/features/FeatureService.hpp"
#include "addon/features/GeometryOpsService.hpp"
#include "addon/features/JournalService.hpp"
#include "addon/features/ProjectFollowUp.hpp"
#include "addon/features/ReconcileService.hpp"
#include "addon/features/RegulationService.hpp"
#include "addon/features/SyncCoordinator.hpp"
#include "addon/features/UtrAdoptService.hpp"
#include "addon/features/ValidationService.hpp"
#include "addon/import/ElementMaterializer.hpp"
#include "addon/import/ImportService.hpp"
#include "addon/net/Autentificare.hpp"
#include "addon/net/UrcareService.hpp"
#include "addon/svc/ProjectService.hpp"
#include "addon/ui/JsBridgeRouter.hpp"
#include "addon/ui/PachetFixat.hpp"
#include "addon/validation/InventarService.hpp"
#include "core/Ceas.hpp"
#include "core/Dosare.hpp"
#include "import/CoordTransformer.hpp"
#include "import/ProjSearchPath.hpp"
#include "rules/ExecutorRegistry.hpp"
#include "rules/PackResolver.hpp"
#include "rules/RuleRunner.hpp"
#include "rules/RunScope.hpp"
#include "store/Calc.hpp"
#include "store/Journal.hpp"
#include "store/WorkerPool.hpp"
#include "store/WorkingStore.hpp"

namespace QV::Addon {

namespace {

namespace fs = std::filesystem;

const AcBridge::HostServices& verificate(const AcBridge::HostServices& s) {
    auto cere = [](const void* p, const char* camp) {
        if (!p) throw std::invalid_argument(std::string("host services table lacks ") + camp);
    };
    cere(s.host, "host");
    cere(s.elements, "elements");
    cere(s.geoRef, "geoRef");
    cere(s.addOnObjects, "addOnObjects");
    cere(s.propertyReader, "propertyReader");
    cere(s.propertyWriter, "propertyWriter");
    cere(s.mainThread, "mainThread");
    return s;
}

std::optional<std::string> dinMediu(std::string_view nume) {
    const char* v = std::getenv(std::string(nume).c_str());
    if (!v) return std::nullopt;
    return std::string(v);
}

// The shipped PROJ data become PROJ's and GDAL's only search path. Without a proj.db there
// the libraries keep their own defaults: an empty search path would make every later
// reprojection fail.
void puneDateleProj(const AcBridge::IAcHost& host) {
    const std::wstring modul = host.addOnPath();
    if (modul.empty()) return;
    const fs::path dosar = Dosare::ResurseleModulului(fs::path(AcBridge::Utf8DinWide(modul))) / "proj-data";
    std::error_code ec;
    if (!fs::is_regular_file(dosar / "proj.db", ec)) return;
    Core::Geom::setProjDataDir(dosar);
    Core::Import::setGdalProjSearchPath(dosar);
}

// Each reprojection function owns its transformer: PROJ contexts are not shared between
// callers that may run at different times on different threads.
Core::Geom::ReprojectFn reproiectareCuTransformatorPropriu() {
    auto t = std::make_shared<Core::Geom::CoordTransformer>();
    return [t](Core::Geom::Geometry& g, std::string_view sursa, std::string_view tinta) {
        return t->transform(g, sursa, tinta);
    };
}

// The plan type text of a pinned pack, resolved and verified anew; empty when it cannot be.
Svc::BilantTeritorialService::TipPlanPachet TipPlanDinPachet(const AcBridge::IAcHost& host) {
    return [&host](const std::string& id) -> std::string {
        auto pack = Rules::PackResolver::resolve(RadaciniPacheteGazda(host), id);
        if (!pack || !*pack) return {};
        return std::string(Rules::planTypeText(static_cast<std::int32_t>((*pack)->planType)));
    };
}

}  // namespace

struct Application::Membri {
    explicit Membri(const AcBridge::HostServices& s)
        : services(verificate(s)), pool(2), runScope{registry, store, pool}, ruleRunner(registry, store) {
        puneDateleProj(*services.host);
        journalService = std::make_unique<Svc::JournalService>(journal, *services.addOnObjects);
        project = std::make_unique<Svc::ProjectService>(*services.addOnObjects, *services.geoRef);
        // Pinned pack ids follow the replacements of the packs installed now.
        project->setPackIdResolver(RezolvitorIdPachet(*services.host));
        // Attachment service 1: the validation service reads the UAT anchor through it.
        attachments1 = std::make_unique<Svc::AttachmentService>(*services.addOnObjects, dosarAtasamente());
        validation = std::make_unique<Svc::ValidationService>(
            *services.host, ruleRunner, registry, store, services.processes, *project, services.addOnObjects,
            *services.mainThread, [this] { return attachments1->readUatAnchor(); }, pool);
        validation->setRunCallbacks(
            [this] {
                if (services.palettes) services.palettes->emit("validationProgress", R"({"running":true})");
            },
            [this](const Svc::Tier1Summary* summary) {
                // The coverage analysis runs after a run that kept a result; one that ended without
                // a summary never reaches it, so the coverage service stops waiting for it.
                if (acoperire) {
                    auto cursor = validation->currentCursor();
                    acoperire->rulareTerminata(summary != nullptr,
                                               cursor ? std::optional<std::uint64_t>(*cursor) : std::nullopt);
                }
                if (!services.palettes) return;
                if (!summary) {
                    services.palettes->emit("validationProgress", R"({"running":false})");
                    return;
                }
                nlohmann::json payload = {{"validation", Svc::ValidationService::runResultJson(*summary)}};
                services.palettes->emit("validationFinished", payload.dump());
                services.palettes->notifyValidationFinished();
            });
        sync = std::make_unique<Svc::SyncCoordinator>(*services.elements, *services.host, *services.geoRef,
                                                      *services.propertyReader, store, calc, *validation,
                                                      *journalService, *project, *services.mainThread, pool);
        sync->setOnFlushed([this] { noticeSyncState(); });
        validation->beforeTier1 = [this] {
            sync->flushOwnChanges();
            if (followUp) followUp->refreshRegulation("verificare");
        };

        auto markChanged = [this](const AcBridge::AcGuid& element, AcBridge::ElementEventCause cause) {
            this->markChanged(element, cause);
        };
        auto attachScan = [this] { sync->requestAttachScan(); };
        auto pins = [this] { return project->loadPins(); };
        features = std::make_unique<Svc::FeatureService>(
            *services.elements, *services.host, *services.geoRef, store, *journalService, *services.propertyWriter,
            markChanged, attachScan, IncarcatorSchemaSablon(pins, *services.host));
        features->setLocalityFallback(Svc::FeatureService::LocalitateDinPini(pins));
        regulation = std::make_unique<Svc::RegulationService>(*services.addOnObjects, *journalService, store);
        regulation->onChanged = [this] { noticeSyncState(); };
        geometryOps = std::make_unique<Svc::GeometryOpsService>(
            *services.elements, *services.host, *services.propertyWriter, *regulation, markChanged, attachScan,
            [this] { return validation->zoneTypeResolver(); });
        utrAdopt = std::make_unique<Svc::UtrAdoptService>(store, *services.elements, *services.geoRef, *geometryOps);
        // Attachment service 2: the router's.
        attachments2 = std::make_unique<Svc::AttachmentService>(*services.addOnObjects, dosarAtasamente());
        calcSync = std::make_unique<Svc::CalcSyncService>(*services.elements, *services.host,
                                                          *services.propertyWriter, store, calc, *journalService);
        reconcile = std::make_unique<Svc::ReconcileService>(*services.elements, store, *sync, *journalService);
        followUp = std::make_unique<Svc::ProjectFollowUp>(Svc::ProjectFollowUp::Callables{
            [this] { return project->hasProjectObject(); },
            [this] { return sync->openStores(); },
            [this] { return reconcile->reconcile(); },
            [this] { return regulation->remirrorAllQuiet(); },
            [this] {
                validation->setNeedFullRun(true);
                validation->setResultStale(true);
                noticeSyncState();
            }});
        // The follow-up gets the project events the coordinator posts (it has reset itself for a
        // new or opened project by then), and every flush that followed an undo or redo.
        sync->setProjectEventObserver([this](AcBridge::ProjectEvent event) {
            followUp->onProjectEvent(event);
            // A project that pins no rule pack gets the best installed pack with a template when it
            // opens; best effort, as before an import or an export (no pack installed, or a project
            // object that cannot be written, leaves it be). After the follow-up, which leaves a
            // project it does not know yet alone; the next background run reads the pin.
            if (event == AcBridge::ProjectEvent::NewProject || event == AcBridge::ProjectEvent::Opened)
                (void)Ui::ensureRulepackPinned(*services.host, *project);
            if (urcare) urcare->laEvenimentProiect(event);
        });
        sync->setOnModelChanged([this] { followUp->refreshRegulation("anulare"); });
        materializer = std::make_unique<Svc::ElementMaterializer>(*services.elements, *services.host, *services.geoRef,
                                                                      *services.addOnObjects);
        imports = std::make_unique<Svc::ImportService>(
            *materializer, store, *project, *journalService, Svc::ImportService::defaultSourceFactory(),
            reproiectareCuTransformatorPropriu(),
            IncarcatorSchemaSablon(pins, *services.host),
            attachScan);
        inventar = std::make_unique<Svc::InventarService>(*services.host, *services.elements, *services.geoRef,
                                                          *services.propertyWriter, reproiectareCuTransformatorPropriu());
        acoperire = std::make_unique<Svc::AcoperireService>(store, *project, *journalService, services.geoRef);
        bilant = std::make_unique<Svc::BilantTeritorialService>(store, *project, TipPlanDinPachet(*services.host));
        // The export service (step 18) keeps the territorial balance through the balance service.
        exportService = std::make_unique<Svc::ExportService>(
            *services.host, store, *project, *calcSync, calc, *validation, *journalService, *services.addOnObjects,
            *bilant, [this] { return Svc::dosarAtasamente(*project); });
        // Step 19, on the worker after each background run: the kept territorial balance first,
        // then the coverage analysis of the run's snapshot. Either may throw without stopping
        // the other.
        validation->afterRunHook = [bilantDupa = exportService->bilantDupaVerificare(), analiza = acoperire->dupaVerificare()](
                                       const Store::ReadSnapshot& snapshot, const Rules::RulePackPtr& pack,
                                       const Core::Uuid& projectUuid, std::uint64_t cursor) {
            std::vector<std::pair<std::string, std::int64_t>> durate;
            if (!pack) return durate;
            auto cronometrat = [&](const char* nume, const auto& apel) {
                const auto start = std::chrono::steady_clock::now();
                try {
                    apel(snapshot, *pack, projectUuid, cursor);
                } catch (...) {
                }
                durate.emplace_back(nume, std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now() - start)
                                              .count());
            };
            cronometrat("bilant", bilantDupa);
            cronometrat("acoperire", analiza);
            return durate;
        };
        endpoints = CitesteEndpointurile(dinMediu);
        // Step 31: the geo-reference and the router each get a transformer of their own.
        services.geoRef->setTransformer(reproiectareCuTransformatorPropriu());
        // Step 34: the router, with the host's transport (it wraps it in the identity headers) and the
        // host's token provider, else the provider of builds without sign-in. The services of later
        // parts of the add-on and the site services are not in this build.
        router = std::make_unique<Ui::JsBridgeRouter>(Ui::JsBridgeRouter::Intrari{
            .host = *services.host,
            .project = *project,
            .sync = *sync,
            .features = *features,
            .validation = *validation,
            .reconcile = reconcile.get(),
            .exportService = exportService.get(),
            .bilant = bilant.get(),
            .importService = imports.get(),
            .regulation = *regulation,
            .attachments = attachments2.get(),
            .geometryOps = *geometryOps,
            .inventory = services.inventory,
            .http = services.httpClient,
            .feedback = {endpoints.feedbackAddress, endpoints.feedbackToken},
            .tipologie = endpoints.tipologie,
            .lint = endpoints.lint,
            .schita = endpoints.schita,
            .utrLookup = endpoints.utrLookup,
            .utrArea = endpoints.utrArea,
            .utrLista = endpoints.utrLista,
            .reproject = reproiectareCuTransformatorPropriu(),
            .tokens = services.tokens ? services.tokens : &faraAutentificare,
            .gisApiBase = endpoints.gisApiBase,
            .connectPage = endpoints.connectPage,
            .planuriBase = endpoints.planuriBase,
            .authFlow = services.browserAuth,
            .brand = 0,
            .acoperire = acoperire.get(),
            .geoRef = services.geoRef,
            .palettes = services.palettes,
        });
        // Step 36: the upload, when the host gives it a source; every kept revalidation tries it.
        urcare = FaUrcarea(services, *project, *validation, store, *router);
        if (urcare) {
            router->setUrcare(urcare.get());
            validation->onResultKept = [this] {
                if (urcare) urcare->incearca();
            };
        }
    }

    // The project's attachment folder, where the attachment services accept local copies.
    Svc::AttachmentService::AttachmentFolder dosarAtasamente() {
        return [this] { return Svc::dosarAtasamente(*project); };
    }

    // An own change, reported after its undo step succeeded, stamped now.
    void markChanged(const AcBridge::AcGuid& element, AcBridge::ElementEventCause cause) {
        AcBridge::ElementEvent event;
        event.guid = element;
        event.cause = cause;
        event.time = Ceas::SteadyNanos();
        event.own = true;
        sync->onElementEvent(event);
    }

    // The palettes learn that the store changed; the validation service schedules its re-run.
    void noticeSyncState() {
        if (services.palettes) {
            services.palettes->emitEmpty("syncStateChanged");
            services.palettes->notifyPlanChanged();
        }
        validation->noteChange();
    }

    const AcBridge::HostServices& services;
    Store::WorkingStore store;
    Store::Journal journal;
    Core::WorkerPool pool;
    // Filled with every local rule executor when built; only read afterwards, by any thread.
    Rules::ExecutorRegistry registry;
    Store::RunScope runScope;
    Rules::RuleRunner ruleRunner;
    Calc::ContextCalcul calc;
    std::unique_ptr<Svc::JournalService> journalService;
    std::unique_ptr<Svc::ProjectService> project;
    std::unique_ptr<Svc::AttachmentService> attachments1;
    std::unique_ptr<Svc::ValidationService> validation;
    std::unique_ptr<Svc::SyncCoordinator> sync;
    std::unique_ptr<Svc::FeatureService> features;
    std::unique_ptr<Svc::RegulationService> regulation;
    std::unique_ptr<Svc::GeometryOpsService> geometryOps;
    std::unique_ptr<Svc::UtrAdoptService> utrAdopt;
    std::unique_ptr<Svc::AttachmentService> attachments2;
    std::unique_ptr<Svc::CalcSyncService> calcSync;
    std::unique_ptr<Svc::ReconcileService> reconcile;
    std::unique_ptr<Svc::ProjectFollowUp> followUp;
    std::unique_ptr<Svc::ElementMaterializer> materializer;
    std::unique_ptr<Svc::ImportService> imports;
    std::unique_ptr<Svc::InventarService> inventar;
    std::unique_ptr<Svc::AcoperireService> acoperire;
    std::unique_ptr<Svc::BilantTeritorialService> bilant;
    std::unique_ptr<Svc::ExportService> exportService;
    EndpointConfig endpoints;
    // The router's token provider when the host services carry none.
    Core::GisApi::NullTokenProvider faraAutentificare;
    std::unique_ptr<Ui::JsBridgeRouter> router;
    // Goes before the router its clients' transport belongs to.
    std::unique_ptr<Svc::UrcareService> urcare;
};

Application::Application(const AcBridge::HostServices& services) : m_(std::make_unique<Membri>(services)) {}

Application::~Application() {
    // The hub must not keep calling a coordinator that is going away.
    if (m_ && m_->sync) m_->sync->stopObservers();
}

Svc::ProjectService& Application::project() { return *m_->project; }

Svc::SyncCoordinator& Application::sync() { return *m_->sync; }

Svc::ValidationService& Application::validation() { return *m_->validation; }

Svc::RegulationService& Application::regulation() { return *m_->regulation; }

Svc::FeatureService& Application::features() { return *m_->features; }

Svc::GeometryOpsService& Application::geometryOps() { return *m_->geometryOps; }

Svc::CalcSyncService& Application::calcSync() { return *m_->calcSync; }

Svc::UtrAdoptService& Application::utrAdopt() { return *m_->utrAdopt; }

Svc::ReconcileService& Application::reconcile() { return *m_->reconcile; }

Svc::ProjectFollowUp& Application::followUp() { return *m_->followUp; }
Svc::ImportService& Application::imports() { return *m_->imports; }

Svc::InventarService& Application::inventar() { return *m_->inventar; }

Store::WorkingStore& Application::store() { return m_->store; }

Svc::AcoperireService& Application::acoperire() { return *m_->acoperire; }

Svc::BilantTeritorialService& Application::bilant() { return *m_->bilant; }
Svc::ExportService& Application::exportService() { return *m_->exportService; }

void Application::markChanged(const AcBridge::AcGuid& element, AcBridge::ElementEventCause cause) {
    m_->markChanged(element, cause);
}

Ui::JsBridgeRouter& Application::router() { return *m_->router; }

Svc::UrcareService* Application::urcare() { return m_->urcare.get(); }

const Rules::ExecutorRegistry& Application::executors() const { return m_->registry; }

const Store::RunScope& Application::runScope() const { return m_->runScope; }

Rules::RuleRunner& Application::ruleRunner() { return m_->ruleRunner; }

const EndpointConfig& Application::endpoints() const { return m_->endpoints; }

}  // namespace QV::Addon

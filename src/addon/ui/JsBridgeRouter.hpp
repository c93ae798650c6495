#pragma once
// The router between the HTML palettes (and native dialogs) and the add-on's services: it mounts
// its named routes on any browser pane, each wrapped in a guard so that no exception leaves a
// route. It runs on the host's main thread and holds no lock of its own.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "acbridge/pane/IBrowserPane.hpp"
#include "core/ReprojectFn.hpp"

namespace QV::AcBridge {
class IAcHost;
class IGeoRef;
class IPaletteHost;
class IProjectInventory;
}  // namespace QV::AcBridge
namespace QV::Core {
struct Error;
}  // namespace QV::Core
namespace QV::Store {
struct RegulationRow;
}
namespace QV::Addon::Svc {
class AcoperireService;
class AttachmentService;
class BilantTeritorialService;
class CadruService;
class CaroiajService;
class ExportService;
class FeatureService;
class GeometryOpsService;
class ImportService;
class OrtofotoService;
class ProjectService;
class ReconcileService;
class RegulationService;
class SyncCoordinator;
class TerrainService;
class TraseuService;
class IUrcareGhid;
class UtrAdoptService;
class ValidationService;
}  // namespace QV::Addon::Svc
namespace QV::Core::Net {
class IHttpClient;
}
namespace QV::Core::GisApi {
class IBrowserAuthFlow;
class IClientNimbara;
class IClientPlanuri;
class IGisApiClient;
class IdentityHttpClient;
class ITokenProvider;
}  // namespace QV::Core::GisApi

namespace QV::Core::RegCheck {
// Where the user's regulation feedback goes and the bearer token it carries. The token stays in
// memory: it is never logged, written into a reply or sent anywhere but to this address.
struct FeedbackAuth {
    std::string adresa;
    std::string token;
};
}  // namespace QV::Core::RegCheck

namespace QV::Core {
using Brand = std::uint8_t;  // 0 the main product, 1 the second brand
}

namespace QV::Addon::Ui {

// What the page told the add-on when it had loaded. Process-wide, under its own mutex.
struct UiRecord {
    bool ready = false;
    std::string spaVersion;
    std::string webgl;  // compact JSON text of the page's graphics facts, empty until given
};

UiRecord uiRecord();

// The last vehicle-route 3D scene, kept by the route tool for the route palette (compact JSON
// text, empty when there is none). The provider points into this library: it is cleared when
// the library unloads.
using RouteSceneProvider = std::function<std::string()>;
void SetRouteSceneProvider(RouteSceneProvider provider);
bool HasRouteSceneProvider();

// The add-on's version as the web services see it.
inline constexpr std::string_view kVersiuneAddOn = "0.5.41";

// {"schemaVersion":1,"projectGuid","rulepackId","templateVersion"}, texts null when the project
// has no project object or its pins cannot be read. May assign and store the project's GUID once.
nlohmann::json rulepackIdentity(Svc::ProjectService& project);

// The router's name for a route whose handler comes with a later part of the add-on.
nlohmann::json placeholderReply(std::string_view route);
// "E_PROJECT_UNREADABLE": the project's object exists but cannot be read; the message says so in
// the interface language, then the read's own message.
nlohmann::json unreadableProjectReply(const Core::Error& error);

class JsBridgeRouter {
public:
    // What the router is built from, in this order. References are kept, never owned; pointers
    // may be null where the service belongs to a part of the add-on not in this build.
    struct Intrari {
        AcBridge::IAcHost& host;
        Svc::ProjectService& project;
        Svc::SyncCoordinator& sync;
        Svc::FeatureService& features;
        Svc::ValidationService& validation;
        Svc::ReconcileService* reconcile = nullptr;
        Svc::ExportService* exportService = nullptr;
        Svc::BilantTeritorialService* bilant = nullptr;
        Svc::ImportService* importService = nullptr;
        Svc::RegulationService& regulation;
        Svc::AttachmentService* attachments = nullptr;
        Svc::GeometryOpsService& geometryOps;
        Svc::UtrAdoptService* utrAdopt = nullptr;
        AcBridge::IProjectInventory* inventory = nullptr;
        Core::Net::IHttpClient* http = nullptr;
        Core::RegCheck::FeedbackAuth feedback;
        std::string tipologie;
        std::string lint;
        std::string schita;
        std::string utrLookup;
        std::string utrArea;
        std::string utrLista;
        Core::Geom::ReprojectFn reproject;
        Core::GisApi::ITokenProvider* tokens = nullptr;
        std::string gisApiBase;
        std::string connectPage;
        // The plans service's base address (a setting; the GIS service's by default).
        std::string planuriBase;
        Core::GisApi::IBrowserAuthFlow* authFlow = nullptr;
        Svc::TerrainService* terrain = nullptr;
        Svc::OrtofotoService* ortofoto = nullptr;
        Svc::CadruService* cadru = nullptr;
        Svc::CaroiajService* caroiaj = nullptr;
        Svc::TraseuService* traseu = nullptr;
        Core::Brand brand = 0;
        // The coverage analysis and its repairs; null until the application has one.
        Svc::AcoperireService* acoperire = nullptr;
        // The page's map follows the framing the add-on asks of the plan ("zoomToBox" events in
        // Stereo 70); without either nothing is sent.
        AcBridge::IGeoRef* geoRef = nullptr;
        AcBridge::IPaletteHost* palettes = nullptr;
    };

    // Takes the texts and the callback over and keeps the rest; calls nothing.
    explicit JsBridgeRouter(Intrari intrari);
    ~JsBridgeRouter();
    JsBridgeRouter(const JsBridgeRouter&) = delete;
    JsBridgeRouter& operator=(const JsBridgeRouter&) = delete;

    // The upload to the platform comes with the web clients; until it is wired its routes answer
    // that it is not.
    void setUrcare(Svc::IUrcareGhid* urcare) { urcare_ = urcare; }

    // Registers the 146 routes on the pane, each guarded. Each pane gets its own handler objects
    // over this router, which must outlive every call through them. Mounting twice on one pane
    // replaces each route.
    void mount(AcBridge::IBrowserPane& pane);

    // A standard exception becomes "E_INTERNAL" with its text, anything else "E_INTERNAL"
    // "unknown error"; nothing is logged.
    static AcBridge::EndpointHandler guard(AcBridge::EndpointHandler handler);

    const Intrari& intrari() const { return in_; }
    // The transport that adds the identity headers; null while the add-on has no HTTP transport.
    Core::Net::IHttpClient* identityClient();

    // The web clients, each made for one use over the router's transport; null without one.
    // The GIS client carries the identity headers and this computer's machine text.
    std::unique_ptr<Core::GisApi::IGisApiClient> gisClient();
    // The plans client with the current token, over the identity transport; null when nobody is
    // signed in or there is no plans address.
    std::unique_ptr<Core::GisApi::IClientPlanuri> plansClient(const std::atomic<bool>* anulare = nullptr);
    // The platform client for the platform address a ticket names, over the plain transport: the
    // platform gets the ticket and nothing about the add-on or the account.
    std::unique_ptr<Core::GisApi::IClientNimbara> platformClient(const std::string& adresa,
                                                                 const std::atomic<bool>* anulare = nullptr);
    // The router's token provider: the one it was given, else the provider of builds without sign-in.
    Core::GisApi::ITokenProvider& tokenProvider();

    // ---- routes: host theme, page ready, 3D scene, windows and the host's 3D view ----
    nlohmann::json handleGetHostTheme(const nlohmann::json& request);
    nlohmann::json handleUiReady(const nlohmann::json& request);
    nlohmann::json handleGetTraseu3dScena(const nlohmann::json& request);
    nlohmann::json handleGetProjectInfo(const nlohmann::json& request);
    nlohmann::json handleRandareFilmAduFereastra(const nlohmann::json& request);
    nlohmann::json handleRandareFilmStare(const nlohmann::json& request);
    nlohmann::json handleRandareFilmSoare(const nlohmann::json& request);
    nlohmann::json handleGetCalculations(const nlohmann::json& request);
    nlohmann::json handleOpenToolbarPalette(const nlohmann::json& request);
    nlohmann::json handleCloseWindow(const nlohmann::json& request);
    nlohmann::json handleOpenParcela(const nlohmann::json& request);
    nlohmann::json handleOpenExport(const nlohmann::json& request);
    nlohmann::json handleOpenImport(const nlohmann::json& request);
    nlohmann::json handleOpenRoute(const nlohmann::json& request);
    // ---- exports ----
    nlohmann::json handleExportPackage(const nlohmann::json& request);
    nlohmann::json handleExportSelection(const nlohmann::json& request);
    nlohmann::json handleOpenWindow(const nlohmann::json& request);

    // ---- feature editing ----
    nlohmann::json handleGetFeature(const nlohmann::json& request);
    nlohmann::json handleSetAttributes(const nlohmann::json& request);
    nlohmann::json handleSetZoneCode(const nlohmann::json& request);
    nlohmann::json handleSetZoneCodeOverride(const nlohmann::json& request);
    nlohmann::json handleClassifySelection(const nlohmann::json& request);
    nlohmann::json handleMoveZoneClass(const nlohmann::json& request);
    nlohmann::json handleDuplicateZoneClass(const nlohmann::json& request);
    nlohmann::json handleSetLayerDates(const nlohmann::json& request);
    nlohmann::json handlePuneDataAprobarii(const nlohmann::json& request);
    nlohmann::json handleConturPlanCandidat(const nlohmann::json& request);

    // ---- navigation, selection and listing ----
    nlohmann::json handleZoomTo(const nlohmann::json& request);
    nlohmann::json handleZoomToBox(const nlohmann::json& request);
    nlohmann::json handleReconcileAudit(const nlohmann::json& request);
    nlohmann::json handleReconcile(const nlohmann::json& request);
    nlohmann::json handleFormeFaraIdentitate(const nlohmann::json& request);
    nlohmann::json handlePickFolder(const nlohmann::json& request);
    nlohmann::json handlePickFile(const nlohmann::json& request);
    nlohmann::json handleGetSelection(const nlohmann::json& request);
    nlohmann::json handleMapFeatures(const nlohmann::json& request);
    nlohmann::json handleGetRelations(const nlohmann::json& request);
    nlohmann::json handleSelectFeature(const nlohmann::json& request);

    // ---- the selected parcel ----
    // {"suprafataMp","sursa","cadastralRef"}: the first selected plan line or context outline
    // with an area.
    nlohmann::json parcelaSelectata();
    nlohmann::json handleGetParcelaSelectata(const nlohmann::json& request);

    // ---- zone geometry operations ----
    nlohmann::json handleGetSelectionSummary(const nlohmann::json& request);
    nlohmann::json handleGeomPreview(const nlohmann::json& request);
    nlohmann::json handleGeomApply(const nlohmann::json& request);

    // ---- compliance anchor ----
    nlohmann::json handleGetComplianceAnchor(const nlohmann::json& request);
    nlohmann::json handleSetComplianceAnchor(const nlohmann::json& request);
    nlohmann::json handleGetAcoperire(const nlohmann::json& request);
    nlohmann::json handleGetUrcareNimbara(const nlohmann::json& request);
    nlohmann::json handleUrcareNimbara(const nlohmann::json& request);
    nlohmann::json handleReparaAcoperirea(const nlohmann::json& request);

    // ---- the GIS account and the platform's keys ----
    nlohmann::json handleGisAuthStatus(const nlohmann::json& request);
    nlohmann::json handleGisSignIn(const nlohmann::json& request);
    // The user's problem report to the GIS service's "/feedback", with the versions attached.
    nlohmann::json handleSendUxFeedback(const nlohmann::json& request);
    nlohmann::json handleRandareCheieNimbara(const nlohmann::json& request);
    nlohmann::json handleAsistentCheieNimbara(const nlohmann::json& request);

    // ---- the official colours pen set ----
    nlohmann::json handleCuloriOficiale(const nlohmann::json& request);

    // ---- territorial balance ----
    nlohmann::json handleGetBilantTeritorial(const nlohmann::json& request);

    // ---- import and context batches ----
    nlohmann::json handleImportInspect(const nlohmann::json& request);
    nlohmann::json handleImportAutomap(const nlohmann::json& request);
    nlohmann::json handleImportRun(const nlohmann::json& request);
    nlohmann::json handleContextRefresh(const nlohmann::json& request);
    nlohmann::json handleContextDrop(const nlohmann::json& request);
    nlohmann::json handleContextLabelsDefault(const nlohmann::json& request);
    nlohmann::json handleContextFeatureIds(const nlohmann::json& request);
    nlohmann::json handleContextList(const nlohmann::json& request);

    // ---- documents attached to the deliverable and its document slots ----
    nlohmann::json handleAttachDocument(const nlohmann::json& request);
    nlohmann::json handleListAttachments(const nlohmann::json& request);
    nlohmann::json handleListDocumentSlots(const nlohmann::json& request);
    nlohmann::json handleRemoveAttachment(const nlohmann::json& request);

    // ---- validation and rule packs ----
    nlohmann::json handleRunValidation(const nlohmann::json& request);
    nlohmann::json handleGetValidationStatus(const nlohmann::json& request);
    nlohmann::json handleGetVerificarePeLoc(const nlohmann::json& request);
    nlohmann::json handleGetVocabulary(const nlohmann::json& request);
    nlohmann::json handleListRulepacks(const nlohmann::json& request);

    // ---- regulation rows ----
    nlohmann::json handleListRegulationRows(const nlohmann::json& request);
    nlohmann::json handleGetRegulamentGhid(const nlohmann::json& request);
    nlohmann::json handleUpsertRegulationRow(const nlohmann::json& request);
    nlohmann::json handleCreateRegulationRow(const nlohmann::json& request);
    nlohmann::json handleRemoveRegulationRow(const nlohmann::json& request);

    // rulepackIdentity of this router's project.
    nlohmann::json rulepackIdentity();
    // The data of "getProjectInfo": the add-on, the host's and the project's flags, the locality.
    nlohmann::json projectInfo();
    // The data of "getCalculations": the live calculated values and the plan-area roll-ups.
    nlohmann::json liveCalculations();

private:
    // The regulation writers' shared sequence around `scrie`, which answers a refusal or nothing.
    nlohmann::json scrieRandul(const Store::RegulationRow& row, bool oglindeste,
                               const std::function<std::optional<nlohmann::json>()>& scrie, nlohmann::json raspuns);

    Intrari in_;
    std::unique_ptr<Core::GisApi::IdentityHttpClient> identitate_;
    Svc::IUrcareGhid* urcare_ = nullptr;
};

}  // namespace QV::Addon::Ui

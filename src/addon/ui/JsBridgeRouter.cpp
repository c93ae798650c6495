#include "addon/ui/JsBridgeRouter.hpp"

#include <algorithm>
#include <exception>
#include <iterator>
#include <mutex>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "acbridge/common/IAcHost.hpp"
#include "addon/net/Autentificare.hpp"
#include "addon/net/GisApiClient.hpp"
#include "addon/net/IdentityHttpClient.hpp"
#include "addon/net/NimbaraClient.hpp"
#include "addon/net/PlanuriClient.hpp"
#include "addon/svc/ProjectService.hpp"
#include "addon/ui/Replies.hpp"
#include "addon/ui/Utilitare.hpp"
#include "core/Limba.hpp"

namespace QV::Addon::Ui {

namespace {

using nlohmann::json;

struct UiRecordGuarded {
    std::mutex mutex;
    UiRecord record;
};

UiRecordGuarded& uiState() {
    static UiRecordGuarded state;
    return state;
}

struct RouteSceneSlot {
    std::mutex mutex;
    RouteSceneProvider provider;
};

RouteSceneSlot& routeScene() {
    static RouteSceneSlot slot;
    return slot;
}

using Handler = json (JsBridgeRouter::*)(const json&);

struct Route {
    const char* name;
    Handler handler;  // null: the route's handler comes with a later part of the add-on
};

// Every route, in registration order.
constexpr Route kRoutes[] = {
        {"uiReady", &JsBridgeRouter::handleUiReady},
        {"getTraseu3dScena", &JsBridgeRouter::handleGetTraseu3dScena},
        {"getHostTheme", &JsBridgeRouter::handleGetHostTheme},
        {"getProjectInfo", &JsBridgeRouter::handleGetProjectInfo},
        {"randareCaptura", nullptr},
        {"randareLiveCadru", nullptr},
        {"randareFilmCamera", nullptr},
        {"randareFilmCameraScrie", nullptr},
        {"randareFilmAduFereastra", &JsBridgeRouter::handleRandareFilmAduFereastra},
        {"randareFilmRegenereaza", nullptr},
        {"randareFilmLinii", nullptr},
        {"randareFilmPrimul", nullptr},
        {"randareFilmVederi", nullptr},
        {"randareFilmVedere", nullptr},
        {"randareFilmStare", &JsBridgeRouter::handleRandareFilmStare},
        {"randareFilmStarePune", nullptr},
        {"randareFilmSoare", &JsBridgeRouter::handleRandareFilmSoare},
        {"randareCheieNimbara", &JsBridgeRouter::handleRandareCheieNimbara},
        {"asistentCheieNimbara", &JsBridgeRouter::handleAsistentCheieNimbara},
        {"getCalculations", &JsBridgeRouter::handleGetCalculations},
        {"getBuiltIndicators", nullptr},
        {"getIndicatoriPanou", nullptr},
        {"getParcelaSelectata", &JsBridgeRouter::handleGetParcelaSelectata},
        {"getRegulationInputs", nullptr},
        {"getComplianceAnchor", &JsBridgeRouter::handleGetComplianceAnchor},
        {"setComplianceAnchor", &JsBridgeRouter::handleSetComplianceAnchor},
        {"getValidationStatus", &JsBridgeRouter::handleGetValidationStatus},
        {"getVerificarePeLoc", &JsBridgeRouter::handleGetVerificarePeLoc},
        {"getAcoperire", &JsBridgeRouter::handleGetAcoperire},
        {"reparaAcoperirea", &JsBridgeRouter::handleReparaAcoperirea},
        {"getUrcareNimbara", &JsBridgeRouter::handleGetUrcareNimbara},
        {"urcareNimbara", &JsBridgeRouter::handleUrcareNimbara},
        {"runValidation", &JsBridgeRouter::handleRunValidation},
        {"getFeature", &JsBridgeRouter::handleGetFeature},
        {"setAttributes", &JsBridgeRouter::handleSetAttributes},
        {"setZoneCode", &JsBridgeRouter::handleSetZoneCode},
        {"setZoneCodeOverride", &JsBridgeRouter::handleSetZoneCodeOverride},
        {"classifySelection", &JsBridgeRouter::handleClassifySelection},
        {"moveZoneClass", &JsBridgeRouter::handleMoveZoneClass},
        {"duplicateZoneClass", &JsBridgeRouter::handleDuplicateZoneClass},
        {"setLayerDates", &JsBridgeRouter::handleSetLayerDates},
        {"puneDataAprobarii", &JsBridgeRouter::handlePuneDataAprobarii},
        {"conturPlanCandidat", &JsBridgeRouter::handleConturPlanCandidat},
        {"attachDocument", &JsBridgeRouter::handleAttachDocument},
        {"listAttachments", &JsBridgeRouter::handleListAttachments},
        {"listDocumentSlots", &JsBridgeRouter::handleListDocumentSlots},
        {"getBilantTeritorial", &JsBridgeRouter::handleGetBilantTeritorial},
        {"removeAttachment", &JsBridgeRouter::handleRemoveAttachment},
        {"zoomTo", &JsBridgeRouter::handleZoomTo},
        {"zoomToBox", &JsBridgeRouter::handleZoomToBox},
        {"reconcileAudit", &JsBridgeRouter::handleReconcileAudit},
        {"formeFaraIdentitate", &JsBridgeRouter::handleFormeFaraIdentitate},
        {"reconcile", &JsBridgeRouter::handleReconcile},
        {"pickFolder", &JsBridgeRouter::handlePickFolder},
        {"pickFile", &JsBridgeRouter::handlePickFile},
        {"getSelection", &JsBridgeRouter::handleGetSelection},
        {"getSelectionSummary", &JsBridgeRouter::handleGetSelectionSummary},
        {"mapFeatures", &JsBridgeRouter::handleMapFeatures},
        {"geomPreview", &JsBridgeRouter::handleGeomPreview},
        {"geomApply", &JsBridgeRouter::handleGeomApply},
        {"getRelations", &JsBridgeRouter::handleGetRelations},
        {"selectFeature", &JsBridgeRouter::handleSelectFeature},
        {"getVocabulary", &JsBridgeRouter::handleGetVocabulary},
        {"exportPackage", &JsBridgeRouter::handleExportPackage},
        {"exportSelection", &JsBridgeRouter::handleExportSelection},
        {"openRoute", &JsBridgeRouter::handleOpenRoute},
        {"openToolbarPalette", &JsBridgeRouter::handleOpenToolbarPalette},
        {"openWindow", &JsBridgeRouter::handleOpenWindow},
        {"closeWindow", &JsBridgeRouter::handleCloseWindow},
        {"openParcela", &JsBridgeRouter::handleOpenParcela},
        {"openExport", &JsBridgeRouter::handleOpenExport},
        {"openImport", &JsBridgeRouter::handleOpenImport},
        {"importInspect", &JsBridgeRouter::handleImportInspect},
        {"importAutomap", &JsBridgeRouter::handleImportAutomap},
        {"importRun", &JsBridgeRouter::handleImportRun},
        {"contextRefresh", &JsBridgeRouter::handleContextRefresh},
        {"contextDrop", &JsBridgeRouter::handleContextDrop},
        {"contextLabelsDefault", &JsBridgeRouter::handleContextLabelsDefault},
        {"contextFeatureIds", &JsBridgeRouter::handleContextFeatureIds},
        {"contextList", &JsBridgeRouter::handleContextList},
        {"listRegulationRows", &JsBridgeRouter::handleListRegulationRows},
        {"getRegulamentGhid", &JsBridgeRouter::handleGetRegulamentGhid},
        {"upsertRegulationRow", &JsBridgeRouter::handleUpsertRegulationRow},
        {"createRegulationRow", &JsBridgeRouter::handleCreateRegulationRow},
        {"removeRegulationRow", &JsBridgeRouter::handleRemoveRegulationRow},
        {"listReglibs", nullptr},
        {"getReglibEntries", nullptr},
        {"saveOfficeTypology", nullptr},
        {"applyReglibEntry", nullptr},
        {"sendFeedback", nullptr},
        {"racTipologie", nullptr},
        {"racTipologii", nullptr},
        {"racLint", nullptr},
        {"racSchita", nullptr},
        {"utrPentruZona", nullptr},
        {"recoPunct", nullptr},
        {"formaNoua", nullptr},
        {"utrLaPunct", nullptr},
        {"utrPesteZona", nullptr},
        {"utrLocalitate", nullptr},
        {"gisAuthStatus", &JsBridgeRouter::handleGisAuthStatus},
        {"gisSignIn", &JsBridgeRouter::handleGisSignIn},
        {"gisConnectNimbara", nullptr},
        {"gisSearch", nullptr},
        {"gisParcela", nullptr},
        {"gisParcelaAdu", nullptr},
        {"gisParcelaByRef", nullptr},
        {"gisZona", nullptr},
        {"gisContextFetch", nullptr},
        {"gisContextCount", nullptr},
        {"terrainMesh", nullptr},
        {"terrainCoverage", nullptr},
        {"pregatesteCotaCoordonate", nullptr},
        {"vezi3D", nullptr},
        {"terrainShade", nullptr},
        {"terrainState", nullptr},
        {"ortofotoDinFisier", nullptr},
        {"terenDinText", nullptr},
        {"terenDinFisier", nullptr},
        {"ortofotoAcoperire", nullptr},
        {"ortofotoPrivire", nullptr},
        {"ortofotoZona", nullptr},
        {"cadruDinSelectie", nullptr},
        {"caroiaj", nullptr},
        {"culoriOficiale", &JsBridgeRouter::handleCuloriOficiale},
        {"zoneCuloriVechi", nullptr},
        {"puneCuloriOficialeZonelor", nullptr},
        {"traseuScrie", nullptr},
        {"traseuCiteste", nullptr},
        {"traseuLista", nullptr},
        {"traseuSingurulSelectat", nullptr},
        {"traseuSelectie", nullptr},
        {"traseuMuchii", nullptr},
        {"traseuSelectieDinGuiduri", nullptr},
        {"traseuRampe", nullptr},
        {"sendUxFeedback", &JsBridgeRouter::handleSendUxFeedback},
        {"gisContextUpdate", nullptr},
        {"gisUatLimit", nullptr},
        {"gisContextPreview", nullptr},
        {"proposeUtrs", nullptr},
        {"adoptUtr", nullptr},
        {"listRulepacks", &JsBridgeRouter::handleListRulepacks},
        {"listTemplateLayers", nullptr},
        {"configureProject", nullptr},
        {"completeazaLocalitatePlan", nullptr},
        {"provisionUatAnchor", nullptr},
};

}  // namespace

UiRecord uiRecord() {
    UiRecordGuarded& s = uiState();
    std::lock_guard lock(s.mutex);
    return s.record;
}

void SetRouteSceneProvider(RouteSceneProvider provider) {
    RouteSceneSlot& slot = routeScene();
    RouteSceneProvider old;
    {
        std::lock_guard lock(slot.mutex);
        old = std::exchange(slot.provider, std::move(provider));
    }
}

bool HasRouteSceneProvider() {
    RouteSceneSlot& slot = routeScene();
    std::lock_guard lock(slot.mutex);
    return static_cast<bool>(slot.provider);
}

json placeholderReply(std::string_view route) {
    return errorReply("E_UNAVAILABLE", std::string(route) + " is not available in this build");
}

JsBridgeRouter::JsBridgeRouter(Intrari intrari) : in_(std::move(intrari)) {
    if (in_.http) {
        // Asked on every request: the host's version is read when the request goes out.
        identitate_ = std::make_unique<Core::GisApi::IdentityHttpClient>(*in_.http, [this] {
            return Core::GisApi::IdentityHeaders(kVersiuneAddOn, Core::GisApi::PlatformName(),
                                                 in_.host.hostInfo().mainVersion, in_.brand);
        });
    }
}

Core::Net::IHttpClient* JsBridgeRouter::identityClient() { return identitate_.get(); }

Core::GisApi::ITokenProvider& JsBridgeRouter::tokenProvider() {
    static Core::GisApi::NullTokenProvider faraAutentificare;
    return in_.tokens ? *in_.tokens : faraAutentificare;
}

std::unique_ptr<Core::GisApi::IGisApiClient> JsBridgeRouter::gisClient() {
    if (!identitate_) return nullptr;
    return std::make_unique<Core::GisApi::HttpGisApiClient>(*identitate_, tokenProvider().machineText());
}

std::unique_ptr<Core::GisApi::IClientPlanuri> JsBridgeRouter::plansClient(const std::atomic<bool>* anulare) {
    if (!identitate_ || in_.planuriBase.empty()) return nullptr;
    Core::GisApi::ITokenProvider& furnizor = tokenProvider();
    std::string token = furnizor.accessToken();
    if (token.empty()) return nullptr;
    return std::make_unique<Core::GisApi::PlanuriClient>(*identitate_, in_.planuriBase, std::move(token),
                                                         furnizor.machineText(), anulare);
}

std::unique_ptr<Core::GisApi::IClientNimbara> JsBridgeRouter::platformClient(const std::string& adresa,
                                                                             const std::atomic<bool>* anulare) {
    if (!in_.http) return nullptr;
    return std::make_unique<Core::GisApi::NimbaraClient>(*in_.http, adresa, anulare);
}

JsBridgeRouter::~JsBridgeRouter() = default;

AcBridge::EndpointHandler JsBridgeRouter::guard(AcBridge::EndpointHandler handler) {
    return [handler = std::move(handler)](const json& request) -> json {
        try {
            return handler(request);
        } catch (const std::exception& e) {
            return errorReply("E_INTERNAL", e.what());
        } catch (...) {
            return errorReply("E_INTERNAL", "unknown error");
        }
    };
}

namespace {

// The routes that read or write through the project's pins: with an unreadable project object
// they answer so, instead of a guess ("no rule pack", an empty list) or a write.
bool needsPins(std::string_view route) {
    static constexpr std::string_view kNames[] = {
        "runValidation",  "getValidationStatus", "getVerificarePeLoc", "attachDocument", "listAttachments",
        "removeAttachment", "listDocumentSlots",  "getBilantTeritorial", "exportPackage", "exportSelection",
        "importInspect",  "importAutomap",       "importRun",          "contextRefresh", "contextDrop",
        "contextLabelsDefault",
    };
    return std::find(std::begin(kNames), std::end(kNames), route) != std::end(kNames);
}

}  // namespace

json unreadableProjectReply(const Core::Error& error) {
    return errorReply("E_PROJECT_UNREADABLE", Svc::ProjectService::unreadableDataText() + ". " + error.message);
}

void JsBridgeRouter::mount(AcBridge::IBrowserPane& pane) {
    for (const Route& route : kRoutes) {
        AcBridge::EndpointHandler endpoint;
        if (route.handler && needsPins(route.name)) {
            endpoint = [this, handler = route.handler](const json& request) {
                if (auto unreadable = in_.project.pinsReadError()) return unreadableProjectReply(*unreadable);
                return (this->*handler)(request);
            };
        } else if (route.handler) {
            endpoint = [this, handler = route.handler](const json& request) { return (this->*handler)(request); };
        } else {
            endpoint = [name = route.name](const json&) { return placeholderReply(name); };
        }
        pane.registerEndpoint(route.name, guard(std::move(endpoint)));
    }
}

json JsBridgeRouter::handleGetHostTheme(const json&) { return okReply(json{{"mode", "light"}}); }

json JsBridgeRouter::handleUiReady(const json& request) {
    std::string version;
    if (request.is_object()) {
        if (auto it = request.find("spaVersion"); it != request.end() && it->is_string()) version = it->get<std::string>();
    }
    UiRecordGuarded& s = uiState();
    {
        std::lock_guard lock(s.mutex);
        s.record.ready = true;
        s.record.spaVersion = std::move(version);
    }
    if (request.is_object()) {
        if (auto it = request.find("webgl"); it != request.end() && it->is_object()) {
            std::string text = it->dump(-1, ' ', false, json::error_handler_t::replace);
            std::lock_guard lock(s.mutex);
            s.record.webgl = std::move(text);
        }
    }
    // The host's facts the page follows: the add-on's interface language.
    return okReply(json{{"limba", Limba::Curenta() == Limba::kEngleza ? "en" : "ro"}});
}

std::string routeSceneText() {
    RouteSceneProvider provider;
    {
        RouteSceneSlot& slot = routeScene();
        std::lock_guard lock(slot.mutex);
        provider = slot.provider;
    }
    // Called outside the lock: the route tool may replace its provider meanwhile.
    return provider ? provider() : std::string();
}

json JsBridgeRouter::handleGetTraseu3dScena(const json&) {
    const std::string text = routeSceneText();
    if (text.empty()) return okReply(json{{"gol", true}});
    json scene = json::parse(text, nullptr, false);
    if (!scene.is_object()) return okReply(json{{"gol", true}});
    return okReply(std::move(scene));
}

json JsBridgeRouter::rulepackIdentity() { return Ui::rulepackIdentity(in_.project); }

json rulepackIdentity(Svc::ProjectService& project) {
    json id = json::object();
    id["schemaVersion"] = 1;
    id["projectGuid"] = nullptr;
    id["rulepackId"] = nullptr;
    id["templateVersion"] = nullptr;
    if (!project.hasProjectObject()) return id;
    if (auto guid = project.projectGuid()) id["projectGuid"] = guid->toString();
    if (auto pins = project.loadPins()) {
        id["rulepackId"] = pins->rulepackId;
        id["templateVersion"] = pins->templateVersion;
    }
    return id;
}

}  // namespace QV::Addon::Ui

// The routes that hand a request straight to the host: its windows, the 3D view and sun, the
// project information and the live calculations.

#include <cctype>
#include <string>

#include <nlohmann/json.hpp>

#include "acbridge/common/IAcHost.hpp"
#include "addon/features/FeatureService.hpp"
#include "addon/features/SyncCoordinator.hpp"
#include "addon/svc/ProjectService.hpp"
#include "addon/ui/JsBridgeRouter.hpp"
#include "addon/ui/Replies.hpp"
#include "addon/ui/RuteGazda.hpp"
#include "addon/ui/detail/Parametri.hpp"

namespace QV::Addon::Ui {

using nlohmann::json;

json JsonStareVedere(const Core::Randare::StareVedere& s) {
    json j = json::object();
    j["straturi"] = s.straturi;
    j["straturiIndex"] = s.straturiIndex;
    j["straturiAscunse"] = s.straturiAscunse;
    j["filtru"] = s.filtru;
    j["filtruGuid"] = s.filtruGuid;
    j["suprascriere"] = s.suprascriere;
    j["suprascriereGuid"] = s.suprascriereGuid;
    j["structura"] = s.structura;
    j["stil3d"] = s.stil3d;
    j["optiuniIndex"] = s.optiuniIndex;
    return j;
}

std::string FragmentSigur(std::string_view route) {
    // What a URL fragment may hold as it is (RFC 3986: pchar, "/" and "?"); every other byte is
    // percent-encoded, so that a route can never end the address or the script it travels in.
    auto allowed = [](unsigned char c) {
        if (std::isalnum(c)) return true;
        switch (c) {
            case '-': case '.': case '_': case '~': case '!': case '$': case '&': case '\'': case '(':
            case ')': case '*': case '+': case ',': case ';': case '=': case ':': case '@': case '/':
            case '?':
                return true;
            default:
                return false;
        }
    };
    auto hex = [](unsigned char c) { return std::isxdigit(c) != 0; };
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(route.size());
    for (std::size_t i = 0; i < route.size(); ++i) {
        const auto c = static_cast<unsigned char>(route[i]);
        if (i == 0 && c == '#') {
            out.push_back('#');
        } else if (allowed(c)) {
            out.push_back(static_cast<char>(c));
        } else if (c == '%' && i + 2 < route.size() && hex(static_cast<unsigned char>(route[i + 1])) &&
                   hex(static_cast<unsigned char>(route[i + 2]))) {
            out.push_back('%');  // already an escape
        } else {
            out += {'%', kDigits[c >> 4], kDigits[c & 0xF]};
        }
    }
    return out;
}

json JsBridgeRouter::handleRandareFilmAduFereastra(const json&) {
    if (auto s = in_.host.aduFereastra3D(); !s) return errorReply("E_CAMERA", s.error().message);
    return okReply(json::object());
}

json JsBridgeRouter::handleRandareFilmStare(const json&) {
    auto stare = in_.host.citesteStareaVederii();
    if (!stare) return errorReply("E_VEDERI", stare.error().message);
    return okReply(JsonStareVedere(*stare));
}

json JsBridgeRouter::handleRandareFilmSoare(const json& request) {
    Core::Randare::Soare soare;
    if (request.is_object()) {
        // Read through the JSON library: a member of another type throws and is answered
        // "E_INTERNAL" by the guard.
        soare.azimut = request.value("azimut", 0.0);
        soare.altitudine = request.value("altitudine", 0.0);
    }
    if (auto s = in_.host.scrieSoare3D(soare); !s) return errorReply("E_CAMERA", s.error().message);
    return okReply(json::object());
}

json JsBridgeRouter::handleOpenToolbarPalette(const json&) {
    in_.host.toggleToolbar();
    return okReply(json::object());
}

json JsBridgeRouter::handleCloseWindow(const json&) {
    in_.host.hideSurfacePalette();
    return okReply(json::object());
}

json JsBridgeRouter::handleOpenParcela(const json&) {
    in_.host.openParcelDialog();
    return okReply(json::object());
}

json JsBridgeRouter::handleOpenExport(const json&) {
    in_.host.openExportDialog();
    return okReply(json::object());
}

json JsBridgeRouter::handleOpenImport(const json&) {
    in_.host.openImportDialog();
    return okReply(json::object());
}

namespace {

bool esteRutaHash(const std::string& route) { return route.size() >= 2 && route[0] == '#' && route[1] == '/'; }

}  // namespace

json JsBridgeRouter::handleOpenRoute(const json& request) {
    const std::string route = detail::stringParam(request, "route");
    if (!esteRutaHash(route)) return errorReply("E_INVALID", "route must be a #/ hash route");
    in_.host.openPalette(FragmentSigur(route));
    return okReply(json{{"route", route}});
}

json JsBridgeRouter::handleOpenWindow(const json& request) {
    const std::string route = detail::stringParam(request, "route");
    if (!esteRutaHash(route)) return errorReply("E_INVALID", "route must be a #/ hash route");
    in_.host.openSurfacePalette(FragmentSigur(route));
    return okReply(json{{"route", route}});
}

json JsBridgeRouter::handleGetProjectInfo(const json&) {
    auto pins = in_.project.loadPins();
    in_.host.setToolbarStatus(0, pins.has_value() && !pins->rulepackId.empty());
    in_.sync.resyncAll();
    return okReply(projectInfo());
}

json JsBridgeRouter::projectInfo() {
    json info = rulepackIdentity();
    info["addOn"] = in_.brand == 1 ? "Vinzo" : "Quorvia";
    info["version"] = kVersiuneAddOn;
    info["ready"] = true;
    info["mdidRegistered"] = in_.host.mdidRegistered();
    info["isUntitled"] = in_.host.isUntitled();
    info["configured"] = in_.project.hasProjectObject();
    // An object that is there but cannot be read is neither a configured project nor a ready one:
    // the page shows why instead.
    info["pinsError"] = nullptr;
    if (auto unreadable = in_.project.pinsReadError()) {
        info["pinsError"] = Svc::ProjectService::unreadableDataText() + ". " + unreadable->message;
        info["ready"] = false;
        info["configured"] = nullptr;
    }
    auto again = in_.project.loadPins();
    info["hasRulepack"] = again.has_value() && !again->rulepackId.empty();
    info["georeferenced"] = in_.project.isGeoreferenced();
    info["siruta"] = "";
    info["judet"] = "";
    info["uat"] = "";
    info["dataAprob"] = "";
    info["areLimita"] = false;
    if (auto loc = in_.features.readLocality()) {
        info["siruta"] = loc->siruta;
        info["judet"] = loc->judet;
        info["uat"] = loc->uat;
        info["dataAprob"] = loc->dataAprobarii;
    }
    if (auto anchor = in_.project.uatAnchor(); anchor && *anchor) info["areLimita"] = true;
    info["validationWatermark"] = nullptr;
    return info;
}

json JsBridgeRouter::handleGetCalculations(const json&) { return okReply(liveCalculations()); }

json JsBridgeRouter::liveCalculations() {
    json features = json::array();
    const auto cache = in_.sync.calculationCache();
    for (const auto& [guid, values] : cache) {
        json v = json::object();
        for (const auto& [name, value] : values) v[name] = value;
        features.push_back(json{{"guid", guid}, {"values", std::move(v)}});
    }
    const Calc::ContainerAreas areas = in_.sync.liveCalculation();
    json data = json::object();
    data["features"] = std::move(features);
    data["liveFeatures"] = static_cast<std::uint64_t>(cache.size());
    data["rollups"] = json{{"ariePlanHa", areas.planHectares}, {"arieIntHa", areas.intravilanHectares}, {"arieAdmHa", 0.0}};
    data["note"] =
        "ariePlan/arieInt/arieAdm in ha; arieAdm is 0 here (the UAT-anchor join lives in DevCalc/export, not in the live cache)";
    return data;
}

}  // namespace QV::Addon::Ui

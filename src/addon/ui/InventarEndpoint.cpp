#include "addon/ui/InventarEndpoint.hpp"

#include <exception>

#include <nlohmann/json.hpp>

#include "addon/ui/Replies.hpp"
#include "addon/validation/InventarService.hpp"

namespace QV::Addon::Ui {

nlohmann::json handleInventarCoordonate(Svc::InventarService& inventar, const nlohmann::json&) {
    try {
        auto r = inventar.pentruSelectie();
        if (!r) return errorReply("E_INVENTAR", r.error().message);
        nlohmann::json data = nlohmann::json::object();
        data["puncte"] = r->puncte;
        data["suprafataMp"] = r->suprafataMp;
        data["perimetruM"] = r->perimetruM;
        data["suprafataIntreagaMp"] = r->suprafataIntreagaMp;
        data["perimetruIntregM"] = r->perimetruIntregM;
        data["suprafataRegistruMp"] = r->suprafataRegistruMp;
        data["elementeDesenate"] = r->elementeDesenate;
        data["grupat"] = r->grupat;
        data["proprietati"] = r->proprietati;
        data["refCadastrala"] = r->refCadastrala;
        data["contururiInterioare"] = r->contururiInterioare;
        data["corpuri"] = r->corpuri;
        data["tabelDesenat"] = r->tabelDesenat;
        data["capacitateTabel"] = r->capacitateTabel;
        data["numeFisier"] = r->numeFisier;
        data["csv"] = r->csv;
        return okReply(std::move(data));
    } catch (const std::exception& e) {
        return errorReply("E_INTERNAL", e.what());
    } catch (...) {
        return errorReply("E_INTERNAL", "unknown error");
    }
}

void mountInventarEndpoint(AcBridge::IBrowserPane& pane, Svc::InventarService& inventar) {
    pane.registerEndpoint("inventarCoordonate",
                          [&inventar](const nlohmann::json& request) { return handleInventarCoordonate(inventar, request); });
}

}  // namespace QV::Addon::Ui

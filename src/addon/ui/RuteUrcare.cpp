// The upload routes: the upload's state and one action of the user on it.

#include <string>

#include <nlohmann/json.hpp>

#include "addon/net/Urcare.hpp"
#include "addon/ui/JsBridgeRouter.hpp"
#include "addon/ui/Replies.hpp"
#include "addon/ui/detail/Parametri.hpp"

namespace QV::Addon::Ui {

using nlohmann::json;

json JsBridgeRouter::handleGetUrcareNimbara(const json&) {
    if (!urcare_) return okReply(json{{"areUrcare", false}});
    const Svc::VedereUrcare s = urcare_->stare();
    json data = json::object();
    data["areUrcare"] = true;
    data["stare"] = json{{"fel", Core::Nimbara::NumeStareUrcare(s.stare.fel)},
                         {"ora", s.stare.ora},
                         {"urcate", s.stare.urcate},
                         {"total", s.stare.total},
                         {"estePublic", s.stare.estePublic}};
    if (s.lucrare)
        data["lucrare"] = json{{"id", s.lucrare->id},
                               {"titlu", s.lucrare->titlu},
                               {"propusa", s.lucrare->sugerata},
                               {"aleasa", s.lucrare->aleasa},
                               {"stearsa", s.lucrare->lipsaDinLista}};
    else
        data["lucrare"] = nullptr;
    data["intrebareCopie"] = s.intrebareCopie;
    data["stergeriOprite"] = s.stergeriOprite;
    if (s.refuz)
        data["refuz"] = json{{"id", s.refuz->id}, {"motiv", s.refuz->motiv}};
    else
        data["refuz"] = nullptr;
    return okReply(std::move(data));
}

json JsBridgeRouter::handleUrcareNimbara(const json& request) {
    if (!urcare_) return errorReply("E_NOT_READY", "upload service not wired");
    const std::string actiune = detail::stringParam(request, "actiune");
    auto gol = [](const Core::Status& s) {
        return s ? okReply(json::object()) : teamworkOrErrorReply("E_SAVE_FAILED", s.error());
    };
    if (actiune == "stergere-da") return gol(urcare_->raspunde(true));
    if (actiune == "stergere-nu") return gol(urcare_->raspunde(false));
    if (actiune == "copie-continua") return gol(urcare_->raspunsCopie(Svc::RaspunsCopie::Continua));
    if (actiune == "copie-plan-nou") return gol(urcare_->raspunsCopie(Svc::RaspunsCopie::PlanNou));
    if (actiune == "copie-nu-urca") return gol(urcare_->raspunsCopie(Svc::RaspunsCopie::NuUrca));
    if (actiune == "opreste") return gol(urcare_->opresteUrcarea());
    if (actiune == "porneste") return gol(urcare_->pornesteUrcarea());
    if (actiune == "alege-lucrare") {
        const std::string id = detail::stringParam(request, "id");
        if (id.empty()) return errorReply("E_INVALID", "alege-lucrare: id missing");
        return gol(urcare_->alegeLucrare(id));
    }
    if (actiune == "lucrari") {
        bool proaspete = false;
        if (const json* p = detail::member(request, "proaspete"); p && p->is_boolean()) proaspete = p->get<bool>();
        auto r = urcare_->lucrari(detail::stringParam(request, "cauta"), proaspete);
        if (r.cod != 0) return platformErrorReply(r.cod);
        json lucrari = json::array();
        for (const auto& l : r.lucrari)
            lucrari.push_back(json{{"id", l.id},
                                   {"titlu", l.titlu},
                                   {"localitate", l.localitate},
                                   {"incheiata", Core::Nimbara::LucrareIncheiata(l)}});
        return okReply(json{{"lucrari", std::move(lucrari)}});
    }
    if (actiune == "lucrare-noua") {
        const std::string titlu = detail::stringParam(request, "titlu");
        if (titlu.empty()) return errorReply("E_INVALID", "lucrare-noua: titlu missing");
        auto r = urcare_->planning(titlu);
        if (r.cod != 0) return platformErrorReply(r.cod);
        if (r.eroare) return teamworkOrErrorReply("E_SAVE_FAILED", *r.eroare);
        return okReply(json{{"id", r.id}});
    }
    return errorReply("E_INVALID", "urcareNimbara: unknown action " + actiune);
}

}  // namespace QV::Addon::Ui

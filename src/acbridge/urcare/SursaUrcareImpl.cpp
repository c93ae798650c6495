#include "acbridge/urcare/SursaUrcareImpl.hpp"

#include <pwd.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "acbridge/pane/EndpointPane.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge {

namespace {

using nlohmann::json;

// The "data" of a route's successful reply; null for a refusal or a route that is not there.
json dateleRutei(const char* ruta) {
    json raspuns = EndpointPane::instance().call(ruta, json::object());
    if (!raspuns.is_object()) return nullptr;
    auto ok = raspuns.find("ok");
    if (ok == raspuns.end() || !ok->is_boolean() || !ok->get<bool>()) return nullptr;
    auto data = raspuns.find("data");
    return data == raspuns.end() ? json(nullptr) : *data;
}

std::string textSursa(const json& obiect, std::string_view cheie) {
    if (!obiect.is_object()) return {};
    auto it = obiect.find(std::string(cheie));
    return it != obiect.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

StareaUrcarii SursaUrcareImpl::stareaUrcarii() {
    StareaUrcarii s;
    const json cont = dateleRutei("gisAuthStatus");
    if (cont.is_object()) {
        auto it = cont.find("signedIn");
        s.conectat = it != cont.end() && it->is_boolean() && it->get<bool>();
    }
    const json info = dateleRutei("getProjectInfo");
    s.siruta = textSursa(info, "siruta");
    s.localitate = textSursa(info, "uat");
    const std::string pachet = textSursa(info, "rulepackId");
    if (!pachet.empty()) {
        const json pachete = dateleRutei("listRulepacks");
        if (pachete.is_object())
            if (auto lista = pachete.find("rulepacks"); lista != pachete.end() && lista->is_array())
                for (const json& p : *lista)
                    if (textSursa(p, "rulepackId") == pachet) {
                        s.tipPlan = textSursa(p, "planType");
                        break;
                    }
    }
    return s;
}

IdentitateProiect SursaUrcareImpl::fisierulProiectului() {
    IdentitateProiect id;
    id.faraTitlu = host_.project().untitled();
    id.teamwork = host_.teamwork().isShared();
    if (auto loc = host_.project().location(); loc && !id.faraTitlu) id.cale = loc->string();
    if (id.teamwork) id.numeTeamwork = host_.teamwork().projectName();
    return id;
}

std::string SursaUrcareImpl::numeleProiectului() {
    if (host_.teamwork().isShared()) return host_.teamwork().projectName();
    if (host_.project().untitled()) return {};
    auto loc = host_.project().location();
    return loc ? loc->stem().string() : std::string();
}

std::string SursaUrcareImpl::numeleAutorului() {
    if (host_.teamwork().isShared()) {
        auto nume = host_.teamwork().userName(host_.teamwork().currentUser());
        return nume ? *nume : std::string();
    }
    // A solo project: the user the host runs as.
    if (const passwd* cont = ::getpwuid(::geteuid()); cont && cont->pw_name) return cont->pw_name;
    return {};
}

HartaTexte SursaUrcareImpl::hartaFisierelor(const json& stareValidare) {
    HartaTexte harta;
    if (!stareValidare.is_object()) return harta;
    auto randuri = stareValidare.find("randuri");
    if (randuri == stareValidare.end() || !randuri->is_array()) return harta;
    for (const json& rand : *randuri) {
        if (!rand.is_object()) continue;
        const std::string mesaj = textSursa(rand, "mesaj");
        auto ids = rand.find("featureUuids");
        if (mesaj.empty() || ids == rand.end() || !ids->is_array()) continue;
        for (const json& id : *ids)
            if (id.is_string()) harta[id.get<std::string>()].push_back(mesaj);
    }
    return harta;
}

}  // namespace QV::AcBridge

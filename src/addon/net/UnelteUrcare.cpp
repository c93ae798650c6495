#include "addon/net/UnelteUrcare.hpp"

#include <string_view>

#include <nlohmann/json.hpp>

#include "addon/net/RaspunsuriUrcare.hpp"
#include "core/Limba.hpp"

namespace QV::Addon::Svc {

namespace {

using nlohmann::json;
using Core::Nimbara::StareUrcare;

std::string dupaLimbaUnealta(const char* ro, const char* en) { return Limba::Curenta() == Limba::kEngleza ? en : ro; }

json raspunsBunUnealta(json data) { return json{{"ok", true}, {"data", std::move(data)}}; }

// The palettes' line for the state in the interface language, or null.
json randulStarii(const StareUrcare& stare) {
    const auto ro = Core::Nimbara::TextStareUrcare(stare);
    if (!ro) return nullptr;
    if (Limba::Curenta() == Limba::kEngleza) {
        const std::string en = Core::Nimbara::TextStareUrcareEngleza(stare);
        return en.empty() ? json(nullptr) : json(en);
    }
    return ro->rand;
}

json eroareFaraIntrebare(bool copie) {
    return EroareUrcareJson("E_NO_QUESTION",
                            copie ? dupaLimbaUnealta("Nu așteaptă nicio întrebare despre locul proiectului, deci nu am "
                                                     "apăsat nimic.",
                                                     "No question about the place of the project is waiting, so I "
                                                     "pressed nothing.")
                                  : dupaLimbaUnealta("Nu așteaptă nicio ștergere în masă, deci nu am apăsat nimic.",
                                                     "No bulk deletion is waiting, so I pressed nothing."));
}

}  // namespace

json StareUrcareJson(const VedereUrcare& vedere, std::vector<std::string>& propozitii) {
    const StareUrcare& s = vedere.stare;
    json o = json::object();
    o["state"] = Core::Nimbara::NumeStareUrcare(s.fel);
    o["row"] = randulStarii(s);
    if (o["row"].is_string()) propozitii.push_back(o["row"].get<std::string>());
    if (!s.ora.empty()) o["lastUpload"] = s.ora;
    if (s.fel == StareUrcare::Stare::Urca) {
        o["uploaded"] = s.urcate;
        o["total"] = s.total;
    }
    o["public"] = s.estePublic;
    if (vedere.lucrare) {
        o["work"] = json{{"title", vedere.lucrare->titlu},
                         {"proposed", vedere.lucrare->sugerata},
                         {"chosen", vedere.lucrare->aleasa},
                         {"deleted", vedere.lucrare->lipsaDinLista}};
        propozitii.push_back(TextLucrare(*vedere.lucrare));
    } else {
        o["work"] = nullptr;
    }
    if (vedere.intrebareCopie) {
        o["question"] = "copy";
        propozitii.push_back(dupaLimbaUnealta("Proiectul e în alt loc decât la ultima urcare.",
                                              "The project is in a different place than at the last upload."));
    } else if (vedere.stergeriOprite != 0) {
        o["question"] = "deletions";
        o["deletions"] = vedere.stergeriOprite;
        propozitii.push_back(IntrebareStergeri(vedere.stergeriOprite));
    } else {
        o["question"] = nullptr;
    }
    if (vedere.refuz) {
        const std::string motiv = MotivRefuz(vedere.refuz->motiv);
        o["refused"] = json{{"why", motiv}};
        propozitii.push_back(Limba::Curenta() == Limba::kEngleza
                                 ? "The server refuses an element that " + motiv + ". The upload waits until you repair it."
                                 : "Serverul refuză un element: " + motiv + ". Urcarea stă până îl repari.");
    }
    return o;
}

json LucrariJson(const std::vector<Core::Nimbara::LucrareNimbara>& lucrari) {
    json a = json::array();
    for (const auto& l : lucrari)
        a.push_back(json{{"title", l.titlu}, {"locality", l.localitate}, {"finished", Core::Nimbara::LucrareIncheiata(l)}});
    return a;
}

json UnealtaLucrari(IUrcareGhid* urcare, const json& argumente) {
    if (!urcare) return UrcareIndisponibila();
    std::vector<std::string> propozitii;
    json o = StareUrcareJson(urcare->stare(), propozitii);
    if (argumente.is_object())
        if (auto it = argumente.find("search"); it != argumente.end() && it->is_string()) {
            const RaspunsLucrari r = urcare->lucrari(it->get<std::string>(), true);
            if (r.cod != 0) o["worksError"] = MesajEroareUrcare(CodEroarePlatforma(r.cod), "");
            else o["works"] = LucrariJson(r.lucrari);
        }
    o["message"] = UnestePropozitii(propozitii);
    return raspunsBunUnealta(std::move(o));
}

json UnealtaUrcare(IUrcareGhid* urcare, const json& argumente) {
    std::string refuz;
    const auto args = Core::Nimbara::ArgumenteUnealtaUrcare(argumente, &refuz);
    if (!args) return EroareUrcareJson("E_INVALID", refuz);
    if (!urcare) return UrcareIndisponibila();

    const VedereUrcare inainte = urcare->stare();
    const std::string& actiune = Core::Nimbara::ActiuniUrcare()[static_cast<std::size_t>(args->actiune)];
    Core::Status facut;
    std::string mesaj;
    if (actiune == "start") {
        facut = urcare->pornesteUrcarea();
        mesaj = dupaLimbaUnealta("Am pornit urcarea în Nimbara pentru proiectul acesta.",
                                 "I started the Nimbara upload for this project.");
    } else if (actiune == "stop") {
        facut = urcare->opresteUrcarea();
        mesaj = dupaLimbaUnealta("Am oprit urcarea și am scos planul din Nimbara.",
                                 "I stopped the upload and took the plan out of Nimbara.");
    } else if (actiune == "choose_work") {
        const RaspunsLucrari r = urcare->lucrari(args->work, true);
        if (r.cod != 0) return EroareUrcareDinTip(r.cod);
        std::vector<const Core::Nimbara::LucrareNimbara*> potrivite;
        for (const auto& l : r.lucrari)
            if (Core::Nimbara::TitluriEgale(l.titlu, args->work)) potrivite.push_back(&l);
        if (potrivite.empty())
            return EroareUrcareJson(
                "E_NOT_FOUND",
                dupaLimbaUnealta("Nu găsesc în Nimbara lucrarea «", "I cannot find the job «") + args->work +
                    dupaLimbaUnealta("». Lucrările biroului le arată read_nimbara_upload cu search.",
                                     "» in Nimbara. read_nimbara_upload with search lists the jobs of the office."));
        if (potrivite.size() > 1)
            return EroareUrcareJson(
                "E_AMBIGUOUS",
                dupaLimbaUnealta("În Nimbara sunt ", "Nimbara has ") + std::to_string(potrivite.size()) +
                    dupaLimbaUnealta(" lucrări «", " jobs named «") + args->work +
                    dupaLimbaUnealta("». Alege-o la pasul 1 din «Pas cu pas», unde se văd și localitățile.",
                                     "». Choose it at step 1 of the guide, where the localities are shown too."));
        facut = urcare->alegeLucrare(potrivite.front()->id);
        mesaj = dupaLimbaUnealta("Am ales lucrarea din Nimbara «", "I chose the Nimbara job «") + potrivite.front()->titlu +
                "».";
    } else if (actiune == "new_work") {
        RaspunsLucrari r = urcare->planning(args->work);
        if (r.cod != 0) return EroareUrcareDinTip(r.cod);
        if (r.eroare) return EroareUrcareDinEroare(*r.eroare);
        mesaj = dupaLimbaUnealta("Am făcut în Nimbara lucrarea «", "I made the job «") + args->work +
                dupaLimbaUnealta("» și am ales-o pentru proiect.", "» in Nimbara and chose it for the project.");
    } else if (actiune.starts_with("copy_")) {
        if (!inainte.intrebareCopie) return eroareFaraIntrebare(true);
        if (actiune == "copy_continue") {
            facut = urcare->raspunsCopie(RaspunsCopie::Continua);
            mesaj = dupaLimbaUnealta("Proiectul continuă planul din Nimbara.", "The project continues the plan in Nimbara.");
        } else if (actiune == "copy_new_plan") {
            facut = urcare->raspunsCopie(RaspunsCopie::PlanNou);
            mesaj = dupaLimbaUnealta("Proiectul urcă într-un plan nou în Nimbara, pe aceeași lucrare.",
                                     "The project uploads to a new plan in Nimbara, on the same job.");
        } else {
            facut = urcare->raspunsCopie(RaspunsCopie::NuUrca);
            mesaj = dupaLimbaUnealta("Proiectul acesta nu urcă în Nimbara.", "This project does not upload to Nimbara.");
        }
    } else {
        if (inainte.stergeriOprite == 0) return eroareFaraIntrebare(false);
        const bool scoate = actiune == "deletions_remove";
        facut = urcare->raspunde(scoate);
        mesaj = scoate ? dupaLimbaUnealta("Urcarea scoate din Nimbara elementele care nu mai sunt în proiect.",
                                          "The upload takes out of Nimbara the elements that are no longer in the project.")
                       : dupaLimbaUnealta("Elementele rămân în Nimbara; urcarea nu le scoate.",
                                          "The elements stay in Nimbara, and the upload does not take them out.");
    }
    if (!facut) return EroareUrcareDinEroare(facut.error());

    std::vector<std::string> propozitii{mesaj};
    json o = StareUrcareJson(urcare->stare(), propozitii);
    o["done"] = actiune;
    o["message"] = UnestePropozitii(propozitii);
    return raspunsBunUnealta(std::move(o));
}

}  // namespace QV::Addon::Svc

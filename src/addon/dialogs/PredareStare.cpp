#include "addon/dialogs/PredareStare.hpp"

#include <algorithm>

#include "addon/dialogs/PredareTexte.hpp"

namespace QV::AcBridge::PredareController {

namespace {

std::uint64_t numarVedere(std::int64_t n) { return n > 0 ? static_cast<std::uint64_t>(n) : 0; }

}  // namespace

VederePredare CompuneVederea(const Stare& stare) {
    VederePredare v;
    v.mesaj = stare.mesaj;
    v.arataPachetul = true;
    v.etichetaPreda = "Predă pachetul";
    v.arataBilant = true;
    v.poateBilant = !stare.ocupat;
    v.antet = DescrieLocalitatea(stare.planType, stare.uat, stare.judet, stare.siruta);
    v.titluDocumente = TextDocumente(numarVedere(stare.sloturiCompletate), numarVedere(stare.sloturiObligatorii));
    v.notaDocumente = "Un dosar fără document nu oprește predarea, dar se vede în raportul din arhivă.";
    v.notaVerificare = stare.notaArii;
    v.textDosar = TextUnde(stare.dosarIesire);
    v.poateAlegeDosarul = !stare.ocupat;
    v.arataCategoria = stare.dosarAles == "4_Avize_acorduri";
    v.arataDeschideDosarul = !stare.ultimaArhiva.empty();
    v.poateAdauga = !stare.ocupat;
    for (const auto& doc : stare.documente) v.documenteDeScos.push_back(!doc.subfolder.empty());
    v.poateScoate = !stare.documente.empty() && !stare.ocupat;

    if (!stare.hasRulepack) {
        v.nota1 = "Planul n-are încă tip, deci nu poate fi nici verificat, nici predat.";
        v.nota2 = "Tipul se alege în \"Spune ce e...\", la prima zonă scrisă.";
        return v;
    }
    if (stare.siruta.empty() && stare.uat.empty()) {
        v.nota1 = "Planul nu spune pe ce localitate lucrezi, iar numele pachetului se face din județ, UAT și SIRUTA.";
        v.arataAlegeLocalitatea = true;
    }
    v.poateVerifica = !stare.ocupat;
    v.poatePreda = !stare.ocupat;
    const StareVerificare& ver = stare.verificare;
    v.detaliuVerificare = TextAvertismente(numarVedere(ver.warningCount));
    v.textRegulament = TextCoduriFaraRand(stare.coduriFaraRand.size());
    v.poateCompleta = !stare.ocupat && std::any_of(stare.coduriFaraRand.begin(), stare.coduriFaraRand.end(),
                                                   [](const CodFaraRand& c) { return c.dinPug; });
    if (!ver.citit) {
        v.titluVerificare = "Nu s-a verificat încă. Apasă Verifică.";
    } else if (ver.green) {
        v.titluVerificare = stare.verificareLaZi ? "Planul trece verificarea."
                                                 : "Planul trecea verificarea, dar s-a schimbat de atunci: verifică din nou.";
    } else {
        v.titluVerificare = TextBlocante(numarVedere(ver.blockerCount));
        v.arataRandurile = !ver.randuri.empty();
        if (stare.verificareLaZi)
            v.etichetaPreda = "Predă cu derogare...";
        else
            v.notaVerificare = "Cifrele sunt de la ultima verificare, iar planul s-a schimbat de atunci.";
    }
    return v;
}

Afisare PregatesteAfisarea(Stare& stare) {
    Afisare a{CompuneVederea(stare), std::nullopt, std::nullopt};
    // The explanation is composed by the controller; a row counts as changed when any of its four
    // texts differ.
    if (stare.reumple || stare.verificare.randuri != stare.randuriAfisate) {
        stare.randuriAfisate = stare.verificare.randuri;
        a.randuri = stare.randuriAfisate;
    }
    if (stare.reumple || stare.documente != stare.documenteAfisate) {
        stare.documenteAfisate = stare.documente;
        a.documente = stare.documenteAfisate;
    }
    stare.reumple = false;
    return a;
}

std::string DosarulPentru(const Stare& stare, std::string_view projectGuid) {
    if (!stare.proiectVerificat.empty() && stare.proiectVerificat != projectGuid) return {};
    return stare.dosarIesire;
}

}  // namespace QV::AcBridge::PredareController

#include "addon/dialogs/PredareTexte.hpp"

#include "addon/dialogs/PredareRaspunsuri.hpp"
#include "addon/dialogs/RandVerificare.hpp"
#include "addon/dialogs/TexteAjutatoare.hpp"
#include "addon/dialogs/TexteComune.hpp"

namespace QV::AcBridge::PredareController {

namespace {

std::string textPredare(std::string_view v) { return std::string(v); }

// The count, " de " from 20 upward, then the words.
std::string numarPredare(std::uint64_t n, std::string_view cuvinte) {
    return std::to_string(n) + (n >= 20 ? " de " : " ") + textPredare(cuvinte);
}

std::string cevaPredare(std::string_view code) { return "Ceva nu a mers (" + (code.empty() ? std::string("?") : textPredare(code)) + ")."; }

// The first 23 characters of a longer value, trailing blanks dropped, and "…".
std::string valoareScurta(std::string_view valoare) {
    constexpr std::string_view kPuncteValoare = "…";
    std::string taiata = TaieLaCaractere(valoare, 24);
    if (!std::string_view(taiata).ends_with(kPuncteValoare) || taiata == valoare) return taiata;
    taiata.resize(taiata.size() - kPuncteValoare.size());
    while (!taiata.empty() && taiata.back() == ' ') taiata.pop_back();
    return taiata + std::string(kPuncteValoare);
}

}  // namespace

std::string DescrieLocalitatea(std::string_view planType, std::string_view uat, std::string_view judet,
                               std::string_view siruta) {
    std::string out = planType.empty() ? std::string("Plan") : textPredare(planType);
    if (!uat.empty()) {
        out += " · " + textPredare(uat);
        if (!judet.empty()) out += ", " + textPredare(judet);
        if (!siruta.empty()) out += " (SIRUTA " + textPredare(siruta) + ")";
    } else if (!siruta.empty()) {
        out += " · SIRUTA " + textPredare(siruta);
    }
    return out;
}

std::string RezumatVerificare(const RandVerificare& rand) {
    if (auto propozitie = DescrieProblemelePlanului(rand)) return *propozitie;
    if (auto zone = DescrieProblemeleZonelor(rand, "")) {
        if (rand.featureUuids.empty()) return zone->propozitie;
        return CuNumar(rand.featureUuids.size(), EticheteStrat(TextPanaLaSeparator(rand))) + " " + zone->predicat + ".";
    }
    return CuPunct(rand.mesaj);
}

std::string TextAvertismente(std::uint64_t n) {
    if (n == 0) return {};
    if (n == 1) return "1 avertisment, care nu oprește predarea.";
    return numarPredare(n, "avertismente, care nu opresc predarea.");
}

std::string TextBlocante(std::uint64_t n) {
    if (n == 1) return "1 lucru oprește predarea.";
    return numarPredare(n, "lucruri opresc predarea.");
}

std::string TextCoduriFaraRand(std::uint64_t n) {
    if (n == 0) return {};
    if (n == 1) return "1 cod din plan nu are rând de regulament.";
    return numarPredare(n, "coduri din plan nu au rând de regulament.");
}

std::string TextPoateDerogare(std::uint64_t blocante) {
    return "Nu am scris nimic. " + TextBlocante(blocante) + " Poți preda cu derogare.";
}

std::string TextNimicScris(std::uint64_t blocante, bool verificat, bool verde) {
    if (!verificat) return "Nu am scris nimic: planul nu a fost verificat. Apasă Verifică.";
    if (verde) return "Nu am scris nimic: planul s-a schimbat de la ultima verificare. Apasă Verifică și încearcă din nou.";
    return "Nu am scris nimic. " + TextBlocante(blocante);
}

std::string TextDocumente(std::uint64_t obligatoriiPline, std::uint64_t obligatorii) {
    if (obligatorii == 0) return "Documente: niciun dosar cerut de pachet";
    return "Documente: obligatorii " + std::to_string(obligatoriiPline) + " din " + std::to_string(obligatorii);
}

std::string TextUnde(std::string_view dosar) {
    return dosar.empty() ? std::string("Unde: alege folderul în care se scrie arhiva.") : "Unde: " + textPredare(dosar);
}

std::string TextDosarNeales(bool areDosar) {
    return areDosar ? "N-ai ales alt folder: arhiva se scrie tot acolo." : "N-ai ales niciun folder.";
}

std::string TextNimicScrisFaraDosar() {
    return "Nu am scris nimic: n-ai ales folderul. Apasă Alege... și predă din nou.";
}

std::string TextNimicAtasat() { return "Nu am atașat nimic: n-ai ales fișierul."; }

std::string TextNimicScrisFaraLocalitate() {
    return "Nu am scris nimic: planul n-are localitate.";
}

std::string TextAdaugat(std::string_view titlu, std::string_view dosar) { return "Adăugat în " + textPredare(dosar) + ": " + textPredare(titlu); }

std::string TextScos(std::string_view dosar, std::string_view titlu) { return "Scos din " + textPredare(dosar) + ": " + textPredare(titlu); }

std::string UnesteCuVirgula(std::string_view primul, std::string_view alDoilea) {
    if (!primul.empty() && !alDoilea.empty()) return textPredare(primul) + ", " + textPredare(alDoilea);
    return primul.empty() ? textPredare(alDoilea) : textPredare(primul);
}

std::string TextGata(std::string_view arhiva, std::uint64_t documente, std::string_view nota, bool cuDerogare) {
    std::string out = (cuDerogare ? "Gata, cu derogare: " : "Gata: ") + textPredare(arhiva);
    std::string detaliu = documente == 0 ? std::string() : documente == 1 ? std::string("1 document")
                                                                          : std::to_string(documente) + " documente";
    detaliu = UnesteCuVirgula(detaliu, nota);
    if (!detaliu.empty()) out += " (" + detaliu + ")";
    return out;
}

std::string TextRosturi(std::uint64_t gasite, std::uint64_t inchise) {
    if (gasite == 0) return {};
    if (inchise == 0) return gasite == 1 ? "rostul a rămas deschis" : "rosturile au rămas deschise";
    if (inchise < gasite) return std::to_string(inchise) + " din " + NumarCuSubstantiv(gasite, "un rost", "rosturi") + " închise";
    return gasite == 1 ? std::string("un rost închis") : NumarCuSubstantiv(gasite, "un rost", "rosturi") + " închise";
}

std::string TextAriiNerescrise(const CalculeSarite& sarite) {
    if (sarite.elements <= 0) return {};
    std::string motive;
    if (!sarite.heldBy.empty()) AdaugaCuPunctVirgula(motive, (sarite.heldBy.size() == 1 ? "ține " : "țin ") + Insiruie(sarite.heldBy));
    if (!sarite.layers.empty())
        AdaugaCuPunctVirgula(motive, (sarite.layers.size() == 1 ? "pe stratul " : "pe straturile ") + Insiruie(sarite.layers));
    if (sarite.offline) AdaugaCuPunctVirgula(motive, "serverul Teamwork nu răspunde");
    if (motive.empty()) motive = "fără drept de modificare";
    return TaieLaCaractere("Arhiva e corectă. N-am rescris aria în plan pe " +
                               NumarCuSubstantiv(static_cast<std::uint64_t>(sarite.elements), "o zonă", "zone") + " (" +
                               motive + ").",
                           92);
}

std::string TextDocumentLipsa(std::string_view titlu) {
    return (titlu.empty() ? std::string("Un document") : "Documentul „" + textPredare(titlu) + "”") +
           " lipsește: nu e pe acest calculator și nici în proiect. Atașează-l din nou, apoi reia.";
}

std::string NumeStratScurt(std::string_view strat) {
    if (strat == "RegulamentLocalUrbanism") return "Regulament local";
    if (strat == "RegulamentLocalUrbanismDetaliat") return "Regulament detaliat";
    if (strat == "ReglementariUrbanisticePunct") return "Reglementări punctuale";
    return textPredare(strat);
}

std::string TextValoareRepetata(std::string_view subiect) {
    const DuplicatMdlpa d = CitesteDuplicatul(subiect);
    if (!d.valid) return "Arhiva nu s-a scris: o valoare pe care MDLPA o cere unică se repetă în plan.";
    const std::string valoare = d.valoare.empty() ? std::string("valoarea goală") : "„" + valoareScurta(d.valoare) + "”";
    std::string out = "Arhiva nu s-a scris: MDLPA cere " + d.coloana + " unic în " + NumeStratScurt(d.strat) + ", iar " +
                      valoare + " apare de " + NumarCuDe(static_cast<std::uint64_t>(d.aparitii), "ori") + ".";
    if (d.altele == 1)
        out += " Încă o valoare se repetă.";
    else if (d.altele > 1)
        out += " Încă " + NumarCuDe(static_cast<std::uint64_t>(d.altele), "valori") + " se repetă.";
    return out;
}

std::string TextRanduriScrise(std::uint64_t scrise, std::uint64_t faraTip, std::uint64_t faraPotCut) {
    if (scrise == 0) {
        if (faraTip == 0) return {};
        if (faraTip == 1) return "Niciun rând scris: 1 cod nu are tip în plan.";
        return "Niciun rând scris: " + std::to_string(faraTip) + " coduri nu au tip în plan.";
    }
    std::string out = "Am scris " + std::to_string(scrise);
    out += scrise == 1    ? " rând de regulament, nu se anulează cu Ctrl+Z."
           : scrise >= 20 ? " de rânduri de regulament, nu se anulează cu Ctrl+Z."
                          : " rânduri de regulament, nu se anulează cu Ctrl+Z.";
    if (faraTip == 1)
        out += " 1 cod nu are tip în plan, deci l-am sărit.";
    else if (faraTip > 1)
        out += " " + std::to_string(faraTip) + " coduri nu au tip în plan, deci le-am sărit.";
    if (faraPotCut == 1)
        out += " 1 rând a rămas fără POT și CUT: PUG-ul nu are cifre acolo.";
    else if (faraPotCut > 1)
        out += " " + std::to_string(faraPotCut) + " rânduri au rămas fără POT și CUT: PUG-ul nu are cifre acolo.";
    return out;
}

std::string MesajEroarePredare(std::string_view code, std::string_view subiect) {
    if (code == "E_DOCUMENT_MISSING") return TextDocumentLipsa(subiect);
    if (code == "E_DUPLICATE_VALUE") return TextValoareRepetata(subiect);
    if (code == "E_CANCELLED") return {};
    if (std::string teamwork = MesajDinEroare(code, ""); !teamwork.empty()) return teamwork;
    if (code == "E_NOT_READY") return "Planul n-are încă tip (pachet de reguli), deci nu poate fi verificat.";
    if (code == "E_INVALID") return "Datele planului nu sunt complete (județ, UAT, SIRUTA, data aprobării).";
    if (code == "E_EXPORT_FAILED") return "Nu am putut scrie arhiva (E_EXPORT_FAILED).";
    if (code == "E_NOT_FOUND") return "Documentul nu mai e în listă.";
    return cevaPredare(code);
}

std::string MesajAtasare(std::string_view code) {
    if (code == "E_CANCELLED") return {};
    if (code == "E_TEAMWORK_SEND_CANCELLED")
        return "Documentul nu s-a atașat: Archicad cere întâi trimiterea schimbărilor pe server.";
    if (std::string teamwork = MesajDinEroare(code, ""); !teamwork.empty()) return teamwork;
    if (code == "E_INVALID") return "Fișierul nu a putut fi atașat: trebuie să fie un PDF.";
    if (code == "E_TOO_LARGE")
        return "PDF-ul are peste " + std::to_string(100) + " MB, deci nu intră în proiect. Micșorează-l, apoi atașează-l din nou.";
    if (code == "E_SAVE_FAILED") return "Nu am putut salva documentul în proiect.";
    return cevaPredare(code);
}

}  // namespace QV::AcBridge::PredareController

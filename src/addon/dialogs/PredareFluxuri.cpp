#include "addon/dialogs/PredareFluxuri.hpp"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "acbridge/pane/EndpointPane.hpp"
#include "addon/dialogs/BilantDialog.hpp"
#include "addon/dialogs/PredareDialog.hpp"
#include "acbridge/common/StraturiZone.hpp"
#include "addon/dialogs/DeschideInBrowser.hpp"
#include "addon/dialogs/PredareRaspunsuri.hpp"
#include "addon/dialogs/PredareTexte.hpp"
#include "addon/dialogs/CereLocalitatea.hpp"
#include "addon/dialogs/RaspunsuriComune.hpp"
#include "addon/dialogs/TexteComune.hpp"
#include "addon/regulations/CautareCifre.hpp"

namespace QV::AcBridge::PredareController {

namespace {

using nlohmann::json;

json cheamaPredare(const char* ruta, const json& cerere = json::object()) {
    return EndpointPane::instance().call(ruta, cerere);
}

const json& dateleDin(const json& raspuns) {
    static const json kGol = json::object();
    if (raspuns.is_object()) {
        auto it = raspuns.find("data");
        if (it != raspuns.end()) return *it;
    }
    return kGol;
}

std::string codulDin(const json& raspuns) { return MesajulErorii(raspuns); }

void faraProiect(StarePredare& s) {
    s.verificare = StareVerificare{};
    s.dosarIesire.clear();
    s.ultimaArhiva.clear();
    s.mesaj.clear();
    s.proiectVerificat.clear();
    s.cursorLaExport.reset();
}

std::string motivLocalitate() {
    return TextBilingv("", {"ca să poți preda", "so you can hand over the package"});
}

}  // namespace

void Afiseaza(PredareDialog& paleta) {
    const Afisare a = PregatesteAfisarea(Starea());
    if (a.randuri) paleta.PuneRandurile(*a.randuri);
    if (a.documente) paleta.PuneDocumentele(*a.documente);
    paleta.Arata(a.vedere);
}

StarePredare& Starea() {
    static StarePredare stare;
    return stare;
}

void Run() {
    PredareDialog::Callbacks c;
    c.laActivare = [](PredareDialog& p) { Reimprospateaza(p); };
    c.laVerifica = [](PredareDialog& p) { (void)Verifica(p); };
    c.laAdauga = [](PredareDialog& p) { AdaugaDocumentul(p); };
    c.laScoate = [](PredareDialog& p) { ScoateDocumentul(p); };
    c.laAlegeDosarul = [](PredareDialog& p) { AlegeDosarul(p); };
    c.laPreda = [](PredareDialog& p) { Preda(p); };
    c.laDeschideDosarul = [](PredareDialog&) { DeschideDosarul(); };
    c.laAlegeLocalitatea = [](PredareDialog& p) { AlegeLocalitatea(p); };
    c.laCompleteazaRegulamentul = [](PredareDialog& p) { CompleteazaRegulamentul(p); };
    c.laBilant = [](PredareDialog& p) { ArataBilantul(p); };
    c.laSchimbaDosarul = [](PredareDialog& p, const std::string& dosar) {
        Starea().dosarAles = dosar;
        Afiseaza(p);
    };
    PredareDialog* paleta = PredareDialog::Creeaza(c);
    if (!paleta) return;
    StarePredare& s = Starea();
    s.mesaj.clear();
    s.ocupat = false;
    s.documenteAfisate.clear();
    s.randuriAfisate.clear();
    s.reumple = true;
    s.dosarAles = paleta->DosarulAles();
    paleta->Afiseaza();
    Reimprospateaza(*paleta);
}

void Reimprospateaza(PredareDialog& paleta) {
    StarePredare& s = Starea();
    const json info = cheamaPredare("getProjectInfo");
    const bool infoBun = RaspunsulEBun(info);
    const InfoProiect p = infoBun ? CitesteInfoProiect(dateleDin(info)) : InfoProiect{};
    s.hasRulepack = p.hasRulepack;
    s.georeferenced = p.georeferenced;
    s.projectGuid = p.projectGuid;
    s.rulepackId = p.rulepackId;
    s.planType.clear();
    s.judet = p.judet;
    s.uat = p.uat;
    s.siruta = p.siruta;
    s.dataAprob = p.dataAprob;
    s.areLimita = p.areLimita;

    // A failed answer says nothing about which project is open: only a project that answered with
    // another identity makes the previous one's result, folder and archive go.
    if (infoBun && !s.proiectVerificat.empty() && s.proiectVerificat != s.projectGuid) faraProiect(s);

    if (s.hasRulepack && !s.rulepackId.empty()) {
        const json pachete = cheamaPredare("listRulepacks");
        if (RaspunsulEBun(pachete)) s.planType = CitestePachetele(dateleDin(pachete), s.rulepackId);
    }

    const json atasate = cheamaPredare("listAttachments");
    s.documente = RaspunsulEBun(atasate) ? CitesteDocumentele(dateleDin(atasate)) : std::vector<DocumentAtasat>{};

    s.sloturiObligatorii = 0;
    s.sloturiCompletate = 0;
    const json sloturi = cheamaPredare("listDocumentSlots");
    if (RaspunsulEBun(sloturi)) {
        for (const SlotDocument& slot : CitesteSloturile(dateleDin(sloturi))) {
            if (!slot.required) continue;
            ++s.sloturiObligatorii;
            if (slot.filled) ++s.sloturiCompletate;
        }
    }

    s.coduriFaraRand.clear();
    if (s.hasRulepack) {
        const json randuri = cheamaPredare("listRegulationRows");
        const json zone = cheamaPredare("mapFeatures");
        if (RaspunsulEBun(randuri) && RaspunsulEBun(zone))
            s.coduriFaraRand = CoduriFaraRand(dateleDin(randuri), dateleDin(zone));
    }

    const json status = cheamaPredare("getValidationStatus");
    const std::uint64_t cursor = RaspunsulEBun(status) ? NumarDinJson(dateleDin(status), "currentCursor") : 0;

    s.verificareLaZi = s.verificare.citit && !s.proiectVerificat.empty() && s.proiectVerificat == s.projectGuid &&
                       static_cast<std::int64_t>(cursor) == s.verificare.changeCursor;
    Afiseaza(paleta);
}

bool Verifica(PredareDialog& paleta) {
    StarePredare& s = Starea();
    s.mesaj = "Verific...";
    s.ocupat = true;
    Afiseaza(paleta);
    const json r = cheamaPredare("runValidation");
    s.ocupat = false;
    if (RaspunsulEBun(r)) {
        s.verificare = CitesteVerificarea(dateleDin(r));
        s.proiectVerificat = s.projectGuid;
        s.mesaj.clear();
        Reimprospateaza(paleta);
        return true;
    }
    s.mesaj = MesajEroarePredare(codulDin(r), "");
    Reimprospateaza(paleta);
    return false;
}

void Preda(PredareDialog& paleta) {
    StarePredare& s = Starea();
    bool localitateCeruta = false;
    bool verificat = false;
    while (s.hasRulepack && !s.ocupat) {
        if (s.siruta.empty() && s.uat.empty()) {
            if (localitateCeruta) break;
            const RezultatLocalitate r = CereLocalitatea(motivLocalitate());
            if (!r.message.empty()) s.mesaj = r.message;
            // A window that gives no reason still leaves the palette saying why nothing was written.
            else if (!r.ok) s.mesaj = TextNimicScrisFaraLocalitate();
            Reimprospateaza(paleta);
            if (!r.ok) return;
            localitateCeruta = true;
            continue;
        }
        if (s.verificare.citit && s.verificareLaZi) {
            if (s.verificare.green) {
                (void)ScriePachetul(paleta, std::nullopt);
                return;
            }
            std::optional<Derogare> d =
                DerogareDialog::Arata(static_cast<std::uint64_t>(s.verificare.blockerCount), s.autorDerogare);
            if (!d) return;
            s.autorDerogare = d->autor;
            (void)ScriePachetul(paleta, d);
            return;
        }
        if (verificat) {
            s.mesaj = TextNimicScris(static_cast<std::uint64_t>(s.verificare.blockerCount), s.verificare.citit,
                                     s.verificare.green);
            break;
        }
        if (!Verifica(paleta)) return;
        verificat = true;
        if (s.verificare.green) continue;
        s.mesaj = TextPoateDerogare(static_cast<std::uint64_t>(s.verificare.blockerCount));
        break;
    }
    Afiseaza(paleta);
}

bool ScriePachetul(PredareDialog& paleta, const std::optional<Derogare>& derogare) {
    StarePredare& s = Starea();
    if (s.dosarIesire.empty()) {
        AlegeDosarul(paleta);
        if (s.dosarIesire.empty()) {
            // A refused choice keeps its own reason; a cancelled one says that nothing was written.
            if (s.mesaj.empty() || s.mesaj == TextDosarNeales(false)) s.mesaj = TextNimicScrisFaraDosar();
            Afiseaza(paleta);
            return false;
        }
    }
    s.mesaj = derogare ? "Scriu pachetul cu derogare..." : "Scriu pachetul...";
    s.ocupat = true;
    Afiseaza(paleta);
    const json r = cheamaPredare("exportPackage", CerereExport(s.dosarIesire, derogare));
    s.ocupat = false;
    if (!RaspunsulEBun(r)) {
        if (codulDin(r) == "E_BLOCKED")
            s.mesaj = TextNimicScris(static_cast<std::uint64_t>(s.verificare.blockerCount), s.verificare.citit,
                                     s.verificare.green);
        else
            s.mesaj = MesajEroarePredare(codulDin(r), SubiectulErorii(r));
        Reimprospateaza(paleta);
        return false;
    }
    const json& date = dateleDin(r);
    json exportat = json::object();
    if (date.is_object()) {
        auto it = date.find("export");
        if (it != date.end() && it->is_object()) exportat = *it;
    }
    s.ultimaArhiva = TextDinJson(exportat, "deliverableZip");
    const json status = cheamaPredare("getValidationStatus");
    if (RaspunsulEBun(status))
        s.cursorLaExport = static_cast<std::int64_t>(NumarDinJson(dateleDin(status), "currentCursor"));
    else
        s.cursorLaExport.reset();
    const std::uint64_t documente = NumarDinJson(exportat, "attachedDocuments");
    const BilantTeritorial bilant = ParseBilant(exportat.contains("bilant") ? exportat["bilant"] : json());
    std::string notaBilant;
    if (!bilant.csv.empty())
        notaBilant = "bilanțul teritorial e alături";
    else if (!bilant.eroare.empty())
        notaBilant = "fără bilanț: " + bilant.eroare;
    const RosturiCifre rosturi = RosturiDinRaspuns(exportat);
    const std::string notaRosturi = TextRosturi(static_cast<std::uint64_t>(rosturi.gasite), static_cast<std::uint64_t>(rosturi.inchise));
    s.mesaj = TextGata(s.ultimaArhiva, documente, UnesteCuVirgula(notaBilant, notaRosturi), derogare.has_value());
    s.notaArii = TextAriiNerescrise(CitesteCalculeleSarite(exportat));
    Reimprospateaza(paleta);
    return true;
}

void AdaugaDocumentul(PredareDialog& paleta) {
    StarePredare& s = Starea();
    const std::string titlu = paleta.TitlulDocumentului();
    if (titlu.empty()) {
        s.mesaj = "Scrie un titlu pentru document, apoi apasă Adaugă...";
        Afiseaza(paleta);
        return;
    }
    const std::string dosar = paleta.DosarulAles();
    const std::string categorie = paleta.CategoriaAleasa();
    if (!categorie.empty()) {
        std::size_t inDosar = 0;
        for (const DocumentAtasat& d : s.documente)
            if (d.subfolder == dosar) ++inDosar;
        if (inDosar >= 30) {
            s.mesaj = "Pachetul poate purta cel mult 30 de avize (regula 12).";
            Afiseaza(paleta);
            return;
        }
    }
    const json ales = cheamaPredare("pickFile", {{"options", {{"kind", "pdf"}}}});
    if (!RaspunsulEBun(ales)) {
        s.mesaj = MesajAtasare(codulDin(ales));
        if (s.mesaj.empty()) s.mesaj = TextNimicAtasat();
        Afiseaza(paleta);
        return;
    }
    const json r = cheamaPredare("attachDocument", {{"path", TextDinJson(dateleDin(ales), "path")},
                                                    {"subfolder", dosar},
                                                    {"title", titlu},
                                                    {"category", categorie}});
    if (RaspunsulEBun(r)) {
        paleta.GolesteTitlul();
        s.mesaj = TextAdaugat(titlu, PredareDialog::NumeDosar(dosar));
    } else {
        s.mesaj = MesajAtasare(codulDin(r));
    }
    Reimprospateaza(paleta);
}

void ScoateDocumentul(PredareDialog& paleta) {
    StarePredare& s = Starea();
    const std::optional<std::size_t> rand = paleta.DocumentulAles();
    if (!rand || *rand >= s.documente.size() || s.documente[*rand].subfolder.empty()) return;
    const DocumentAtasat doc = s.documente[*rand];
    const json r = cheamaPredare("removeAttachment", {{"index", *rand}});
    if (RaspunsulEBun(r))
        s.mesaj = TextScos(PredareDialog::NumeDosar(doc.subfolder), doc.title);
    else
        s.mesaj = MesajEroarePredare(codulDin(r), "");
    Reimprospateaza(paleta);
}

void AlegeDosarul(PredareDialog& paleta) {
    StarePredare& s = Starea();
    const json r = cheamaPredare("pickFolder");
    if (RaspunsulEBun(r)) {
        s.dosarIesire = TextDinJson(dateleDin(r), "outputDir");
        s.mesaj.clear();
        if (s.dosarIesire.empty()) s.mesaj = TextDosarNeales(false);
    } else if (codulDin(r) == "E_CANCELLED") {
        s.mesaj = TextDosarNeales(!s.dosarIesire.empty());
    } else {
        s.mesaj = MesajEroarePredare(codulDin(r), "");
    }
    Afiseaza(paleta);
}

void DeschideDosarul() {
    const StarePredare& s = Starea();
    if (s.ultimaArhiva.empty()) return;
    DeschideInBrowser(std::filesystem::path(s.ultimaArhiva).parent_path().string());
}

void AlegeLocalitatea(PredareDialog& paleta) {
    StarePredare& s = Starea();
    const RezultatLocalitate r = CereLocalitatea(motivLocalitate());
    if (!r.message.empty()) s.mesaj = r.message;
    Reimprospateaza(paleta);
}

void ArataBilantul(PredareDialog& paleta) {
    StarePredare& s = Starea();
    const std::string pastrat = s.mesaj;
    s.mesaj = "Calculez bilanțul teritorial...";
    s.ocupat = true;
    Afiseaza(paleta);
    const json r = cheamaPredare("getBilantTeritorial");
    s.ocupat = false;
    s.mesaj = pastrat;
    Afiseaza(paleta);
    BilantTeritorial bilant;
    std::string esec;
    if (RaspunsulEBun(r)) {
        bilant = ParseBilant(dateleDin(r));
        if (!bilant.ok) esec = MesajBilantEsuat("");
    } else {
        const std::string cod = codulDin(r);
        esec = MesajBilantEsuat(cod.empty() ? "?" : cod);
    }
    BilantDialog::Arata(DescrieLocalitatea(s.planType, s.uat, s.judet, s.siruta), bilant, esec);
}

void CompleteazaRegulamentul(PredareDialog& paleta) {
    StarePredare& s = Starea();
    s.mesaj = "Scriu rândurile de regulament...";
    s.ocupat = true;
    Afiseaza(paleta);
    const EndpointPane& pane = EndpointPane::instance();
    const std::vector<CodFaraRand> coduri = s.coduriFaraRand;
    const RezultatScriere r = CautareCifre::ScrieInRegulament(pane, coduri, CautareCifre::UtrPentruZone(pane, coduri));
    std::string mesaj;
    for (const EsecScriere& e : r.esecuri) {
        mesaj = MesajEroarePredare(e.code, "");
        if (!mesaj.empty()) break;
    }
    if (mesaj.empty()) mesaj = TextRanduriScrise(r.scrise, r.sarite, r.faraCifre);
    s.ocupat = false;
    s.mesaj = std::move(mesaj);
    Reimprospateaza(paleta);
}

int Stadiu() {
    const StarePredare& s = Starea();
    if (!s.hasRulepack || s.ocupat) return 0;
    if (s.siruta.empty() && s.uat.empty()) return 1;
    if (s.verificare.citit && s.verificareLaZi) return s.verificare.green ? 4 : 3;
    return 2;
}

void PredaDinGhid(bool oricum) {
    Run();
    PredareDialog* paleta = PredareDialog::Instanta();
    if (!paleta) return;
    const int inainte = Stadiu();
    if (oricum || inainte != 3) Preda(*paleta);
    if (oricum && inainte != 3 && Stadiu() == 3) Preda(*paleta);
}

std::optional<std::pair<std::string, std::int64_t>> UltimulPachet(const std::string& projectGuid) {
    const StarePredare& s = Starea();
    if (s.ultimaArhiva.empty() || !s.cursorLaExport || s.proiectVerificat != projectGuid) return std::nullopt;
    return std::pair{s.ultimaArhiva, *s.cursorLaExport};
}

}  // namespace QV::AcBridge::PredareController

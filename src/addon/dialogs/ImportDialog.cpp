#include "addon/dialogs/ImportDialog.hpp"

#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "acbridge/pane/EndpointPane.hpp"
#include "addon/Ferestre.hpp"
#include "addon/Gazda.hpp"
#include "addon/dialogs/CereLocalitatea.hpp"
#include "addon/dialogs/DialogModal.hpp"
#include "addon/dialogs/RaspunsuriComune.hpp"
#include "addon/dialogs/TexteComune.hpp"
#include "addon/dialogs/VerificaCaleaImportului.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge {

namespace {

const Bilingv kImpTitlu{"Import fișier", "Import file"};
const Bilingv kImpEticheta{"Fișierul", "File"};
const Bilingv kImpAlege{"Alege fișierul...", "Choose file..."};
const Bilingv kImpNiciunFisier{"Niciun fișier ales.", "No file chosen."};
const Bilingv kImpNotaDxf{"DXF-ul nu spune în ce coordonate e desenat; îl citim ca Stereo 70.",
                          "A DXF carries no coordinate system, so it is read as Stereo 70."};
const Bilingv kImpTitluLista{"Ce e în fișier", "What is in the file"};
const Bilingv kImpAdu{"Adu în plan", "Bring into plan"};
const Bilingv kImpInchide{"Închide", "Close"};
const Bilingv kImpCitesc{"Citesc fișierul...", "Reading the file..."};
const Bilingv kImpMotivLocalitate{"ca să poți importa", "so you can import"};

constexpr std::size_t kImpStraturiInRaspuns = 40;

std::unique_ptr<ImportDialog>& ImpSingleton() {
    static std::unique_ptr<ImportDialog> paleta;
    return paleta;
}

std::string ImpText(const Bilingv& b) { return TextBilingv("", b); }

Host::UiItem ImpItem(std::int32_t id, const char* kind, Host::Box rect) {
    Host::UiItem it;
    it.id = id;
    it.kind = kind;
    it.rect = rect;
    return it;
}

std::vector<Host::UiItem> ImpControale() {
    std::vector<Host::UiItem> v;
    v.push_back(ImpItem(ImportDialog::kEticheta, "text", {10, 12, 390, 30}));
    v.push_back(ImpItem(ImportDialog::kAlege, "button", {400, 8, 550, 32}));
    v.push_back(ImpItem(ImportDialog::kCale, "text", {10, 40, 550, 58}));
    v.push_back(ImpItem(ImportDialog::kNotaDxf, "text", {10, 60, 550, 78}));
    v.push_back(ImpItem(ImportDialog::kTitluLista, "text", {10, 84, 550, 102}));
    Host::UiItem lista = ImpItem(ImportDialog::kLista, "list", {10, 104, 550, 254});
    lista.tabs.push_back(Host::TabColumn{0, 540, Host::TextAlign::Left, true, false});
    v.push_back(std::move(lista));
    v.push_back(ImpItem(ImportDialog::kRezumat, "text", {10, 258, 550, 276}));
    v.push_back(ImpItem(ImportDialog::kStare, "text", {10, 278, 550, 296}));
    v.push_back(ImpItem(ImportDialog::kAdu, "button", {10, 298, 160, 322}));
    v.push_back(ImpItem(ImportDialog::kInchide, "button", {400, 298, 550, 322}));
    return v;
}

nlohmann::json ImpCerere(const std::string& cale, bool dxf) {
    nlohmann::json cerere{{"path", cale}};
    if (dxf) {
        cerere["context"] = true;
        cerere["sourceCrs"] = "EPSG:3844";
    }
    return cerere;
}

std::string ImpDetaliu(const nlohmann::json& reply) { return DetaliuEroare(reply); }

ImportDialog* Deschide(EndpointPane& pane);

// Reads the file's layers into the palette: empty on success, else the text for the assistant.
std::string Inspecteaza(EndpointPane& pane, ImportDialog& paleta, const std::string& cale) {
    paleta.PuneFisierul(cale);
    paleta.PuneStarea(ImpText(kImpCitesc));
    const nlohmann::json reply = pane.call("importInspect", ImpCerere(cale, paleta.Dxf()));
    if (RaspunsulEBun(reply)) {
        paleta.PuneStraturile(CitesteInventarul(reply["data"]));
        paleta.PuneStarea("");
        return {};
    }
    const std::string code = EroareDinRaspuns(reply);
    const std::string detaliu = ImpDetaliu(reply);
    paleta.PuneStraturile({});
    paleta.PuneStarea(MesajEroareImport(code, detaliu));
    std::string pentruAsistent = MesajEroarePentruAsistent(code, detaliu);
    return pentruAsistent.empty() ? TextNuSaPututCiti(code) : pentruAsistent;
}

nlohmann::json RuleazaImportul(EndpointPane& pane, const std::string& cale, bool dxf) {
    return pane.call("importRun", ImpCerere(cale, dxf));
}

void AlegeFisierul(EndpointPane& pane, ImportDialog& paleta) {
    const nlohmann::json reply = pane.call("pickFile", nlohmann::json::object());
    if (RaspunsulEBun(reply)) {
        const nlohmann::json& data = reply["data"];
        std::string cale;
        if (data.is_object()) {
            auto it = data.find("path");
            if (it != data.end() && it->is_string()) cale = it->get<std::string>();
        }
        if (!cale.empty()) {
            (void)Inspecteaza(pane, paleta, cale);
        } else {
            paleta.PuneStarea(MesajEroareImport("E_INVALID", ""));
        }
        return;
    }
    paleta.PuneStarea(MesajEroareImport(EroareDinRaspuns(reply), ImpDetaliu(reply)));
}

void AduInPlan(EndpointPane& pane, ImportDialog& paleta, const std::string& cale, bool dxf) {
    nlohmann::json reply = RuleazaImportul(pane, cale, dxf);
    if (!RaspunsulEBun(reply) && EroareDinRaspuns(reply) == "E_NO_GEOREF") {
        const RezultatLocalitate loc = CereLocalitatea(ImpText(kImpMotivLocalitate));
        if (!loc.message.empty()) paleta.PuneStarea(loc.message);
        if (!loc.ok) {
            if (loc.cancelled) paleta.PuneStarea(MesajEroareImport("E_NO_GEOREF", ""));
            return;
        }
        reply = RuleazaImportul(pane, cale, dxf);
    }
    if (RaspunsulEBun(reply)) {
        paleta.PuneStarea(TextRaportImport(CitesteRaportul(reply["data"])));
        return;
    }
    paleta.PuneStarea(MesajEroareImport(EroareDinRaspuns(reply), ImpDetaliu(reply)));
}

ImportDialog* Deschide(EndpointPane& pane) {
    ImportDialog::Callbacks cb;
    cb.alegeFisierul = [&pane](ImportDialog& p) { AlegeFisierul(pane, p); };
    cb.aduInPlan = [&pane](ImportDialog& p, const std::string& cale, bool dxf) { AduInPlan(pane, p, cale, dxf); };
    ImportDialog* paleta = ImportDialog::Instanta(std::move(cb));
    if (!paleta) return nullptr;
    paleta->PuneStarea("");
    paleta->Arata();
    return paleta;
}

}  // namespace

bool SepoateAduce(const std::vector<StratInventar>& straturi, bool dxf) {
    if (straturi.empty()) return false;
    if (dxf) return true;
    for (const auto& s : straturi)
        if (!s.targetLayer.empty()) return true;
    return false;
}

// ---- the palette ----

ImportDialog::ImportDialog(Callbacks callbacks) : callbacks_(std::move(callbacks)) {}

std::int32_t ImportDialog::RefId() { return Addon::RefIdFereastra(Addon::Fereastra::ImportDialog.guid); }

ImportDialog* ImportDialog::Existenta() { return ImpSingleton().get(); }

ImportDialog* ImportDialog::Instanta(Callbacks callbacks) {
    auto& paleta = ImpSingleton();
    if (paleta) return paleta.get();
    Host::Host* gazda = Addon::Gazda();
    if (!gazda) return nullptr;
    if (gazda->windows().createWindow(RefId(), ImpText(kImpTitlu), kLatime, kInaltime, ImpControale(), LaEveniment) !=
        Host::kOk)
        return nullptr;
    paleta.reset(new ImportDialog(std::move(callbacks)));
    paleta->PuneText(kRezumat, "");
    paleta->PuneText(kStare, "");
    paleta->PuneTextele();
    paleta->PuneFisierul("");
    return paleta.get();
}

Host::Code ImportDialog::Inregistreaza() {
    return InregistreazaPaleta({Addon::Fereastra::ImportDialog.guid, Addon::Fereastra::ImportDialog.flags,
                                ImpText(kImpTitlu)},
                               LaEveniment, [](std::int32_t m, Host::UiReply& r) { return ApelPaleta(m, r); });
}

void ImportDialog::Desfiinteaza() {
    if (Host::Host* gazda = Addon::Gazda()) (void)gazda->windows().unregisterWindow(RefId());
    ImpSingleton().reset();
}

Host::Code ImportDialog::ApelPaleta(std::int32_t message, Host::UiReply& raspuns) {
    return RaspundePaletei(Existenta(), message, raspuns, +[] { DeschideCuFisier(""); });
}

Host::Code ImportDialog::LaEveniment(const Host::UiEvent& e, Host::UiReply& raspuns) {
    return RaspundeEvenimentului(Existenta(), RefId(), e, raspuns);
}

void ImportDialog::ButtonClicked(std::int32_t item) {
    if (item == kInchide) {
        Ascunde();
    } else if (item == kAlege) {
        if (callbacks_.alegeFisierul) callbacks_.alegeFisierul(*this);
    } else if (item == kAdu) {
        // Copies: the flow may choose another file while it runs.
        if (callbacks_.aduInPlan && !cale_.empty()) {
            const std::string cale = cale_;
            callbacks_.aduInPlan(*this, cale, dxf_);
        }
    }
}

void ImportDialog::PuneText(std::int32_t item, std::string text) {
    Host::Host* gazda = Addon::Gazda();
    if (!gazda) return;
    auto it = gazda->windows().item(RefId(), item);
    if (!it) return;
    it->text = std::move(text);
    (void)gazda->windows().setItem(RefId(), *it);
}

void ImportDialog::PuneTextele() {
    PuneText(kEticheta, ImpText(kImpEticheta));
    PuneText(kAlege, ImpText(kImpAlege));
    PuneText(kCale, cale_.empty() ? ImpText(kImpNiciunFisier) : cale_);
    PuneText(kNotaDxf, dxf_ ? ImpText(kImpNotaDxf) : std::string{});
    PuneText(kTitluLista, ImpText(kImpTitluLista));
    PuneText(kAdu, ImpText(kImpAdu));
    PuneText(kInchide, ImpText(kImpInchide));
}

void ImportDialog::PuneFisierul(std::string_view cale) {
    cale_ = std::string(cale);
    dxf_ = EsteDxf(cale_);
    straturi_.clear();
    PuneText(kCale, cale_.empty() ? ImpText(kImpNiciunFisier) : cale_);
    PuneText(kNotaDxf, dxf_ ? ImpText(kImpNotaDxf) : std::string{});
    Reimprospateaza();
}

void ImportDialog::PuneStraturile(std::vector<StratInventar> straturi) {
    straturi_ = std::move(straturi);
    Reimprospateaza();
}

void ImportDialog::PuneStarea(std::string_view text) { PuneText(kStare, std::string(text)); }

void ImportDialog::Reimprospateaza() {
    Host::Host* gazda = Addon::Gazda();
    if (!gazda) return;
    auto& w = gazda->windows();
    if (auto lista = w.item(RefId(), kLista)) {
        lista->listItems.clear();
        for (const auto& s : straturi_) lista->listItems.push_back(RandStrat(s, dxf_));
        lista->selected = -1;
        lista->scroll = 0;
        (void)w.setItem(RefId(), *lista);
    }
    PuneText(kRezumat, cale_.empty() ? std::string{} : RezumatStraturi(straturi_, dxf_));
    if (auto adu = w.item(RefId(), kAdu)) {
        adu->enabled = !cale_.empty() && SepoateAduce(straturi_, dxf_);
        (void)w.setItem(RefId(), *adu);
    }
}

void ImportDialog::Arata() {
    PuneTextele();
    Reimprospateaza();
    ArataFereastra(RefId(), true);
}

void ImportDialog::Ascunde() { ArataFereastra(RefId(), false); }

bool ImportDialog::Vizibila() const { return FereastraVizibila(RefId()); }

void ImportDialog::DeschideCuFisier(std::string_view cale) {
    EndpointPane& pane = EndpointPane::instance();
    ImportDialog* paleta = Deschide(pane);
    if (paleta && !cale.empty()) (void)Inspecteaza(pane, *paleta, std::string(cale));
}

// ---- the assistant's hook ----

nlohmann::json DateRezultatImport(std::string_view numeFisier, bool dxf, const std::vector<StratInventar>& straturi,
                                  const SumarImport& sumar) {
    nlohmann::json straturiJson = nlohmann::json::array();
    for (std::size_t i = 0; i < straturi.size() && i < kImpStraturiInRaspuns; ++i) {
        const auto& s = straturi[i];
        straturiJson.push_back({{"name", s.name}, {"features", s.featureCount}, {"target", dxf ? "context" : s.targetLayer}});
    }
    nlohmann::json data{{"file", std::string(numeFisier)},
                        {"kind", dxf ? "context" : "plan"},
                        {"created", sumar.created},
                        {"skipped", sumar.skipped},
                        {"failed", sumar.failed},
                        {"fileLayers", std::move(straturiJson)},
                        {"message", TextRaportImport(sumar)}};
    if (straturi.size() > kImpStraturiInRaspuns)
        data["moreFileLayers"] = static_cast<std::int64_t>(straturi.size() - kImpStraturiInRaspuns);
    return data;
}

std::string TextFereastraDeschisa() {
    return TextBilingv("", {"Am deschis fereastra «Import fișier». Omul alege fișierul cu «Alege fișierul...», apoi "
                            "apasă «Adu în plan».",
                            "Opened the «Import file» window. The person picks the file with «Choose file...», then "
                            "presses «Bring into plan»."});
}

nlohmann::json ImportAsistentImpl::executa(const nlohmann::json& argumente) {
    std::string mesaj;
    const CaleImport cale = VerificaCaleaImportului(argumente, &mesaj);
    if (!cale.valid) return EroareJson("E_INVALID", mesaj);
    EndpointPane& pane = EndpointPane::instance();
    ImportDialog* paleta = Deschide(pane);
    if (!paleta) return EroareJson("E_NO_WINDOW", TextBilingv("", {"Fereastra de import nu se poate deschide.",
                                                                   "The import window cannot be opened."}));
    if (cale.fel == FelFisierImport::Niciunul)
        return nlohmann::json{{"ok", true}, {"data", {{"opened", true}, {"message", TextFereastraDeschisa()}}}};
    const std::string eroare = Inspecteaza(pane, *paleta, cale.cale);
    if (!eroare.empty()) return EroareJson("E_INSPECT", eroare);
    if (!SepoateAduce(paleta->Straturi(), paleta->Dxf()))
        return EroareJson("E_NIMIC_DE_ADUS", RezumatStraturi(paleta->Straturi(), paleta->Dxf()));
    const nlohmann::json reply = RuleazaImportul(pane, cale.cale, paleta->Dxf());
    if (RaspunsulEBun(reply)) {
        const SumarImport sumar = CitesteRaportul(reply["data"]);
        paleta->PuneStarea(TextRaportImport(sumar));
        return nlohmann::json{{"ok", true},
                              {"data", DateRezultatImport(cale.numeFisier, paleta->Dxf(), paleta->Straturi(), sumar)}};
    }
    std::string code = EroareDinRaspuns(reply);
    const std::string detaliu = DetaliuEroare(reply);
    paleta->PuneStarea(MesajEroareImport(code, detaliu));
    const std::string text = MesajEroarePentruAsistent(code, detaliu);
    return EroareJson(code.empty() ? "E_IMPORT" : code, text);
}

IImportAsistent& ImportAsistentImpl::Instanta() {
    static ImportAsistentImpl hook;
    return hook;
}

}  // namespace QV::AcBridge

#include "addon/dialogs/ExportDialog.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "acbridge/common/StraturiZone.hpp"
#include "acbridge/pane/EndpointPane.hpp"
#include "addon/Ferestre.hpp"
#include "addon/Gazda.hpp"
#include "addon/dialogs/CereLocalitatea.hpp"
#include "addon/dialogs/DialogModal.hpp"
#include "addon/dialogs/ImportTexte.hpp"
#include "addon/dialogs/RaspunsuriComune.hpp"
#include "addon/dialogs/TexteComune.hpp"
#include "api/Host.hpp"
#include "core/Limba.hpp"

namespace QV::AcBridge {

namespace {

const Bilingv kExpEticheta{"Ce scoți din plan", "What to export"};
const Bilingv kExpSelectia{"Selecția", "Selection"};
const Bilingv kExpTotPlanul{"Tot planul", "Whole plan"};
const Bilingv kExpEtichetaFormat{"În ce format", "Format"};
const Bilingv kExpGpkg{"GPKG cu tabel", "GPKG with table"};
const Bilingv kExpNotaDxf{"DXF-ul se deschide în orice CAD.", "A DXF opens in any CAD program."};
const Bilingv kExpNotaDwg{"Pentru DWG, salvează-l mai departe din Archicad.", "For a DWG, save it again from Archicad."};
const Bilingv kExpInchide{"Închide", "Close"};
const Bilingv kExpTotCeAiAdus{"Tot ce ai adus în proiect, nu doar selecția.",
                              "Everything you brought into the project, not just the selection."};
const Bilingv kExpSelecteazaIntai{"Selectează ceva pe planșă întâi.", "Select something in the plan first."};
const Bilingv kExpProiectGol{"Proiectul e gol. Adu parcela sau importă un fișier întâi.",
                             "The project is empty. Bring the parcel or import a file first."};
const Bilingv kExpMotivLocalitate{"ca să poți exporta", "so you can export"};
const Bilingv kExpFaraDosar{"Nu am scris nimic: n-ai ales folderul.", "Nothing was written: no folder was chosen."};
const Bilingv kExpFaraLocalitate{"Nu am scris nimic: planul n-are localitate.",
                                 "Nothing was written: the plan has no locality."};

std::unique_ptr<ExportDialog>& ExpSingleton() {
    static std::unique_ptr<ExportDialog> paleta;
    return paleta;
}

std::string ExpText(const Bilingv& b) { return TextBilingv("", b); }

bool ExpEngleza() { return Limba::Curenta() == Limba::kEngleza; }

Host::UiItem ExpRadio(std::int32_t id, Host::Box cutie, bool ales) {
    Host::UiItem it;
    it.id = id;
    it.kind = "radio";
    it.rect = cutie;
    it.group = ExportDialog::kGrupDomeniu;
    it.checked = ales;
    return it;
}

std::vector<Host::UiItem> ExpControale() {
    using D = ExportDialog;
    std::vector<Host::UiItem> v;
    v.push_back(ItemText(D::kEticheta, {10, 8, 450, 26}, Stil::Ingrosat));
    v.push_back(ExpRadio(D::kSelectia, {10, 30, 200, 50}, false));
    v.push_back(ExpRadio(D::kTotPlanul, {210, 30, 400, 50}, true));
    v.push_back(ItemText(D::kDomeniu, {10, 54, 450, 72}, Stil::Normal));
    v.push_back(ItemText(D::kEtichetaFormat, {10, 82, 450, 100}, Stil::Ingrosat));
    v.push_back(ItemButon(D::kGpkg, "", {10, 104, 190, 128}));
    v.push_back(ItemButon(D::kDxf, "DXF", {200, 104, 300, 128}));
    v.push_back(ItemText(D::kNotaDxf, {10, 134, 450, 150}, Stil::MicGri));
    v.push_back(ItemText(D::kNotaDwg, {10, 150, 450, 166}, Stil::MicGri));
    v.push_back(ItemText(D::kStare, {10, 174, 450, 204}, Stil::Normal));
    v.push_back(ItemButon(D::kInchide, "", {340, 214, 450, 238}));
    return v;
}

void ExpPuneText(std::int32_t item, std::string text) {
    SchimbaItem(ExportDialog::RefId(), item, [&](Host::UiItem& it) { it.text = std::move(text); });
}

void ExpActiveaza(std::int32_t item, bool activ) {
    SchimbaItem(ExportDialog::RefId(), item, [activ](Host::UiItem& it) { it.enabled = activ; });
}

std::int32_t ExpLaInt32(std::uint64_t n) {
    return static_cast<std::int32_t>(std::min<std::uint64_t>(n, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// ---- the palette ----

ExportDialog::ExportDialog(Callback callback) : callback_(std::move(callback)) {}

std::int32_t ExportDialog::RefId() { return Addon::RefIdFereastra(Addon::Fereastra::ExportDialog.guid); }

ExportDialog* ExportDialog::Existenta() { return ExpSingleton().get(); }

ExportDialog* ExportDialog::Instanta(Callback callback) {
    auto& paleta = ExpSingleton();
    if (paleta) return paleta.get();
    Host::Host* gazda = Addon::Gazda();
    if (!gazda) return nullptr;
    // Registered at start-up; a host that was not started gets the registration here.
    if (!gazda->windows().window(RefId()) && Inregistreaza() != Host::kOk) return nullptr;
    if (gazda->windows().createWindow(RefId(), "Export", kLatime, kInaltime, ExpControale(), LaEveniment) != Host::kOk)
        return nullptr;
    paleta.reset(new ExportDialog(std::move(callback)));
    return paleta.get();
}

Host::Code ExportDialog::Inregistreaza() {
    return InregistreazaPaleta({Addon::Fereastra::ExportDialog.guid, Addon::Fereastra::ExportDialog.flags, "Export",
                                kLatime, kInaltime},
                               LaEveniment, [](std::int32_t m, Host::UiReply& r) { return ApelPaleta(m, r); });
}

void ExportDialog::Desfiinteaza() {
    if (Host::Host* gazda = Addon::Gazda()) (void)gazda->windows().unregisterWindow(RefId());
    ExpSingleton().reset();
}

Host::Code ExportDialog::ApelPaleta(std::int32_t message, Host::UiReply& raspuns) {
    return RaspundePaletei(Existenta(), message, raspuns, &ExportController::Run);
}

Host::Code ExportDialog::LaEveniment(const Host::UiEvent& e, Host::UiReply& raspuns) {
    ExportDialog* paleta = Existenta();
    if (!paleta || e.window != RefId()) return Host::kOk;
    if (e.item == 0) {
        if (e.kind == "close") {
            paleta->Ascunde();
            raspuns.flag = true;
        }
        return Host::kOk;
    }
    if (e.item == kSelectia || e.item == kTotPlanul) {
        if (e.kind == "click" || e.kind == "change") paleta->DomeniulSaSchimbat();
        return Host::kOk;
    }
    if (e.kind == "click") paleta->ButonApasat(e.item);
    return Host::kOk;
}

std::string ExportDialog::TextDomeniu(ExportScope scope, std::int32_t selectate) {
    if (scope == ExportScope::All) return ExpText(kExpTotCeAiAdus);
    if (selectate <= 0) return ExpText(kExpSelecteazaIntai);
    if (ExpEngleza()) return selectate == 1 ? "1 element selected" : NumarInLimba(selectate) + " elements selected";
    if (selectate == 1) return "1 element selectat";
    return std::to_string(selectate) + (selectate >= 20 ? " de elemente selectate" : " elemente selectate");
}

void ExportDialog::Arata() {
    ExpPuneText(kEticheta, ExpText(kExpEticheta));
    ExpPuneText(kSelectia, ExpText(kExpSelectia));
    ExpPuneText(kTotPlanul, ExpText(kExpTotPlanul));
    ExpPuneText(kEtichetaFormat, ExpText(kExpEtichetaFormat));
    ExpPuneText(kGpkg, ExpText(kExpGpkg));
    ExpPuneText(kDxf, "DXF");
    ExpPuneText(kNotaDxf, ExpText(kExpNotaDxf));
    ExpPuneText(kNotaDwg, ExpText(kExpNotaDwg));
    ExpPuneText(kInchide, ExpText(kExpInchide));
    Actualizeaza();
    ArataFereastra(RefId(), true);
}

void ExportDialog::SeteazaSelectia(std::int32_t selectate) { selectate_ = std::max(selectate, 0); }

void ExportDialog::SeteazaStarea(std::string_view text) { ExpPuneText(kStare, std::string(text)); }

void ExportDialog::Actualizeaza() {
    const auto selectia = CitesteItem(RefId(), kSelectia);
    domeniu_ = selectia && selectia->checked ? ExportScope::Selection : ExportScope::All;
    ExpPuneText(kDomeniu, TextDomeniu(domeniu_, selectate_));
    // A chosen radio that becomes disabled stays chosen; the format buttons then wait for a selection.
    ExpActiveaza(kSelectia, selectate_ > 0);
    const bool formate = domeniu_ == ExportScope::All || selectate_ > 0;
    ExpActiveaza(kGpkg, formate);
    ExpActiveaza(kDxf, formate);
}

void ExportDialog::Ascunde() { ArataFereastra(RefId(), false); }

bool ExportDialog::Vizibila() const { return FereastraVizibila(RefId()); }

void ExportDialog::ButonApasat(std::int32_t item) {
    if (item == kInchide) {
        Ascunde();
        return;
    }
    if (item != kGpkg && item != kDxf) return;
    if (!callback_) return;
    Actualizeaza();
    callback_(*this, domeniu_, item == kGpkg ? "gpkg" : "dxf");
}

void ExportDialog::DomeniulSaSchimbat() { Actualizeaza(); }

// ---- the controller ----

std::int32_t ExportController::NumarSelectate(EndpointPane& pane) {
    const nlohmann::json reply = pane.call("getSelection", nlohmann::json{{"includeContext", true}});
    if (!RaspunsulEBun(reply)) return 0;
    const nlohmann::json& data = reply["data"];
    if (!data.is_object()) return 0;
    auto it = data.find("features");
    if (it == data.end() || !it->is_array()) return 0;
    return ExpLaInt32(it->size());
}

std::string ExportController::MesajSalvat(std::string_view path, std::int64_t features) {
    std::string out = TextBilingv("", {"Salvat în ", "Saved to "});
    out += path;
    if (features <= 0) return out;
    out += "  (";
    if (ExpEngleza()) {
        out += features == 1 ? "1 element)" : NumarInLimba(features) + " elements)";
    } else if (features == 1) {
        out += "1 element)";
    } else {
        out += std::to_string(features) + (features >= 20 ? " de elemente)" : " elemente)");
    }
    return out;
}

std::string ExportController::MesajEroare(std::string_view code, ExportScope scope) {
    if (code == "E_CANCELLED") return ExpText(kExpFaraDosar);
    if (code == "E_NO_SELECTION") return ExpText(scope == ExportScope::All ? kExpProiectGol : kExpSelecteazaIntai);
    return TextBilingv("", {"Ceva nu a mers (", "Something went wrong ("}) + (code.empty() ? "?" : std::string(code)) +
           ").";
}

void ExportController::Exporta(EndpointPane& pane, ExportDialog& paleta, ExportScope scope,
                               const std::string& format) {
    const nlohmann::json info = pane.call("getProjectInfo", nlohmann::json::object());
    if (!RaspunsulEBun(info) || CitesteInfoProiect(info["data"]).siruta.empty()) {
        const RezultatLocalitate loc = CereLocalitatea(ExpText(kExpMotivLocalitate));
        if (!loc.message.empty()) paleta.SeteazaStarea(loc.message);
        // A window that gives no reason still leaves the status line saying why nothing was written.
        else if (!loc.ok) paleta.SeteazaStarea(ExpText(kExpFaraLocalitate));
        if (!loc.ok) return;
    }
    const nlohmann::json reply = pane.call(
        "exportSelection", nlohmann::json{{"format", format}, {"scope", scope == ExportScope::All ? "all" : "selection"}});
    if (RaspunsulEBun(reply)) {
        const nlohmann::json& data = reply["data"];
        const std::string path = TextDinJson(data, "path");
        const auto features = static_cast<std::int64_t>(
            std::min<std::uint64_t>(NumarDinJson(data, "features"), std::numeric_limits<std::int64_t>::max()));
        paleta.SeteazaStarea(MesajSalvat(path, features));
    } else {
        paleta.SeteazaStarea(MesajEroare(EroareDinRaspuns(reply), scope));
    }
    paleta.SeteazaSelectia(NumarSelectate(pane));
    paleta.Actualizeaza();
}

void ExportController::Run() {
    EndpointPane& pane = EndpointPane::instance();
    ExportDialog* paleta = ExportDialog::Instanta(
        [&pane](ExportDialog& p, ExportScope scope, const std::string& format) { Exporta(pane, p, scope, format); });
    if (!paleta) return;
    paleta->SeteazaStarea("");
    paleta->SeteazaSelectia(NumarSelectate(pane));
    paleta->Arata();
}

}  // namespace QV::AcBridge

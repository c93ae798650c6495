#include "addon/dialogs/IndicatoriDialog.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "acbridge/common/StraturiZone.hpp"
#include "acbridge/pane/EndpointPane.hpp"
#include "addon/Ferestre.hpp"
#include "addon/Gazda.hpp"
#include "addon/dialogs/DialogModal.hpp"
#include "addon/dialogs/ImportTexte.hpp"
#include "addon/dialogs/RaspunsuriComune.hpp"
#include "addon/dialogs/TexteAjutatoare.hpp"
#include "addon/dialogs/TexteComune.hpp"
#include "api/Host.hpp"
#include "core/Limba.hpp"

namespace QV::AcBridge {

namespace {

struct RandIndicator {
    const char* cheie;
    Bilingv eticheta;
    const char* unitate;   // empty: none
    int zecimale;
};

constexpr std::array<RandIndicator, IndicatoriDialog::kRanduri> kIndRanduri = {{
    {"footprint_area_mp", {"Amprenta la sol", "Ground footprint"}, "m²", 2},
    {"adc_mp", {"Arie desfășurată", "Gross floor area"}, "m²", 2},
    {"nr_niveluri_supraterane", {"Niveluri supraterane", "Storeys above ground"}, "", 0},
    {"h_cornisa_m", {"Înălțime la cornișă", "Eaves height"}, "m", 2},
    {"h_coama_m", {"Înălțime la coamă", "Ridge height"}, "m", 2},
    {"pot_realizat", {"POT realizat", "Site coverage"}, "%", 2},
    {"cut_realizat", {"CUT realizat", "Floor area ratio"}, "", 2},
}};

// A cell with its note may take this many characters; a longer note is left out.
constexpr std::size_t kIndCelulaMaxima = 54;
// A status line with its prefix may take this many characters; a longer one keeps the prefix alone.
constexpr std::size_t kIndStareMaxima = 74;
// Parcel areas closer than this (m²) are the same parcel.
constexpr double kIndToleranta = 0.005;

const Bilingv kIndTitlu{"Paleta Quorvia", "Quorvia palette"};
const Bilingv kIndRecalculeaza{"Recalculează", "Recalculate"};
const Bilingv kIndInchide{"Închide", "Close"};
const Bilingv kIndNecalculabil{"nu se poate calcula", "cannot be calculated"};
const Bilingv kIndAproximativ{" (aproximativ)", " (approximate)"};
const Bilingv kIndFaraParcela{"Selectează parcela ca să se poată calcula POT și CUT.",
                              "Select the parcel so site coverage and floor area ratio can be calculated."};
const Bilingv kIndNimicDeMasurat{"Planul nu are încă nimic de măsurat.", "The plan has nothing to measure yet."};
const Bilingv kIndPlanSchimbat{"Planul s-a schimbat, apasă Recalculează.", "The plan changed. Press Recalculate."};
const Bilingv kIndAltaParcela{"Altă parcelă, apasă Recalculează.", "Another parcel. Press Recalculate."};
const Bilingv kIndEsec{"Nu am putut citi modelul acum. Încearcă din nou.", "Could not read the model right now. Try again."};

std::unique_ptr<IndicatoriDialog>& IndSingleton() {
    static std::unique_ptr<IndicatoriDialog> paleta;
    return paleta;
}

IndicatoriController::UltimulCalcul& IndUltimul() {
    static IndicatoriController::UltimulCalcul calcul;
    return calcul;
}

IndicatoriController::Hook& IndHook() {
    static IndicatoriController::Hook hook;
    return hook;
}

std::string IndText(const Bilingv& b) { return TextBilingv("", b); }

std::vector<Host::UiItem> IndControale() {
    using D = IndicatoriDialog;
    std::vector<Host::UiItem> v;
    v.push_back(ItemText(D::kParcela, {10, 8, 450, 26}, Stil::Normal));
    for (std::size_t i = 0; i < D::kRanduri; ++i) {
        const double y = 30 + 18 * static_cast<double>(i);
        const auto rand = static_cast<std::int32_t>(i);
        v.push_back(ItemText(D::kPrimaEticheta + rand, {10, y, 140, y + 18}, Stil::Normal));
        Host::UiItem valoare = ItemText(D::kPrimaValoare + rand, {144, y, 450, y + 18}, Stil::Normal);
        valoare.align = Host::TextAlign::Right;
        v.push_back(std::move(valoare));
    }
    v.push_back(ItemText(D::kStare, {10, 160, 450, 178}, Stil::Normal));
    v.push_back(ItemButon(D::kRecalculeaza, "", {10, 186, 140, 210}));
    v.push_back(ItemButon(D::kInchide, "", {340, 186, 450, 210}));
    return v;
}

void IndPuneText(std::int32_t item, std::string text) {
    SchimbaItem(IndicatoriDialog::RefId(), item, [&](Host::UiItem& it) { it.text = std::move(text); });
}

// The host takes a window's title only with its window object: the same items again, so what the
// user sees stays as it is.
void IndPuneTitlul(const std::string& titlu) {
    Host::Host* gazda = Addon::Gazda();
    if (!gazda) return;
    auto w = gazda->windows().window(IndicatoriDialog::RefId());
    if (!w || w->title == titlu) return;
    (void)gazda->windows().createWindow(w->refId, titlu, w->width, w->height, w->items);
}

std::int32_t IndLaInt32(std::uint64_t n) {
    return static_cast<std::int32_t>(std::min<std::uint64_t>(n, std::numeric_limits<std::int32_t>::max()));
}

// The number in the interface language: 1.234,56 or 1,234.56.
std::string IndNumar(double x, int zecimale) { return Limba::Numar(x, zecimale); }

void IndRescrieStarea() {
    if (IndicatoriDialog* p = IndicatoriDialog::Existenta())
        p->SeteazaStarea(IndicatoriController::TextStare(IndUltimul()));
}

}  // namespace

// ---- the palette ----

IndicatoriDialog::IndicatoriDialog(Callbacks callbacks) : callbacks_(std::move(callbacks)) {}

std::int32_t IndicatoriDialog::RefId() { return Addon::RefIdFereastra(Addon::Fereastra::IndicatoriDialog.guid); }

IndicatoriDialog* IndicatoriDialog::Existenta() { return IndSingleton().get(); }

IndicatoriDialog* IndicatoriDialog::Instanta(Callbacks callbacks) {
    auto& paleta = IndSingleton();
    if (paleta) return paleta.get();
    Host::Host* gazda = Addon::Gazda();
    if (!gazda) return nullptr;
    const std::int32_t ref = RefId();
    if (!gazda->windows().window(ref)) {
        auto laMesaj = [](std::int32_t mesaj, Host::UiReply& r) {
            return RaspundePaletei(Existenta(), mesaj, r, &IndicatoriController::Run);
        };
        if (InregistreazaPaleta({Addon::Fereastra::IndicatoriDialog.guid, Addon::Fereastra::IndicatoriDialog.flags,
                                 IndText(kIndTitlu)},
                                LaEveniment, laMesaj) != Host::kOk)
            return nullptr;
    }
    if (gazda->windows().createWindow(ref, IndText(kIndTitlu), kLatime, kInaltime, IndControale(), LaEveniment) !=
        Host::kOk)
        return nullptr;
    paleta.reset(new IndicatoriDialog(std::move(callbacks)));
    return paleta.get();
}

void IndicatoriDialog::Desfiinteaza() {
    if (Host::Host* gazda = Addon::Gazda()) (void)gazda->windows().unregisterWindow(RefId());
    IndSingleton().reset();
    IndUltimul() = {};
}

Host::Code IndicatoriDialog::LaEveniment(const Host::UiEvent& e, Host::UiReply& raspuns) {
    IndicatoriDialog* paleta = Existenta();
    if (!paleta || e.window != RefId()) return Host::kOk;
    if (e.item == 0) {
        if (e.kind == "close") {
            paleta->PanelCloseRequested();
            raspuns.flag = true;
        } else if (e.kind == "activate") {
            paleta->PanelActivated();
        }
        return Host::kOk;
    }
    if (e.kind == "click") paleta->ButonApasat(e.item);
    return Host::kOk;
}

void IndicatoriDialog::Arata() {
    IndPuneTitlul(IndText(kIndTitlu));
    for (std::size_t i = 0; i < kRanduri; ++i)
        IndPuneText(kPrimaEticheta + static_cast<std::int32_t>(i), IndText(kIndRanduri[i].eticheta));
    IndPuneText(kRecalculeaza, IndText(kIndRecalculeaza));
    IndPuneText(kInchide, IndText(kIndInchide));
    ArataFereastra(RefId(), true);
    if (callbacks_.recalculeaza) callbacks_.recalculeaza();
}

void IndicatoriDialog::ArataValorile(const std::vector<std::string>& valori) {
    for (std::size_t i = 0; i < kRanduri; ++i) {
        std::string text = i < valori.size() ? valori[i] : std::string{};
        SchimbaItem(RefId(), kPrimaValoare + static_cast<std::int32_t>(i), [&](Host::UiItem& it) {
            it.text = std::move(text);
            it.visible = true;
        });
    }
}

void IndicatoriDialog::SeteazaParcela(std::string_view text) { IndPuneText(kParcela, std::string(text)); }

void IndicatoriDialog::SeteazaStarea(std::string_view text) { IndPuneText(kStare, std::string(text)); }

void IndicatoriDialog::Ascunde() { ArataFereastra(RefId(), false); }

bool IndicatoriDialog::Vizibila() const { return FereastraVizibila(RefId()); }

void IndicatoriDialog::ButonApasat(std::int32_t item) {
    if (item == kRecalculeaza) {
        if (callbacks_.recalculeaza) callbacks_.recalculeaza();
    } else if (item == kInchide) {
        Ascunde();
    }
}

void IndicatoriDialog::PanelCloseRequested() { Ascunde(); }

void IndicatoriDialog::PanelActivated() {
    if (callbacks_.activare) callbacks_.activare();
}

// ---- the controller ----

const IndicatoriController::UltimulCalcul& IndicatoriController::Ultimul() { return IndUltimul(); }

void IndicatoriController::SeteazaHook(Hook hook) { IndHook() = std::move(hook); }

IndicatoriController::Indicator IndicatoriController::CitesteIndicator(const nlohmann::json& data, std::size_t rand) {
    Indicator out;
    if (rand >= kIndRanduri.size() || !data.is_object()) return out;
    auto it = data.find(kIndRanduri[rand].cheie);
    if (it == data.end() || !it->is_object()) return out;
    const nlohmann::json& o = *it;
    if (auto v = o.find("value"); v != o.end() && v->is_number()) out.value = v->get<double>();
    out.determinable = EsteAdevarat(o, "determinable");
    out.approximate = EsteAdevarat(o, "approximate");
    out.note = TextDinJson(o, "note");
    return out;
}

std::string IndicatoriController::TextCelula(const Indicator& indicator, std::size_t rand) {
    if (rand >= kIndRanduri.size()) return {};
    const RandIndicator& r = kIndRanduri[rand];
    if (!indicator.determinable) {
        std::string text = IndText(kIndNecalculabil);
        if (indicator.note.empty()) return text;
        std::string cuNota = text + " (" + indicator.note + ")";
        return NumarCaractere(cuNota) <= kIndCelulaMaxima ? cuNota : text;
    }
    std::string text = IndNumar(indicator.value, r.zecimale);
    if (*r.unitate != '\0') text += std::string(" ") + r.unitate;
    if (indicator.approximate) text += IndText(kIndAproximativ);
    return text;
}

double IndicatoriController::SuprafataParcelei(const nlohmann::json& parcela) {
    if (!parcela.is_object() || TextDinJson(parcela, "sursa").empty()) return 0;
    auto it = parcela.find("suprafataMp");
    if (it == parcela.end() || !it->is_number()) return 0;
    return it->get<double>();
}

std::string IndicatoriController::TextParcela(double suprafata) {
    if (!(suprafata > 0)) return IndText(kIndFaraParcela);
    return TextBilingv("", {"Parcela selectată are ", "The selected parcel has "}) + IndNumar(suprafata, 2) + " m².";
}

std::string IndicatoriController::RezumatMasurare(std::int32_t niveluri, std::int32_t zone) {
    if (niveluri <= 0 && zone <= 0) return IndText(kIndNimicDeMasurat);
    if (Limba::Curenta() == Limba::kEngleza)
        return "Read from " + NumarInLimba(niveluri) + (niveluri == 1 ? " storey" : " storeys") + " and " +
               NumarInLimba(zone) + (zone == 1 ? " zone." : " zones.");
    return "Citit din " + std::to_string(niveluri) + (niveluri == 1 ? " nivel" : " niveluri") + " și " +
           std::to_string(zone) + (zone == 1 ? " zonă" : " zone") + ".";
}

std::string IndicatoriController::TextStare(const UltimulCalcul& calcul) {
    if (!calcul.valid) return {};
    std::string rezumat = RezumatMasurare(calcul.storyCount, calcul.zoneCount);
    std::string prefix;
    if (calcul.planChanged) prefix = IndText(kIndPlanSchimbat);
    else if (calcul.parcelChanged) prefix = IndText(kIndAltaParcela);
    if (prefix.empty()) return rezumat;
    std::string linie = rezumat + " " + prefix;
    return NumarCaractere(linie) > kIndStareMaxima ? prefix : linie;
}

void IndicatoriController::Recalculeaza(EndpointPane& pane, IndicatoriDialog& paleta) {
    const nlohmann::json reply = pane.call("getIndicatoriPanou", nlohmann::json::object());
    if (!RaspunsulEBun(reply)) {
        IndUltimul() = {};
        paleta.ArataValorile(std::vector<std::string>(IndicatoriDialog::kRanduri));
        paleta.SeteazaParcela("");
        paleta.SeteazaStarea(IndText(kIndEsec));
        return;
    }
    const nlohmann::json& data = reply["data"];
    std::vector<std::string> valori;
    for (std::size_t i = 0; i < IndicatoriDialog::kRanduri; ++i) valori.push_back(TextCelula(CitesteIndicator(data, i), i));
    const nlohmann::json parcela = data.is_object() ? data.value("parcela", nlohmann::json()) : nlohmann::json();
    const double suprafata = SuprafataParcelei(parcela);
    paleta.ArataValorile(valori);
    paleta.SeteazaParcela(TextParcela(suprafata));
    UltimulCalcul calcul;
    calcul.valid = true;
    calcul.storyCount = IndLaInt32(NumarDinJson(data, "storyCount"));
    calcul.zoneCount = IndLaInt32(NumarDinJson(data, "zoneCount"));
    calcul.parcelArea = suprafata;
    IndUltimul() = calcul;
    paleta.SeteazaStarea(TextStare(calcul));
}

void IndicatoriController::ActualizeazaParcela() {
    IndicatoriDialog* paleta = IndicatoriDialog::Existenta();
    UltimulCalcul& calcul = IndUltimul();
    if (!paleta || !paleta->Vizibila() || !calcul.valid) return;
    const nlohmann::json reply = EndpointPane::instance().call("getParcelaSelectata", nlohmann::json::object());
    if (!RaspunsulEBun(reply)) return;
    const double suprafata = SuprafataParcelei(reply["data"]);
    paleta->SeteazaParcela(TextParcela(suprafata));
    const bool alta = std::fabs(suprafata - calcul.parcelArea) >= kIndToleranta;
    if (alta == calcul.parcelChanged) return;
    calcul.parcelChanged = alta;
    if (!calcul.planChanged) IndRescrieStarea();
}

void IndicatoriController::SelectiaSaSchimbat() {
    if (const Hook& hook = IndHook()) hook([] { ActualizeazaParcela(); });
    else ActualizeazaParcela();
}

void IndicatoriController::PlanulSaSchimbat() {
    IndicatoriDialog* paleta = IndicatoriDialog::Existenta();
    UltimulCalcul& calcul = IndUltimul();
    if (!paleta || !paleta->Vizibila() || !calcul.valid || calcul.planChanged) return;
    calcul.planChanged = true;
    IndRescrieStarea();
}

void IndicatoriController::Run() {
    EndpointPane& pane = EndpointPane::instance();
    IndicatoriDialog::Callbacks cb;
    cb.recalculeaza = [&pane] {
        if (IndicatoriDialog* p = IndicatoriDialog::Existenta()) Recalculeaza(pane, *p);
    };
    // The recalculation the activation asks for runs after the host's event has returned.
    cb.activare = [] {
        auto recalculeazaDacaSeVede = [] {
            IndicatoriDialog* p = IndicatoriDialog::Existenta();
            if (p && p->Vizibila()) p->ButonApasat(IndicatoriDialog::kRecalculeaza);
        };
        if (const Hook& hook = IndHook()) hook(recalculeazaDacaSeVede);
        else recalculeazaDacaSeVede();
    };
    IndicatoriDialog* paleta = IndicatoriDialog::Instanta(std::move(cb));
    if (!paleta) return;
    paleta->Arata();
}

}  // namespace QV::AcBridge

#include "addon/dialogs/PredareDialog.hpp"

#include <array>
#include <utility>

#include "addon/Ferestre.hpp"
#include "addon/Gazda.hpp"
#include "addon/dialogs/DialogModal.hpp"
#include "addon/dialogs/PredareFluxuri.hpp"
#include "addon/dialogs/TexteAjutatoare.hpp"
#include "addon/dialogs/TexteComune.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge {

namespace {

using Host::UiItem;

struct DosarPredare {
    std::string_view cheie;
    std::string_view nume;
};

constexpr std::array<DosarPredare, 4> kDosarePredare = {{
    {"1_Studii_fundamentare", "1. Studii de fundamentare"},
    {"2_Piese_scrise", "2. Piese scrise"},
    {"3_Piese_desenate", "3. Piese desenate"},
    {"4_Avize_acorduri", "4. Avize și acorduri"},
}};
constexpr std::string_view kDosarAvize = "4_Avize_acorduri";
constexpr std::string_view kDosarImplicitPredare = "2_Piese_scrise";
constexpr std::string_view kLipsesteDocumentul = " (lipsește: atașează-l din nou)";

// Two instances are never alive at once: the palette is process-wide and only the host's
// registration outlives it.
std::shared_ptr<PredareDialog> gPredareDialog;

Host::Box cutiePredare(double x, double y, double latime, double inaltime) { return {x, y, x + latime, y + inaltime}; }

constexpr double kStangaPredare = 8;
constexpr double kDreaptaPredare = 382;
constexpr double kLatimeDreaptaPredare = 130;
constexpr double kLatimePlinaPredare = 504;

std::vector<UiItem> itemePredare() {
    using D = PredareDialog;
    std::vector<UiItem> v;
    auto text = [&](std::int32_t id, double y, double latime, Stil stil) {
        UiItem it = ItemText(id, cutiePredare(kStangaPredare, y, latime, 18), stil);
        it.visible = false;
        v.push_back(std::move(it));
    };
    auto buton = [&](std::int32_t id, std::string eticheta, Host::Box cutie) {
        UiItem it = ItemButon(id, std::move(eticheta), cutie);
        it.visible = false;
        v.push_back(std::move(it));
    };
    text(D::kAntet, 8, kLatimePlinaPredare, Stil::Ingrosat);
    text(D::kNota1, 26, kLatimePlinaPredare, Stil::Normal);
    text(D::kNota2, 44, kLatimePlinaPredare, Stil::Normal);
    buton(D::kAlegeLocalitatea, "Alege localitatea...", cutiePredare(kStangaPredare, 64, 180, 22));
    text(D::kTitluVerificare, 92, kLatimePlinaPredare, Stil::Ingrosat);
    text(D::kDetaliuVerificare, 110, kLatimePlinaPredare, Stil::MicGri);
    text(D::kNotaVerificare, 126, kLatimePlinaPredare, Stil::MicGri);
    text(D::kTextRegulament, 144, kLatimePlinaPredare, Stil::Normal);
    {
        UiItem it = ItemLista(D::kListaRanduri, cutiePredare(kStangaPredare, 164, 368, 90));
        it.visible = false;
        v.push_back(std::move(it));
    }
    buton(D::kVerifica, "Verifică", cutiePredare(kDreaptaPredare, 164, kLatimeDreaptaPredare, 22));
    buton(D::kBilant, "Bilanțul teritorial...", cutiePredare(kDreaptaPredare, 190, kLatimeDreaptaPredare, 22));
    buton(D::kCompleteaza, "Completează din PUG", cutiePredare(kDreaptaPredare, 216, kLatimeDreaptaPredare, 22));
    text(D::kTitluDocumente, 262, kLatimePlinaPredare, Stil::Normal);
    text(D::kNotaDocumente, 280, kLatimePlinaPredare, Stil::MicGri);
    {
        UiItem it = ItemLista(D::kListaDocumente, cutiePredare(kStangaPredare, 298, 368, 72));
        it.visible = false;
        v.push_back(std::move(it));
    }
    buton(D::kAdauga, "Adaugă...", cutiePredare(kDreaptaPredare, 298, kLatimeDreaptaPredare, 22));
    buton(D::kScoate, "Scoate", cutiePredare(kDreaptaPredare, 324, kLatimeDreaptaPredare, 22));
    {
        UiItem it = ItemPopup(D::kDosar, cutiePredare(kStangaPredare, 378, 162, 22));
        for (const DosarPredare& d : kDosarePredare) it.listItems.emplace_back(d.nume);
        it.selected = 1;
        it.value = it.listItems[1];
        it.visible = false;
        v.push_back(std::move(it));
    }
    {
        UiItem it = ItemEdit(D::kTitlu, cutiePredare(176, 378, 200, 22), false);
        it.visible = false;
        v.push_back(std::move(it));
    }
    {
        UiItem it = ItemPopup(D::kCategorie, cutiePredare(kDreaptaPredare, 378, kLatimeDreaptaPredare, 22));
        it.listItems = {"L: legalitate", "C: conformitate"};
        it.selected = 0;
        it.value = it.listItems[0];
        it.visible = false;
        v.push_back(std::move(it));
    }
    text(D::kTextDosar, 410, 368, Stil::Normal);
    buton(D::kAlegeDosarul, "Alege...", cutiePredare(kDreaptaPredare, 408, kLatimeDreaptaPredare, 22));
    buton(D::kDeschideDosarul, "Deschide folderul", cutiePredare(kStangaPredare, 442, 170, 22));
    buton(D::kPreda, "Predă pachetul", cutiePredare(512 - 170, 442, 170, 22));
    text(D::kMesaj1, 474, kLatimePlinaPredare, Stil::MicGri);
    text(D::kMesaj2, 490, kLatimePlinaPredare, Stil::MicGri);
    {
        UiItem it = ItemButon(D::kInchide, "Închide", cutiePredare(kDreaptaPredare, 512, kLatimeDreaptaPredare, 22));
        v.push_back(std::move(it));
    }
    return v;
}

}  // namespace

PredareDialog::PredareDialog(const Callbacks& callbacks) : callbacks_(callbacks) {}

PredareDialog::~PredareDialog() = default;

std::int32_t PredareDialog::RefId() { return Addon::RefIdFereastra(kGuid); }

PredareDialog* PredareDialog::Instanta() { return gPredareDialog.get(); }

PredareDialog* PredareDialog::Creeaza(const Callbacks& callbacks) {
    if (gPredareDialog) return gPredareDialog.get();
    Host::Host* gazda = Addon::Gazda();
    if (!gazda) return nullptr;
    // The window exists only once it is registered; a test or a host without the registration
    // gets it registered here.
    if (!gazda->windows().window(RefId())) {
        if (Inregistreaza() != Host::kOk) return nullptr;
    }
    std::shared_ptr<PredareDialog> paleta(new PredareDialog(callbacks));
    const std::int32_t ref = RefId();
    auto laEv = [](const Host::UiEvent& e, Host::UiReply& r) -> Host::Code {
        PredareDialog* p = Instanta();
        if (!p) return Host::kOk;
        if (e.item == 0 && e.kind == "close") {
            p->Ascunde();
            r.flag = true;
            return Host::kOk;
        }
        return p->laEveniment(e);
    };
    if (gazda->windows().createWindow(ref, "Pachetul de predare", kLatime, kInaltime, itemePredare(), laEv) !=
        Host::kOk)
        return nullptr;
    gPredareDialog = std::move(paleta);
    return gPredareDialog.get();
}

std::int32_t PredareDialog::Inregistreaza() {
    auto faraPaleta = [](const Host::UiEvent&, Host::UiReply&) { return Host::kOk; };
    return InregistreazaPaleta({kGuid, kFlags, "Pachetul de predare", kLatime, kInaltime}, faraPaleta,
                               [](std::int32_t m, Host::UiReply& r) { return ApelPaleta(m, r); });
}

void PredareDialog::Desfiinteaza() {
    if (Host::Host* gazda = Addon::Gazda()) (void)gazda->windows().unregisterWindow(RefId());
    gPredareDialog.reset();
}

std::int32_t PredareDialog::ApelPaleta(std::int32_t mesaj, Host::UiReply& raspuns) {
    // Opening from the host's Window menu is the menu command's: the controller makes and fills it.
    return RaspundePaletei(Instanta(), mesaj, raspuns, &PredareController::Run);
}

void PredareDialog::Afiseaza() { ArataFereastra(RefId(), true); }

void PredareDialog::Ascunde() { ArataFereastra(RefId(), false); }

bool PredareDialog::Vizibila() const { return FereastraVizibila(RefId()); }

void PredareDialog::cheama(const std::function<void(PredareDialog&)>& callback) {
    // A copy: the callback may replace the palette's own record while it runs.
    auto copie = callback;
    if (copie) copie(*this);
}

std::int32_t PredareDialog::laEveniment(const Host::UiEvent& e) {
    if (e.item == 0) {
        if (e.kind == "activate") cheama(callbacks_.laActivare);
        return Host::kOk;
    }
    if (e.kind == "click") {
        switch (e.item) {
            case kInchide: Ascunde(); break;
            case kVerifica: cheama(callbacks_.laVerifica); break;
            case kAdauga: cheama(callbacks_.laAdauga); break;
            case kScoate: cheama(callbacks_.laScoate); break;
            case kAlegeDosarul: cheama(callbacks_.laAlegeDosarul); break;
            case kPreda: cheama(callbacks_.laPreda); break;
            case kDeschideDosarul: cheama(callbacks_.laDeschideDosarul); break;
            case kAlegeLocalitatea: cheama(callbacks_.laAlegeLocalitatea); break;
            case kCompleteaza: cheama(callbacks_.laCompleteazaRegulamentul); break;
            case kBilant: cheama(callbacks_.laBilant); break;
            default: break;
        }
        return Host::kOk;
    }
    if (e.kind == "change") {
        if (e.item == kDosar) {
            auto copie = callbacks_.laSchimbaDosarul;
            if (copie) copie(*this, DosarulAles());
        } else if (e.item == kListaDocumente || e.item == kListaRanduri) {
            actualizeazaScoate();
        }
    }
    return Host::kOk;
}

void PredareDialog::Arata(const Vedere& v) {
    const std::int32_t ref = RefId();
    auto text = [&](std::int32_t id, const std::string& t, bool aratat) {
        SchimbaItem(ref, id, [&](UiItem& it) {
            it.text = t;
            it.visible = aratat;
        });
    };
    auto buton = [&](std::int32_t id, bool aratat, bool activ) {
        SchimbaItem(ref, id, [&](UiItem& it) {
            it.visible = aratat;
            it.enabled = activ;
        });
    };
    const bool p = v.arataPachetul;
    text(kAntet, v.antet, !v.antet.empty());
    text(kNota1, v.nota1, !v.nota1.empty());
    text(kNota2, v.nota2, !v.nota2.empty());
    buton(kAlegeLocalitatea, v.arataAlegeLocalitatea, true);
    text(kTitluVerificare, v.titluVerificare, !v.titluVerificare.empty());
    text(kDetaliuVerificare, v.detaliuVerificare, !v.detaliuVerificare.empty());
    text(kNotaVerificare, v.notaVerificare, !v.notaVerificare.empty());
    buton(kListaRanduri, p && v.arataRandurile, true);
    buton(kVerifica, p, v.poateVerifica);
    text(kTextRegulament, v.textRegulament, p && !v.textRegulament.empty());
    buton(kCompleteaza, p && !v.textRegulament.empty(), v.poateCompleta);
    buton(kBilant, p && v.arataBilant, v.poateBilant);
    text(kTitluDocumente, v.titluDocumente, p && !v.titluDocumente.empty());
    text(kNotaDocumente, v.notaDocumente, p && !v.notaDocumente.empty());
    buton(kListaDocumente, p, true);
    buton(kAdauga, p, v.poateAdauga);
    SchimbaItem(ref, kScoate, [&](UiItem& it) { it.visible = p; });
    buton(kDosar, p, true);
    buton(kTitlu, p, true);
    poateScoate_ = v.poateScoate;
    documenteDeScos_ = v.documenteDeScos;
    actualizeazaScoate();
    buton(kCategorie, p && v.arataCategoria, true);
    text(kTextDosar, v.textDosar, p);
    buton(kAlegeDosarul, p, v.poateAlegeDosarul);
    SchimbaItem(ref, kPreda, [&](UiItem& it) {
        it.text = v.etichetaPreda.empty() ? std::string("Predă pachetul") : v.etichetaPreda;
        it.visible = p;
        it.enabled = v.poatePreda;
    });
    buton(kDeschideDosarul, v.arataDeschideDosarul, true);
    auto [prima, aDoua] = RupeInRanduri(v.mesaj, 92);
    text(kMesaj1, prima, true);
    text(kMesaj2, aDoua, true);
}

void PredareDialog::actualizeazaScoate() {
    const std::optional<std::size_t> ales = DocumentulAles();
    const bool activ = poateScoate_ && ales && *ales < documenteDeScos_.size() && documenteDeScos_[*ales];
    SchimbaItem(RefId(), kScoate, [&](UiItem& it) { it.enabled = activ; });
}

void PredareDialog::PuneDocumentele(const std::vector<DocumentAtasat>& documente) {
    std::int32_t latime = LatimeRanduri(RefId(), kListaDocumente);
    if (latime <= 180) latime = 336;
    SchimbaItem(RefId(), kListaDocumente, [&](UiItem& it) {
        PuneColoane(it, {{0, 150, Aliniere::Stanga, true}, {150, latime - 30, Aliniere::Stanga, false},
                         {latime - 30, latime, Aliniere::Centru, false}});
        it.listItems.clear();
        it.selected = -1;
        for (const DocumentAtasat& d : documente) {
            std::string titlu = d.title;
            if (!d.available) titlu += kLipsesteDocumentul;
            it.listItems.push_back(RandColoane({NumeDosar(d.subfolder), titlu, d.category}));
        }
    });
    documentePuse_ = documente.size();
    actualizeazaScoate();
}

void PredareDialog::PuneRandurile(const std::vector<RandBlocant>& randuri) {
    std::int32_t latime = LatimeRanduri(RefId(), kListaRanduri);
    if (latime <= 44) latime = 336;
    SchimbaItem(RefId(), kListaRanduri, [&](UiItem& it) {
        PuneColoane(it, {{0, 44, Aliniere::Stanga, true}, {44, latime, Aliniere::Stanga, false}});
        it.listItems.clear();
        it.selected = -1;
        for (const RandBlocant& r : randuri) {
            auto [prima, aDoua] = RupeInRanduri(r.explicatie.empty() ? r.mesaj : r.explicatie, 56);
            it.listItems.push_back(RandColoane({r.nr, prima}));
            if (!aDoua.empty()) it.listItems.push_back(RandColoane({"", aDoua}));
        }
    });
}

std::string PredareDialog::DosarulAles() const {
    auto it = CitesteItem(RefId(), kDosar);
    if (it && it->selected >= 0 && it->selected < static_cast<std::int32_t>(kDosarePredare.size()))
        return std::string(kDosarePredare[static_cast<std::size_t>(it->selected)].cheie);
    return std::string(kDosarImplicitPredare);
}

std::string PredareDialog::CategoriaAleasa() const {
    if (DosarulAles() != kDosarAvize) return {};
    auto it = CitesteItem(RefId(), kCategorie);
    return it && it->selected == 1 ? "C" : "L";
}

std::string PredareDialog::TitlulDocumentului() const {
    auto it = CitesteItem(RefId(), kTitlu);
    return it ? TaieSpatiile(it->value) : std::string();
}

void PredareDialog::GolesteTitlul() {
    SchimbaItem(RefId(), kTitlu, [](UiItem& it) { it.value.clear(); });
}

std::optional<std::size_t> PredareDialog::DocumentulAles() const {
    auto it = CitesteItem(RefId(), kListaDocumente);
    if (!it || it->selected < 0) return std::nullopt;
    const auto ales = static_cast<std::size_t>(it->selected);
    if (ales >= documentePuse_) return std::nullopt;
    return ales;
}

std::string PredareDialog::NumeDosar(std::string_view cheie) {
    for (const DosarPredare& d : kDosarePredare)
        if (d.cheie == cheie) return std::string(d.nume);
    return std::string(cheie);
}

}  // namespace QV::AcBridge

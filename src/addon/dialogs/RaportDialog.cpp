#include "addon/dialogs/RaportDialog.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "addon/Ferestre.hpp"
#include "addon/Gazda.hpp"
#include "addon/dialogs/DialogModal.hpp"
#include "addon/dialogs/RaportController.hpp"
#include "addon/dialogs/TexteComune.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge {

namespace {

const Bilingv kRapTitlu{"Ce nu merge?", "Report a problem"};
const Bilingv kRapIntrebare{"Ce ai încercat să faci și ce s-a întâmplat în loc?",
                            "What were you trying to do, and what happened instead?"};
const Bilingv kRapTrimisRand1{
        "Se trimit și versiunea Quorvia și a Archicad-ului, sistemul (Windows sau macOS),",
        "Sent along with it are the Quorvia and Archicad versions, the system (Windows or macOS),"};
const Bilingv kRapTrimisRand2{"dacă planul e așezat în coordonate și codul SIRUTA al localității.",
                              "whether the plan is placed in coordinates, and the SIRUTA code of the locality."};
const Bilingv kRapNetrimis{
        "Nu se trimite numele lucrării și nimic nu pleacă automat sau în fundal.",
        "The name of the job is not sent, and nothing leaves automatically or in the background."};
const Bilingv kRapAcord{"Sunt de acord ca textul și datele de mai sus să ajungă la Nimbara, ca să rezolve problema.",
                        "I agree that the text and the data above go to Nimbara, so the problem can be fixed."};
const Bilingv kRapConfidentialitate{"Nota de confidențialitate", "Privacy notice"};
const Bilingv kRapInchide{"Închide", "Close"};
const Bilingv kRapTrimite{"Trimite", "Send"};

std::shared_ptr<RaportDialog>& RapSingleton() {
    static std::shared_ptr<RaportDialog> paleta;
    return paleta;
}

std::string RapTextDialog(const Bilingv& b) { return TextBilingv("", b); }

std::vector<Host::UiItem> RapControale() {
    using D = RaportDialog;
    constexpr std::int32_t st = 10, dr = RaportDialog::kLatime - 10;
    std::vector<Host::UiItem> v;
    v.push_back(ItemText(D::kIntrebare, {st, 10, dr, 28}, Stil::Normal));
    v.push_back(ItemEdit(D::kText, {st, 32, dr, 142}, true));
    v.push_back(ItemText(D::kTrimisRand1, {st, 148, dr, 164}, Stil::MicGri));
    v.push_back(ItemText(D::kTrimisRand2, {st, 164, dr, 180}, Stil::MicGri));
    v.push_back(ItemText(D::kNetrimis, {st, 180, dr, 196}, Stil::MicGri));
    Host::UiItem acord;
    acord.id = D::kAcord;
    acord.kind = "checkbox";
    acord.rect = {st, 202, dr, 238};
    acord.value = "0";
    v.push_back(std::move(acord));
    v.push_back(ItemButon(D::kConfidentialitate, {}, {st, 242, st + 190, 266}));
    v.push_back(ItemText(D::kStare, {st, 272, dr, 290}, Stil::MicGri));
    v.push_back(ItemButon(D::kInchide, {}, {dr - 250, 298, dr - 130, 322}));
    v.push_back(ItemButon(D::kTrimite, {}, {dr - 120, 298, dr, 322}));
    return v;
}

}  // namespace

RaportDialog::RaportDialog(Trimitere trimite, Confidentialitate confidentialitate)
    : trimite_(std::move(trimite)), confidentialitate_(std::move(confidentialitate)) {}

std::int32_t RaportDialog::RefId() { return Addon::RefIdFereastra(Addon::Fereastra::RaportDialog.guid); }

std::shared_ptr<RaportDialog> RaportDialog::InstantaExistenta() { return RapSingleton(); }

std::shared_ptr<RaportDialog> RaportDialog::Instanta(Trimitere trimite, Confidentialitate confidentialitate) {
    auto& paleta = RapSingleton();
    if (paleta) return paleta;
    Host::Host* gazda = Addon::Gazda();
    if (!gazda) return nullptr;
    if (gazda->windows().createWindow(RefId(), RapTextDialog(kRapTitlu), kLatime, kInaltime, RapControale(), LaEveniment) !=
        Host::kOk)
        return nullptr;
    paleta.reset(new RaportDialog(std::move(trimite), std::move(confidentialitate)));
    paleta->PuneTextele();
    return paleta;
}

Host::Code RaportDialog::Inregistreaza() {
    return InregistreazaPaleta({Addon::Fereastra::RaportDialog.guid, Addon::Fereastra::RaportDialog.flags,
                                RapTextDialog(kRapTitlu)},
                               LaEveniment, [](std::int32_t m, Host::UiReply& r) { return ApelPaleta(m, r); });
}

void RaportDialog::Desfiinteaza() {
    // The send thread runs code of this library: it ends before the library may go.
    RaportController::AsteaptaTrimiterea();
    if (Host::Host* gazda = Addon::Gazda()) (void)gazda->windows().unregisterWindow(RefId());
    RapSingleton().reset();
}

Host::Code RaportDialog::ApelPaleta(std::int32_t message, Host::UiReply& raspuns) {
    return RaspundePaletei(InstantaExistenta().get(), message, raspuns, &RaportController::Run);
}

Host::Code RaportDialog::LaEveniment(const Host::UiEvent& e, Host::UiReply& raspuns) {
    // Held while the event runs, should the palette be dropped from under it.
    const std::shared_ptr<RaportDialog> paleta = InstantaExistenta();
    return RaspundeEvenimentului(paleta.get(), RefId(), e, raspuns);
}

void RaportDialog::ButtonClicked(std::int32_t item) {
    if (item == kInchide) {
        Ascunde();
    } else if (item == kConfidentialitate) {
        if (confidentialitate_) confidentialitate_(*this);
    } else if (item == kTrimite) {
        if (!trimite_) return;
        const std::optional<Host::UiItem> text = CitesteItem(RefId(), kText);
        const std::optional<Host::UiItem> acord = CitesteItem(RefId(), kAcord);
        trimite_(*this, text ? text->value : std::string(), acord && acord->checked);
    }
}

void RaportDialog::PuneText(std::int32_t item, std::string text) {
    SchimbaItem(RefId(), item, [&](Host::UiItem& it) { it.text = std::move(text); });
}

void RaportDialog::PuneTextele() {
    if (Host::Host* gazda = Addon::Gazda()) (void)gazda->windows().setTitle(RefId(), RapTextDialog(kRapTitlu));
    PuneText(kIntrebare, RapTextDialog(kRapIntrebare));
    PuneText(kTrimisRand1, RapTextDialog(kRapTrimisRand1));
    PuneText(kTrimisRand2, RapTextDialog(kRapTrimisRand2));
    PuneText(kNetrimis, RapTextDialog(kRapNetrimis));
    PuneText(kAcord, RapTextDialog(kRapAcord));
    PuneText(kConfidentialitate, RapTextDialog(kRapConfidentialitate));
    PuneText(kInchide, RapTextDialog(kRapInchide));
    PuneText(kTrimite, RapTextDialog(kRapTrimite));
}

void RaportDialog::Arata() {
    PuneTextele();
    ArataFereastra(RefId(), true);
}

void RaportDialog::Ascunde() { ArataFereastra(RefId(), false); }

bool RaportDialog::Vizibila() const { return FereastraVizibila(RefId()); }

void RaportDialog::ArataStarea(std::string_view text) { PuneText(kStare, std::string(text)); }

void RaportDialog::ActiveazaTrimite(bool activ) {
    SchimbaItem(RefId(), kTrimite, [&](Host::UiItem& it) { it.enabled = activ; });
}

void RaportDialog::Goleste() {
    SchimbaItem(RefId(), kText, [](Host::UiItem& it) { it.value.clear(); });
    SchimbaItem(RefId(), kAcord, [](Host::UiItem& it) {
        it.checked = false;
        it.value = "0";
    });
}

}  // namespace QV::AcBridge

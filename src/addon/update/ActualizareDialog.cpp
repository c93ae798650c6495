#include "addon/update/ActualizareDialog.hpp"

#include <utility>
#include <vector>

#include "addon/Gazda.hpp"
#include "api/Host.hpp"
#include "api/Windows.hpp"
#include "core/Limba.hpp"

namespace QV::AcBridge {

namespace {

constexpr std::int32_t kLatimeActualizare = 520, kInaltimeActualizare = 100;
constexpr double kMargineActualizare = 12, kLatimeButonActualizare = 150, kInaltimeButonActualizare = 24, kIntreButoaneActualizare = 8;

Host::UiItem textActualizare(std::int32_t id, double y, double h) {
    Host::UiItem i;
    i.id = id;
    i.kind = "text";
    i.rect = {kMargineActualizare, y, kLatimeActualizare - kMargineActualizare, y + h};
    return i;
}

Host::UiItem butonActualizare(std::int32_t id, double xMax) {
    Host::UiItem i;
    i.id = id;
    i.kind = "button";
    i.rect = {xMax - kLatimeButonActualizare, kInaltimeActualizare - kMargineActualizare - kInaltimeButonActualizare, xMax, kInaltimeActualizare - kMargineActualizare};
    return i;
}

}  // namespace

SchimbariVedere Schimbari(const std::optional<ActualizareVedere>& vechi, const ActualizareVedere& noua) {
    SchimbariVedere s;
    if (!vechi) {
        s.titlu = s.detaliu = s.principal = s.principalVizibil = s.secundar = s.secundarVizibil = true;
        return s;
    }
    s.titlu = vechi->titlu != noua.titlu;
    s.detaliu = vechi->detaliu != noua.detaliu;
    s.principal = noua.principal && vechi->principal != noua.principal;
    s.principalVizibil = vechi->principal.has_value() != noua.principal.has_value();
    s.secundar = noua.secundar && vechi->secundar != noua.secundar;
    s.secundarVizibil = vechi->secundar.has_value() != noua.secundar.has_value();
    return s;
}

ActualizareDialog::ActualizareDialog(ActualizareVedere initiala, FunctieButon laButon, FunctieVedere vedere)
    : initiala_(std::move(initiala)), laButon_(std::move(laButon)), vedere_(std::move(vedere)) {}

ActualizareDialog::~ActualizareDialog() {
    if (ref_ != 0)
        if (Host::Host* g = Addon::Gazda()) (void)g->windows().unregisterWindow(ref_);
}

bool ActualizareDialog::Invoke() {
    Host::Host* g = Addon::Gazda();
    if (!g) return false;
    Host::Windows& w = g->windows();
    const bool en = Limba::Curenta() == Limba::kEngleza;

    Host::UiItem detaliu = textActualizare(kDetaliu, 38, 52);
    detaliu.fontSize = Host::kSmallFontSize;
    detaliu.color = Host::kGreyText;
    Host::UiItem principal = butonActualizare(kPrincipal, kLatimeActualizare - kMargineActualizare);
    principal.isDefault = true;
    std::vector<Host::UiItem> iteme{textActualizare(kTitlu, 12, 32), detaliu, principal,
                                    butonActualizare(kSecundar, kLatimeActualizare - kMargineActualizare - kLatimeButonActualizare - kIntreButoaneActualizare)};
    auto creat = w.createModal(en ? "Quorvia update" : "Actualizare Quorvia", kLatimeActualizare, kInaltimeActualizare, std::move(iteme),
                               [this](const Host::UiEvent& e, Host::UiReply& r) { return laEveniment(e, r); });
    if (!creat) return false;
    ref_ = *creat;
    if (auto tasta = w.registerHotKey(ref_, Host::HotKey::Escape)) tastaEscape_ = *tasta;
    (void)w.enableIdle(ref_, true);
    aplica(initiala_);
    const auto rezultat = w.runModal(ref_);
    return rezultat && *rezultat == Host::ModalResult::Accepted;
}

std::int32_t ActualizareDialog::laEveniment(const Host::UiEvent& e, Host::UiReply&) {
    if (inchis_) return Host::kOk;
    if (e.item == kPrincipal && e.kind == "click") apasa(Buton::Principal);
    else if (e.item == kSecundar && e.kind == "click") apasa(Buton::Secundar);
    else if (e.item == 0 && e.kind == "hotkey" && tastaEscape_ != 0 && e.value == std::to_string(tastaEscape_))
        apasa(aplicata_ && aplicata_->secundar ? Buton::Secundar : Buton::Principal);
    else if (e.item == 0 && e.kind == "close")
        apasa(aplicata_ && aplicata_->secundar ? Buton::Secundar : Buton::Principal);
    else if (e.item == 0 && e.kind == "idle" && !inInactiv_) {
        inInactiv_ = true;
        aplica(vedere_());
        inInactiv_ = false;
    }
    return Host::kOk;
}

void ActualizareDialog::apasa(Buton b) {
    if (laButon_(b)) {
        inchis_ = true;
        if (Host::Host* g = Addon::Gazda())
            (void)g->windows().closeModal(ref_, b == Buton::Principal ? Host::ModalResult::Accepted
                                                                       : Host::ModalResult::Cancelled);
        return;
    }
    aplica(vedere_());
}

void ActualizareDialog::aplica(const ActualizareVedere& v) {
    const SchimbariVedere s = Schimbari(aplicata_, v);
    aplicata_ = v;
    if (s.nimic()) return;
    Host::Host* g = Addon::Gazda();
    if (!g) return;
    Host::Windows& w = g->windows();
    auto schimba = [&](std::int32_t id, bool textNou, const std::string& t, bool vizibilitate, bool vizibil) {
        if (!textNou && !vizibilitate) return;
        auto item = w.item(ref_, id);
        if (!item) return;
        if (textNou) item->text = t;
        if (vizibilitate) item->visible = vizibil;
        (void)w.setItem(ref_, *item);
    };
    schimba(kTitlu, s.titlu, v.titlu, false, true);
    schimba(kDetaliu, s.detaliu, v.detaliu, false, true);
    schimba(kPrincipal, s.principal, v.principal.value_or(""), s.principalVizibil, v.principal.has_value());
    schimba(kSecundar, s.secundar, v.secundar.value_or(""), s.secundarVizibil, v.secundar.has_value());
}

}  // namespace QV::AcBridge

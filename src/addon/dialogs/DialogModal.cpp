#include "addon/dialogs/DialogModal.hpp"

#include <utility>

#include "addon/Ferestre.hpp"
#include "addon/Gazda.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge {

Host::Code InregistreazaPaleta(PaletaDeInregistrat paleta, Host::UiEventHandler laEveniment,
                               Host::PaletteHandler laMesaj) {
    Host::Host* gazda = Addon::Gazda();
    if (!gazda) return Host::kErrGeneral;
    Host::UiWindow w;
    w.guid = Addon::GuidFereastra(paleta.guid);
    w.refId = Host::refIdOf(w.guid);
    w.title = std::move(paleta.titlu);
    w.type = Host::WindowType::Palette;
    w.flags = paleta.flags;
    w.width = paleta.latime;
    w.height = paleta.inaltime;
    return gazda->windows().registerWindow(std::move(w), std::move(laEveniment), std::move(laMesaj));
}

namespace {

Host::UiItem itemDialogModal(std::int32_t id, const char* fel, Host::Box cutie) {
    Host::UiItem it;
    it.id = id;
    it.kind = fel;
    it.rect = cutie;
    return it;
}

Host::TextAlign aliniereaColoanei(Aliniere a) {
    switch (a) {
        case Aliniere::Centru: return Host::TextAlign::Center;
        case Aliniere::Dreapta: return Host::TextAlign::Right;
        case Aliniere::Stanga: break;
    }
    return Host::TextAlign::Left;
}

}  // namespace

Host::UiItem ItemText(std::int32_t id, Host::Box cutie, Stil stil, std::string text) {
    Host::UiItem it = itemDialogModal(id, "text", cutie);
    it.text = std::move(text);
    if (stil == Stil::Ingrosat) it.bold = true;
    if (stil == Stil::MicGri) {
        it.fontSize = Host::kSmallFontSize;
        it.color = Host::kGreyText;
    }
    return it;
}

Host::UiItem ItemButon(std::int32_t id, std::string eticheta, Host::Box cutie) {
    Host::UiItem it = itemDialogModal(id, "button", cutie);
    it.text = std::move(eticheta);
    return it;
}

Host::UiItem ItemLista(std::int32_t id, Host::Box cutie) { return itemDialogModal(id, "list", cutie); }

Host::UiItem ItemPopup(std::int32_t id, Host::Box cutie) { return itemDialogModal(id, "popup", cutie); }

Host::UiItem ItemEdit(std::int32_t id, Host::Box cutie, bool maiMulteRanduri) {
    Host::UiItem it = itemDialogModal(id, "edit", cutie);
    it.multiLine = maiMulteRanduri;
    return it;
}

void PuneColoane(Host::UiItem& lista, const std::vector<Coloana>& coloane) {
    lista.tabs.clear();
    for (const Coloana& c : coloane) {
        Host::TabColumn t;
        t.start = c.inceput;
        t.end = c.sfarsit;
        t.justify = aliniereaColoanei(c.aliniere);
        t.truncateEnd = true;
        t.separator = c.separator;
        lista.tabs.push_back(t);
    }
}

std::string RandColoane(std::initializer_list<std::string> celule) {
    std::string rand;
    bool primul = true;
    for (const std::string& c : celule) {
        if (!primul) rand.push_back('\t');
        rand += c;
        primul = false;
    }
    return rand;
}

void ArataFereastra(std::int32_t ref, bool arata) {
    if (Host::Host* gazda = Addon::Gazda()) (void)gazda->windows().show(ref, arata);
}

bool FereastraVizibila(std::int32_t ref) {
    Host::Host* gazda = Addon::Gazda();
    if (!gazda) return false;
    auto w = gazda->windows().window(ref);
    return w && w->visible;
}

std::optional<Host::UiItem> CitesteItem(std::int32_t ref, std::int32_t id) {
    Host::Host* gazda = Addon::Gazda();
    if (!gazda) return std::nullopt;
    auto it = gazda->windows().item(ref, id);
    if (!it) return std::nullopt;
    return *it;
}

void SchimbaItem(std::int32_t ref, std::int32_t id, const std::function<void(Host::UiItem&)>& schimbare) {
    Host::Host* gazda = Addon::Gazda();
    if (!gazda) return;
    auto it = gazda->windows().item(ref, id);
    if (!it) return;
    Host::UiItem copie = *it;
    schimbare(copie);
    (void)gazda->windows().setItem(ref, copie);
}

std::int32_t LatimeRanduri(std::int32_t ref, std::int32_t id) {
    Host::Host* gazda = Addon::Gazda();
    if (!gazda) return 0;
    auto w = gazda->windows().listItemWidth(ref, id);
    return w ? *w : 0;
}

DialogModal::DialogModal(std::string titlu, std::int32_t latime, std::int32_t inaltime)
    : titlu_(std::move(titlu)), latime_(latime), inaltime_(inaltime) {}

DialogModal::~DialogModal() {
    if (ref_ == 0) return;
    if (Host::Host* gazda = Addon::Gazda()) (void)gazda->windows().unregisterWindow(ref_);
}

void DialogModal::Adauga(Host::UiItem item) { iteme_.push_back(std::move(item)); }

void DialogModal::TastaRapida(std::int32_t tasta) { taste_.push_back(tasta); }

bool DialogModal::Ruleaza() {
    Host::Host* gazda = Addon::Gazda();
    if (!gazda || ref_ != 0) return false;
    auto laEv = [this](const Host::UiEvent& e, Host::UiReply&) -> Host::Code { return laEveniment(e); };
    auto ref = gazda->windows().createModal(titlu_, latime_, inaltime_, iteme_, laEv);
    if (!ref) return false;
    ref_ = *ref;
    std::vector<std::int32_t> ids;
    for (std::int32_t tasta : taste_) {
        auto id = gazda->windows().registerHotKey(ref_, tasta);
        ids.push_back(id ? *id : 0);
    }
    idTaste_ = std::move(ids);
    LaCreare();
    auto rezultat = gazda->windows().runModal(ref_);
    (void)gazda->windows().unregisterWindow(ref_);
    ref_ = 0;
    return rezultat && *rezultat == Host::ModalResult::Accepted;
}

void DialogModal::Inchide(bool acceptat) {
    if (Host::Host* gazda = Addon::Gazda(); gazda && ref_ != 0)
        (void)gazda->windows().closeModal(ref_, acceptat ? Host::ModalResult::Accepted : Host::ModalResult::Cancelled);
}

std::string DialogModal::Valoare(std::int32_t id) const {
    auto it = CitesteItem(ref_, id);
    return it ? it->value : std::string();
}

void DialogModal::PuneText(std::int32_t id, const std::string& text) {
    SchimbaItem(ref_, id, [&](Host::UiItem& it) { it.text = text; });
}

void DialogModal::Focalizeaza(std::int32_t id, bool selecteazaTot) {
    if (Host::Host* gazda = Addon::Gazda(); gazda && ref_ != 0) (void)gazda->windows().setFocus(ref_, id, selecteazaTot);
}

std::int32_t DialogModal::laEveniment(const Host::UiEvent& e) {
    if (e.item == 0) {
        if (e.kind == "opened") {
            LaDeschidere();
        } else if (e.kind == "hotkey") {
            std::int32_t id = 0;
            try {
                id = std::stoi(e.value);
            } catch (...) {
                return Host::kOk;
            }
            for (std::size_t i = 0; i < idTaste_.size(); ++i)
                if (idTaste_[i] == id && id != 0) LaTasta(taste_[i]);
        } else if (e.kind == "close") {
            Inchide(false);
        }
        return Host::kOk;
    }
    if (e.kind == "click") LaClic(e.item);
    return Host::kOk;
}

}  // namespace QV::AcBridge

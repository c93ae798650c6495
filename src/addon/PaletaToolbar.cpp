#include "addon/PaletaToolbar.hpp"

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "addon/Ferestre.hpp"
#include "addon/Gazda.hpp"
#include "addon/Meniuri.hpp"
#include "addon/Palete.hpp"
#include "addon/TabelUnelte.hpp"
#include "addon/TextLimba.hpp"
#include "addon/ToolbarTinte.hpp"
#include "addon/dialogs/DialogModal.hpp"
#include "api/Host.hpp"
#include "core/Limba.hpp"

namespace QV::AcBridge {

namespace {

using Addon::PerecheText;
using Addon::RandUnealta;

constexpr std::int32_t kMeniuToolbar = 32500;
constexpr std::int32_t kItemMeniu = 1;
constexpr std::uint32_t kBifat = 2;

// The palette as its dialog resource makes it: no title, no items.
constexpr std::int32_t kLatimeInitiala = 296;
constexpr std::int32_t kInaltimeClient = 28;

// How the tool table asks the toolbar to present a row.
constexpr std::size_t kFlagSeparatorInainte = 0;
constexpr std::size_t kFlagDupaStare = 1;
constexpr std::size_t kFlagSplitPropriu = 4;

// The only plain split button: the grid, with its list of steps.
constexpr std::size_t kRandCaroiaj = 5;
constexpr std::int32_t kUnealtaZoneLinii = 12;

constexpr std::int32_t kIconStare = 32426;
constexpr std::int32_t kIconStareAvertizare = 32435;
constexpr std::int32_t kIconStareAltfel = 32434;
constexpr std::int32_t kIconGhid = 32441;
constexpr std::int32_t kIconGhidMarcat = 32442;

constexpr double kInaltimeItem = 26;
constexpr double kLatimeButon = 26;
constexpr double kLatimeSplit = 42;   // the icon part and an arrow part 16 wide

enum class Actiune { PasCaroiaj, Clasificare, Ruta };

struct RandLista {
    std::size_t randUnealta;   // the tool table row whose split list shows it
    PerecheText eticheta;
    bool separatorInainte;
    bool aratat;
    Actiune actiune;
    double pas;                // metres; 0 lets the drawing scale decide
    std::string_view ruta;
    bool inSuprafata;
};

constexpr std::array<RandLista, 10> kLista = {{
    {5, {"Automat (după scară)", "Automatic (from the scale)"}, false, true, Actiune::PasCaroiaj, 0, {}, false},
    {5, {"25 m", "25 m"}, true, true, Actiune::PasCaroiaj, 25, {}, false},
    {5, {"50 m", "50 m"}, false, true, Actiune::PasCaroiaj, 50, {}, false},
    {5, {"100 m", "100 m"}, false, true, Actiune::PasCaroiaj, 100, {}, false},
    {5, {"200 m", "200 m"}, false, true, Actiune::PasCaroiaj, 200, {}, false},
    {5, {"500 m", "500 m"}, false, true, Actiune::PasCaroiaj, 500, {}, false},
    {8, {"Alege din listă", "Choose from the list"}, false, false, Actiune::Clasificare, 0, {}, false},
    {8, {"Schimbă clasa zonei", "Change the class of the zone"}, false, false, Actiune::Ruta, 0,
     "#/spune?deschide=clasa", false},
    {16, {"Hartă", "Map"}, false, false, Actiune::Ruta, 0, "#/harta", false},
    {16, {"Regulament", "Regulations"}, false, false, Actiune::Ruta, 0, "#/rlu", false},
}};

constexpr std::size_t kRanduri = 17;

enum class FelItem { Niciunul, Buton, Split, SplitPropriu };

// Process-wide: set by the host bridge whether or not the window exists.
std::int32_t gStatus = 0;
bool gItemeActive = true;
bool gMarcaj = false;

std::int32_t RefToolbar() { return Addon::RefIdFereastra(Addon::Fereastra::QVToolbarPalette.guid); }

template <class... A, class F>
void Cheama(const F& tinta, A&&... argumente) {
    // A copy: the target may replace its own entry while it runs.
    F copie = tinta;
    if (copie) copie(std::forward<A>(argumente)...);
}

void DeschideRuta(std::string_view ruta, bool inSuprafata) {
    if (inSuprafata)
        QVSurfacePalette::OpenAt(ruta);
    else
        QVPalette::OpenAt(ruta);
}

// The toolbar window: the items it made (ids in creation order, as the host numbers them) and the
// host window they live in.
class Fereastra {
public:
    Fereastra(Host::Host& gazda, std::int32_t ref) : gazda_(gazda), ref_(ref) {}

    Host::Host& gazda() const { return gazda_; }
    std::int32_t ref() const { return ref_; }
    const std::vector<Host::UiItem>& iteme() const { return iteme_; }
    FelItem fel(std::size_t rand) const { return fel_[rand]; }

    // The window exists on the host side from now on: changes are published.
    void Creata() { creata_ = true; }
    void UitaPotrivirea() { ultimaLatime_ = 0; }

    bool Vizibila() const {
        auto w = gazda_.windows().window(ref_);
        return w && w->visible;
    }

    std::optional<std::size_t> RandulItemului(std::int32_t id) const {
        if (id == 0) return std::nullopt;
        for (std::size_t r = 0; r < kRanduri; ++r)
            if (id_[r] == id) return r;
        return std::nullopt;
    }

    void BuildItems() {
        const auto tabel = Addon::TabelUnelte();
        separatoare_.push_back(Nou("separator", Host::Box{1, 1, 27, 27}));
        for (std::size_t r = 0; r < kRanduri && r < tabel.size(); ++r) {
            const RandUnealta& rand = tabel[r];
            if (!rand.flags.test(Addon::kFlagInBuild)) continue;
            const bool propriu = rand.flags.test(kFlagSplitPropriu);
            std::int32_t id = 0;
            if (rand.kind == 1 && (r == kRandCaroiaj || propriu)) {
                id = Nou(propriu ? "customsplit" : "splitbutton", {});
                fel_[r] = propriu ? FelItem::SplitPropriu : FelItem::Split;
                if (!propriu) FillSplitList(Item(id), r);
            } else {
                id = Nou("iconbutton", {});
                fel_[r] = FelItem::Buton;
            }
            Item(id).value = std::to_string(rand.icon);
            id_[r] = id;
        }
        RefreshItems();
        Layout();
    }

    static void FillSplitList(Host::UiItem& buton, std::size_t rand) {
        for (const RandLista& l : kLista) {
            if (l.randUnealta != rand || !l.aratat) continue;
            if (l.separatorInainte) buton.listItems.emplace_back("-");
            buton.listItems.emplace_back(Limba::AlegeText(l.eticheta.romana, l.eticheta.engleza));
        }
    }

    void RelabelMenus() {
        for (std::size_t r = 0; r < kRanduri; ++r) {
            if (fel_[r] != FelItem::Split) continue;
            Host::UiItem& it = Item(id_[r]);
            it.listItems.clear();
            FillSplitList(it, r);
            Publica(it);
        }
    }

    void RefreshItems() {
        const auto tabel = Addon::TabelUnelte();
        for (std::size_t r = 0; r < kRanduri; ++r) {
            if (!id_[r]) continue;
            const RandUnealta& rand = tabel[r];
            Host::UiItem& it = Item(id_[r]);
            if (rand.icon == kIconStare)
                it.value = std::to_string(gStatus == 1 ? kIconStare : gStatus == 2 ? kIconStareAvertizare
                                                                                    : kIconStareAltfel);
            if (rand.icon == kIconGhid) it.value = std::to_string(gMarcaj ? kIconGhidMarcat : kIconGhid);
            if (rand.flags.test(kFlagDupaStare)) it.enabled = gItemeActive;
            Publica(it);
        }
    }

    void Layout() {
        const auto tabel = Addon::TabelUnelte();
        double x = 1;
        std::size_t puse = 0;
        bool primul = true;
        for (std::size_t r = 0; r < kRanduri; ++r) {
            if (!id_[r]) continue;
            Host::UiItem& it = Item(id_[r]);
            it.visible = true;
            if (!primul) {
                if (tabel[r].flags.test(kFlagSeparatorInainte) && puse < separatoare_.size()) {
                    Item(separatoare_[puse++]).rect = Host::Box{x + 3, 1, x + 4, 1 + kInaltimeItem};
                    x += 7;
                } else {
                    x += 2;
                }
            }
            primul = false;
            const double latime = fel_[r] == FelItem::Buton ? kLatimeButon : kLatimeSplit;
            it.rect = Host::Box{x, 1, x + latime, 1 + kInaltimeItem};
            x += latime;
        }
        for (std::size_t i = 0; i < separatoare_.size(); ++i) Item(separatoare_[i]).visible = i < puse;
        for (const Host::UiItem& it : iteme_) Publica(it);
        if (!creata_) return;

        const auto dorita = static_cast<std::int16_t>(x + 1);
        Host::Windows& w = gazda_.windows();
        auto stare = w.window(ref_);
        if (!stare) return;
        if (!stare->docked) {
            (void)w.setClientSize(ref_, dorita, kInaltimeClient);
            return;
        }
        // Docked, the host decides the width; it is fitted again only when the wanted width changes,
        // so the host's own resizing after a fit does not start another one.
        if (dorita == ultimaLatime_) return;
        ultimaLatime_ = dorita;
        if (Overflow() == 0) return;
        const std::int32_t d = dorita + (stare->width == dorita ? 1 : 0);
        (void)w.setClientSize(ref_, d, stare->height);
        if (const std::int32_t rest = Overflow(); rest != 0) (void)w.setClientSize(ref_, d + rest, stare->height);
    }

    // By how many units the last button sticks out of the docked window (negative: room to spare).
    std::int32_t Overflow() const {
        std::int32_t ultimul = 0;
        for (std::size_t r = kRanduri; r-- > 0;)
            if (id_[r]) {
                ultimul = id_[r];
                break;
            }
        if (!ultimul) return 0;
        Host::Windows& w = gazda_.windows();
        auto stare = w.window(ref_);
        auto cadru = w.frameRect(ref_);
        auto item = w.itemScreenRect(ref_, ultimul);
        if (!stare || !cadru || !item) return 0;
        const double s = stare->scale > 0 ? stare->scale : 1.0;
        const double latimeCadru = cadru->xMax - cadru->xMin;
        const double c = stare->width;
        return static_cast<std::int32_t>(
            std::lround((item->xMax + s + (latimeCadru - c * s) * 0.5 - cadru->xMax) / s));
    }

    void ArataSageataVie(std::size_t rand, Host::Coord punct) const {
        const auto tabel = Addon::TabelUnelte();
        if (rand >= tabel.size() || tabel[rand].tool != kUnealtaZoneLinii) return;
        auto intrebare = TinteleToolbarului().operatiiZoneLinii;
        if (!intrebare) return;
        std::vector<Host::ContextMenuEntry> meniu;
        for (IntrareSageata& e : intrebare()) {
            if (e.separator) meniu.push_back(Host::ContextMenuEntry{{}, true, true, {}});
            Host::ContextMenuEntry intrare;
            intrare.label = std::move(e.eticheta);
            intrare.enabled = e.disponibil;
            if (!e.inert)
                intrare.action = [operatie = e.operatie] { Cheama(TinteleToolbarului().comandaZoneLinii, operatie); };
            meniu.push_back(std::move(intrare));
        }
        (void)gazda_.windows().popUpContextMenu(ref_, std::move(meniu), punct);
    }

    // The host keeps what the user last did to an item (a list choice becomes its value); the
    // toolbar's own view of the item is put back.
    void Restaureaza(std::int32_t id) { Publica(Item(id)); }

private:
    std::int32_t Nou(const char* fel, Host::Box rect) {
        Host::UiItem it;
        it.id = static_cast<std::int32_t>(iteme_.size()) + 1;
        it.kind = fel;
        it.rect = rect;
        iteme_.push_back(std::move(it));
        return iteme_.back().id;
    }

    Host::UiItem& Item(std::int32_t id) { return iteme_[static_cast<std::size_t>(id - 1)]; }

    void Publica(const Host::UiItem& it) const {
        if (creata_) (void)gazda_.windows().setItem(ref_, it);
    }

    Host::Host& gazda_;
    std::int32_t ref_;
    bool creata_ = false;
    std::vector<Host::UiItem> iteme_;
    std::array<std::int32_t, kRanduri> id_{};
    std::array<FelItem, kRanduri> fel_{};
    std::vector<std::int32_t> separatoare_;
    std::int16_t ultimaLatime_ = 0;
};

std::unique_ptr<Fereastra> gInstanta;

// The window when it exists in the host the add-on is bound to now (a host that dropped the
// window object, or another host, gets a new one on the next use).
Fereastra* Existenta() {
    Host::Host* g = Addon::Gazda();
    if (!g || !gInstanta || &gInstanta->gazda() != g) return nullptr;
    auto w = g->windows().window(gInstanta->ref());
    return w && w->created ? gInstanta.get() : nullptr;
}

Host::Code LaEveniment(const Host::UiEvent& e, Host::UiReply& raspuns);

// The window, made on first use. Null when there is no host or it refuses the window; the next
// use tries again.
Fereastra* Instance() {
    if (Fereastra* f = Existenta()) return f;
    Host::Host* g = Addon::Gazda();
    if (!g) return nullptr;
    gInstanta.reset();
    auto f = std::make_unique<Fereastra>(*g, RefToolbar());
    f->BuildItems();
    if (g->windows().createWindow(f->ref(), "", kLatimeInitiala, kInaltimeClient, f->iteme(), LaEveniment) != Host::kOk)
        return nullptr;
    f->Creata();
    f->Layout();
    gInstanta = std::move(f);
    return gInstanta.get();
}

void AlegeDinLista(std::size_t rand, const std::string& text) {
    for (std::size_t i = 0; i < kLista.size(); ++i) {
        const RandLista& l = kLista[i];
        if (l.randUnealta != rand || !l.aratat) continue;
        if (text == l.eticheta.romana || text == l.eticheta.engleza) {
            QVToolbarPalette::RunListEntry(i);
            return;
        }
    }
}

void SeteazaBifa(bool bifat) {
    Host::Host* g = Addon::Gazda();
    if (!g) return;
    auto flags = g->windows().menuItemFlags(kMeniuToolbar, kItemMeniu);
    if (!flags) return;
    (void)g->windows().setMenuItemFlags(kMeniuToolbar, kItemMeniu, bifat ? (*flags | kBifat) : (*flags & ~kBifat));
}

Host::Code LaEveniment(const Host::UiEvent& e, Host::UiReply& raspuns) {
    Fereastra* f = Existenta();
    if (!f || e.window != f->ref()) return Host::kOk;
    if (e.kind == "close") {
        QVToolbarPalette::Close();
        raspuns.flag = true;
        return Host::kOk;
    }
    if (e.kind == "contextmenu") {
        raspuns.flag = true;
        return Host::kOk;
    }
    if (e.kind == "resize") {
        f->Layout();
        return Host::kOk;
    }
    const auto rand = f->RandulItemului(e.item);
    if (!rand) return Host::kOk;
    if (e.kind == "click") {
        QVToolbarPalette::RunTool(*rand);
    } else if (e.kind == "change") {
        f->Restaureaza(e.item);
        if (f->fel(*rand) == FelItem::Split) AlegeDinLista(*rand, e.value);
    } else if (e.kind == "openrequest") {
        if (f->fel(*rand) != FelItem::SplitPropriu) return Host::kOk;
        auto r = f->gazda().windows().itemScreenRect(f->ref(), e.item);
        if (r) f->ArataSageataVie(*rand, Host::Coord{r->xMin, r->yMax});
    } else if (e.kind == "tooltip") {
        const RandUnealta& u = Addon::TabelUnelte()[*rand];
        raspuns.text = Limba::AlegeText(u.tooltip.romana, u.tooltip.engleza);
    }
    return Host::kOk;
}

Host::Code LaMesaj(std::int32_t mesaj, Host::UiReply& raspuns) {
    namespace M = Host::PaletteMessage;
    Fereastra* f = Existenta();
    switch (mesaj) {
        case M::Close:
            if (f) QVToolbarPalette::Close();
            break;
        case M::BeginHide:
            if (f && f->Vizibila()) QVToolbarPalette::Close();
            break;
        case M::EndHide:
            if (f && !f->Vizibila()) QVToolbarPalette::Open();
            break;
        case M::BeginDisable:
        case M::EndDisable:
            if (f && f->Vizibila()) (void)f->gazda().windows().setEnabled(f->ref(), mesaj == M::EndDisable);
            break;
        case M::Open: QVToolbarPalette::Open(); break;
        case M::IsVisible: raspuns.flag = f && f->Vizibila(); break;
        default: break;
    }
    return Host::kOk;
}

}  // namespace

Host::Code QVToolbarPalette::Register() {
    const auto& identitate = Addon::Fereastra::QVToolbarPalette;
    // The frame has no title: the host's Window menu lists it under the menu item that shows it.
    return InregistreazaPaleta(
        {.guid = identitate.guid, .flags = identitate.flags, .titlu = Addon::TextMeniu(32500, Limba::Curenta())},
        LaEveniment, LaMesaj);
}

void QVToolbarPalette::Unregister() {
    if (Host::Host* g = Addon::Gazda()) (void)g->windows().unregisterWindow(RefToolbar());
    gInstanta.reset();
}

void QVToolbarPalette::Open() {
    Fereastra* f = Instance();
    if (!f) return;
    (void)f->gazda().windows().show(f->ref(), true);
    SeteazaBifa(true);
    f->UitaPotrivirea();
    f->Layout();
}

void QVToolbarPalette::Show() { Open(); }

void QVToolbarPalette::Close() {
    if (Fereastra* f = Existenta()) (void)f->gazda().windows().show(f->ref(), false);
    SeteazaBifa(false);
}

void QVToolbarPalette::Toggle() {
    Fereastra* f = Existenta();
    if (f && f->Vizibila())
        Close();
    else
        Open();
}

void QVToolbarPalette::SetStatus(std::int32_t status) {
    if (status == gStatus) return;
    gStatus = status;
    if (Fereastra* f = Existenta()) f->RefreshItems();
}

void QVToolbarPalette::SetItemsEnabled(bool enabled) {
    if (enabled == gItemeActive) return;
    gItemeActive = enabled;
    if (Fereastra* f = Existenta()) f->RefreshItems();
}

void QVToolbarPalette::SetMark(bool mark) {
    if (mark == gMarcaj) return;
    gMarcaj = mark;
    if (Fereastra* f = Existenta()) f->RefreshItems();
}

void QVToolbarPalette::RelabelMenus() {
    if (Fereastra* f = Existenta()) f->RelabelMenus();
}

void QVToolbarPalette::RunTool(std::size_t row) {
    const auto tabel = Addon::TabelUnelte();
    if (row >= tabel.size()) return;
    const RandUnealta& rand = tabel[row];
    const ToolbarTinte& t = TinteleToolbarului();
    switch (rand.tool) {
        // The tool table has no row that opens in the surface window.
        case 0: DeschideRuta(rand.route, false); break;
        case 1: Cheama(t.parcela); break;
        case 2: Cheama(t.inventarCoordonate); break;
        case 3: Cheama(t.importFisier, std::filesystem::path{}); break;
        case 4: Cheama(t.exportPaleta); break;
        case 5: Cheama(t.cotaCoordonate); break;
        case 6: Cheama(t.caroiaj, std::optional<double>{}); break;
        case 7: Cheama(t.spune); break;
        case 8: Cheama(t.traseu); break;
        case 9: Cheama(t.ghid); break;
        case 10: Cheama(t.randare); break;
        case 11: Cheama(t.asistent); break;
        case 12: Cheama(t.zoneLinii); break;
        case 13: Cheama(t.semnare); break;
        default: break;
    }
}

void QVToolbarPalette::RunListEntry(std::size_t listRow) {
    if (listRow >= kLista.size()) return;
    const RandLista& l = kLista[listRow];
    const ToolbarTinte& t = TinteleToolbarului();
    switch (l.actiune) {
        case Actiune::PasCaroiaj: Cheama(t.caroiaj, std::optional<double>{l.pas}); break;
        case Actiune::Clasificare: Cheama(t.spune); break;
        case Actiune::Ruta: DeschideRuta(l.ruta, l.inSuprafata); break;
    }
}

}  // namespace QV::AcBridge

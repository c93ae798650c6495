#include "addon/cursor/PaletaLangaCursorDialog.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "addon/Gazda.hpp"
#include "addon/scene/DeseneazaScena.hpp"
#include "api/Drawing.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge {

// The host keeps the event handler after the window object goes; the handler reaches the palette
// only through this link, which the destructor cuts.
struct PaletaLangaCursorDialog::Legatura {
    PaletaLangaCursorDialog* paleta = nullptr;
};

namespace {

constexpr std::size_t kIntrariJurnal = 8;
constexpr std::int32_t kDistantaSfat = 4;

Host::Windows* ferestre() {
    Host::Host* g = Addon::Gazda();
    return g ? &g->windows() : nullptr;
}

std::int32_t intreg(double v) {
    if (!std::isfinite(v)) return 0;
    const double limita = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::lround(std::clamp(v, -limita, limita)));
}

DreptunghiEcran dinBox(const Host::Box& b) {
    const std::int32_t x = intreg(b.xMin), y = intreg(b.yMin);
    return {x, y, intreg(b.xMax) - x, intreg(b.yMax) - y};
}

bool contine(const Host::Box& b, PunctEcran p) {
    return p.x >= b.xMin && p.x < b.xMax && p.y >= b.yMin && p.y < b.yMax;
}

// A scene size as the host's 16-bit window size; 0 (keep the old size) for anything not positive.
std::int32_t latura(float v) {
    if (!(v > 0)) return 0;
    return static_cast<std::int32_t>(std::min(std::ceil(v), 32767.0f));
}

// "x,y" or "x,y,button": the numbers in order; fewer when the text is malformed.
std::vector<float> numere(std::string_view text) {
    std::vector<float> rezultat;
    while (!text.empty()) {
        const std::size_t virgula = text.find(',');
        const std::string_view parte = text.substr(0, virgula);
        float v = 0;
        const auto [capat, eroare] = std::from_chars(parte.data(), parte.data() + parte.size(), v);
        if (eroare != std::errc{} || capat != parte.data() + parte.size() || !std::isfinite(v)) return {};
        rezultat.push_back(v);
        if (virgula == std::string_view::npos) break;
        text.remove_prefix(virgula + 1);
    }
    return rezultat;
}

// Keeps the last eight entries.
void adaugaLaJurnal(std::vector<std::string>& jurnal, std::string intrare) {
    jurnal.push_back(std::move(intrare));
    while (jurnal.size() > kIntrariJurnal) jurnal.erase(jurnal.begin());
}

nlohmann::json dreptunghiJson(const Dreptunghi& d) { return nlohmann::json::array({d.x, d.y, d.latime, d.inaltime}); }

nlohmann::json dreptunghiJson(const DreptunghiEcran& d) {
    return nlohmann::json::array({d.x, d.y, d.latime, d.inaltime});
}

}  // namespace

PaletaLangaCursorDialog::PaletaLangaCursorDialog(const Host::Guid& guid, std::int32_t inaltime, bool tasteRapide,
                                                 std::unique_ptr<ISfatUrmarire> sfat)
    : guid_(guid),
      refId_(Host::refIdOf(guid)),
      legatura_(std::make_shared<Legatura>(Legatura{this})),
      tema_(TemaCurenta()),
      masura_([this](std::string_view text, FontPaleta font) { return LatimeDinCache(cache_, text, font); }),
      sfat_(sfat ? std::move(sfat) : std::make_unique<SfatInMemorie>()),
      tasteRapide_(tasteRapide) {
    Host::Windows* w = ferestre();
    if (!w) return;
    std::string titlu;
    if (auto existenta = w->window(refId_)) titlu = existenta->title;
    Host::UiItem panza;
    panza.id = kPanza;
    panza.kind = "canvas";
    panza.rect = Host::Box{0, 0, double(kLatimeInitiala), double(inaltime)};
    std::weak_ptr<Legatura> slaba = legatura_;
    auto laEv = [slaba](const Host::UiEvent& e, Host::UiReply& r) {
        if (auto l = slaba.lock(); l && l->paleta) l->paleta->laEveniment(e, r);
        return Host::kOk;
    };
    if (w->createWindow(refId_, std::move(titlu), kLatimeInitiala, inaltime, {panza}, laEv) != Host::kOk) return;
    if (tasteRapide_) {
        for (std::size_t i = 0; i < kTasteRapide.size(); ++i) {
            if (auto id = w->registerHotKey(refId_, kTasteRapide[i])) idTaste_[i] = *id;
        }
        (void)w->enableHotKeys(refId_, true);
    }
    (void)w->show(refId_, false);
    (void)w->setNoActivate(refId_, true);
}

PaletaLangaCursorDialog::~PaletaLangaCursorDialog() {
    legatura_->paleta = nullptr;
    if (sfat_->Exista()) sfat_->Ascunde();
    sfat_.reset();
    if (Host::Windows* w = ferestre()) (void)w->destroyWindow(refId_);
}

bool PaletaLangaCursorDialog::TastaRapida(std::int32_t) { return false; }

bool PaletaLangaCursorDialog::EsteApasata(std::string_view) const { return false; }

bool PaletaLangaCursorDialog::EsteVizibila() const {
    Host::Windows* w = ferestre();
    if (!w) return false;
    auto f = w->window(refId_);
    return f && f->visible;
}

void PaletaLangaCursorDialog::Reconstruieste() {
    scena_ = ConstruiesteScena(mouse_, tema_, masura_);
    const std::int32_t latime = latura(scena_.latime);
    const std::int32_t inaltime = latura(scena_.inaltime);
    Host::Windows* w = ferestre();
    if (w && latime > 0 && inaltime > 0) {
        if (auto f = w->window(refId_); f && (f->width != latime || f->height != inaltime))
            (void)w->setClientSize(refId_, latime, inaltime);
        if (auto panza = w->item(refId_, kPanza)) {
            const Host::Box dorit{0, 0, double(latime), double(inaltime)};
            if (panza->rect != dorit) {
                panza->rect = dorit;
                (void)w->setItem(refId_, *panza);
            }
        }
    }
    redeseneaza();
}

// The host answers a redraw with an update of the canvas; the stand-in does it at once.
void PaletaLangaCursorDialog::redeseneaza() {
    if (Host::Windows* w = ferestre()) (void)w->fire(Host::UiEvent{refId_, kPanza, "update", ""});
}

void PaletaLangaCursorDialog::deseneaza() {
    Host::Windows* w = ferestre();
    if (!w) return;
    auto panza = w->item(refId_, kPanza);
    if (!panza) return;
    const int latime = intreg(panza->rect.xMax - panza->rect.xMin);
    const int inaltime = intreg(panza->rect.yMax - panza->rect.yMin);
    if (latime <= 0 || inaltime <= 0) return;
    auto imagine = std::make_unique<Host::DrawingContext>(latime, inaltime);
    DeseneazaScena(*imagine, scena_, masura_, {});
    // A host that shows the palette elsewhere (the browser interface) needs the picture itself.
    (void)w->setItemPicture(refId_, kPanza, imagine->pngBytes());
    imagine_ = std::move(imagine);
}

void PaletaLangaCursorDialog::Goleste() {
    mouse_ = MouseGhid{};
    AscundeSfatul();
    if (EsteVizibila()) (void)ferestre()->show(refId_, false);
}

void PaletaLangaCursorDialog::ArataLa(PunctEcran pozitie) {
    AscundeSfatul();
    Host::Windows* w = ferestre();
    if (!w) return;
    (void)w->moveFrame(refId_, pozitie.x, pozitie.y);
    if (!TrebuieAratata() || EsteVizibila()) return;
    const std::int32_t activa = w->activeWindow();
    (void)w->show(refId_, true);
    if (w->activeWindow() != activa) (void)w->activate(activa);
}

void PaletaLangaCursorDialog::AscundeSfatul() {
    if (sfat_->Exista() && sfat_->Vizibil()) sfat_->Ascunde();
    noteazaSfat("");
}

void PaletaLangaCursorDialog::noteazaSfat(std::string text) {
    if (!sfaturi_.empty() && sfaturi_.back() == text) return;
    adaugaLaJurnal(sfaturi_, std::move(text));
}

void PaletaLangaCursorDialog::aratSfatul() {
    const ZonaScena* zona = ScenaPal::Zona(scena_, mouse_.subCursor);
    if (!zona || zona->sfat.empty()) {
        AscundeSfatul();
        return;
    }
    if (!sfat_->Exista() && !sfat_->Creeaza(refId_)) return;
    Host::Windows* w = ferestre();
    if (!w) return;
    const std::int32_t inaltime = sfat_->SeteazaText(zona->sfat);
    const PunctEcran cursor = PozitiaCursorului();
    std::int32_t y = 0, sus = 0;
    if (auto cadru = w->frameRect(refId_)) {
        sus = intreg(cadru->yMin);
        y = sus + InaltimeCadru() + kDistantaSfat;
    }
    const Host::Box pixel{double(cursor.x), double(cursor.y), double(cursor.x) + 1, double(cursor.y) + 1};
    const Host::Box lucru = w->monitorOf(pixel).work;
    // Near the bottom of the screen the tooltip goes above the palette.
    if (double(y) + inaltime > lucru.yMax) y = sus - inaltime - kDistantaSfat;
    sfat_->ArataLa(cursor.x, y);
    noteazaSfat(zona->sfat);
}

PunctEcran PaletaLangaCursorDialog::PozitiaCursorului() const {
    Host::Windows* w = ferestre();
    if (!w) return {};
    const auto c = w->cursor();
    if (!c) return {};
    return {intreg(c->x), intreg(c->y)};
}

std::int32_t PaletaLangaCursorDialog::LatimeCadru() const {
    Host::Windows* w = ferestre();
    if (!w) return 0;
    auto r = w->frameRect(refId_);
    return r ? intreg(r->xMax - r->xMin) : 0;
}

std::int32_t PaletaLangaCursorDialog::InaltimeCadru() const {
    Host::Windows* w = ferestre();
    if (!w) return 0;
    auto r = w->frameRect(refId_);
    return r ? intreg(r->yMax - r->yMin) : 0;
}

DreptunghiEcran PaletaLangaCursorDialog::LoculLangaCursor() const {
    if (auto f = FereastraSubCursor()) return *f;
    return MonitorulDeLa(PozitiaCursorului());
}

std::optional<DreptunghiEcran> PaletaLangaCursorDialog::FereastraSubCursor() const {
    Host::Windows* w = ferestre();
    if (!w) return std::nullopt;
    const auto cadru = w->hostFrame();
    if (!cadru) return std::nullopt;
    const PunctEcran cursor = PozitiaCursorului();
    // Every window of the host is owned by its frame window, so a palette under the cursor leads
    // to the frame as well.
    bool subCursor = contine(*cadru, cursor);
    for (const std::int32_t ref : w->windows()) {
        if (subCursor) break;
        auto f = w->window(ref);
        if (!f || !f->created || !f->visible) continue;
        if (auto r = w->frameRect(ref)) subCursor = contine(*r, cursor);
    }
    if (!subCursor) return std::nullopt;
    const Host::Box lucru = w->monitorOf(*cadru).work;
    const Host::Box taiat{std::max(cadru->xMin, lucru.xMin), std::max(cadru->yMin, lucru.yMin),
                          std::min(cadru->xMax, lucru.xMax), std::min(cadru->yMax, lucru.yMax)};
    if (taiat.xMax <= taiat.xMin || taiat.yMax <= taiat.yMin) return std::nullopt;
    return dinBox(taiat);
}

bool PaletaLangaCursorDialog::EsteFereastraSubCursor() const { return FereastraSubCursor().has_value(); }

DreptunghiEcran PaletaLangaCursorDialog::MonitorulDeLa(PunctEcran punct) const {
    Host::Windows* w = ferestre();
    if (!w) return {};
    const Host::Box pixel{double(punct.x), double(punct.y), double(punct.x) + 1, double(punct.y) + 1};
    return dinBox(w->monitorOf(pixel).rect);
}

void PaletaLangaCursorDialog::ControlCallback(std::int32_t mesaj, bool* raspuns) {
    if (mesaj == Host::PaletteMessage::Close || mesaj == Host::PaletteMessage::BeginHide) {
        if (EsteVizibila()) (void)ferestre()->show(refId_, false);
    } else if (mesaj == Host::PaletteMessage::IsVisible && raspuns) {
        *raspuns = EsteVizibila();
    }
}

void PaletaLangaCursorDialog::laEveniment(const Host::UiEvent& e, Host::UiReply& raspuns) {
    if (e.kind == "contextmenu") {
        raspuns.flag = true;
    } else if (e.kind == "hotkey") {
        std::int32_t id = 0;
        const char* sfarsit = e.value.data() + e.value.size();
        if (const auto [capat, eroare] = std::from_chars(e.value.data(), sfarsit, id);
            eroare == std::errc{} && capat == sfarsit)
            raspuns.flag = laTasta(id);
    } else if (e.kind == "tooltip") {
        laCerereSfat(e.item == kPanza ? "panza" : "paleta");
    } else if (e.item != kPanza) {
        return;
    } else if (e.kind == "update") {
        deseneaza();
    } else if (e.kind == "mousemove") {
        if (const auto n = numere(e.value); n.size() == 2) laMiscare(n[0], n[1]);
    } else if (e.kind == "mousedown") {
        raspuns.flag = true;
        if (const auto n = numere(e.value); n.size() == 3) laApasare(n[0], n[1], static_cast<std::int32_t>(n[2]));
    } else if (e.kind == "mouseup") {
        raspuns.flag = true;
        laEliberare();
    } else if (e.kind == "mouseexit") {
        laIesire();
    }
}

void PaletaLangaCursorDialog::laMiscare(float x, float y) {
    std::string cheie = ZonaLaPunct(scena_, x, y).value_or("");
    if (cheie == mouse_.subCursor) return;
    mouse_.subCursor = std::move(cheie);
    Reconstruieste();
    aratSfatul();
}

void PaletaLangaCursorDialog::laApasare(float x, float y, std::int32_t buton) {
    if (buton != 1) return;
    AscundeSfatul();
    auto cheie = ZonaLaPunct(scena_, x, y);
    if (!cheie) return;
    mouse_.subCursor = *cheie;
    mouse_.apasat = *cheie;
    ultimaApasare_ = *cheie;
    Reconstruieste();
    ZonaApasata(*cheie);
}

void PaletaLangaCursorDialog::laEliberare() {
    if (mouse_.apasat.empty()) return;
    mouse_.apasat.clear();
    Reconstruieste();
}

void PaletaLangaCursorDialog::laIesire() {
    AscundeSfatul();
    if (mouse_.subCursor.empty() && mouse_.apasat.empty()) return;
    mouse_.subCursor.clear();
    mouse_.apasat.clear();
    Reconstruieste();
}

bool PaletaLangaCursorDialog::laTasta(std::int32_t id) {
    if (!tasteRapide_ || id <= 0) return false;
    // Escape cancels; Backspace and Delete take back; Enter and Return confirm.
    static constexpr std::array<std::int32_t, 5> kActiuni{0, 1, 1, 2, 2};
    for (std::size_t i = 0; i < idTaste_.size(); ++i) {
        if (idTaste_[i] == id) return TastaRapida(kActiuni[i]);
    }
    return false;
}

void PaletaLangaCursorDialog::laCerereSfat(const char* sursa) {
    ++cereriSfat_;
    const PunctEcran cursor = PozitiaCursorului();
    std::int32_t x = cursor.x, y = cursor.y;
    if (Host::Windows* w = ferestre()) {
        if (auto cadru = w->frameRect(refId_)) {
            x -= intreg(cadru->xMin);
            y -= intreg(cadru->yMin);
        }
    }
    std::string cheie = "-";
    for (auto it = scena_.zone.rbegin(); it != scena_.zone.rend(); ++it) {
        if (it->tinta && DreptunghiContine(it->dreptunghi, float(x), float(y))) {
            cheie = it->cheie;
            break;
        }
    }
    adaugaLaJurnal(urmeSfat_, std::string(sursa) + " " + std::to_string(x) + "," + std::to_string(y) + " " + cheie);
}

nlohmann::json PaletaLangaCursorDialog::StareJson() const {
    using nlohmann::json;
    json stare = json::object();
    stare["vizibila"] = EsteVizibila();

    json butoane = json::array();
    for (const ZonaScena& z : scena_.zone) {
        std::string text;
        for (const ElementScena& el : scena_.elemente) {
            if (el.tip != TipElement::Text) continue;
            const float cx = el.dreptunghi.x + el.dreptunghi.latime / 2;
            const float cy = el.dreptunghi.y + el.dreptunghi.inaltime / 2;
            if (DreptunghiContine(z.dreptunghi, cx, cy)) text = el.text;
        }
        butoane.push_back({{"zona", z.cheie},
                           {"text", text},
                           {"activ", z.activ},
                           {"apasat", EsteApasata(z.cheie)},
                           {"sfat", z.sfat},
                           {"r", dreptunghiJson(z.dreptunghi)}});
    }
    stare["butoane"] = std::move(butoane);

    json scena = json::array();
    for (const ElementScena& el : scena_.elemente) {
        if (el.tip != TipElement::Text) continue;
        scena.push_back(
            {{"text", el.text}, {"r", dreptunghiJson(el.dreptunghi)}, {"aliniere", "centru"}, {"acoperit", false}});
    }
    stare["scena"] = std::move(scena);

    Host::Windows* w = ferestre();
    std::optional<Host::UiWindow> fereastra;
    if (w) {
        if (auto f = w->window(refId_)) fereastra = *f;
    }
    PunctEcran pozitie;
    if (fereastra) pozitie = {fereastra->x, fereastra->y};
    stare["r"] = json::array({pozitie.x, pozitie.y, LatimeCadru(), InaltimeCadru()});
    stare["client"] = json::array({fereastra ? fereastra->width : 0, fereastra ? fereastra->height : 0});
    stare["scara"] = fereastra ? fereastra->scale : 1.0;

    const PunctEcran cursor = PozitiaCursorului();
    stare["mouse"] = json::array({cursor.x, cursor.y});
    // The host reports the mouse in the palette's own coordinates.
    PunctEcran mouseDG = cursor;
    if (w) {
        if (auto panza = w->itemScreenRect(refId_, kPanza))
            mouseDG = {cursor.x - intreg(panza->xMin), cursor.y - intreg(panza->yMin)};
    }
    stare["mouseDG"] = json::array({mouseDG.x, mouseDG.y});
    stare["activa"] = w && w->activeWindow() == refId_;

    const auto subCursor = FereastraSubCursor();
    stare["fereastra"] = subCursor ? dreptunghiJson(*subCursor) : json(nullptr);
    stare["monitor"] = dreptunghiJson(MonitorulDeLa(cursor));
    stare["zona"] = dreptunghiJson(subCursor ? *subCursor : MonitorulDeLa(cursor));
    stare["zonaSursa"] = subCursor ? "fereastra" : "monitor";
    stare["ultimaApasare"] = ultimaApasare_;
    stare["sfaturi"] = sfaturi_;
    stare["sfatCereri"] = cereriSfat_;
    stare["sfatUrme"] = urmeSfat_;
    // The stand-in host always shows its tooltips.
    stare["sfaturiDG"] = true;
    if (sfat_->Exista())
        stare["sfatWin"] = {{"vizibil", sfat_->Vizibil()}, {"r", dreptunghiJson(sfat_->Dreptunghi())}};
    return stare;
}

}  // namespace QV::AcBridge

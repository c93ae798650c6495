#include "addon/Palete.hpp"

#include <filesystem>
#include <mutex>
#include <utility>

#include "acbridge/common/FirulPrincipal.hpp"
#include "acbridge/common/MainThreadExecutor.hpp"
#include "addon/AdresaPagina.hpp"
#include "addon/Ferestre.hpp"
#include "addon/PaginaRezerva.hpp"
#include "addon/detail/FereastraHtml.hpp"

namespace QV::AcBridge {

namespace {

constexpr const char* kTitlu = "Atribute Quorvia";
constexpr std::int32_t kLatime = 340;
constexpr std::int32_t kInaltime = 520;
constexpr std::string_view kRutaDeStart = "#/home";
constexpr std::string_view kSuprafata = "attributes";

// The lock guards the hook and the executor. The executor is read and used under it and cleared
// under it, so an emitter on a worker thread never posts to an executor that is being destroyed.
// The instance belongs to the main thread.
struct StarePaleta {
    std::mutex mutex;
    PaneMountHook mountHook;
    Core::Threads::IMainThreadExecutor* executor = nullptr;
    std::unique_ptr<QVPalette> instance;
};

StarePaleta& Stare() {
    static StarePaleta s;
    return s;
}

}  // namespace

QVPalette::QVPalette(std::unique_ptr<detail::FereastraHtml> fereastra) : fereastra_(std::move(fereastra)) {}

QVPalette::~QVPalette() = default;

std::int32_t QVPalette::RefId() {
    static const std::int32_t ref = Addon::RefIdFereastra(Addon::Fereastra::QVPalette.guid);
    return ref;
}

QVPalette* QVPalette::Instance() {
    StarePaleta& s = Stare();
    if (s.instance) return s.instance.get();
    auto fereastra = detail::FereastraHtml::Creeaza(RefId(), kTitlu, kLatime, kInaltime, &PanelEvent);
    if (!fereastra) return nullptr;
    std::unique_ptr<QVPalette> paleta(new QVPalette(std::move(fereastra)));
    PaneMountHook hook;
    {
        std::lock_guard lock(s.mutex);
        hook = s.mountHook;
    }
    // The routes are mounted before the page object is published: later ones never reach the page.
    paleta->fereastra_->MonteazaSiPublica(hook);
    paleta->LoadPage(kRutaDeStart);
    s.instance = std::move(paleta);
    return s.instance.get();
}

Host::Code QVPalette::Register() {
    const std::int32_t ref = RefId();
    return detail::InregistreazaPaletaHtml(
        Addon::Fereastra::QVPalette, kTitlu, &PanelEvent,
        [ref](std::int32_t message, Host::UiReply& answer) { return PaletteControlCallback(ref, message, answer); });
}

void QVPalette::Unregister() {
    Addon::DesfiinteazaFereastra(Addon::Fereastra::QVPalette);
    StarePaleta& s = Stare();
    std::unique_ptr<QVPalette> disparuta;
    {
        std::lock_guard lock(s.mutex);
        s.executor = nullptr;
        disparuta = std::move(s.instance);
    }
}

void QVPalette::SetMountHook(PaneMountHook hook) {
    std::lock_guard lock(Stare().mutex);
    Stare().mountHook = std::move(hook);
}

bool QVPalette::HasMountHook() {
    std::lock_guard lock(Stare().mutex);
    return static_cast<bool>(Stare().mountHook);
}

void QVPalette::SetExecutor(Core::Threads::IMainThreadExecutor* executor) {
    std::lock_guard lock(Stare().mutex);
    Stare().executor = executor;
}

std::string QVPalette::PageUrl(std::string_view base, std::string_view route, std::string_view surface) {
    std::string url(base);
    url += "?surface=";
    url += surface;
    url += route;
    return url;
}

std::string QVPalette::HashNavigationScript(std::string_view route) { return detail::ScriptNavigare(route); }

void QVPalette::LoadPage(std::string_view route) {
    std::filesystem::path index;
    if (LocateUiIndex(index)) {
        pageBase_ = FileUrlFromPath(index.string());
        pageUrl_ = PageUrl(pageBase_, route, kSuprafata);
        pageMode_ = "spa";
        fereastra_->Pane().loadPage(pageUrl_);
        return;
    }
    pageMode_ = "embedded";
    pageBase_.clear();
    pageUrl_.clear();
    fereastra_->IncarcaText(detail::PaginaRezerva());
}

void QVPalette::OpenAt(std::string_view route) {
    StarePaleta& s = Stare();
    if (!s.instance) {
        QVPalette* paleta = Instance();  // loads the start route
        if (!paleta) return;
        paleta->LoadPage(route);
        paleta->fereastra_->Arata(true);
        return;
    }
    QVPalette& paleta = *s.instance;
    paleta.fereastra_->Arata(true);
    if (paleta.pageMode_ != "spa") return;
    paleta.fereastra_->Pane().executeScript(HashNavigationScript(route));
    paleta.pageUrl_ = PageUrl(paleta.pageBase_, route, kSuprafata);
}

void QVPalette::EmitEvent(const char* name, const std::string& payload) {
    std::string nume = name ? name : "";
    std::string date = payload;
    StarePaleta& s = Stare();
    {
        std::lock_guard lock(s.mutex);
        if (s.executor) {
            s.executor->post([nume = std::move(nume), date = std::move(date)] { RunEmitScript(nume, date); });
            return;
        }
    }
    // No executor: before start-up finished or after tear-down began. Only the main thread may
    // touch the palette; an event from anywhere else is dropped.
    if (PeFirulPrincipal()) RunEmitScript(nume, date);
}

void QVPalette::EmitBareEvent(const char* name) { EmitEvent(name, "{}"); }

void QVPalette::RunEmitScript(const std::string& name, const std::string& payload) {
    QVPalette* paleta = Stare().instance.get();
    if (!paleta || paleta->pageMode_ != "spa") return;
    paleta->fereastra_->Pane().executeScript(detail::ScriptEveniment(name, payload));
}

Host::Code QVPalette::PanelEvent(const Host::UiEvent& event, Host::UiReply& answer) {
    // The host's own way to open the palette at a route (its test hooks use it): made on first use.
    if (event.kind == "open" && event.item == 0) {
        if (!event.value.starts_with("#/")) return Host::kErrBadParameter;
        OpenAt(event.value);
        answer.flag = Stare().instance != nullptr;
        return Host::kOk;
    }
    QVPalette* paleta = Stare().instance.get();
    if (!paleta) return Host::kOk;
    if (event.kind == "close") {
        // Closing only hides: the page stays loaded and keeps receiving events.
        paleta->fereastra_->Arata(false);
        answer.flag = true;
    } else if (event.kind == "contextmenu") {
        answer.flag = true;  // handled: the host shows no menu of its own over the page
    } else if (event.kind == "resize") {
        paleta->fereastra_->UrmeazaRedimensionarea(event.value);
    }
    return Host::kOk;
}

Host::Code QVPalette::PaletteControlCallback(std::int32_t, std::int32_t message, Host::UiReply& answer) {
    QVPalette* paleta = Stare().instance.get();
    detail::FereastraHtml* f = paleta ? paleta->fereastra_.get() : nullptr;
    switch (message) {
        case Host::PaletteMessage::Close:
            if (f) f->Arata(false);
            break;
        case Host::PaletteMessage::BeginHide:
            if (f && f->Vizibila()) f->Arata(false);
            break;
        case Host::PaletteMessage::EndHide:
            if (f && !f->Vizibila()) f->Arata(true);
            break;
        case Host::PaletteMessage::BeginDisable:
            if (f && f->Vizibila()) f->ActiveazaItemii(false);
            break;
        case Host::PaletteMessage::EndDisable:
            if (f && f->Vizibila()) f->ActiveazaItemii(true);
            break;
        case Host::PaletteMessage::IsVisible:
            answer.flag = f && f->Vizibila();
            break;
        default:
            break;
    }
    return Host::kOk;
}

}  // namespace QV::AcBridge

// The surface window of Palete.hpp.
#include "addon/Palete.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <utility>

#include "acbridge/common/FirulPrincipal.hpp"
#include "acbridge/common/MainThreadExecutor.hpp"
#include "addon/AdresaPagina.hpp"
#include "addon/Ferestre.hpp"
#include "addon/detail/FereastraHtml.hpp"

namespace QV::AcBridge {

namespace {

constexpr const char* kTitlu = "Quorvia";
constexpr std::int32_t kLatime = 420;
constexpr std::int32_t kInaltime = 560;
constexpr std::string_view kRutaDeStart = "#/parcela";
constexpr std::string_view kSuprafata = "window";
// Gap between the anchor and the window.
constexpr long kDistanta = 8;

struct MarimeRuta {
    std::string_view inceput;
    std::int32_t latime;
    std::int32_t inaltime;
};

constexpr MarimeRuta kMarimi[] = {
    {"#/wizard/import", 720, 620},
    {"#/traseu3d", 640, 460},
};

MarimeRuta MarimeaPentru(std::string_view ruta) {
    for (const MarimeRuta& m : kMarimi)
        if (ruta.starts_with(m.inceput)) return m;
    return {"", kLatime, kInaltime};
}

// Emitters ask `IsShowing` from worker threads, so the flags, the route and the instance pointer
// are read and written under the lock; the window itself is used on the main thread only. The
// executor follows the same rule as the main palette's: read, used and cleared under the lock.
struct StareSuprafata {
    std::mutex mutex;
    PaneMountHook mountHook;
    Core::Threads::IMainThreadExecutor* executor = nullptr;
    std::unique_ptr<QVSurfacePalette> instance;
    bool wantedOpen = false;
    bool hiddenByHost = false;
    std::string route;
};

StareSuprafata& Stare() {
    static StareSuprafata s;
    return s;
}

QVSurfacePalette* Existenta() {
    std::lock_guard lock(Stare().mutex);
    return Stare().instance.get();
}

}  // namespace

QVSurfacePalette::QVSurfacePalette(std::unique_ptr<detail::FereastraHtml> fereastra)
    : fereastra_(std::move(fereastra)) {}

QVSurfacePalette::~QVSurfacePalette() = default;

std::int32_t QVSurfacePalette::RefId() {
    static const std::int32_t ref = Addon::RefIdFereastra(Addon::Fereastra::QVSurfacePalette.guid);
    return ref;
}

QVSurfacePalette* QVSurfacePalette::Instance() {
    if (QVSurfacePalette* existenta = Existenta()) return existenta;
    auto fereastra = detail::FereastraHtml::Creeaza(RefId(), kTitlu, kLatime, kInaltime, &PanelEvent);
    if (!fereastra) return nullptr;
    std::unique_ptr<QVSurfacePalette> paleta(new QVSurfacePalette(std::move(fereastra)));
    StareSuprafata& s = Stare();
    PaneMountHook hook;
    {
        std::lock_guard lock(s.mutex);
        hook = s.mountHook;
    }
    paleta->fereastra_->MonteazaSiPublica(hook);
    paleta->LoadPage(kRutaDeStart);
    std::lock_guard lock(s.mutex);
    s.instance = std::move(paleta);
    return s.instance.get();
}

Host::Code QVSurfacePalette::Register() {
    const std::int32_t ref = RefId();
    return detail::InregistreazaPaletaHtml(
        Addon::Fereastra::QVSurfacePalette, kTitlu, &PanelEvent,
        [ref](std::int32_t message, Host::UiReply& answer) { return PaletteControlCallback(ref, message, answer); });
}

void QVSurfacePalette::Unregister() {
    Addon::DesfiinteazaFereastra(Addon::Fereastra::QVSurfacePalette);
    StareSuprafata& s = Stare();
    std::unique_ptr<QVSurfacePalette> disparuta;
    {
        std::lock_guard lock(s.mutex);
        s.executor = nullptr;
        disparuta = std::move(s.instance);
        // A later start begins as the first one did.
        s.wantedOpen = false;
        s.hiddenByHost = false;
        s.route.clear();
    }
}

void QVSurfacePalette::SetMountHook(PaneMountHook hook) {
    std::lock_guard lock(Stare().mutex);
    Stare().mountHook = std::move(hook);
}

bool QVSurfacePalette::HasMountHook() {
    std::lock_guard lock(Stare().mutex);
    return static_cast<bool>(Stare().mountHook);
}

void QVSurfacePalette::SetExecutor(Core::Threads::IMainThreadExecutor* executor) {
    std::lock_guard lock(Stare().mutex);
    Stare().executor = executor;
}

void QVSurfacePalette::LoadPage(std::string_view route) {
    std::filesystem::path index;
    if (!LocateUiIndex(index)) return;  // the window stays empty
    pageLoaded_ = true;
    fereastra_->Pane().loadPage(QVPalette::PageUrl(FileUrlFromPath(index.string()), route, kSuprafata));
}

void QVSurfacePalette::OpenAt(std::string_view route) {
    StareSuprafata& s = Stare();
    bool rutaNoua = false;
    QVSurfacePalette* paleta = nullptr;
    {
        std::lock_guard lock(s.mutex);
        s.wantedOpen = true;
        paleta = s.instance.get();
        rutaNoua = !paleta || s.route != route;
    }
    if (paleta) {
        paleta->fereastra_->Arata(true);
        if (paleta->pageLoaded_) paleta->fereastra_->Pane().executeScript(QVPalette::HashNavigationScript(route));
    } else {
        paleta = Instance();  // loads the start route
        if (!paleta) return;
        paleta->LoadPage(route);
        paleta->fereastra_->Arata(true);
    }
    // Only a new route sets the size: opening the same route again keeps what the user chose.
    if (rutaNoua) {
        const MarimeRuta m = MarimeaPentru(route);
        paleta->fereastra_->SeteazaMarimea(m.latime, m.inaltime);
    }
    std::lock_guard lock(s.mutex);
    s.route = std::string(route);
}

void QVSurfacePalette::Close() {
    QVSurfacePalette* paleta = nullptr;
    {
        std::lock_guard lock(Stare().mutex);
        Stare().wantedOpen = false;
        Stare().hiddenByHost = false;
        paleta = Stare().instance.get();
    }
    if (paleta) paleta->fereastra_->Arata(false);
}

bool QVSurfacePalette::IsShowing(std::string_view route) {
    std::lock_guard lock(Stare().mutex);
    return Stare().instance && Stare().wantedOpen && Stare().route == route;
}

void QVSurfacePalette::EmitEventOnRoute(const char* name, const std::string& payload, std::string_view route) {
    if (!IsShowing(route)) return;
    std::string nume = name ? name : "";
    std::string date = payload;
    std::string ruta(route);
    StareSuprafata& s = Stare();
    {
        std::lock_guard lock(s.mutex);
        if (s.executor) {
            s.executor->post([nume = std::move(nume), date = std::move(date), ruta = std::move(ruta)] {
                RunEmitScript(nume, date, ruta);
            });
            return;
        }
    }
    if (PeFirulPrincipal()) RunEmitScript(nume, date, ruta);
}

void QVSurfacePalette::RunEmitScript(const std::string& name, const std::string& payload, const std::string& route) {
    // The route may have changed, or the window closed, since the event was posted.
    if (!IsShowing(route)) return;
    QVSurfacePalette* paleta = Existenta();
    if (!paleta || !paleta->pageLoaded_) return;
    paleta->fereastra_->Pane().executeScript(detail::ScriptEveniment(name, payload));
}

void QVSurfacePalette::PlaceOnMonitor(const Host::Box& anchor) {
    QVSurfacePalette* paleta = Existenta();
    if (!paleta) return;
    const auto cadru = paleta->fereastra_->Cadru();
    if (!cadru) return;
    const Host::Box monitor = paleta->fereastra_->MonitorulLui(anchor).rect;
    const long mStanga = std::lround(monitor.xMin), mSus = std::lround(monitor.yMin);
    const long mDreapta = std::lround(monitor.xMax), mJos = std::lround(monitor.yMax);
    const long w = std::lround(cadru->xMax - cadru->xMin), h = std::lround(cadru->yMax - cadru->yMin);
    const long aStanga = std::lround(anchor.xMin), aSus = std::lround(anchor.yMin);
    const long aLatime = std::lround(anchor.xMax - anchor.xMin), aInaltime = std::lround(anchor.yMax - anchor.yMin);
    if (mDreapta - mStanga < w || mJos - mSus < h) return;

    long x = 0, y = 0;
    if (mJos < aSus + aInaltime + kDistanta + h) {
        x = aStanga + aLatime + kDistanta;
        if (x + w > mDreapta) {
            x = aStanga - w - kDistanta;
            if (x < mStanga) return;
        }
        y = std::max(mSus, std::min(aSus, mJos - h));
    } else {
        x = std::max(mStanga, std::min(aStanga, mDreapta - w));
        y = aSus + aInaltime + kDistanta;
    }
    paleta->fereastra_->MutaCadrul(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
}

Host::Code QVSurfacePalette::PanelEvent(const Host::UiEvent& event, Host::UiReply& answer) {
    // The host's own way to open the window at a route (its test hooks use it).
    if (event.kind == "open" && event.item == 0) {
        if (!event.value.starts_with("#/")) return Host::kErrBadParameter;
        OpenAt(event.value);
        answer.flag = Existenta() != nullptr;
        return Host::kOk;
    }
    QVSurfacePalette* paleta = Existenta();
    if (!paleta) return Host::kOk;
    if (event.kind == "close") {
        {
            std::lock_guard lock(Stare().mutex);
            Stare().wantedOpen = false;
            Stare().hiddenByHost = false;
        }
        paleta->fereastra_->Arata(false);
        answer.flag = true;
    } else if (event.kind == "contextmenu") {
        answer.flag = true;
    } else if (event.kind == "resize") {
        paleta->fereastra_->UrmeazaRedimensionarea(event.value);
    }
    return Host::kOk;
}

Host::Code QVSurfacePalette::PaletteControlCallback(std::int32_t, std::int32_t message, Host::UiReply& answer) {
    StareSuprafata& s = Stare();
    QVSurfacePalette* paleta = Existenta();
    detail::FereastraHtml* f = paleta ? paleta->fereastra_.get() : nullptr;
    switch (message) {
        case Host::PaletteMessage::Close:
            if (f) f->Arata(false);
            break;
        case Host::PaletteMessage::BeginHide: {
            const bool ascunde = f && f->Vizibila();
            {
                std::lock_guard lock(s.mutex);
                s.hiddenByHost = ascunde;
            }
            if (ascunde) f->Arata(false);
            break;
        }
        case Host::PaletteMessage::EndHide: {
            bool reapare = false;
            {
                std::lock_guard lock(s.mutex);
                reapare = s.hiddenByHost && s.wantedOpen;
                s.hiddenByHost = false;
            }
            if (reapare && f) f->Arata(true);
            break;
        }
        case Host::PaletteMessage::BeginDisable:
            if (f && f->Vizibila()) f->ActiveazaItemii(false);
            break;
        case Host::PaletteMessage::EndDisable:
            if (f && f->Vizibila()) f->ActiveazaItemii(true);
            break;
        case Host::PaletteMessage::Open: {
            bool dorita = false;
            {
                std::lock_guard lock(s.mutex);
                dorita = s.wantedOpen;
            }
            if (dorita && f) f->Arata(true);
            break;
        }
        case Host::PaletteMessage::IsVisible:
            answer.flag = f && f->Vizibila();
            break;
        default:
            break;
    }
    return Host::kOk;
}

}  // namespace QV::AcBridge

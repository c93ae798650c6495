#include "addon/detail/FereastraHtml.hpp"

#include <charconv>
#include <utility>

#include <nlohmann/json.hpp>

#include "addon/Gazda.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge::detail {

namespace {

using nlohmann::json;

// Quotes, backslashes and control characters escaped, everything else (non-ASCII too) as it is;
// a name that is not valid UTF-8 gets U+FFFD instead of failing the event.
std::string textJson(std::string_view text) {
    return json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
}

bool citesteIntreg(std::string_view text, std::int32_t& valoare) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    const char* fin = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), fin, valoare);
    return ec == std::errc() && p == fin && !text.empty();
}

}  // namespace

Host::Code InregistreazaPaletaHtml(const Addon::IdentitateFereastra& fereastra, std::string_view titlu,
                                   Host::UiEventHandler onEvent, Host::PaletteHandler onMessage) {
    Host::Host* gazda = Addon::Gazda();
    if (!gazda) return Host::kErrGeneral;
    Host::UiWindow w;
    w.guid = Addon::GuidFereastra(fereastra.guid);
    w.refId = Host::refIdOf(w.guid);
    w.title = std::string(titlu);
    w.type = Host::WindowType::Palette;
    w.flags = fereastra.flags;
    return gazda->windows().registerWindow(std::move(w), std::move(onEvent), std::move(onMessage));
}

FereastraHtml::FereastraHtml(Host::Host& host, std::int32_t refId)
    : host_(&host), refId_(refId), pane_(host.windows(), refId, kBrowserItem) {}

std::unique_ptr<FereastraHtml> FereastraHtml::Creeaza(std::int32_t refId, std::string titlu, std::int32_t latime,
                                                      std::int32_t inaltime, Host::UiEventHandler onEvent) {
    Host::Host* gazda = Addon::Gazda();
    if (!gazda) return nullptr;
    Host::UiItem browser;
    browser.id = kBrowserItem;
    browser.kind = "browser";
    browser.text = "Browser_0";
    browser.rect = Host::Box{0, 0, double(latime), double(inaltime)};
    std::vector<Host::UiItem> items;
    items.push_back(std::move(browser));
    const Host::Code creata =
        gazda->windows().createWindow(refId, std::move(titlu), latime, inaltime, std::move(items), std::move(onEvent));
    if (creata != Host::kOk) return nullptr;
    return std::unique_ptr<FereastraHtml>(new FereastraHtml(*gazda, refId));
}

FereastraHtml::~FereastraHtml() {
    // Only the host that made the window may be asked to drop it.
    if (Addon::Gazda() == host_) (void)host_->windows().destroyWindow(refId_);
}

void FereastraHtml::MonteazaSiPublica(const PaneMountHook& hook) {
    if (hook) hook(pane_);
    pane_.commitBridge();
}

void FereastraHtml::IncarcaText(const std::string& html) {
    (void)host_->windows().loadHtml(refId_, kBrowserItem, html);
}

bool FereastraHtml::Vizibila() const {
    auto w = host_->windows().window(refId_);
    return w && w->visible;
}

void FereastraHtml::Arata(bool vizibila) { (void)host_->windows().show(refId_, vizibila); }

void FereastraHtml::ActiveazaItemii(bool activi) { (void)host_->windows().setEnabled(refId_, activi); }

void FereastraHtml::SeteazaMarimea(std::int32_t latime, std::int32_t inaltime) {
    (void)host_->windows().setClientSize(refId_, latime, inaltime);
}

void FereastraHtml::UrmeazaRedimensionarea(std::string_view schimbare) {
    const auto virgula = schimbare.find(',');
    if (virgula == std::string_view::npos) return;
    std::int32_t dh = 0, dv = 0;
    if (!citesteIntreg(schimbare.substr(0, virgula), dh) || !citesteIntreg(schimbare.substr(virgula + 1), dv)) return;
    auto item = host_->windows().item(refId_, kBrowserItem);
    if (!item) return;
    item->rect.xMax += dh;
    item->rect.yMax += dv;
    (void)host_->windows().setItem(refId_, *item);
}

void FereastraHtml::MutaCadrul(std::int32_t x, std::int32_t y) { (void)host_->windows().moveFrame(refId_, x, y); }

std::optional<Host::Box> FereastraHtml::Cadru() const {
    auto cadru = host_->windows().frameRect(refId_);
    if (!cadru) return std::nullopt;
    return *cadru;
}

Host::Monitor FereastraHtml::MonitorulLui(const Host::Box& zona) const { return host_->windows().monitorOf(zona); }

std::string ScriptEveniment(std::string_view nume, std::string_view payload) {
    std::string script = "if(window.QV&&window.QV.emit){window.QV.emit(";
    script += textJson(nume);
    script += ',';
    script += payload;
    script += ");}";
    return script;
}

std::string ScriptNavigare(std::string_view ruta) { return "window.location.hash = " + textJson(ruta) + ";"; }

}  // namespace QV::AcBridge::detail

#include "web/detail/WebUiRoutes.hpp"

#include <algorithm>
#include <charconv>
#include <concepts>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>
#include <thread>

#include <nlohmann/json.hpp>

#include "api/Drawing.hpp"
#include "api/Host.hpp"
#include "web/detail/ChooserRoutes.hpp"
#include "web/detail/PanePage.hpp"
#include "web/detail/PlanRoutes.hpp"

namespace QV::Host::detail {

namespace {

using nlohmann::json;

std::vector<std::string> split(std::string_view path) {
    std::vector<std::string> parts;
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    while (true) {
        auto slash = path.find('/');
        parts.emplace_back(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

// Only the number's own decimal form: one address per page and per script position.
template <class T>
std::optional<T> number(std::string_view text) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || std::to_string(value) != text) return std::nullopt;
    return value;
}

std::optional<std::string> queryValue(std::string_view query, std::string_view key) {
    while (!query.empty()) {
        auto amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        auto eq = pair.find('=');
        if (pair.substr(0, eq) == key) return percentDecode(eq == std::string_view::npos ? "" : pair.substr(eq + 1));
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return std::nullopt;
}

std::string dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

WebReply text(int status, std::string body) { return WebReply{status, "text/plain; charset=utf-8", std::move(body) + "\n", {}, {}}; }
WebReply jsonReply(const json& value) { return WebReply{200, "application/json", dump(value), {}, {}}; }
WebReply notFound() { return text(404, "not found"); }
WebReply wrongMethod(const char* allowed) {
    WebReply r = text(405, "method not allowed");
    r.allow = allowed;
    return r;
}

// The page of an item as the add-on loaded it: a file address or a text; nullopt when there is
// nothing to show.
struct LoadedPage {
    std::optional<PageSource> file;
    std::string html;
    std::string address;  // where the user interface serves it
};

std::optional<LoadedPage> loadedPage(const Windows& windows, std::string_view secret, std::int32_t ref, std::int32_t item) {
    auto url = windows.url(ref, item);
    if (!url) return std::nullopt;
    LoadedPage page;
    if (!url->empty()) {
        page.file = parsePageAddress(*url);
        if (!page.file) return std::nullopt;
        page.address = paneAddress(secret, ref, item, *page.file);
        return page;
    }
    auto html = windows.html(ref, item);
    if (!html || html->empty()) return std::nullopt;
    page.html = std::move(*html);
    page.address = paneTextAddress(secret, ref, item);
    return page;
}

std::optional<std::string> readPage(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    auto size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxPageBytes) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return std::nullopt;
    return bytes;
}

// The host's dump of a window's items, with what only the user interface knows added: where an
// item's page is served and the number of its canvas picture. `served` lists those items.
void addServedParts(const Windows& windows, std::string_view secret, std::int32_t ref, json& items,
                    std::vector<std::pair<std::int32_t, bool>>& served) {
    for (json& item : items) {
        const std::int32_t id = item.value("id", 0);
        const std::string kind = item.value("kind", "");
        if (kind == "browser") {
            served.emplace_back(id, true);
            if (auto page = loadedPage(windows, secret, ref, id)) item["page"] = page->address;
        }
        // The shell fetches the picture again when this number changes (0: nothing painted yet).
        if (kind == "canvas") {
            served.emplace_back(id, false);
            item["picture"] = windows.pictureNumber(ref, id);
        }
        if (item.contains("children")) addServedParts(windows, secret, ref, item["children"], served);
    }
}

// What the served parts of those items are now, as one text to compare.
std::string servedValues(const Windows& windows, std::string_view secret, std::int32_t ref,
                         const std::vector<std::pair<std::int32_t, bool>>& items) {
    std::string out;
    for (const auto& [id, browser] : items) {
        if (browser) {
            if (auto page = loadedPage(windows, secret, ref, id)) out += page->address;
        } else {
            out += std::to_string(windows.pictureNumber(ref, id));
        }
        out += '\n';
    }
    return out;
}

// The shell's state as JSON text: menus, windows and their items, the Window menu's palettes and
// the host's mode.
std::string stateText(Host& host, std::string_view secret, ShellContext& shell) {
    const std::uint64_t task = host.loop().currentTask();
    if (task != 0 && shell.stateTask != 0 && shell.stateTask + 1 == task) {
        shell.stateTask = task;
        return shell.stateText;
    }
    Windows& w = host.windows();
    json menus = json::array();
    for (std::int32_t res : w.menus()) {
        json items = json::array();
        for (std::int32_t i = 1;; ++i) {
            auto text = w.menuItemText(res, i);
            if (!text) break;
            auto flags = w.menuItemFlags(res, i);
            items.push_back({{"item", i}, {"text", *text}, {"checked", flags && (*flags & 2u) != 0}});
        }
        menus.push_back({{"id", res}, {"items", std::move(items)}});
    }
    std::string windows = "[";
    std::map<std::int32_t, ShellContext::StateWindow> written;
    for (std::int32_t ref : w.windows()) {
        auto win = w.window(ref);
        if (!win || !win->created) continue;
        auto dumped = w.dumpJson(ref);
        if (!dumped) continue;
        ShellContext::StateWindow entry;
        auto last = shell.stateWindows.find(ref);
        if (last != shell.stateWindows.end() && last->second.dumped == *dumped &&
            servedValues(w, secret, ref, last->second.servedItems) == last->second.served) {
            entry = std::move(last->second);
        } else {
            json j = json::parse(*dumped, nullptr, false);
            if (!j.is_object()) continue;
            addServedParts(w, secret, ref, j["items"], entry.servedItems);
            entry.served = servedValues(w, secret, ref, entry.servedItems);
            entry.dumped = std::move(*dumped);
            entry.text = dump(j);
        }
        if (windows.size() > 1) windows += ',';
        windows += entry.text;
        written.emplace(ref, std::move(entry));
    }
    windows += ']';
    shell.stateWindows = std::move(written);  // windows gone are forgotten
    // The host's Window menu: the palettes the add-on can open, made or not, by their titles.
    json palettes = json::array();
    for (const WindowMenuEntry& p : w.windowMenu())
        palettes.push_back({{"refId", p.refId}, {"title", p.title}, {"visible", p.visible}});
    // The members in the order a JSON object of the library keeps them (by name), written as a
    // dump of the whole object would write them.
    shell.stateText = std::string("{\"dark\":") + (isDarkMode() ? "true" : "false") + ",\"menus\":" + dump(menus) +
                      ",\"palettes\":" + dump(palettes) + ",\"windows\":" + windows + "}";
    shell.stateTask = task;
    return shell.stateText;
}

// The host's dark or light mode, as its View menu sets it: {"dark": true|false}.
WebReply setTheme(const std::string& body) {
    json j = json::parse(body, nullptr, false);
    if (!j.is_object() || j.size() != 1 || !j.contains("dark") || !j["dark"].is_boolean())
        return text(400, "expected {\"dark\": true|false}");
    setDarkMode(j["dark"].get<bool>());
    return jsonReply({{"ok", true}, {"dark", isDarkMode()}});
}

// What a button's tooltip says, as its window's owner answers the "tooltip" event.
WebReply tooltip(Host& host, std::string_view ref, std::string_view item) {
    auto r = number<std::int32_t>(ref);
    auto i = number<std::int32_t>(item);
    if (!r || !i) return notFound();
    if (!host.windows().item(*r, *i)) return notFound();
    auto reply = host.windows().fire(UiEvent{*r, *i, "tooltip", ""});
    return jsonReply({{"text", reply ? reply->text : std::string()}});
}

WebReply icon(Host& host, std::string_view id) {
    auto n = number<std::int32_t>(id);
    if (!n) return notFound();
    auto found = host.iconResource(*n);
    if (!found) return notFound();
    return WebReply{200, found->mediaType, std::string(found->bytes.begin(), found->bytes.end()), {}, {}};
}

// The Window menu's choice: the host asks the palette's owner to open it; "opened" says whether
// it shows afterwards.
WebReply openPalette(Host& host, std::string_view ref) {
    auto r = number<std::int32_t>(ref);
    if (!r) return notFound();
    auto opened = host.windows().openFromWindowMenu(*r);
    if (!opened && opened.error() == kErrBadIndex) return notFound();
    return jsonReply({{"ok", opened.has_value()}, {"code", codeName(opened ? kOk : opened.error())},
                      {"opened", opened.value_or(false)}});
}

WebReply answerAlert(ShellContext& shell, std::string_view id, const std::string& body) {
    auto n = number<std::uint64_t>(id);
    if (!n) return notFound();
    json j = json::parse(body, nullptr, false);
    if (!j.is_object() || j.size() != 1 || !j.contains("button") || !j["button"].is_number_integer())
        return text(400, "expected {\"button\"}");
    const auto button = j["button"].get<std::int64_t>();
    for (ShellContext::Alert* a : shell.alerts) {
        if (a->id != *n) continue;
        if (button != 1) return text(400, "the alert has one button");
        a->answer = static_cast<std::int32_t>(button);
        return jsonReply({{"ok", true}});
    }
    return notFound();
}

WebReply chooseMenu(Host& host, std::string_view res, std::string_view item) {
    auto r = number<std::int32_t>(res);
    auto i = number<std::int32_t>(item);
    if (!r || !i) return notFound();
    Code c = host.windows().chooseMenuItem(*r, *i);
    return jsonReply({{"ok", c == kOk}, {"code", codeName(c)}});
}

WebReply fireEvent(Host& host, const std::string& body) {
    json j = json::parse(body, nullptr, false);
    const bool wellFormed = j.is_object() && j.size() == 4 && j.contains("window") && j["window"].is_number_integer() &&
                            j.contains("item") && j["item"].is_number_integer() && j.contains("kind") &&
                            j["kind"].is_string() && j.contains("value") && j["value"].is_string();
    if (!wellFormed) return text(400, "expected {\"window\",\"item\",\"kind\",\"value\"}");
    const std::string kind = j["kind"];
    static constexpr std::string_view kKinds[] = {"click",     "change",  "close",     "mousemove",
                                                  "mousedown", "mouseup", "mouseexit", "select"};
    if (std::find(std::begin(kKinds), std::end(kKinds), kind) == std::end(kKinds)) return text(400, "unknown event kind");
    UiEvent event;
    event.window = j["window"].get<std::int32_t>();
    event.item = j["item"].get<std::int32_t>();
    event.kind = kind;
    event.value = j["value"];
    auto reply = host.windows().fire(event);
    if (!reply) return jsonReply({{"ok", false}, {"code", codeName(reply.error())}});
    return jsonReply({{"ok", true}, {"flag", reply->flag}, {"text", reply->text}});
}

// A key pressed in a window: {"window", "key"} with the host's key code (-3 Return, -4 Enter,
// -5 Escape …).
WebReply pressKey(Host& host, const std::string& body) {
    json j = json::parse(body, nullptr, false);
    const bool wellFormed = j.is_object() && j.size() == 2 && j.contains("window") && j["window"].is_number_integer() &&
                            j.contains("key") && j["key"].is_number_integer();
    if (!wellFormed) return text(400, "expected {\"window\",\"key\"}");
    const auto window = j["window"].get<std::int64_t>();
    const auto key = j["key"].get<std::int64_t>();
    if (window < INT32_MIN || window > INT32_MAX || key < INT32_MIN || key > INT32_MAX) return text(400, "out of range");
    auto taken = host.windows().pressKey(static_cast<std::int32_t>(window), static_cast<std::int32_t>(key));
    if (!taken) return jsonReply({{"ok", false}, {"code", codeName(taken.error())}});
    return jsonReply({{"ok", true}, {"taken", *taken}});
}

// The user brings a window to the front (a click into it).
WebReply activateWindow(Host& host, std::string_view ref) {
    auto r = number<std::int32_t>(ref);
    if (!r || !host.windows().window(*r)) return notFound();
    if (host.windows().activeWindow() == *r) return jsonReply({{"ok", true}});
    const auto modals = host.windows().openModals();
    if (!modals.empty() && modals.back() != *r) return jsonReply({{"ok", false}, {"code", codeName(kErrRefused)}});
    Code c = host.windows().activate(*r);
    return jsonReply({{"ok", c == kOk}, {"code", codeName(c)}});
}

// "<item>.png": the picture its owner last painted, byte for byte.
WebReply canvasPicture(Host& host, std::string_view ref, std::string_view name) {
    constexpr std::string_view suffix = ".png";
    if (name.size() <= suffix.size() || name.substr(name.size() - suffix.size()) != suffix) return notFound();
    auto r = number<std::int32_t>(ref);
    auto i = number<std::int32_t>(name.substr(0, name.size() - suffix.size()));
    if (!r || !i) return notFound();
    auto png = host.windows().itemPicture(*r, *i);
    if (!png) return notFound();
    return WebReply{200, "image/png", std::string(png->begin(), png->end()), {}, {}};
}

WebReply panePage(Host& host, std::string_view secret, std::int32_t ref, std::int32_t item, std::string_view name) {
    Windows& w = host.windows();
    auto page = loadedPage(w, secret, ref, item);
    if (!page) return notFound();
    std::string html;
    if (page->file) {
        // Only the file the add-on loaded, under the name its address gave: nothing of the
        // request's path reaches the file system.
        if (name != page->file->name) return notFound();
        auto bytes = readPage(page->file->file);
        if (!bytes) return notFound();
        html = std::move(*bytes);
    } else {
        if (name != "index.html") return notFound();
        html = std::move(page->html);
    }
    const std::string shim = shimScript(paneBase(secret, ref, item), std::to_string(w.pageLoads(ref, item)),
                                        publishedNames(w, ref, item));
    return WebReply{200, "text/html; charset=utf-8", injectShim(html, shim), {}, {}};
}

WebReply paneScripts(Host& host, std::string_view secret, std::int32_t ref, std::int32_t item, std::string_view query) {
    Windows& w = host.windows();
    auto page = loadedPage(w, secret, ref, item);
    if (!page) return notFound();
    auto token = queryValue(query, "page");
    auto fromText = queryValue(query, "from");
    auto from = fromText ? number<std::size_t>(*fromText) : std::nullopt;
    if (!token || !from) return text(400, "expected ?from=N&page=T");
    std::vector<std::string> scripts = w.scripts(ref, item);
    if (*token != std::to_string(w.pageLoads(ref, item)) || *from > scripts.size())
        return jsonReply({{"reload", page->address}});
    json list = json::array();
    for (std::size_t i = *from; i < scripts.size(); ++i) list.push_back(scripts[i]);
    return jsonReply({{"next", scripts.size()}, {"scripts", std::move(list)}});
}

WebReply paneCall(Host& host, std::int32_t ref, std::int32_t item, std::string_view encodedName, const std::string& body) {
    auto name = percentDecode(encodedName);
    if (!name) return notFound();
    auto reply = host.windows().callJs(ref, item, kPageObjectName, *name, body);
    if (!reply) return text(404, reply.error() == kErrBadName ? "no such function" : "no such page");
    return WebReply{200, "text/plain; charset=utf-8", std::move(*reply), {}, {}};
}

}  // namespace

std::vector<std::string> publishedNames(const Windows& windows, std::int32_t refId, std::int32_t itemId) {
    auto names = windows.jsFunctionNames(refId, itemId, kPageObjectName);
    return names ? std::move(*names) : std::vector<std::string>{};
}

std::int32_t presentAlert(Host& host, ShellContext& shell, const AlertRequest& alert, const std::function<bool()>& abandoned) {
    // On the terminal too: the user may not have the shell open.
    std::cout << "alert: " << alert.heading << ": " << alert.text << " [" << alert.button << "]" << std::endl;
    ShellContext::Alert shown{shell.nextAlert++, alert.heading, alert.text, alert.button, std::nullopt};
    shell.alerts.push_back(&shown);
    // A modal window: the host's loop runs on (the shell's requests and other events with it)
    // until the user answers.
    while (!shown.answer && !(abandoned && abandoned()) && !(shell.stopRequested && shell.stopRequested())) {
        // Woken by the answer's request; the time bound is for `abandoned` and `stopRequested`,
        // which change without a task.
        if (host.loop().runPending() == 0) host.loop().waitForWork(std::chrono::milliseconds(50));
    }
    shell.alerts.erase(std::find(shell.alerts.begin(), shell.alerts.end(), &shown));
    return shown.answer.value_or(1);
}

WebReply answerWebRequest(Host& host, std::string_view secret, ShellContext& shell, const WebRequest& request) {
    const std::vector<std::string> p = split(request.path);
    const bool get = request.method == "GET";
    const bool post = request.method == "POST";

    if (p.size() == 1 && p[0].empty()) {
        if (!get) return wrongMethod("GET");
        return WebReply{200, "text/html; charset=utf-8", std::string(shellPage()), {}, {}};
    }
    if (p.size() == 1 && p[0] == "state") {
        if (!get) return wrongMethod("GET");
        return WebReply{200, "application/json", stateText(host, secret, shell), {}, {}};
    }
    if (p.size() == 1 && p[0] == "feed") {
        if (!get) return wrongMethod("GET");
        auto cursor = parseFeedCursor(request.query);
        if (!cursor) return text(400, "expected ?since=N&state=N&doc=N");
        return planFeed(host, shell, *cursor, stateText(host, secret, shell));
    }
    if (auto plan = answerPlanRequest(host, shell, request, p)) return std::move(*plan);
    if (auto chooser = answerChooserRequest(shell, request, p)) return std::move(*chooser);
    if (p.size() == 2 && p[0] == "shell") {
        if (!get) return wrongMethod("GET");
        auto asset = shellAsset(p[1]);
        if (!asset) return notFound();
        return WebReply{200, std::string(asset->mediaType), std::string(asset->text), {}, {}};
    }
    if (p.size() == 2 && p[0] == "icon") {
        if (!get) return wrongMethod("GET");
        return icon(host, p[1]);
    }
    if (p.size() == 3 && p[0] == "tooltip") {
        if (!get) return wrongMethod("GET");
        return tooltip(host, p[1], p[2]);
    }
    if (p.size() == 3 && p[0] == "palette" && p[2] == "open") {
        if (!post) return wrongMethod("POST");
        return openPalette(host, p[1]);
    }
    if (p.size() == 2 && p[0] == "alert") {
        if (!post) return wrongMethod("POST");
        return answerAlert(shell, p[1], request.body);
    }
    if (p.size() == 1 && p[0] == "event") {
        if (!post) return wrongMethod("POST");
        return fireEvent(host, request.body);
    }
    if (p.size() == 1 && p[0] == "theme") {
        if (!post) return wrongMethod("POST");
        return setTheme(request.body);
    }
    if (p.size() == 1 && p[0] == "key") {
        if (!post) return wrongMethod("POST");
        return pressKey(host, request.body);
    }
    if (p.size() == 2 && p[0] == "activate") {
        if (!post) return wrongMethod("POST");
        return activateWindow(host, p[1]);
    }
    if (p.size() == 3 && p[0] == "menu") {
        if (!post) return wrongMethod("POST");
        return chooseMenu(host, p[1], p[2]);
    }
    if (p.size() == 3 && p[0] == "canvas") {
        if (!get) return wrongMethod("GET");
        return canvasPicture(host, p[1], p[2]);
    }
    if (p.size() >= 4 && p[0] == "pane") {
        auto ref = number<std::int32_t>(p[1]);
        auto item = number<std::int32_t>(p[2]);
        if (!ref || !item) return notFound();
        if (p.size() == 4 && p[3] == "scripts") {
            if (!get) return wrongMethod("GET");
            return paneScripts(host, secret, *ref, *item, request.query);
        }
        if (p.size() == 5 && p[3] == "call") {
            if (!post) return wrongMethod("POST");
            return paneCall(host, *ref, *item, p[4], request.body);
        }
        if (p.size() == 4) {
            if (!get) return wrongMethod("GET");
            return panePage(host, secret, *ref, *item, p[3]);
        }
    }
    return notFound();
}

}  // namespace QV::Host::detail

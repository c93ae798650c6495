#include "api/Windows.hpp"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <utility>

#include "api/detail/State.hpp"
#include "api/detail/WindowItems.hpp"

namespace QV::Host {

std::int32_t refIdOf(const Guid& guid) {
    std::uint32_t sum = 0;
    for (int w = 0; w < 4; ++w) {
        std::uint32_t word = 0;
        for (int b = 0; b < 4; ++b) word |= static_cast<std::uint32_t>(guid.bytes[w * 4 + b]) << (8 * b);
        sum += word;
    }
    return static_cast<std::int32_t>(sum);
}

namespace {

UiItem* findItem(std::vector<UiItem>& items, std::int32_t id) { return detail::findWindowItem(items, id); }

// What lives with a window object's items: browser pages and canvas pictures.
void dropItemData(detail::WindowsState& win, std::int32_t refId) {
    for (auto it = win.browsers.begin(); it != win.browsers.end();)
        it = it->first.first == refId ? win.browsers.erase(it) : std::next(it);
    for (auto it = win.pictures.begin(); it != win.pictures.end();)
        it = it->first.first == refId ? win.pictures.erase(it) : std::next(it);
}


}  // namespace

Code Windows::registerWindow(UiWindow window, UiEventHandler onEvent, PaletteHandler onMessage) {
    auto call = s_.enter("windows.register", window.title);
    if (call.refusal) return call.refusal;
    if (s_.win.windows.count(window.refId)) return call.done(kErrNameUsed);
    const std::int32_t id = window.refId;
    std::string title = window.title;
    s_.win.windows[id] = {std::move(window), std::move(onEvent), std::move(onMessage), std::move(title)};
    s_.win.order.push_back(id);
    return call.done(kOk);
}

Code Windows::unregisterWindow(std::int32_t refId) {
    auto call = s_.enter("windows.unregister", std::to_string(refId));
    if (call.refusal) return call.refusal;
    if (!s_.win.windows.erase(refId)) return call.done(kErrBadIndex);
    dropItemData(s_.win, refId);
    if (s_.win.active == refId) s_.win.active = 0;
    s_.win.order.erase(std::remove(s_.win.order.begin(), s_.win.order.end(), refId), s_.win.order.end());
    return call.done(kOk);
}

Answer<UiWindow> Windows::window(std::int32_t refId) const {
    auto it = s_.win.windows.find(refId);
    if (it == s_.win.windows.end()) return std::unexpected(kErrBadIndex);
    return it->second.window;
}

std::vector<std::int32_t> Windows::windows() const { return s_.win.order; }

Code Windows::show(std::int32_t refId, bool visible) {
    auto call = s_.enter(visible ? "windows.show" : "windows.hide", std::to_string(refId));
    if (call.refusal) return call.refusal;
    auto it = s_.win.windows.find(refId);
    if (it == s_.win.windows.end()) return call.done(kErrBadIndex);
    it->second.window.visible = visible;
    if (visible && !it->second.window.noActivate) s_.win.active = refId;
    if (!visible && s_.win.active == refId) s_.win.active = 0;
    return call.done(kOk);
}

namespace {

double overlap(const Box& a, const Box& b) {
    const double w = std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin);
    const double h = std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin);
    return w > 0 && h > 0 ? w * h : 0;
}

double distance(const Box& a, const Box& b) {
    const double dx = std::max({0.0, a.xMin - b.xMax, b.xMin - a.xMax});
    const double dy = std::max({0.0, a.yMin - b.yMax, b.yMin - a.yMax});
    return dx * dx + dy * dy;
}

}  // namespace

Code Windows::createWindow(std::int32_t refId, std::string title, std::int32_t width, std::int32_t height,
                           std::vector<UiItem> items, UiEventHandler onEvent) {
    auto call = s_.enter("windows.create", title);
    if (call.refusal) return call.refusal;
    auto it = s_.win.windows.find(refId);
    if (it == s_.win.windows.end()) return call.done(kErrBadIndex);
    auto& w = it->second.window;
    w.title = std::move(title);
    w.width = width;
    w.height = height;
    w.items = std::move(items);
    w.created = true;
    if (onEvent) it->second.onEvent = std::move(onEvent);
    return call.done(kOk);
}

Code Windows::destroyWindow(std::int32_t refId) {
    auto it = s_.win.windows.find(refId);
    if (it == s_.win.windows.end()) return kErrBadIndex;
    auto& w = it->second.window;
    w.created = false;
    w.visible = false;
    w.items.clear();
    w.hotKeys.clear();
    w.hotKeysEnabled = false;
    if (s_.win.active == refId) s_.win.active = 0;
    dropItemData(s_.win, refId);
    return kOk;
}

Code Windows::setClientSize(std::int32_t refId, std::int32_t width, std::int32_t height) {
    auto it = s_.win.windows.find(refId);
    if (it == s_.win.windows.end()) return kErrBadIndex;
    if (width < 0 || height < 0) return kErrBadParameter;
    it->second.window.width = width;
    it->second.window.height = height;
    return kOk;
}

Code Windows::setTitle(std::int32_t refId, std::string title) {
    auto it = s_.win.windows.find(refId);
    if (it == s_.win.windows.end()) return kErrBadIndex;
    it->second.window.title = std::move(title);
    return kOk;
}

Code Windows::moveFrame(std::int32_t refId, std::int32_t x, std::int32_t y) {
    auto it = s_.win.windows.find(refId);
    if (it == s_.win.windows.end()) return kErrBadIndex;
    it->second.window.x = x;
    it->second.window.y = y;
    return kOk;
}

Answer<Box> Windows::frameRect(std::int32_t refId) const {
    auto it = s_.win.windows.find(refId);
    if (it == s_.win.windows.end()) return std::unexpected(kErrBadIndex);
    const UiWindow& w = it->second.window;
    return Box{double(w.x), double(w.y), double(w.x + w.width + w.frameExtraWidth),
               double(w.y + w.height + w.frameExtraHeight)};
}

Answer<Box> Windows::itemScreenRect(std::int32_t refId, std::int32_t itemId) const {
    auto it = s_.win.windows.find(refId);
    if (it == s_.win.windows.end()) return std::unexpected(kErrBadIndex);
    const UiItem* target = findItem(const_cast<std::vector<UiItem>&>(it->second.window.items), itemId);
    if (!target) return std::unexpected(kErrBadIndex);
    const UiWindow& w = it->second.window;
    // The client area sits in the frame's lower right, past half the side borders and the title.
    const double ox = w.x + w.frameExtraWidth / 2.0;
    const double oy = w.y + (w.frameExtraHeight - w.frameExtraWidth / 2.0);
    return Box{ox + target->rect.xMin * w.scale, oy + target->rect.yMin * w.scale, ox + target->rect.xMax * w.scale,
               oy + target->rect.yMax * w.scale};
}

Code Windows::setEnabled(std::int32_t refId, bool enabled) {
    auto it = s_.win.windows.find(refId);
    if (it == s_.win.windows.end()) return kErrBadIndex;
    it->second.window.enabled = enabled;
    return kOk;
}

Code Windows::setDocked(std::int32_t refId, bool docked) {
    auto it = s_.win.windows.find(refId);
    if (it == s_.win.windows.end()) return kErrBadIndex;
    it->second.window.docked = docked;
    return kOk;
}

Code Windows::setScale(std::int32_t refId, double scale) {
    auto it = s_.win.windows.find(refId);
    if (it == s_.win.windows.end()) return kErrBadIndex;
    it->second.window.scale = scale;
    return kOk;
}

Code Windows::setNoActivate(std::int32_t refId, bool noActivate) {
    auto it = s_.win.windows.find(refId);
    if (it == s_.win.windows.end()) return kErrBadIndex;
    it->second.window.noActivate = noActivate;
    return kOk;
}

Answer<std::int32_t> Windows::registerHotKey(std::int32_t refId, std::int32_t key) {
    auto it = s_.win.windows.find(refId);
    if (it == s_.win.windows.end()) return std::unexpected(kErrBadIndex);
    it->second.window.hotKeys.push_back(key);
    return static_cast<std::int32_t>(it->second.window.hotKeys.size());
}

Code Windows::unregisterHotKey(std::int32_t refId, std::int32_t keyId) {
    auto it = s_.win.windows.find(refId);
    if (it == s_.win.windows.end()) return kErrBadIndex;
    auto& keys = it->second.window.hotKeys;
    if (keyId < 1 || static_cast<std::size_t>(keyId) > keys.size() || keys[static_cast<std::size_t>(keyId - 1)] == 0)
        return kErrBadIndex;
    keys[static_cast<std::size_t>(keyId - 1)] = 0;
    return kOk;
}

Code Windows::enableHotKeys(std::int32_t refId, bool enabled) {
    auto it = s_.win.windows.find(refId);
    if (it == s_.win.windows.end()) return kErrBadIndex;
    it->second.window.hotKeysEnabled = enabled;
    return kOk;
}

void Windows::setMonitors(std::vector<Monitor> monitors) { s_.win.monitors = std::move(monitors); }

std::vector<Monitor> Windows::monitors() const { return s_.win.monitors; }

Monitor Windows::monitorOf(const Box& rect) const {
    const auto& ms = s_.win.monitors;
    if (ms.empty()) return Monitor{};
    const Monitor* best = &ms.front();
    double bestOverlap = -1;
    for (const Monitor& m : ms) {
        const double o = overlap(m.rect, rect);
        if (o > bestOverlap) best = &m, bestOverlap = o;
    }
    if (bestOverlap > 0) return *best;
    // A degenerate rectangle (a point) overlaps nothing: it belongs to the monitor it lies on.
    double bestDistance = -1;
    for (const Monitor& m : ms) {
        const double d = distance(m.rect, rect);
        if (bestDistance < 0 || d < bestDistance) best = &m, bestDistance = d;
    }
    return *best;
}

void Windows::setCursor(std::optional<Coord> position) { s_.win.cursor = position; }

std::optional<Coord> Windows::cursor() const { return s_.win.cursor; }

void Windows::setHostFrame(std::optional<Box> rect) { s_.win.hostFrame = rect; }

std::optional<Box> Windows::hostFrame() const { return s_.win.hostFrame; }

std::int32_t Windows::activeWindow() const { return s_.win.active; }

Code Windows::activate(std::int32_t refId) {
    if (refId != 0 && !s_.win.windows.count(refId)) return kErrBadIndex;
    const bool changed = s_.win.active != refId;
    s_.win.active = refId;
    if (changed && refId != 0) {
        auto& entry = s_.win.windows[refId];
        if (entry.onEvent) {
            UiEventHandler h = entry.onEvent;
            UiReply reply;
            if (Code c = h(UiEvent{refId, 0, "activate", ""}, reply)) s_.handlerFailures.push_back(c);
        }
    }
    return kOk;
}

Code Windows::popUpContextMenu(std::int32_t refId, std::vector<ContextMenuEntry> entries, Coord) {
    if (refId != 0 && !s_.win.windows.count(refId)) return kErrBadIndex;
    s_.win.lastContextMenu.clear();
    for (const auto& e : entries) s_.win.lastContextMenu.push_back(e.separator ? "-" : e.label);
    const auto choice = std::exchange(s_.win.contextChoice, std::nullopt);
    if (!choice || *choice < 0 || *choice >= static_cast<std::int32_t>(entries.size())) return kOk;
    const ContextMenuEntry& chosen = entries[static_cast<std::size_t>(*choice)];
    if (!chosen.separator && chosen.enabled && chosen.action) chosen.action();
    return kOk;
}

void Windows::scriptContextMenuChoice(std::optional<std::int32_t> index) { s_.win.contextChoice = index; }

std::vector<std::string> Windows::lastContextMenu() const { return s_.win.lastContextMenu; }

Code Windows::setItem(std::int32_t refId, const UiItem& item) {
    auto it = s_.win.windows.find(refId);
    if (it == s_.win.windows.end()) return kErrBadIndex;
    UiItem* target = findItem(it->second.window.items, item.id);
    if (!target) return kErrBadIndex;
    *target = item;
    if (target->kind == "checkbox" || target->kind == "radio") target->value = target->checked ? "1" : "0";
    if (item.kind == "radio" && item.checked) detail::keepRadioGroup(it->second.window.items, item);
    return kOk;
}

Answer<UiItem> Windows::item(std::int32_t refId, std::int32_t itemId) const {
    auto it = s_.win.windows.find(refId);
    if (it == s_.win.windows.end()) return std::unexpected(kErrBadIndex);
    const UiItem* target = findItem(const_cast<std::vector<UiItem>&>(it->second.window.items), itemId);
    if (!target) return std::unexpected(kErrBadIndex);
    return *target;
}

Answer<UiReply> Windows::fire(const UiEvent& event) {
    auto it = s_.win.windows.find(event.window);
    if (it == s_.win.windows.end()) return std::unexpected(kErrBadIndex);
    // Behind a running modal dialog no window takes the user's events.
    if (!s_.win.modals.empty() && s_.win.modals.back().refId != event.window) return std::unexpected(kErrRefused);
    auto& w = it->second;
    UiEvent delivered = event;
    if (event.item != 0) {
        UiItem* target = findItem(w.window.items, event.item);
        if (!target) return std::unexpected(kErrBadIndex);
        if (!target->enabled || !target->visible || !w.window.enabled) return std::unexpected(kErrRefused);
        const bool toggle = target->kind == "checkbox" || target->kind == "radio";
        if (event.kind == "select") {
            // A row chosen by its index (rows may repeat): told to the owner as a change.
            std::int32_t row = -1;
            auto [end, ec] = std::from_chars(event.value.data(), event.value.data() + event.value.size(), row);
            if (ec != std::errc() || end != event.value.data() + event.value.size() || row < -1 ||
                row >= static_cast<std::int32_t>(target->listItems.size()))
                return std::unexpected(kErrBadParameter);
            target->selected = row;
            target->value = row < 0 ? std::string() : target->listItems[static_cast<std::size_t>(row)];
            delivered.kind = "change";
            delivered.value = target->value;
        } else if (event.kind == "change" && toggle) {
            target->checked = event.value == "1" || event.value == "true";
            target->value = target->checked ? "1" : "0";
        } else if (event.kind == "change") {
            // A change carries the item's new value, as the user left it.
            target->value = event.value;
            if (!target->listItems.empty()) {
                auto pos = std::find(target->listItems.begin(), target->listItems.end(), event.value);
                target->selected = pos == target->listItems.end() ? -1 : static_cast<std::int32_t>(pos - target->listItems.begin());
            }
        } else if (event.kind == "click" && toggle) {
            // A click ticks or unticks a check box and chooses a radio.
            target->checked = target->kind == "radio" ? true : !target->checked;
            target->value = target->checked ? "1" : "0";
        }
        if (target->kind == "radio" && target->checked) detail::keepRadioGroup(w.window.items, *target);
    }
    UiReply reply;
    if (w.onEvent) {
        UiEventHandler h = w.onEvent;  // the handler may unregister its own window
        if (Code c = h(delivered, reply)) return std::unexpected(c);
    }
    if (event.item == 0 && event.kind == "close")
        for (auto& m : s_.win.modals)
            if (m.refId == event.window && !m.result) m.result = ModalResult::Cancelled;
    return reply;
}

Answer<UiReply> Windows::sendPaletteMessage(std::int32_t refId, std::int32_t message) {
    auto it = s_.win.windows.find(refId);
    if (it == s_.win.windows.end()) return std::unexpected(kErrBadIndex);
    UiReply reply;
    if (it->second.onMessage) {
        PaletteHandler h = it->second.onMessage;
        if (Code c = h(message, reply)) return std::unexpected(c);
    }
    return reply;
}

std::vector<WindowMenuEntry> Windows::windowMenu() const {
    std::vector<WindowMenuEntry> out;
    for (std::int32_t ref : s_.win.order) {
        const auto& e = s_.win.windows.at(ref);
        const UiWindow& w = e.window;
        if (w.type != WindowType::Palette || e.registeredTitle.empty()) continue;
        out.push_back({ref, w.title.empty() ? e.registeredTitle : w.title, w.created && w.visible});
    }
    return out;
}

Answer<bool> Windows::openFromWindowMenu(std::int32_t refId) {
    auto it = s_.win.windows.find(refId);
    if (it == s_.win.windows.end() || it->second.window.type != WindowType::Palette || it->second.registeredTitle.empty())
        return std::unexpected(kErrBadIndex);
    // The menu bar waits while a modal dialog runs.
    if (!s_.win.modals.empty()) return std::unexpected(kErrRefused);
    auto taken = fire(UiEvent{refId, 0, "open", "#/home"});
    if (!taken || !taken->flag) {
        auto answered = sendPaletteMessage(refId, PaletteMessage::Open);
        if (!answered) return std::unexpected(answered.error());
    }
    // The owner may have dropped the registration while it answered.
    auto now = window(refId);
    return now && now->created && now->visible;
}

Code Windows::registerMenu(std::int32_t resourceId, std::vector<std::string> texts, MenuHandler handler) {
    auto call = s_.enter("windows.registerMenu", std::to_string(resourceId));
    if (call.refusal) return call.refusal;
    if (s_.win.menus.count(resourceId)) return call.done(kErrNameUsed);
    if (texts.size() < 2) return call.done(kErrBadParameter);
    detail::WindowsState::Menu m;
    m.flags.assign(texts.size(), 0);
    m.texts = std::move(texts);
    m.handler = std::move(handler);
    s_.win.menus[resourceId] = std::move(m);
    return call.done(kOk);
}

Answer<std::string> Windows::menuItemText(std::int32_t resourceId, std::int32_t item) const {
    auto it = s_.win.menus.find(resourceId);
    if (it == s_.win.menus.end() || item < 1 || static_cast<std::size_t>(item) >= it->second.texts.size())
        return std::unexpected(kErrBadIndex);
    return it->second.texts[static_cast<std::size_t>(item)];
}

Code Windows::setMenuItemText(std::int32_t resourceId, std::int32_t item, std::string text) {
    auto it = s_.win.menus.find(resourceId);
    if (it == s_.win.menus.end() || item < 1 || static_cast<std::size_t>(item) >= it->second.texts.size())
        return kErrBadIndex;
    it->second.texts[static_cast<std::size_t>(item)] = std::move(text);
    return kOk;
}

Answer<std::uint32_t> Windows::menuItemFlags(std::int32_t resourceId, std::int32_t item) const {
    auto it = s_.win.menus.find(resourceId);
    if (it == s_.win.menus.end() || item < 1 || static_cast<std::size_t>(item) >= it->second.flags.size())
        return std::unexpected(kErrBadIndex);
    return it->second.flags[static_cast<std::size_t>(item)];
}

Code Windows::setMenuItemFlags(std::int32_t resourceId, std::int32_t item, std::uint32_t flags) {
    auto it = s_.win.menus.find(resourceId);
    if (it == s_.win.menus.end() || item < 1 || static_cast<std::size_t>(item) >= it->second.flags.size())
        return kErrBadIndex;
    it->second.flags[static_cast<std::size_t>(item)] = flags;
    return kOk;
}

Code Windows::chooseMenuItem(std::int32_t resourceId, std::int32_t item) {
    auto it = s_.win.menus.find(resourceId);
    if (it == s_.win.menus.end() || item < 1 || static_cast<std::size_t>(item) >= it->second.texts.size())
        return kErrBadIndex;
    MenuHandler h = it->second.handler;
    if (!h) return kErrMissingFunction;
    s_.loopService.post([this, h, resourceId, item] {
        if (Code c = h(resourceId, item)) s_.handlerFailures.push_back(c);
    });
    return kOk;
}

void Windows::setHostMenus(std::vector<HostMenu> menus) { s_.win.hostMenus = std::move(menus); }
std::vector<HostMenu> Windows::hostMenus() const { return s_.win.hostMenus; }

namespace {

const MenuEntry* findCommand(const std::vector<MenuEntry>& items, const std::array<std::int32_t, 3>& key) {
    for (const auto& e : items) {
        if (!e.separator && e.submenu.empty() && e.command == key) return &e;
        if (const MenuEntry* x = findCommand(e.submenu, key)) return x;
    }
    return nullptr;
}

}  // namespace

Answer<CommandDescriptor> Windows::command(const std::array<std::int32_t, 3>& key) const {
    for (const auto& m : s_.win.hostMenus)
        if (const MenuEntry* e = findCommand(m.items, key))
            return CommandDescriptor{e->text, m.title, e->text, e->enabled, e->checked, true};
    for (const auto& c : s_.win.otherCommands)
        if (c.key == key) {
            if (!c.descriptor) break;
            return *c.descriptor;
        }
    return std::unexpected(kErrBadParameter);
}

void Windows::setOtherCommands(std::vector<CommandTableEntry> commands) { s_.win.otherCommands = std::move(commands); }

namespace {

void collectMenuCommands(const std::vector<MenuEntry>& items, const std::string& title,
                         std::vector<CommandTableEntry>& out) {
    for (const auto& e : items) {
        if (e.separator) continue;
        if (!e.submenu.empty()) {
            collectMenuCommands(e.submenu, title, out);
            continue;
        }
        const bool known = std::any_of(out.begin(), out.end(), [&](const CommandTableEntry& c) { return c.key == e.command; });
        if (!known) out.push_back({e.command, CommandDescriptor{e.text, title, e.text, e.enabled, e.checked, true}});
    }
}

}  // namespace

std::vector<CommandTableEntry> Windows::commandTable() const {
    s_.enter("windows.commandTable");
    std::vector<CommandTableEntry> out;
    for (const auto& m : s_.win.hostMenus) collectMenuCommands(m.items, m.title, out);
    for (const auto& c : s_.win.otherCommands) {
        const bool known = std::any_of(out.begin(), out.end(), [&](const CommandTableEntry& x) { return x.key == c.key; });
        if (!known) out.push_back(c);
    }
    return out;
}

Answer<bool> Windows::postCommand(const std::array<std::int32_t, 3>& key, std::int32_t parameter) {
    auto call = s_.enter("windows.postCommand", std::to_string(key[0]) + "/" + std::to_string(parameter));
    if (call.refusal) return std::unexpected(call.refusal);
    auto d = command(key);
    if (!d || !d->enabled) return false;
    s_.loopService.post([this, key] { s_.win.commandsRun.push_back(key); });
    return true;
}

std::vector<std::array<std::int32_t, 3>> Windows::commandsRun() const { return s_.win.commandsRun; }

Code Windows::loadUrl(std::int32_t refId, std::int32_t itemId, std::string url) {
    auto call = s_.enter("windows.loadUrl", url);
    if (call.refusal) return call.refusal;
    if (!item(refId, itemId)) return call.done(kErrBadIndex);
    auto& b = s_.win.browsers[{refId, itemId}];
    b.url = std::move(url);
    b.html.clear();
    b.scripts.clear();
    ++b.loads;
    return call.done(kOk);
}

Code Windows::loadHtml(std::int32_t refId, std::int32_t itemId, std::string html) {
    auto call = s_.enter("windows.loadHtml", std::to_string(refId));
    if (call.refusal) return call.refusal;
    if (!item(refId, itemId)) return call.done(kErrBadIndex);
    auto& b = s_.win.browsers[{refId, itemId}];
    b.url.clear();
    b.html = std::move(html);
    b.scripts.clear();
    ++b.loads;
    return call.done(kOk);
}

Answer<std::string> Windows::html(std::int32_t refId, std::int32_t itemId) const {
    auto it = s_.win.browsers.find({refId, itemId});
    if (it == s_.win.browsers.end()) return std::unexpected(kErrBadIndex);
    return it->second.html;
}

std::uint64_t Windows::pageLoads(std::int32_t refId, std::int32_t itemId) const {
    auto it = s_.win.browsers.find({refId, itemId});
    return it == s_.win.browsers.end() ? 0 : it->second.loads;
}

Answer<std::string> Windows::url(std::int32_t refId, std::int32_t itemId) const {
    auto it = s_.win.browsers.find({refId, itemId});
    if (it == s_.win.browsers.end()) return std::unexpected(kErrBadIndex);
    return it->second.url;
}

Code Windows::executeScript(std::int32_t refId, std::int32_t itemId, std::string script) {
    if (!item(refId, itemId)) return kErrBadIndex;
    s_.win.browsers[{refId, itemId}].scripts.push_back(std::move(script));
    return kOk;
}

std::vector<std::string> Windows::scripts(std::int32_t refId, std::int32_t itemId) const {
    auto it = s_.win.browsers.find({refId, itemId});
    return it == s_.win.browsers.end() ? std::vector<std::string>{} : it->second.scripts;
}

Code Windows::registerJsObject(std::int32_t refId, std::int32_t itemId, std::string name,
                               std::map<std::string, JsFunction> functions) {
    if (!item(refId, itemId)) return kErrBadIndex;
    if (name.empty()) return kErrBadName;
    s_.win.browsers[{refId, itemId}].objects[std::move(name)] = std::move(functions);
    return kOk;
}

Answer<std::vector<std::string>> Windows::jsFunctionNames(std::int32_t refId, std::int32_t itemId,
                                                          const std::string& object) const {
    auto it = s_.win.browsers.find({refId, itemId});
    if (it == s_.win.browsers.end()) return std::unexpected(kErrBadIndex);
    auto o = it->second.objects.find(object);
    if (o == it->second.objects.end()) return std::unexpected(kErrBadName);
    std::vector<std::string> names;
    for (const auto& [name, fn] : o->second) names.push_back(name);
    return names;
}

Answer<std::string> Windows::callJs(std::int32_t refId, std::int32_t itemId, const std::string& object,
                                    const std::string& function, const std::string& argument) {
    auto it = s_.win.browsers.find({refId, itemId});
    if (it == s_.win.browsers.end()) return std::unexpected(kErrBadIndex);
    auto o = it->second.objects.find(object);
    if (o == it->second.objects.end()) return std::unexpected(kErrBadName);
    auto f = o->second.find(function);
    if (f == o->second.end()) return std::unexpected(kErrBadName);
    JsFunction fn = f->second;
    return fn(argument);
}

Code Windows::setItemPicture(std::int32_t refId, std::int32_t itemId, std::vector<std::uint8_t> png) {
    if (!item(refId, itemId)) return kErrBadIndex;
    if (png.empty()) return kErrBadParameter;
    auto& p = s_.win.pictures[{refId, itemId}];
    p.png = std::move(png);
    p.number = ++s_.win.lastPicture;
    return kOk;
}

Answer<std::vector<std::uint8_t>> Windows::itemPicture(std::int32_t refId, std::int32_t itemId) const {
    auto it = s_.win.pictures.find({refId, itemId});
    if (it == s_.win.pictures.end()) return std::unexpected(kErrBadIndex);
    return it->second.png;
}

std::uint64_t Windows::pictureNumber(std::int32_t refId, std::int32_t itemId) const {
    auto it = s_.win.pictures.find({refId, itemId});
    return it == s_.win.pictures.end() ? 0 : it->second.number;
}

Code Windows::installMenuHandler(std::int32_t resourceId, MenuHandler handler) {
    auto call = s_.enter("windows.installMenuHandler", std::to_string(resourceId));
    if (call.refusal) return call.refusal;
    auto it = s_.win.menus.find(resourceId);
    if (it == s_.win.menus.end()) return call.done(kErrBadIndex);
    it->second.handler = std::move(handler);
    return call.done(kOk);
}

Code Windows::unregisterMenu(std::int32_t resourceId) {
    auto call = s_.enter("windows.unregisterMenu", std::to_string(resourceId));
    if (s_.win.menus.erase(resourceId) == 0) return call.done(kErrBadIndex);
    return call.done(kOk);
}

std::vector<std::int32_t> Windows::menus() const {
    std::vector<std::int32_t> out;
    for (const auto& [id, menu] : s_.win.menus) out.push_back(id);
    return out;
}

}  // namespace QV::Host

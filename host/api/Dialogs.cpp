// The dialog side of the host's windows: items added and removed after a window is made, focus,
// list geometry, radio groups, keys, modal dialogs with their nested loop and scripts, and the
// dump of a window's items.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <utility>

#include <nlohmann/json.hpp>

#include "api/Windows.hpp"
#include "api/detail/State.hpp"
#include "api/detail/WindowItems.hpp"

namespace QV::Host {

namespace detail {

UiItem* findWindowItem(std::vector<UiItem>& items, std::int32_t id) {
    for (auto& it : items) {
        if (it.id == id) return &it;
        if (UiItem* c = findWindowItem(it.children, id)) return c;
    }
    return nullptr;
}

const UiItem* findWindowItem(const std::vector<UiItem>& items, std::int32_t id) {
    return findWindowItem(const_cast<std::vector<UiItem>&>(items), id);
}

void keepRadioGroup(std::vector<UiItem>& items, const UiItem& chosen) {
    if (chosen.group == 0) return;
    for (auto& it : items) {
        if (it.kind == "radio" && it.group == chosen.group && it.id != chosen.id && it.checked) {
            it.checked = false;
            it.value = "0";
        }
        keepRadioGroup(it.children, chosen);
    }
}

}  // namespace detail

namespace {

bool eraseDialogItem(std::vector<UiItem>& items, std::int32_t id) {
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (it->id == id) {
            items.erase(it);
            return true;
        }
        if (eraseDialogItem(it->children, id)) return true;
    }
    return false;
}

std::int32_t rowsShownBy(const UiItem& item) {
    const double h = item.rect.yMax - item.rect.yMin;
    const std::int32_t rowHeight = item.rowHeight > 0 ? item.rowHeight : 18;
    return std::max<std::int32_t>(1, static_cast<std::int32_t>(h / rowHeight));
}

std::int32_t rowWidthOf(const UiItem& item) {
    if (item.itemWidth > 0) return item.itemWidth;
    // The list's width less its vertical scroll bar.
    return std::max<std::int32_t>(0, static_cast<std::int32_t>(item.rect.xMax - item.rect.xMin) - 16);
}

std::vector<std::string> cellsOf(const std::string& row) {
    std::vector<std::string> cells;
    std::size_t from = 0;
    while (true) {
        const auto tab = row.find('\t', from);
        cells.push_back(row.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
        if (tab == std::string::npos) break;
        from = tab + 1;
    }
    return cells;
}

const char* alignName(TextAlign a) {
    switch (a) {
        case TextAlign::Center: return "center";
        case TextAlign::Right: return "right";
        case TextAlign::Left: break;
    }
    return "left";
}

std::string colourText(std::uint32_t rgb) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFFu));
    return buf;
}

// A text on one line of the dump: quoted, with its line breaks and tabs shown.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '"') out += "\\\"";
        else if (c == '\\') out += "\\\\";
        else out += c;
    }
    return out + "\"";
}

bool hasRows(const UiItem& item) { return item.kind == "list" || item.kind == "popup" || !item.listItems.empty(); }

void dumpDialogItem(const UiItem& item, int depth, std::string& out) {
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    out += indent + std::to_string(item.id) + " " + item.kind + " " + quoted(item.text);
    if (!item.value.empty() && item.kind != "checkbox" && item.kind != "radio") out += " = " + quoted(item.value);
    if (!item.visible) out += " hidden";
    if (!item.enabled) out += " disabled";
    if (item.bold) out += " bold";
    if (item.fontSize == kSmallFontSize) out += " small";
    else if (item.fontSize != 0) out += " size " + std::to_string(item.fontSize);
    if (item.color) out += " " + colourText(*item.color);
    if (item.align != TextAlign::Left) out += std::string(" ") + alignName(item.align);
    if (item.multiLine) out += " multiline";
    if (item.kind == "checkbox" || item.kind == "radio") out += item.checked ? " checked" : " unchecked";
    if (item.group != 0) out += " group " + std::to_string(item.group);
    if (item.isDefault) out += " default";
    if (hasRows(item)) {
        out += " rows " + std::to_string(item.listItems.size());
        if (item.kind == "list") {
            out += " shown " + std::to_string(rowsShownBy(item)) + " from " + std::to_string(item.scroll);
            out += " width " + std::to_string(rowWidthOf(item));
        }
        out += " selected " + std::to_string(item.selected);
    }
    out += "\n";
    if (!item.tabs.empty()) {
        out += indent + "  columns";
        for (std::size_t i = 0; i < item.tabs.size(); ++i) {
            const TabColumn& t = item.tabs[i];
            out += (i ? " |" : "") + std::string(" ") + std::to_string(t.start) + "-" + std::to_string(t.end) + " " +
                   alignName(t.justify);
            if (t.truncateEnd) out += " truncate";
            if (t.separator) out += " separator";
        }
        out += "\n";
    }
    for (std::size_t r = 0; r < item.listItems.size(); ++r) {
        out += indent + "  " + std::to_string(r) + ":";
        const auto cells = cellsOf(item.listItems[r]);
        for (std::size_t c = 0; c < cells.size(); ++c) out += (c ? " | " : " ") + cells[c];
        out += "\n";
    }
    for (const UiItem& child : item.children) dumpDialogItem(child, depth + 1, out);
}

nlohmann::json dialogItemJson(const UiItem& item) {
    using nlohmann::json;
    json tabs = json::array();
    for (const TabColumn& t : item.tabs)
        tabs.push_back({{"start", t.start},
                        {"end", t.end},
                        {"justify", alignName(t.justify)},
                        {"truncate", t.truncateEnd},
                        {"separator", t.separator}});
    json rows = json::array();
    for (const std::string& row : item.listItems) rows.push_back(cellsOf(row));
    json children = json::array();
    for (const UiItem& c : item.children) children.push_back(dialogItemJson(c));
    // Member by member: an initializer list would build and copy a pair for each (the state of
    // the user interface writes every window's items on each look).
    json j = json::object();
    j["id"] = item.id;
    j["kind"] = item.kind;
    j["text"] = item.text;
    j["value"] = item.value;
    j["enabled"] = item.enabled;
    j["visible"] = item.visible;
    json& rect = j["rect"] = json::object();
    rect["x"] = item.rect.xMin;
    rect["y"] = item.rect.yMin;
    rect["width"] = item.rect.xMax - item.rect.xMin;
    rect["height"] = item.rect.yMax - item.rect.yMin;
    j["listItems"] = item.listItems;
    j["rows"] = std::move(rows);
    j["selected"] = item.selected;
    j["bold"] = item.bold;
    j["fontSize"] = item.fontSize;
    j["color"] = item.color ? json(colourText(*item.color)) : json(nullptr);
    j["align"] = alignName(item.align);
    j["checked"] = item.checked;
    j["group"] = item.group;
    j["multiLine"] = item.multiLine;
    j["isDefault"] = item.isDefault;
    j["tabs"] = std::move(tabs);
    j["children"] = std::move(children);
    if (item.kind == "list") {
        j["itemWidth"] = rowWidthOf(item);
        j["rowHeight"] = item.rowHeight > 0 ? item.rowHeight : 18;
        j["shownRows"] = rowsShownBy(item);
        j["scroll"] = item.scroll;
    }
    return j;
}

const char* typeName(WindowType t) {
    switch (t) {
        case WindowType::ModalDialog: return "modal";
        case WindowType::ModelessDialog: return "dialog";
        case WindowType::Palette: break;
    }
    return "palette";
}

}  // namespace

Code Windows::addItem(std::int32_t refId, UiItem item) {
    auto it = s_.win.windows.find(refId);
    if (it == s_.win.windows.end() || !it->second.window.created) return kErrBadIndex;
    auto& items = it->second.window.items;
    if (item.id == 0 || detail::findWindowItem(items, item.id)) return kErrNameUsed;
    items.push_back(std::move(item));
    if (items.back().kind == "radio" && items.back().checked) detail::keepRadioGroup(items, items.back());
    return kOk;
}

Code Windows::removeItem(std::int32_t refId, std::int32_t itemId) {
    auto it = s_.win.windows.find(refId);
    if (it == s_.win.windows.end()) return kErrBadIndex;
    UiWindow& w = it->second.window;
    if (!eraseDialogItem(w.items, itemId)) return kErrBadIndex;
    s_.win.browsers.erase({refId, itemId});
    s_.win.pictures.erase({refId, itemId});
    if (w.focus == itemId) {
        w.focus = 0;
        w.focusSelectsAll = false;
    }
    return kOk;
}

Code Windows::setFocus(std::int32_t refId, std::int32_t itemId, bool selectAll) {
    auto it = s_.win.windows.find(refId);
    if (it == s_.win.windows.end()) return kErrBadIndex;
    UiWindow& w = it->second.window;
    if (itemId != 0 && !detail::findWindowItem(w.items, itemId)) return kErrBadIndex;
    w.focus = itemId;
    w.focusSelectsAll = itemId != 0 && selectAll;
    return kOk;
}

Answer<std::int32_t> Windows::listItemWidth(std::int32_t refId, std::int32_t itemId) const {
    auto it = s_.win.windows.find(refId);
    if (it == s_.win.windows.end()) return std::unexpected(kErrBadIndex);
    const UiItem* item = detail::findWindowItem(it->second.window.items, itemId);
    if (!item) return std::unexpected(kErrBadIndex);
    return rowWidthOf(*item);
}

Answer<std::int32_t> Windows::visibleRows(std::int32_t refId, std::int32_t itemId) const {
    auto it = s_.win.windows.find(refId);
    if (it == s_.win.windows.end()) return std::unexpected(kErrBadIndex);
    const UiItem* item = detail::findWindowItem(it->second.window.items, itemId);
    if (!item) return std::unexpected(kErrBadIndex);
    return rowsShownBy(*item);
}

Code Windows::scrollList(std::int32_t refId, std::int32_t itemId, std::int32_t firstRow) {
    auto it = s_.win.windows.find(refId);
    if (it == s_.win.windows.end()) return kErrBadIndex;
    UiItem* item = detail::findWindowItem(it->second.window.items, itemId);
    if (!item) return kErrBadIndex;
    const std::int32_t rows = static_cast<std::int32_t>(item->listItems.size());
    const std::int32_t last = std::max<std::int32_t>(0, rows - rowsShownBy(*item));
    item->scroll = std::clamp<std::int32_t>(firstRow, 0, last);
    return kOk;
}

Answer<std::int32_t> Windows::radioChoice(std::int32_t refId, std::int32_t group) const {
    auto it = s_.win.windows.find(refId);
    if (it == s_.win.windows.end()) return std::unexpected(kErrBadIndex);
    std::int32_t chosen = 0;
    std::function<void(const std::vector<UiItem>&)> walk = [&](const std::vector<UiItem>& items) {
        for (const UiItem& i : items) {
            if (chosen == 0 && i.kind == "radio" && i.group == group && i.checked) chosen = i.id;
            walk(i.children);
        }
    };
    walk(it->second.window.items);
    return chosen;
}

Answer<bool> Windows::pressKey(std::int32_t refId, std::int32_t key) {
    auto it = s_.win.windows.find(refId);
    if (it == s_.win.windows.end()) return std::unexpected(kErrBadIndex);
    if (!s_.win.modals.empty() && s_.win.modals.back().refId != refId) return std::unexpected(kErrRefused);
    const UiWindow& w = it->second.window;
    if (!w.enabled) return std::unexpected(kErrRefused);
    if (w.hotKeysEnabled) {
        auto pos = key == 0 ? w.hotKeys.end() : std::find(w.hotKeys.begin(), w.hotKeys.end(), key);
        if (pos != w.hotKeys.end()) {
            const auto id = static_cast<std::int32_t>(pos - w.hotKeys.begin()) + 1;
            auto r = fire(UiEvent{refId, 0, "hotkey", std::to_string(id)});
            if (!r) return std::unexpected(r.error());
            return true;
        }
    }
    if (key == HotKey::Return || key == HotKey::Enter) {
        std::int32_t button = 0;
        std::function<void(const std::vector<UiItem>&)> walk = [&](const std::vector<UiItem>& items) {
            for (const UiItem& i : items) {
                if (button == 0 && i.isDefault && i.visible && i.enabled) button = i.id;
                walk(i.children);
            }
        };
        walk(w.items);
        if (button != 0) {
            auto r = fire(UiEvent{refId, button, "click", ""});
            if (!r) return std::unexpected(r.error());
            return true;
        }
    }
    return false;
}

Code Windows::enableIdle(std::int32_t refId, bool enabled) {
    auto it = s_.win.windows.find(refId);
    if (it == s_.win.windows.end()) return kErrBadIndex;
    it->second.window.idleEvents = enabled;
    return kOk;
}

Answer<std::int32_t> Windows::createModal(std::string title, std::int32_t width, std::int32_t height,
                                          std::vector<UiItem> items, UiEventHandler onEvent) {
    if (width < 0 || height < 0) return std::unexpected(kErrBadParameter);
    while (s_.win.windows.count(s_.win.nextModalId)) ++s_.win.nextModalId;
    UiWindow w;
    w.refId = s_.win.nextModalId++;
    w.title = std::move(title);
    w.type = WindowType::ModalDialog;
    w.width = width;
    w.height = height;
    w.items = std::move(items);
    w.created = true;
    w.hotKeysEnabled = true;
    const std::int32_t id = w.refId;
    if (Code c = registerWindow(std::move(w), std::move(onEvent))) return std::unexpected(c);
    return id;
}

Answer<ModalResult> Windows::runModal(std::int32_t refId) {
    auto call = s_.enter("windows.runModal", std::to_string(refId));
    if (call.refusal) return std::unexpected(call.refusal);
    auto it = s_.win.windows.find(refId);
    if (it == s_.win.windows.end() || it->second.window.type != WindowType::ModalDialog || !it->second.window.created) {
        call.done(kErrBadIndex);
        return std::unexpected(kErrBadIndex);
    }
    for (const auto& m : s_.win.modals)
        if (m.refId == refId) {
            call.done(kErrRefused);
            return std::unexpected(kErrRefused);
        }
    const std::string title = it->second.window.title;
    const std::int32_t before = s_.win.active;
    it->second.window.visible = true;
    s_.win.active = refId;
    const std::size_t level = s_.win.modals.size();
    s_.win.modals.push_back({refId, std::nullopt});
    auto closed = [this, level] { return s_.win.modals[level].result.has_value(); };
    auto note = [this, &title](std::string what) { s_.win.modalFaults.push_back("\"" + title + "\": " + std::move(what)); };
    auto idleTick = [this, refId, &closed] {
        s_.loopService.runPending();
        if (closed()) return;
        auto w = s_.win.windows.find(refId);
        if (w != s_.win.windows.end() && w->second.window.idleEvents) {
            auto r = fire(UiEvent{refId, 0, "idle", ""});
            if (!r) s_.handlerFailures.push_back(r.error());
        }
    };

    if (auto r = fire(UiEvent{refId, 0, "opened", ""}); !r) s_.handlerFailures.push_back(r.error());
    s_.loopService.runPending();

    std::vector<ModalStep> script;
    if (!s_.win.modalScripts.empty()) {
        script = std::move(s_.win.modalScripts.front());
        s_.win.modalScripts.pop_front();
    }
    for (std::size_t i = 0; i < script.size(); ++i) {
        if (closed()) {
            note("closed with " + std::to_string(script.size() - i) + " script steps left");
            break;
        }
        const ModalStep& step = script[i];
        std::string what;
        Code failed = kOk;
        switch (step.kind) {
            case ModalStep::Kind::Type: {
                what = "type into " + std::to_string(step.item);
                auto r = fire(UiEvent{refId, step.item, "change", step.text});
                if (!r) failed = r.error();
                break;
            }
            case ModalStep::Kind::Click: {
                what = "click " + std::to_string(step.item);
                auto r = fire(UiEvent{refId, step.item, "click", ""});
                if (!r) failed = r.error();
                break;
            }
            case ModalStep::Kind::Select: {
                what = "select row " + std::to_string(step.number) + " of " + std::to_string(step.item);
                auto r = fire(UiEvent{refId, step.item, "select", std::to_string(step.number)});
                if (!r) failed = r.error();
                break;
            }
            case ModalStep::Kind::Key: {
                what = "key " + std::to_string(step.number);
                auto r = pressKey(refId, step.number);
                if (!r) failed = r.error();
                else if (!*r) failed = kErrBadName;  // nothing took the key
                break;
            }
            case ModalStep::Kind::Idle:
                for (std::int32_t n = 0; n < step.number && !closed(); ++n) idleTick();
                break;
            case ModalStep::Kind::Look:
                if (step.look) step.look(refId);
                break;
        }
        if (failed) note("step " + std::to_string(i + 1) + " (" + what + "): " + std::string(codeName(failed)));
        s_.loopService.runPending();
    }

    if (!closed()) {
        if (s_.win.modalWaiter) {
            while (!closed()) {
                if (!s_.win.modalWaiter()) break;
                const std::size_t ran = s_.loopService.runPending();
                if (closed()) break;
                auto w = s_.win.windows.find(refId);
                if (w != s_.win.windows.end() && w->second.window.idleEvents) {
                    auto r = fire(UiEvent{refId, 0, "idle", ""});
                    if (!r) s_.handlerFailures.push_back(r.error());
                }
                if (ran == 0 && !closed()) {
                    std::unique_lock lock(s_.loopMutex);
                    s_.loopCv.wait_for(lock, std::chrono::milliseconds(kModalIdleMs), [this] { return !s_.tasks.empty(); });
                }
            }
        } else {
            note(script.empty() ? "opened without a script: cancelled" : "left open by its script: cancelled");
        }
    }

    const ModalResult result = s_.win.modals[level].result.value_or(ModalResult::Cancelled);
    s_.win.modals.erase(s_.win.modals.begin() + static_cast<std::ptrdiff_t>(level), s_.win.modals.end());
    if (auto w = s_.win.windows.find(refId); w != s_.win.windows.end()) w->second.window.visible = false;
    if (s_.win.active == refId) s_.win.active = before == 0 || s_.win.windows.count(before) ? before : 0;
    call.done(kOk);
    return result;
}

Code Windows::closeModal(std::int32_t refId, ModalResult result) {
    for (auto& m : s_.win.modals)
        if (m.refId == refId) {
            m.result = result;
            return kOk;
        }
    return kErrBadIndex;
}

std::vector<std::int32_t> Windows::openModals() const {
    std::vector<std::int32_t> out;
    for (const auto& m : s_.win.modals) out.push_back(m.refId);
    return out;
}

void Windows::scriptModal(std::vector<ModalStep> steps) { s_.win.modalScripts.push_back(std::move(steps)); }

std::size_t Windows::scriptedModalsPending() const { return s_.win.modalScripts.size(); }

std::vector<std::string> Windows::takeModalFaults() { return std::exchange(s_.win.modalFaults, {}); }

void Windows::setModalWaiter(std::function<bool()> keepWaiting) { s_.win.modalWaiter = std::move(keepWaiting); }

Answer<std::string> Windows::dump(std::int32_t refId) const {
    auto it = s_.win.windows.find(refId);
    if (it == s_.win.windows.end()) return std::unexpected(kErrBadIndex);
    const UiWindow& w = it->second.window;
    std::string out = "window " + std::to_string(w.refId) + " " + quoted(w.title) + " " + typeName(w.type) + " " +
                      std::to_string(w.width) + "x" + std::to_string(w.height);
    if (w.visible) out += " visible";
    if (!w.enabled) out += " disabled";
    if (s_.win.active == refId) out += " active";
    if (w.focus != 0) out += " focus " + std::to_string(w.focus) + (w.focusSelectsAll ? " select-all" : "");
    out += "\n";
    for (const UiItem& item : w.items) dumpDialogItem(item, 1, out);
    return out;
}

Answer<std::string> Windows::dumpJson(std::int32_t refId) const {
    auto it = s_.win.windows.find(refId);
    if (it == s_.win.windows.end()) return std::unexpected(kErrBadIndex);
    const UiWindow& w = it->second.window;
    nlohmann::json items = nlohmann::json::array();
    for (const UiItem& item : w.items) items.push_back(dialogItemJson(item));
    bool running = false;
    for (const auto& m : s_.win.modals) running = running || m.refId == refId;
    const nlohmann::json j = {{"refId", w.refId},
                              {"title", w.title},
                              {"type", typeName(w.type)},
                              {"visible", w.visible},
                              {"enabled", w.enabled},
                              {"active", s_.win.active == refId},
                              {"running", running},
                              {"width", w.width},
                              {"height", w.height},
                              {"focus", w.focus},
                              {"selectAll", w.focusSelectsAll},
                              {"hotKeys", w.hotKeysEnabled ? w.hotKeys : std::vector<std::int32_t>{}},
                              {"items", std::move(items)}};
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace QV::Host

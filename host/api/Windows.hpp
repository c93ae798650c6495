#pragma once
// The host's windows as data: palettes and dialogs as trees of items with ids, values and states,
// their events, the palette control messages, add-on menus and the host's own menu commands, and
// the browser control with its published JavaScript objects. Nothing is shown on a screen; tests
// (and the host program) read the state and fire the events a user would cause.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/Codes.hpp"
#include "api/Geometry.hpp"
#include "api/Guid.hpp"

namespace QV::Host {

namespace detail {
struct State;
}

enum class TextAlign : std::uint8_t { Left = 0, Center = 1, Right = 2 };

// One tab column of a list, in pixels from the row's left edge.
struct TabColumn {
    std::int32_t start = 0;
    std::int32_t end = 0;
    TextAlign justify = TextAlign::Left;
    bool truncateEnd = false;           // a text too long for the column ends in "…"
    bool separator = false;             // a line along the column's right edge
};

// The small font size of static texts, and the grey of secondary lines.
inline constexpr std::int32_t kSmallFontSize = 4;
inline constexpr std::uint32_t kGreyText = 0x777777;

struct UiItem {
    std::int32_t id = 0;
    std::string kind;                   // "button", "text", "edit", "list", "popup", "checkbox", "radio", "browser", "canvas" …
    std::string text;
    std::string value;
    bool enabled = true;
    bool visible = true;
    Box rect;                           // pixels in the window
    std::vector<std::string> listItems; // rows; in a list with tab columns a row's cells are separated by '\t'
    std::int32_t selected = -1;
    std::vector<UiItem> children;

    // How a text shows.
    bool bold = false;
    std::int32_t fontSize = 0;          // 0: the normal size; kSmallFontSize: the small one
    std::optional<std::uint32_t> color; // 0xRRGGBB, opaque; none: the system's text colour
    TextAlign align = TextAlign::Left;
    // "checkbox" and "radio": ticked or chosen. Radios of one non-zero group exclude each other;
    // disabling one keeps its state.
    bool checked = false;
    std::int32_t group = 0;
    bool multiLine = false;             // an "edit" of several lines ("\n" between them)
    bool isDefault = false;             // the button Return and Enter press when no hot key takes them
    // Lists: tab columns (none: one column), the row width (0: the list's width less the scroll
    // bar), the row height and the first visible row.
    std::vector<TabColumn> tabs;
    std::int32_t itemWidth = 0;
    std::int32_t rowHeight = 18;
    std::int32_t scroll = 0;
};

enum class WindowType : std::uint8_t { Palette = 0, ModelessDialog = 1, ModalDialog = 2 };

struct UiWindow {
    std::int32_t refId = 0;
    Guid guid;
    std::string title;
    WindowType type = WindowType::Palette;
    std::uint32_t flags = 0;
    bool visible = false;
    bool enabled = true;
    std::int32_t width = 0, height = 0;   // client size
    std::vector<UiItem> items;
    // The window object behind the registration: made by `createWindow`, gone after `destroyWindow`
    // (a registered window without one shows nothing).
    bool created = false;
    std::int32_t x = 0, y = 0;              // frame position on the screen
    std::int32_t frameExtraWidth = 0;       // frame size = client size + these
    std::int32_t frameExtraHeight = 0;
    bool docked = false;
    double scale = 1.0;                     // the window's scale factor
    bool noActivate = false;                // showing it leaves the active window alone
    std::vector<std::int32_t> hotKeys;      // registered keys, index + 1 is the id
    bool hotKeysEnabled = false;
    std::int32_t focus = 0;                 // the item with the keyboard focus (0: none)
    bool focusSelectsAll = false;           // its whole text is selected
    bool idleEvents = false;                // gets "idle" events while a modal dialog runs
};

// Key codes of the keys a window may take as hot keys besides characters.
namespace HotKey {
inline constexpr std::int32_t Return = -3;
inline constexpr std::int32_t Enter = -4;
inline constexpr std::int32_t Escape = -5;
}  // namespace HotKey

enum class ModalResult : std::uint8_t { Accepted = 0, Cancelled = 1 };

// One step of the script a test gives for the next modal dialog that opens: what a user does in
// it. Each step runs the loop's pending tasks after it.
struct ModalStep {
    enum class Kind : std::uint8_t { Type, Click, Select, Key, Idle, Look };
    Kind kind = Kind::Idle;
    std::int32_t item = 0;
    std::string text;                   // Type: the item's new value
    std::int32_t number = 1;            // Select: the row; Key: the key code; Idle: the ticks
    std::function<void(std::int32_t refId)> look;   // Look: called with the dialog's id

    static ModalStep type(std::int32_t item, std::string text) { return {Kind::Type, item, std::move(text), 0, {}}; }
    static ModalStep click(std::int32_t item) { return {Kind::Click, item, {}, 0, {}}; }
    static ModalStep select(std::int32_t item, std::int32_t row) { return {Kind::Select, item, {}, row, {}}; }
    static ModalStep key(std::int32_t code) { return {Kind::Key, 0, {}, code, {}}; }
    static ModalStep idle(std::int32_t ticks) { return {Kind::Idle, 0, {}, ticks, {}}; }
    static ModalStep inspect(std::function<void(std::int32_t)> fn) { return {Kind::Look, 0, {}, 0, std::move(fn)}; }
};

// One monitor: its whole rectangle and the part windows may use (without task bars).
struct Monitor {
    Box rect;
    Box work;
};

// One entry of a context menu that the add-on pops up; choosing it runs its action.
struct ContextMenuEntry {
    std::string label;
    bool separator = false;
    bool enabled = true;
    std::function<void()> action;
};

// Events of the window itself (item 0): "activate" (brought to the front), "opened" (a modal
// dialog starts), "idle" (a modal dialog with idle events waits), "close" (the frame's close box
// or a close request), "hotkey" (value: the key's id), "resize", "open" …; of items: "click",
// "change" (value: the new value), "tooltip" …
struct UiEvent {
    std::int32_t window = 0;
    std::int32_t item = 0;              // 0: the window itself
    std::string kind;
    std::string value;
};

// Palette control messages.
namespace PaletteMessage {
inline constexpr std::int32_t Close = 1;
inline constexpr std::int32_t BeginHide = 2;
inline constexpr std::int32_t EndHide = 3;
inline constexpr std::int32_t BeginDisable = 4;
inline constexpr std::int32_t EndDisable = 5;
inline constexpr std::int32_t Open = 6;
inline constexpr std::int32_t IsVisible = 7;
}  // namespace PaletteMessage

// The answer a handler writes for an event or a message (a tooltip text, an accept flag …).
struct UiReply {
    bool flag = false;
    std::string text;
};
using UiEventHandler = std::function<Code(const UiEvent&, UiReply&)>;
using PaletteHandler = std::function<Code(std::int32_t message, UiReply&)>;

// The reference number of a window: the 32-bit wrap-around sum of the GUID's four
// little-endian 32-bit words as the host lays the GUID out in memory.
std::int32_t refIdOf(const Guid& guid);

struct MenuEntry {
    std::string text;
    bool separator = false;
    std::array<std::int32_t, 3> command{};   // the host command key
    bool enabled = true;
    bool checked = false;
    std::vector<MenuEntry> submenu;
};

struct HostMenu {
    std::string title;
    std::vector<MenuEntry> items;
};

struct CommandDescriptor {
    std::string text;
    std::string category;
    std::string description;
    bool enabled = true;
    bool checked = false;
    bool visible = true;
};

// One entry of the host's command table; a key may come with an empty descriptor.
struct CommandTableEntry {
    std::array<std::int32_t, 3> key{};
    std::optional<CommandDescriptor> descriptor;
};

// One palette of the host's Window menu.
struct WindowMenuEntry {
    std::int32_t refId = 0;
    std::string title;
    bool visible = false;               // made and shown
};

using MenuHandler = std::function<Code(std::int32_t resourceId, std::int32_t item)>;
using JsFunction = std::function<std::string(const std::string& argument)>;

class Windows {
public:
    explicit Windows(detail::State& s) : s_(s) {}

    // Windows. A window is registered once by its reference id (kErrNameUsed when taken).
    Code registerWindow(UiWindow window, UiEventHandler onEvent, PaletteHandler onMessage = {});
    Code unregisterWindow(std::int32_t refId);
    Answer<UiWindow> window(std::int32_t refId) const;
    std::vector<std::int32_t> windows() const;               // registration order
    Code show(std::int32_t refId, bool visible);
    Code setItem(std::int32_t refId, const UiItem& item);      // replaces the item of that id
    Answer<UiItem> item(std::int32_t refId, std::int32_t itemId) const;
    // Items of a window after it was made: appended at the top level (kErrNameUsed when the id
    // is taken), or removed wherever they are (with their pages and pictures).
    Code addItem(std::int32_t refId, UiItem item);
    Code removeItem(std::int32_t refId, std::int32_t itemId);
    // The keyboard focus; `selectAll` selects the item's whole text. 0 takes the focus away.
    Code setFocus(std::int32_t refId, std::int32_t itemId, bool selectAll = false);
    // The width of a list's rows as the list reports it (see `UiItem::itemWidth`).
    Answer<std::int32_t> listItemWidth(std::int32_t refId, std::int32_t itemId) const;
    // How many rows a list shows at once (its height over the row height, at least 1).
    Answer<std::int32_t> visibleRows(std::int32_t refId, std::int32_t itemId) const;
    // Scrolls a list to show `firstRow` at its top, clamped to the rows there are.
    Code scrollList(std::int32_t refId, std::int32_t itemId, std::int32_t firstRow);
    // The chosen radio of a group, 0 when none is.
    Answer<std::int32_t> radioChoice(std::int32_t refId, std::int32_t group) const;
    // A key the user presses in a window: a registered hot key (while hot keys are enabled) fires
    // "hotkey"; else Return and Enter click the default button when it is shown and enabled.
    // Answers whether anything happened; kErrRefused for a window behind a modal dialog.
    Answer<bool> pressKey(std::int32_t refId, std::int32_t key);
    Code enableIdle(std::int32_t refId, bool enabled);

    // Modal dialogs. `createModal` registers a dialog window with an id of the host's (hot keys
    // enabled); it is dropped with `unregisterWindow` after `runModal`. `runModal` shows it, fires
    // "opened" and runs a nested loop until the add-on calls `closeModal`: first the next queued
    // script, then, when the host program waits for a user (`setModalWaiter`), the loop's tasks
    // with idle events between them; without a waiter a dialog its script left open is cancelled
    // and noted in `modalFaults`. While a dialog runs, other windows take no events. The frame's
    // close box ("close" on the dialog) cancels it once its handler has seen the request, unless
    // the handler closed it itself.
    Answer<std::int32_t> createModal(std::string title, std::int32_t width, std::int32_t height,
                                     std::vector<UiItem> items, UiEventHandler onEvent);
    Answer<ModalResult> runModal(std::int32_t refId);
    // kErrBadIndex when the dialog is not running.
    Code closeModal(std::int32_t refId, ModalResult result);
    // The running dialogs, the innermost last.
    std::vector<std::int32_t> openModals() const;
    // Queues the script of the next dialog that opens (one script per dialog, in order).
    void scriptModal(std::vector<ModalStep> steps);
    std::size_t scriptedModalsPending() const;
    // Script steps that failed and dialogs left open, as lines of text; cleared by the call.
    std::vector<std::string> takeModalFaults();
    // The host program: whether to keep waiting for the user (false cancels the dialog).
    void setModalWaiter(std::function<bool()> keepWaiting);
    // How long the waiting loop sleeps when nothing is pending, between idle events.
    static constexpr std::int32_t kModalIdleMs = 20;

    // Every item of a window as the user would see it: text, value, visibility, enabled state,
    // style, rows and columns. The text form is for tests to compare; the JSON (an object with
    // the window's fields and its "items") is what the browser shell reads.
    Answer<std::string> dump(std::int32_t refId) const;
    Answer<std::string> dumpJson(std::int32_t refId) const;

    // The window object of a registered window: title, client size and items replace the
    // registration's; `onEvent`, when given, replaces its event handler. kErrBadIndex when the
    // window is not registered.
    Code createWindow(std::int32_t refId, std::string title, std::int32_t width, std::int32_t height,
                      std::vector<UiItem> items, UiEventHandler onEvent = {});
    // Drops the window object (items, browser pages); the registration stays.
    Code destroyWindow(std::int32_t refId);
    Code setClientSize(std::int32_t refId, std::int32_t width, std::int32_t height);
    // The title of a window, as a palette sets it again in the interface's language.
    Code setTitle(std::int32_t refId, std::string title);
    Code moveFrame(std::int32_t refId, std::int32_t x, std::int32_t y);
    // The frame: its position and the client size plus the frame's extra size.
    Answer<Box> frameRect(std::int32_t refId) const;
    // An item's rectangle on the screen (frame position + item rectangle).
    Answer<Box> itemScreenRect(std::int32_t refId, std::int32_t itemId) const;
    Code setEnabled(std::int32_t refId, bool enabled);
    // What the user or the test arranges: docking and scale of a window.
    Code setDocked(std::int32_t refId, bool docked);
    Code setScale(std::int32_t refId, double scale);
    Code setNoActivate(std::int32_t refId, bool noActivate);
    // Hot keys of a window: answers the key's id (1-based); pressing it fires a "hotkey" event
    // whose value is the id, when the window's hot keys are enabled.
    Answer<std::int32_t> registerHotKey(std::int32_t refId, std::int32_t key);
    // Frees a key's id (its slot in `hotKeys` reads 0 from then on); kErrBadIndex for an unknown one.
    Code unregisterHotKey(std::int32_t refId, std::int32_t keyId);
    Code enableHotKeys(std::int32_t refId, bool enabled);

    // The screen. One 1920 × 1080 monitor (work area 1920 × 1040) until a test sets others.
    void setMonitors(std::vector<Monitor> monitors);
    std::vector<Monitor> monitors() const;
    // The monitor holding the largest part of the rectangle, else the nearest one.
    Monitor monitorOf(const Box& rect) const;
    // The mouse cursor on the screen; none when the system cannot tell.
    void setCursor(std::optional<Coord> position);
    std::optional<Coord> cursor() const;
    // The host's main frame window ("DGFrameWindow"), none when it is not on the screen.
    void setHostFrame(std::optional<Box> rect);
    std::optional<Box> hostFrame() const;
    // The active window: 0 for the host's frame, else a window's reference id. Showing a window
    // activates it unless it is marked no-activate.
    std::int32_t activeWindow() const;
    // Brings a window to the front; when it was not the active one its handler gets "activate".
    Code activate(std::int32_t refId);

    // Context menus: the entries are recorded; a choice scripted before runs its action at once.
    Code popUpContextMenu(std::int32_t refId, std::vector<ContextMenuEntry> entries, Coord at);
    void scriptContextMenuChoice(std::optional<std::int32_t> index);
    std::vector<std::string> lastContextMenu() const;   // labels, "-" for separators

    // What a user does: an event on a window or item, answered by the add-on's handler.
    Answer<UiReply> fire(const UiEvent& event);
    // A palette control message as the host sends it.
    Answer<UiReply> sendPaletteMessage(std::int32_t refId, std::int32_t message);

    // The host's Window menu: the palettes registered under a title, in registration order, each
    // by the title its window shows (the registration's while the window has none, as a toolbar's
    // frame has none). A palette registered without a title is not listed: its add-on has no way
    // to open it.
    std::vector<WindowMenuEntry> windowMenu() const;
    // The user chooses a palette of the Window menu: its owner is asked to open it, first by
    // "open" on the window with the start route "#/home" (how a palette that shows pages opens at
    // a route), and when it does not take that, by the palette's open message. Answers whether the
    // palette shows afterwards; kErrBadIndex for a window the menu does not list, kErrRefused while
    // a modal dialog runs.
    Answer<bool> openFromWindowMenu(std::int32_t refId);

    // Add-on menus: a resource id with its texts (menu name, then item texts).
    Code registerMenu(std::int32_t resourceId, std::vector<std::string> texts, MenuHandler handler);
    Answer<std::string> menuItemText(std::int32_t resourceId, std::int32_t item) const;
    Code setMenuItemText(std::int32_t resourceId, std::int32_t item, std::string text);
    Answer<std::uint32_t> menuItemFlags(std::int32_t resourceId, std::int32_t item) const;   // 2: ticked
    Code setMenuItemFlags(std::int32_t resourceId, std::int32_t item, std::uint32_t flags);
    // A user picks the item: the handler runs from the event loop.
    Code chooseMenuItem(std::int32_t resourceId, std::int32_t item);
    // Sets (or replaces) the handler of a registered menu; kErrBadIndex for an unknown menu.
    Code installMenuHandler(std::int32_t resourceId, MenuHandler handler);
    // Drops a menu and its handler, as the host does for an add-on it unloads.
    Code unregisterMenu(std::int32_t resourceId);
    // The registered add-on menus, ascending.
    std::vector<std::int32_t> menus() const;

    // The host's own menus and commands.
    void setHostMenus(std::vector<HostMenu> menus);
    std::vector<HostMenu> hostMenus() const;
    Answer<CommandDescriptor> command(const std::array<std::int32_t, 3>& key) const;
    // Accepted when the command exists and is enabled; it "runs" later (recorded when the loop runs).
    Answer<bool> postCommand(const std::array<std::int32_t, 3>& key, std::int32_t parameter);
    std::vector<std::array<std::int32_t, 3>> commandsRun() const;
    // Commands the host knows besides those of its menus (tool and hidden commands …), in order.
    void setOtherCommands(std::vector<CommandTableEntry> commands);
    // The whole command table: the menu commands (menu-bar order, depth first, each key once),
    // then the other commands whose keys no menu holds. `command` and `postCommand` find both.
    std::vector<CommandTableEntry> commandTable() const;

    // The browser control of a window item.
    Code loadUrl(std::int32_t refId, std::int32_t itemId, std::string url);
    Answer<std::string> url(std::int32_t refId, std::int32_t itemId) const;
    // A page given as its text (no address); `url` then answers an empty text.
    Code loadHtml(std::int32_t refId, std::int32_t itemId, std::string html);
    Answer<std::string> html(std::int32_t refId, std::int32_t itemId) const;
    // Counts the loads of the control, so that a viewer notices a reload of the same address.
    std::uint64_t pageLoads(std::int32_t refId, std::int32_t itemId) const;
    // Fire and forget: the script is recorded for the page; nothing waits for it.
    Code executeScript(std::int32_t refId, std::int32_t itemId, std::string script);
    std::vector<std::string> scripts(std::int32_t refId, std::int32_t itemId) const;
    Code registerJsObject(std::int32_t refId, std::int32_t itemId, std::string name,
                          std::map<std::string, JsFunction> functions);
    // The functions of a published object, ascending.
    Answer<std::vector<std::string>> jsFunctionNames(std::int32_t refId, std::int32_t itemId,
                                                     const std::string& object) const;
    // What the page does: calls a published function with one text argument.
    Answer<std::string> callJs(std::int32_t refId, std::int32_t itemId, const std::string& object,
                               const std::string& function, const std::string& argument);

    // The picture of a canvas item as its owner last painted it (PNG bytes), for a viewer that
    // shows the window elsewhere. It goes with the window object. kErrBadIndex for an unknown
    // window or item, kErrBadParameter for no bytes.
    Code setItemPicture(std::int32_t refId, std::int32_t itemId, std::vector<std::uint8_t> png);
    // kErrBadIndex when the item has no picture.
    Answer<std::vector<std::uint8_t>> itemPicture(std::int32_t refId, std::int32_t itemId) const;
    // Grows with every picture of any item, so that a viewer notices a new one, even of a window
    // made anew; 0 while the item has none.
    std::uint64_t pictureNumber(std::int32_t refId, std::int32_t itemId) const;

private:
    detail::State& s_;
};

}  // namespace QV::Host

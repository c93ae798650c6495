#pragma once
// What the user interface answers, once the server has checked the request's host, origin and
// secret. Runs on the host's main thread: it reads and drives the stand-in's windows.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace QV::Host {
class Host;
class Windows;
struct AlertRequest;
}  // namespace QV::Host

namespace QV::Host::detail {

struct Chooser;  // web/detail/ChooserRoutes.hpp

struct WebRequest {
    std::string method;  // "GET", "POST" …
    std::string path;    // after "/<secret>": "/", "/state", "/pane/<ref>/<item>/index.html",
                         // "/canvas/<ref>/<item>.png" …
    std::string query;   // after '?', without it
    std::string body;
};

struct WebReply {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    std::string allow;  // for 405
    std::string next;   // the event stream's query for its next look ("/feed")
};

// The shell's own state on the main thread, and what it needs from the program around it.
struct ShellContext {
    struct Alert {
        std::uint64_t id = 0;
        std::string heading;
        std::string text;
        std::string button;
        std::optional<std::int32_t> answer;
    };
    std::function<void()> quit;             // File > Quit ends the program
    bool askToSave = true;                  // File > Quit with unsaved changes asks first
    std::function<bool()> stopRequested;    // the program is ending: open alerts give up
    std::vector<Alert*> alerts;             // the alerts on the screen, innermost last
    std::uint64_t nextAlert = 1;
    std::vector<Chooser*> choosers;         // the folder and file choosers open, innermost last
    std::uint64_t nextChooser = 1;
    // Each window of the state as last written, with what it was written from (the host's dump
    // and the served parts added to it): a window unchanged since is not parsed and written again.
    struct StateWindow {
        std::string dumped;
        std::vector<std::pair<std::int32_t, bool>> servedItems;  // item, browser (else canvas)
        std::string served;
        std::string text;
    };
    std::map<std::int32_t, StateWindow> stateWindows;
    // The whole state as last written, and the loop's task that wrote it: a task that comes
    // right after it (requests queued together) answers the same text without looking again.
    std::string stateText;
    std::uint64_t stateTask = 0;
};

// Files larger than this are not served as pages.
inline constexpr std::uintmax_t kMaxPageBytes = 32u * 1024u * 1024u;

WebReply answerWebRequest(Host& host, std::string_view secret, ShellContext& shell, const WebRequest& request);

// Shows an alert in the shell and runs the host's event loop until the user answers it (the
// button's number), the program ends or `abandoned` says so (then 1).
std::int32_t presentAlert(Host& host, ShellContext& shell, const AlertRequest& alert, const std::function<bool()>& abandoned);

inline constexpr const char* kPageObjectName = "QV";

// The names of the functions published on the page object "QV" of a browser item, ascending;
// none published (no page object yet) is an empty list.
std::vector<std::string> publishedNames(const Windows& windows, std::int32_t refId, std::int32_t itemId);

// The shell page (menus, windows and their pages).
std::string_view shellPage();
// The shell's scripts and style sheet by file name ("plan.js"), with their media type; nullopt
// for any other name.
struct ShellAsset {
    std::string_view mediaType;
    std::string_view text;
};
std::optional<ShellAsset> shellAsset(std::string_view name);

}  // namespace QV::Host::detail

#pragma once
// The host's folder and file choosers in the shell: a modal window over the page with the folder
// tree of this machine, a typed path, the file chooser's filters, OK and Cancel. While one is
// open the host's loop runs on inside it (as a modal window's does), and the shell reads the
// folders it shows through "/chooser/list": names and kinds of one folder's entries, for an
// absolute path, and only while a chooser is open. Runs on the host's main thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "api/Ui.hpp"
#include "web/detail/WebUiRoutes.hpp"

namespace QV::Host::detail {

struct Chooser {
    std::uint64_t id = 0;
    ChooserRequest request;
    std::string start;  // the folder shown first
    bool answered = false;
    std::optional<std::string> path;  // the answer; nullopt when cancelled
};

// Shows the chooser in the shell and runs the host's event loop until the user answers it, the
// program ends or `abandoned` says so (then cancelled).
std::optional<std::string> presentChooser(Host& host, ShellContext& shell, const ChooserRequest& request,
                                          const std::function<bool()>& abandoned);

// The open choosers as the shell's document carries them, innermost last.
std::string choosersJson(const ShellContext& shell);

// "/chooser/…" requests: nullopt when the path is not one of them.
std::optional<WebReply> answerChooserRequest(ShellContext& shell, const WebRequest& request,
                                             const std::vector<std::string>& parts);

// The most entries one listing carries; a larger folder is cut there and says so.
inline constexpr std::size_t kMaxListedEntries = 5000;

}  // namespace QV::Host::detail

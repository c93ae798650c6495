#pragma once
// The floor plan of the shell: the open project's elements as the shell draws them, what changed
// since the shell last looked, and the edits the shell makes through the host's own operations
// (selection, undo steps, undo and redo, save). Runs on the host's main thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "web/detail/WebUiRoutes.hpp"

namespace QV::Host {
class Host;
}

namespace QV::Host::detail {

// "/plan/…" requests: nullopt when the path is not one of them.
std::optional<WebReply> answerPlanRequest(Host& host, ShellContext& shell, const WebRequest& request,
                                          const std::vector<std::string>& parts);

// Where a follower of the model and of the shell's state stands.
struct FeedCursor {
    std::uint64_t revision = 0;   // Elements::changesSince
    std::uint64_t state = 0;      // hash of the windows' state text
    std::uint64_t document = 0;   // hash of the title, undo and selection text
};
std::optional<FeedCursor> parseFeedCursor(std::string_view query);
std::string feedQuery(const FeedCursor& cursor);

// What changed since `cursor` as one JSON text (empty when nothing did), and the cursor after it.
// `stateText` is the windows' state as /state answers it.
WebReply planFeed(Host& host, const ShellContext& shell, const FeedCursor& cursor, const std::string& stateText);

}  // namespace QV::Host::detail

#pragma once
// The command layer of the JSON interface, apart from HTTP: one request body in, one answer body out.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace QV::Host {
class Host;
}

namespace QV::Host::detail {

// Deeper requests are refused before anything walks them recursively.
inline constexpr std::size_t kMaxJsonDepth = 512;

// Answers `{"succeeded":true,"result":…}` or `{"succeeded":false,"error":{"code","message"}}`;
// never throws. Add-on commands run through the host's event loop, so a main-thread command
// blocks the calling thread until the loop runs it.
std::string answerJsonCommand(Host& host, std::string_view body);

// How one request is answered, found without running anything: at once (the host's own
// commands and every refusal), or by `run` on a thread that may wait (an add-on command run on
// the calling thread) or on the host's main thread (an add-on command run there, a read of the
// model). `run` answers the body as `answerJsonCommand` would and never throws.
struct JsonCommandPlan {
    enum class Where : std::uint8_t { Now, CallingThread, MainThread };
    Where where = Where::Now;
    std::string answer;
    std::function<std::string()> run;
};
JsonCommandPlan planJsonCommand(Host& host, std::string_view body);

// Whether arrays and objects nest deeper than `limit` (strings are skipped, brackets in them
// do not count). Linear, no recursion.
bool nestsDeeperThan(std::string_view json, std::size_t limit);

}  // namespace QV::Host::detail

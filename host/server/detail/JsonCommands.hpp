#pragma once
// The command layer of the JSON interface, apart from HTTP: one request body in, one answer body out.

#include <cstddef>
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

// Whether arrays and objects nest deeper than `limit` (strings are skipped, brackets in them
// do not count). Linear, no recursion.
bool nestsDeeperThan(std::string_view json, std::size_t limit);

}  // namespace QV::Host::detail

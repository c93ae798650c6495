#pragma once
// What the host program's servers (the JSON command interface and the user interface) allow the
// clients on this machine: how many connections at once and how long one may take.
//
// A connection beyond the limit takes the place of the one that has waited longest for its next
// request (a kept-alive connection is closed as an idle one is; one that never sent a request, or
// sent part of one, is answered 503 first). When every connection is busy with a request, the new
// one is answered 503 and closed. So a client that opens many connections and sends nothing holds
// at most the limit, and the others are still served.

#include <chrono>
#include <cstddef>
#include <string_view>

namespace QV::Host {

struct ConnectionLimits {
    // Open connections at once; each may hold one request body (16 MiB at most for JSON commands).
    std::size_t maxConnections = 32;
    // Reading one request (a client that sends its header slowly is closed when it is over),
    // writing one answer, and a kept-alive connection's wait for its next request.
    std::chrono::milliseconds ioTimeout{std::chrono::seconds(30)};
};

// The answer of a connection refused for the limit; it closes the connection.
inline constexpr std::string_view kTooManyConnections =
    "HTTP/1.1 503 Service Unavailable\r\n"
    "Content-Type: text/plain; charset=utf-8\r\n"
    "Retry-After: 1\r\n"
    "Connection: close\r\n"
    "Content-Length: 57\r\n"
    "\r\n"
    "too many open connections to this server; try again soon\n";
static_assert(kTooManyConnections.size() - kTooManyConnections.find("\r\n\r\n") - 4 == 57);

}  // namespace QV::Host

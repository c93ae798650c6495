#pragma once
// The host program's JSON command interface: Archicad's HTTP protocol (`POST /` with
// {"command","parameters"}) on 127.0.0.1 only, on the first free port of a range.
//
// Browsers cannot drive it: a request whose Origin is anything but this server's own
// (http://127.0.0.1:<port> or http://localhost:<port>) is refused with 403, "null" included, and so
// is a Host header naming another machine (DNS rebinding).
//
// Add-on commands run through the host's event loop; a main-thread command waits, on a server
// thread, for the loop to run it. `stop()` joins every server thread: called on the host's main
// thread it drives the loop meanwhile, so that a waiting command cannot hold it up; called on any
// other thread it needs the main thread to keep driving the loop.
//
// How many connections it keeps open and how long it waits for a client: ConnectionLimits.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "server/ConnectionLimits.hpp"

namespace QV::Host {

class Host;

class JsonCommandServer {
public:
    static constexpr std::uint16_t kFirstPort = 19723;
    static constexpr std::uint16_t kPortCount = 10;

    explicit JsonCommandServer(Host& host, std::uint16_t firstPort = kFirstPort, std::uint16_t portCount = kPortCount,
                               ConnectionLimits limits = {});
    ~JsonCommandServer();
    JsonCommandServer(const JsonCommandServer&) = delete;
    JsonCommandServer& operator=(const JsonCommandServer&) = delete;

    // Binds the first free port of the range and starts serving; answers the port, or why no
    // port could be bound. A running server answers its port again.
    std::expected<std::uint16_t, std::string> start();
    void stop();
    // The bound port, 0 while stopped.
    std::uint16_t port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace QV::Host

#pragma once
// The host program's user interface in a browser, on 127.0.0.1 only: the add-on's menus, its
// windows drawn from their item trees (a canvas as the picture its owner last painted, with the
// pointer sent back as mouse events), and the pages of its browser items with their `window.QV`.
//
// Every address starts with a secret made for this server from the system's random source:
// `http://127.0.0.1:<port>/<secret>/`; a request without it answers 404. The pages are served
// from here, so the only Origin a request may carry is this server's own; any other ("null"
// included) is refused with 403, and so is a Host header that does not name this server.
//
// A page's call of a `window.QV` function and everything else that reads or drives the host runs
// on the host's main thread: the request waits on a server thread while the host's event loop
// runs it. The main thread never waits for the browser. `stop()` may be called on any thread.
//
// The shell is the host's window: the floor plan of the open project, the add-on's toolbar and
// palettes, the Window and File menus. "/events" is one Server-Sent Event stream per shell page
// with what changed in the model and in the windows. While it runs, the server shows the add-on's
// alerts and the host's folder and file choosers in the shell as modal windows (a nested run of
// the host's loop until the user answers).
//
// How many connections it keeps open and how long it waits for a client: ConnectionLimits (an
// event stream is never closed to make room).

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "server/ConnectionLimits.hpp"

namespace QV::Host {

class Host;

class WebUiServer {
public:
    static constexpr std::uint16_t kFirstPort = 19740;
    static constexpr std::uint16_t kPortCount = 10;

    // Throws std::runtime_error when the system gives no random bytes for the secret.
    explicit WebUiServer(Host& host, std::uint16_t firstPort = kFirstPort, std::uint16_t portCount = kPortCount,
                         ConnectionLimits limits = {});
    ~WebUiServer();
    WebUiServer(const WebUiServer&) = delete;
    WebUiServer& operator=(const WebUiServer&) = delete;

    // What the shell's File > Quit does, and how an alert shown in the shell learns that the
    // program is ending; with `askToSave` false, File > Quit leaves unsaved changes without asking.
    // Set before `start`, on the main thread.
    void setProgramHooks(std::function<void()> quit, std::function<bool()> stopRequested, bool askToSave = true);

    // Binds the first free port of the range and starts serving; answers the port, or why no
    // port could be bound. A running server answers its port again.
    std::expected<std::uint16_t, std::string> start();
    void stop();
    // The bound port, 0 while stopped.
    std::uint16_t port() const;
    // 32 lowercase hexadecimal digits, fixed for the server's life.
    const std::string& secret() const;
    // "http://127.0.0.1:<port>/<secret>/", empty while stopped.
    std::string address() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace QV::Host

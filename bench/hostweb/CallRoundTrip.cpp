// Round trip of one page call through the user interface, without a browser: an HTTP POST on a
// kept-alive loopback connection, the hop to the host's main thread, the published function and
// the reply text back.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <thread>

#include "api/Host.hpp"
#include "web/WebUiServer.hpp"

namespace {

using namespace QV::Host;

constexpr std::int32_t kWindow = 4711;
constexpr std::int32_t kBrowser = 1;

class Client {
public:
    explicit Client(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ok_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~Client() { ::close(fd_); }
    bool ok() const { return ok_; }

    // Sends one request and reads its answer; answers the body's size, 0 on failure.
    std::size_t call(const std::string& request) {
        if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) return 0;
        buffer_.clear();
        std::size_t headEnd = std::string::npos, length = 0;
        char chunk[16384];
        for (;;) {
            auto n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) return 0;
            buffer_.append(chunk, static_cast<std::size_t>(n));
            if (headEnd == std::string::npos && (headEnd = buffer_.find("\r\n\r\n")) != std::string::npos) {
                if (buffer_.compare(9, 3, "200") != 0) return 0;
                auto cl = buffer_.find("Content-Length: ");
                if (cl == std::string::npos || cl > headEnd) return 0;
                length = std::stoul(buffer_.substr(cl + 16));
            }
            if (headEnd != std::string::npos && buffer_.size() >= headEnd + 4 + length) return length;
        }
    }

private:
    int fd_;
    bool ok_ = false;
    std::string buffer_;
};

// A host whose main thread is a thread of its own that keeps driving the loop, as the host
// program's does, with one palette whose page object has a function that echoes its argument.
struct Served {
    std::unique_ptr<Host> host;
    std::unique_ptr<WebUiServer> server;
    std::thread loop;
    std::atomic<bool> running{true};
    std::uint16_t port = 0;

    Served() {
        std::atomic<bool> ready{false};
        loop = std::thread([&] {
            host = std::make_unique<Host>();
            UiWindow w;
            w.refId = kWindow;
            UiItem browser;
            browser.id = kBrowser;
            browser.kind = "browser";
            w.items.push_back(browser);
            (void)host->windows().registerWindow(w, {});
            (void)host->windows().loadUrl(kWindow, kBrowser, "file:///nowhere/ui/index.html?surface=attributes#/home");
            (void)host->windows().registerJsObject(
                kWindow, kBrowser, "QV",
                {{"ecou", [](const std::string& a) { return R"({"data":)" + a + R"(,"ok":true})"; }}});
            ready = true;
            while (running) {
                if (host->loop().runPending() == 0) std::this_thread::yield();
            }
        });
        while (!ready) std::this_thread::yield();
        server = std::make_unique<WebUiServer>(*host, 29740, 100);
        if (auto p = server->start()) port = *p;
    }
    ~Served() {
        server->stop();
        running = false;
        loop.join();
    }

    std::string call(const std::string& argument) const {
        return "POST /" + server->secret() + "/pane/" + std::to_string(kWindow) + "/" + std::to_string(kBrowser) +
               "/call/ecou HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nOrigin: http://127.0.0.1:" +
               std::to_string(port) + "\r\nContent-Type: text/plain;charset=UTF-8\r\nContent-Length: " +
               std::to_string(argument.size()) + "\r\n\r\n" + argument;
    }
};

void BM_PageCall(benchmark::State& state) {
    static Served served;
    if (served.port == 0) return state.SkipWithError("no free port");
    Client client(served.port);
    if (!client.ok()) return state.SkipWithError("cannot connect");
    const std::string request = served.call(std::string(R"({"text":")") + std::string(static_cast<std::size_t>(state.range(0)), 'a') + "\"}");
    for (auto _ : state) {
        if (client.call(request) == 0) return state.SkipWithError("no answer");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(request.size()));
}

}  // namespace

// A small request and one the size of a zone's geometry.
BENCHMARK(BM_PageCall)->Arg(16)->Arg(64 * 1024)->UseRealTime();

// The host program's two servers under load: 64 kept-alive loopback connections sending 20,000
// requests in all, each figure a throughput ratio against a bare Boost.Beast echo server driven
// the same way in the same run ("throughput_vs_echo": requests a second of ours over the echo
// server's; the echo server has one I/O thread, as ours do; ours allow the 64 connections):
// - the JSON command interface: API.IsAlive, an add-on command run on the calling thread and one
//   run on the main thread, in turn;
// - the user interface: a page's call of a `window.QV` function and the shell's state, in turn.
// The host's main thread is a thread of its own that drives the loop and sleeps while it is
// empty, as the program's does. "failed" must be 0.
// - quorvia-host itself, with the add-on of the build tree: half the connections on each server
//   (as many as each allows), JSON commands answered by the server and by the add-on on the
//   calling and on the main thread, page calls and the shell's state.

#include <arpa/inet.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "api/Host.hpp"
#include "server/JsonCommandServer.hpp"
#include "web/WebUiServer.hpp"

namespace {

using namespace QV::Host;
namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

constexpr int kConnections = 64;
constexpr int kRequests = 20'000;
constexpr std::int32_t kWindow = 4713;

// The baseline: HTTP/1.1 on one I/O thread, each request answered with its own body.
class EchoServer {
public:
    EchoServer() : acceptor_(ioc_, tcp::endpoint(net::ip::address_v4::loopback(), 0)) {
        accept();
        thread_ = std::thread([this] { ioc_.run(); });
    }
    ~EchoServer() {
        ioc_.stop();
        thread_.join();
    }
    std::uint16_t port() const { return acceptor_.local_endpoint().port(); }

private:
    struct Session : std::enable_shared_from_this<Session> {
        explicit Session(tcp::socket s) : stream(std::move(s)) {}
        beast::tcp_stream stream;
        beast::flat_buffer buffer;
        http::request<http::string_body> request;
        http::response<http::string_body> response;

        void read() {
            request = {};
            http::async_read(stream, buffer, request, [self = shared_from_this()](beast::error_code ec, std::size_t) {
                if (ec) return;
                self->response = http::response<http::string_body>(http::status::ok, self->request.version());
                self->response.set(http::field::content_type, "text/plain; charset=utf-8");
                self->response.body() = std::move(self->request.body());
                self->response.keep_alive(self->request.keep_alive());
                self->response.prepare_payload();
                http::async_write(self->stream, self->response, [self](beast::error_code wec, std::size_t) {
                    if (!wec) self->read();
                });
            });
        }
    };

    void accept() {
        acceptor_.async_accept([this](beast::error_code ec, tcp::socket s) {
            if (ec) return;
            std::make_shared<Session>(std::move(s))->read();
            accept();
        });
    }

    net::io_context ioc_{1};
    tcp::acceptor acceptor_;
    std::thread thread_;
};

// A kept-alive loopback connection that sends one request and reads its answer.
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

    // True for a 200 answer read whole.
    bool call(const std::string& request) {
        if (!ok_ || ::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
            return false;
        buffer_.clear();
        std::size_t headEnd = std::string::npos, length = 0;
        char chunk[16384];
        for (;;) {
            auto n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) return false;
            buffer_.append(chunk, static_cast<std::size_t>(n));
            if (headEnd == std::string::npos && (headEnd = buffer_.find("\r\n\r\n")) != std::string::npos) {
                auto cl = buffer_.find("Content-Length: ");
                if (cl == std::string::npos || cl > headEnd) return false;
                length = std::stoul(buffer_.substr(cl + 16));
            }
            if (headEnd != std::string::npos && buffer_.size() >= headEnd + 4 + length)
                return buffer_.starts_with("HTTP/1.1 200 ");
        }
    }

private:
    int fd_;
    bool ok_ = false;
    std::string buffer_;
};

struct Run {
    double seconds = 0;
    int failed = 0;
};

// kConnections threads, each on a connection of its own, send kRequests in all; the requests of
// `mix` in turn. With `otherPort`, the odd connections go there with the requests of `otherMix`.
Run load(std::uint16_t port, const std::vector<std::string>& mix, std::uint16_t otherPort = 0,
         const std::vector<std::string>& otherMix = {}) {
    std::atomic<int> next{0}, failed{0};
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::thread> clients;
    for (int c = 0; c < kConnections; ++c)
        clients.emplace_back([&, c] {
            const bool other = otherPort != 0 && c % 2 == 1;
            const auto& requests = other ? otherMix : mix;
            Client client(other ? otherPort : port);
            for (int n = next++, turn = c; n < kRequests; n = next++, ++turn)
                if (!client.call(requests[static_cast<std::size_t>(turn) % requests.size()])) ++failed;
        });
    for (auto& t : clients) t.join();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), failed.load()};
}

// A host whose main thread keeps driving its loop, with two commands, a window whose page object
// has one function, and both servers on free ports above the program's own ranges.
struct Served {
    std::unique_ptr<Host> host;
    std::unique_ptr<JsonCommandServer> json;
    std::unique_ptr<WebUiServer> web;
    std::thread loop;
    std::atomic<bool> running{true};
    std::uint16_t jsonPort = 0, webPort = 0;

    Served() {
        std::atomic<bool> ready{false};
        loop = std::thread([&] {
            host = std::make_unique<Host>();
            host->test().setLogging(false);
            auto echo = [](std::string_view p) { return Answer<std::string>("{\"ecou\":" + std::string(p) + "}"); };
            host->loop().registerCommand("Quorvia", "Direct", CommandPolicy::CallingThread, echo);
            host->loop().registerCommand("Quorvia", "Principal", CommandPolicy::MainThread, echo);
            UiWindow w;
            w.refId = kWindow;
            w.title = "Paleta";
            w.visible = true;
            UiItem browser;
            browser.id = 1;
            browser.kind = "browser";
            w.items.push_back(browser);
            host->windows().registerWindow(w, [](const UiEvent&, UiReply&) { return kOk; });
            host->windows().createWindow(kWindow, w.title, 340, 520, w.items);
            host->windows().loadHtml(kWindow, 1, "<p>pagina</p>");
            host->windows().registerJsObject(kWindow, 1, "QV", {{"getHostTheme", [](const std::string&) {
                                                                    return std::string(R"({"data":{"mode":"light"},"ok":true})");
                                                                }}});
            ready = true;
            // Asleep while the loop is empty, as the host program's main thread is.
            while (running) {
                if (host->loop().runPending() == 0) host->loop().waitForWork(std::chrono::milliseconds(-1));
            }
        });
        while (!ready) std::this_thread::yield();
        // Room for every connection of the load on one server.
        const ConnectionLimits limits{.maxConnections = kConnections};
        json = std::make_unique<JsonCommandServer>(*host, 29823, 100, limits);
        web = std::make_unique<WebUiServer>(*host, 29923, 100, limits);
        if (auto p = json->start()) jsonPort = *p;
        if (auto p = web->start()) webPort = *p;
    }
    ~Served() {
        web->stop();
        json->stop();  // not the main thread: the loop thread keeps running meanwhile
        running = false;
        host->loop().wake();
        loop.join();
    }
};

std::string post(const std::string& target, std::uint16_t port, const std::string& body) {
    return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

void measure(benchmark::State& state, std::uint16_t port, const std::vector<std::string>& ours,
             const std::vector<std::string>& echoed) {
    if (port == 0) return state.SkipWithError("no free port");
    EchoServer echo;
    Run baseline, run;
    for (auto _ : state) {
        baseline = load(echo.port(), echoed);
        run = load(port, ours);
    }
    state.counters["echo_req_per_s"] = kRequests / baseline.seconds;
    state.counters["req_per_s"] = kRequests / run.seconds;
    state.counters["throughput_vs_echo"] = baseline.seconds / run.seconds;
    state.counters["failed"] = run.failed + baseline.failed;
    if (run.failed + baseline.failed > 0) state.SkipWithError("requests failed: the figures do not hold");
}

void BM_JsonCommandsUnderLoad(benchmark::State& state) {
    Served served;
    const std::uint16_t p = served.jsonPort;
    auto addOn = [](const char* name) {
        return std::string(R"({"command":"API.ExecuteAddOnCommand","parameters":{"addOnCommandId":)") +
               R"({"commandNamespace":"Quorvia","commandName":")" + name + R"("},"addOnCommandParameters":{"x":1}}})";
    };
    const std::vector<std::string> bodies = {R"({"command":"API.IsAlive"})", addOn("Direct"), addOn("Principal")};
    std::vector<std::string> ours, echoed;
    for (const auto& b : bodies) {
        ours.push_back(post("/", p, b));
        echoed.push_back(post("/", p, b));
    }
    measure(state, p, ours, echoed);
}

void BM_PageCallsUnderLoad(benchmark::State& state) {
    Served served;
    const std::uint16_t p = served.webPort;
    const std::string base = "/" + served.web->secret();
    const std::string state_ = "GET " + base + "/state HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(p) + "\r\n\r\n";
    const std::vector<std::string> ours = {post(base + "/pane/" + std::to_string(kWindow) + "/1/call/getHostTheme", p, "{}"),
                                           state_};
    const std::vector<std::string> echoed = {post("/call", p, "{}"), post("/state", p, "")};
    measure(state, p, ours, echoed);
}

// quorvia-host of this build tree (beside bench/ in the same build folder) on a data root of its
// own, with its test hooks fed through a pipe.
class HostProgram {
public:
    HostProgram() {
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path build = fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path().parent_path();
        const fs::path program = build / "host" / "app" / "quorvia-host";
        const fs::path library = build / "src" / "addon" / "libquorvia.so";
        char pattern[] = "/tmp/qv-bench-host-XXXXXX";
        if (!::mkdtemp(pattern)) return;
        root_ = pattern;
        output_ = root_ / "output.txt";
        std::vector<std::string> env = {"QV_DATA_ROOT=" + root_.string(), "QV_ADDON_PATH=" + library.string(),
                                        "HOME=" + root_.string(), "PATH=/usr/bin:/bin", "QV_HOST_TEST_HOOKS=1"};
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        int in[2];
        if (::pipe2(in, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        std::string path = program.string();
        std::string noPrompt = "--no-save-prompt";
        char* argv[] = {path.data(), noPrompt.data(), nullptr};
        if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        hooks_ = in[1];
        std::smatch m;
        if (pid_ == 0 || !waitFor(R"(JSON commands: http://127\.0\.0\.1:(\d+)/)", &m)) return;
        jsonPort = static_cast<std::uint16_t>(std::stoi(m[1]));
        if (!waitFor(R"(user interface: http://127\.0\.0\.1:(\d+)/([0-9a-f]{32})/)", &m)) return;
        webPort = static_cast<std::uint16_t>(std::stoi(m[1]));
        secret = m[2];
        const std::string hook = "test-page\n";
        ready = ::write(hooks_, hook.data(), hook.size()) == static_cast<ssize_t>(hook.size()) && waitFor("hook: test-page\n");
    }
    ~HostProgram() {
        if (hooks_ >= 0) ::close(hooks_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        std::error_code ec;
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    }

    bool ready = false;
    std::uint16_t jsonPort = 0, webPort = 0;
    std::string secret;

private:
    bool waitFor(const std::string& pattern, std::smatch* match = nullptr) {
        const std::regex re(pattern);
        for (int i = 0; i < 1200; ++i) {
            std::ifstream in(output_);
            text_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            std::smatch m;
            if (std::regex_search(text_, m, re)) {
                if (match) *match = m;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    std::filesystem::path root_, output_;
    pid_t pid_ = 0;
    int hooks_ = -1;
    std::string text_;
};

void BM_HostProgramUnderLoad(benchmark::State& state) {
    HostProgram host;
    if (!host.ready) return state.SkipWithError("quorvia-host did not start (is it built beside bench/?)");
    auto addOn = [](const char* name) {
        return std::string(R"({"command":"API.ExecuteAddOnCommand","parameters":{"addOnCommandId":)") +
               R"({"commandNamespace":"Quorvia","commandName":")" + name + R"("},"addOnCommandParameters":{}}})";
    };
    const std::uint16_t jp = host.jsonPort, wp = host.webPort;
    const std::vector<std::string> bodies = {R"({"command":"API.IsAlive"})", R"({"command":"API.GetProductInfo"})",
                                             addOn("AsistentCine"), addOn("ReadRegulation")};
    std::vector<std::string> json, jsonEchoed;
    for (const auto& b : bodies) {
        json.push_back(post("/", jp, b));
        jsonEchoed.push_back(post("/", jp, b));
    }
    const std::string base = "/" + host.secret;
    const std::vector<std::string> pages = {post(base + "/pane/" + std::to_string(0x51A7E) + "/1/call/getHostTheme", wp, "{}"),
                                            "GET " + base + "/state HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(wp) + "\r\n\r\n"};
    const std::vector<std::string> pagesEchoed = {post("/call", wp, "{}"), post("/state", wp, "")};
    EchoServer echo;
    Run baseline, run;
    for (auto _ : state) {
        baseline = load(echo.port(), jsonEchoed, echo.port(), pagesEchoed);
        run = load(jp, json, wp, pages);
    }
    state.counters["echo_req_per_s"] = kRequests / baseline.seconds;
    state.counters["req_per_s"] = kRequests / run.seconds;
    state.counters["throughput_vs_echo"] = baseline.seconds / run.seconds;
    state.counters["failed"] = run.failed + baseline.failed;
    if (run.failed + baseline.failed > 0) state.SkipWithError("requests failed: the figures do not hold");
}

}  // namespace

BENCHMARK(BM_JsonCommandsUnderLoad)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_PageCallsUnderLoad)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_HostProgramUnderLoad)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

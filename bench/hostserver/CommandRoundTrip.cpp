// Round trip of one command through the JSON command server on a kept-alive loopback connection:
// the host's own IsAlive, and an add-on command run on the calling thread and on the main thread.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <thread>

#include "api/Host.hpp"
#include "server/JsonCommandServer.hpp"

namespace {

using namespace QV::Host;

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

std::string post(const std::string& body) {
    return "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string addOnCall(const char* name) {
    return post(std::string(R"({"command":"API.ExecuteAddOnCommand","parameters":{"addOnCommandId":)") +
                R"({"commandNamespace":"Quorvia","commandName":")" + name +
                R"("},"addOnCommandParameters":{"x":1}}})");
}

// A host whose main thread is a thread of its own that drives the loop, as the host program's
// does, and a server on the first free port above the usual range.
struct Served {
    std::unique_ptr<Host> host;
    std::unique_ptr<JsonCommandServer> server;
    std::thread loop;
    std::atomic<bool> running{true};
    std::uint16_t port = 0;

    Served() {
        std::atomic<bool> ready{false};
        loop = std::thread([&] {
            host = std::make_unique<Host>();
            auto echo = [](std::string_view p) { return Answer<std::string>("{\"ecou\":" + std::string(p) + "}"); };
            host->loop().registerCommand("Quorvia", "Direct", CommandPolicy::CallingThread, echo);
            host->loop().registerCommand("Quorvia", "Principal", CommandPolicy::MainThread, echo);
            ready = true;
            // Asleep while the loop is empty, as the host program's main thread is.
            while (running) {
                if (host->loop().runPending() == 0) host->loop().waitForWork(std::chrono::milliseconds(-1));
            }
        });
        while (!ready) std::this_thread::yield();
        server = std::make_unique<JsonCommandServer>(*host, 29723, 100);
        if (auto p = server->start()) port = *p;
    }
    ~Served() {
        server->stop();  // not the main thread: the loop thread keeps running meanwhile
        running = false;
        host->loop().wake();
        loop.join();
    }
};

void run(benchmark::State& state, const std::string& request) {
    static Served served;
    if (served.port == 0) return state.SkipWithError("no free port");
    Client client(served.port);
    if (!client.ok()) return state.SkipWithError("cannot connect");
    for (auto _ : state) {
        if (client.call(request) == 0) return state.SkipWithError("no answer");
    }
}

void BM_IsAlive(benchmark::State& state) { run(state, post(R"({"command":"API.IsAlive"})")); }
void BM_AddOnCommandCallingThread(benchmark::State& state) { run(state, addOnCall("Direct")); }
void BM_AddOnCommandMainThread(benchmark::State& state) { run(state, addOnCall("Principal")); }

}  // namespace

BENCHMARK(BM_IsAlive)->UseRealTime();
BENCHMARK(BM_AddOnCommandCallingThread)->UseRealTime();
BENCHMARK(BM_AddOnCommandMainThread)->UseRealTime();

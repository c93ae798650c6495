// The live preview's WebSocket: round trips (a message sent, its echo received) through
// BeastWebSocket against a bare synchronous Boost.Beast client on the same loopback echo server,
// in the same run. "time_vs_bare" is our time per round trip over the bare client's; the two
// message kinds are a 100-byte text and a 64 KiB binary message.

#include <sys/socket.h>

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "acbridge/web/BeastWebSocket.hpp"

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

constexpr int kRoundTrips = 2'000;

// Echoes every message of one connection after another, on its own thread.
class EchoServer {
public:
    EchoServer() : acceptor_(ioc_, tcp::endpoint(net::ip::address_v4::loopback(), 0)) {
        thread_ = std::thread([this] { run(); });
    }
    ~EchoServer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            if (connection_ >= 0) ::shutdown(connection_, SHUT_RDWR);
            ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
        }
        thread_.join();
    }
    std::uint16_t port() const { return acceptor_.local_endpoint().port(); }

private:
    void run() {
        while (!stopping_) {
            tcp::socket socket(ioc_);
            boost::system::error_code ec;
            acceptor_.accept(socket, ec);
            if (ec) return;
            socket.set_option(tcp::no_delay(true), ec);
            {
                std::lock_guard lock(mutex_);
                if (stopping_) return;
                connection_ = socket.native_handle();
            }
            websocket::stream<tcp::socket> ws(std::move(socket));
            ws.accept(ec);
            beast::flat_buffer buffer;
            while (!ec) {
                buffer.clear();
                ws.read(buffer, ec);
                if (ec) break;
                ws.binary(ws.got_binary());
                ws.write(buffer.data(), ec);
            }
            std::lock_guard lock(mutex_);
            connection_ = -1;
        }
    }

    net::io_context ioc_;
    tcp::acceptor acceptor_;
    std::thread thread_;
    std::mutex mutex_;
    std::atomic<bool> stopping_{false};
    int connection_ = -1;
};

double oursSeconds(std::uint16_t port, const std::string& message, bool binary, bool& ok) {
    QV::AcBridge::BeastWebSocket ws;
    if (!ws.connect("ws://127.0.0.1:" + std::to_string(port) + "/live", 5000)) return ok = false, 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kRoundTrips; ++i) {
        if (!(binary ? ws.sendBinary(message) : ws.sendText(message))) return ok = false, 0;
        const auto echo = ws.receive(5000);
        if (!echo || echo->data.size() != message.size()) return ok = false, 0;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double bareSeconds(std::uint16_t port, const std::string& message, bool binary, bool& ok) {
    net::io_context ioc;
    websocket::stream<tcp::socket> ws(ioc);
    boost::system::error_code ec;
    ws.next_layer().connect(tcp::endpoint(net::ip::address_v4::loopback(), port), ec);
    if (!ec) ws.next_layer().set_option(tcp::no_delay(true), ec);
    if (!ec) ws.handshake("127.0.0.1:" + std::to_string(port), "/live", ec);
    if (ec) return ok = false, 0;
    ws.binary(binary);
    beast::flat_buffer buffer;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kRoundTrips; ++i) {
        ws.write(net::buffer(message), ec);
        buffer.clear();
        if (!ec) ws.read(buffer, ec);
        if (ec || buffer.size() != message.size()) return ok = false, 0;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ws.next_layer().close(ec);
    return seconds;
}

void BM_WebSocketRoundTrip(benchmark::State& state) {
    const bool binary = state.range(0) != 0;
    const std::string message(binary ? 65'536 : 100, binary ? '\x5a' : 'a');
    EchoServer server;
    bool ok = true;
    double bare = 0, ours = 0;
    for (auto _ : state) {
        bare = bareSeconds(server.port(), message, binary, ok);
        ours = oursSeconds(server.port(), message, binary, ok);
    }
    if (!ok) return state.SkipWithError("a round trip failed: the figures do not hold");
    state.counters["bare_us_per_round_trip"] = bare * 1e6 / kRoundTrips;
    state.counters["us_per_round_trip"] = ours * 1e6 / kRoundTrips;
    state.counters["time_vs_bare"] = ours / bare;
}
BENCHMARK(BM_WebSocketRoundTrip)->ArgName("binary64KiB")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

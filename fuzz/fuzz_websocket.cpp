// What a live-preview server sends the add-on's WebSocket: the transport can only be driven through
// a connection, so a server in this process on 127.0.0.1 answers each input's connection with the
// input's bytes and closes its side; the client reads messages until the connection fails.
//
// Layout: byte 0 holds flags, the rest are the server's bytes.
//   bit 0 clear: the server accepts the upgrade properly (Boost.Beast), then sends the bytes as
//                they are (frames: unmasked, as a server's are);
//   bit 0 set:   the bytes are the server's whole answer to the upgrade request, each "@ACCEPT@"
//                in them replaced by the Sec-WebSocket-Accept value of the client's key;
//   bit 1 set:   the client sends a text message before it reads (as a preview asks for a frame).
// A message read must be whole and at most 16 MiB; anything else is a refusal with its text.
#include <sys/socket.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "acbridge/web/BeastWebSocket.hpp"

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

constexpr std::size_t kFuzzWsMaxMessage = 16'777'216;
constexpr int kFuzzWsTimeoutMs = 3000;
constexpr std::string_view kAcceptMark = "@ACCEPT@";

struct WsPeerRig {
    net::io_context ioc;
    tcp::acceptor acceptor{ioc, tcp::endpoint(net::ip::address_v4::loopback(), 0)};
    std::string url = "ws://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()) + "/live";

    // The server's own thread, kept for the process: one connection per input, served on request.
    std::mutex mutex;
    std::condition_variable changed;
    bool pending = false;
    bool jobRaw = false;
    std::string_view jobBytes;
    std::thread thread{[this] {
        for (;;) {
            std::unique_lock lock(mutex);
            changed.wait(lock, [this] { return pending; });
            lock.unlock();
            serveOne(jobRaw, jobBytes);
            lock.lock();
            pending = false;
            changed.notify_all();
        }
    }};

    void start(bool raw, std::string_view input) {
        std::lock_guard lock(mutex);
        jobRaw = raw;
        jobBytes = input;
        pending = true;
        changed.notify_all();
    }
    void finish() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return !pending; });
    }

    // Serves one connection: the upgrade, the bytes, then its sending side closed; waits for the
    // client to go and leaves no TIME_WAIT behind.
    void serveOne(bool rawUpgrade, std::string_view bytes) {
        boost::system::error_code ec;
        tcp::socket socket(ioc);
        acceptor.accept(socket, ec);
        if (ec) return;
        const timeval patience{kFuzzWsTimeoutMs / 1000, 0};
        ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        socket.set_option(tcp::no_delay(true), ec);
        if (rawUpgrade) {
            beast::flat_buffer buffer;
            http::request<http::string_body> request;
            http::read(socket, buffer, request, ec);
            if (!ec) {
                websocket::detail::sec_ws_accept_type accept;
                websocket::detail::make_sec_ws_accept(accept, request[http::field::sec_websocket_key]);
                std::string answer(bytes);
                for (auto at = answer.find(kAcceptMark); at != std::string::npos;
                     at = answer.find(kAcceptMark, at + accept.size()))
                    answer.replace(at, kAcceptMark.size(), accept.data(), accept.size());
                net::write(socket, net::buffer(answer), ec);
            }
        } else {
            websocket::stream<tcp::socket> ws(std::move(socket));
            ws.accept(ec);
            socket = std::move(ws.next_layer());
            if (!ec) net::write(socket, net::buffer(bytes.data(), bytes.size()), ec);
        }
        socket.shutdown(tcp::socket::shutdown_send, ec);
        char sink[4096];
        while (::recv(socket.native_handle(), sink, sizeof sink, 0) > 0) {
        }
        socket.set_option(net::socket_base::linger(true, 0), ec);
        socket.close(ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Never destroyed: its thread serves until the process ends.
    static WsPeerRig& rig = *new WsPeerRig;
    if (size < 1) return 0;
    const bool rawUpgrade = (data[0] & 1) != 0;
    const bool sendFirst = (data[0] & 2) != 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    rig.start(rawUpgrade, bytes);
    {
        // One client for the process, as the preview keeps one and connects it again.
        static QV::AcBridge::BeastWebSocket client;
        if (client.connect(rig.url, kFuzzWsTimeoutMs)) {
            bool open = !sendFirst || client.sendText(R"({"cadru":1})").has_value();
            for (int i = 0; open && i < 64; ++i) {
                auto message = client.receive(kFuzzWsTimeoutMs);
                if (!message) {
                    if (message.error().message.empty()) std::abort();
                    break;
                }
                if (message->data.size() > kFuzzWsMaxMessage) std::abort();
            }
        }
        client.close();
    }
    rig.finish();
    return 0;
}

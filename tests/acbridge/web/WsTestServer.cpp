#include "acbridge/web/WsTestServer.hpp"

#include <sys/socket.h>

#include <atomic>
#include <mutex>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace QV::Test {

namespace wstest {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

template <class Ws>
class BeastPeer final : public WsTestServer::Peer {
public:
    explicit BeastPeer(Ws& ws) : ws_(ws) {}

    std::optional<Core::Net::WebSocketMessage> read() override {
        beast::flat_buffer buffer;
        boost::system::error_code ec;
        ws_.read(buffer, ec);
        if (ec) return std::nullopt;
        return Core::Net::WebSocketMessage{ws_.got_binary(), beast::buffers_to_string(buffer.data())};
    }
    void write(bool binary, const std::string& data) override {
        ws_.binary(binary);
        boost::system::error_code ec;
        ws_.write(net::buffer(data), ec);
    }
    void writeFragments(bool binary, const std::vector<std::string>& parts) override {
        ws_.binary(binary);
        ws_.auto_fragment(false);
        boost::system::error_code ec;
        for (std::size_t i = 0; i < parts.size() && !ec; ++i)
            ws_.write_some(i + 1 == parts.size(), net::buffer(parts[i]), ec);
    }
    void closeFrame() override {
        boost::system::error_code ec;
        ws_.close(websocket::close_code::normal, ec);
    }

private:
    Ws& ws_;
};

}  // namespace wstest

using namespace wstest;

struct WsTestServer::Impl {
    Script script;
    Upgrade upgrade;
    int status;
    net::io_context ioc;
    tcp::acceptor acceptor{ioc, tcp::endpoint(net::ip::address_v4::loopback(), 0)};
    std::uint16_t port = 0;
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    int connectionFd = -1;  // the connection being served, for the destructor to cut
    std::string target;
    std::string userAgent;
    std::unique_ptr<net::ssl::context> tls;
    std::thread thread;

    void serveTls(tcp::socket socket, boost::system::error_code& ec) {
        websocket::stream<beast::ssl_stream<tcp::socket>> ws(std::move(socket), *tls);
        // Forgets the descriptor before `ws` closes it, so the destructor never cuts a reused one.
        struct ForgetFd {
            Impl& impl;
            ~ForgetFd() {
                std::lock_guard lock(impl.mutex);
                impl.connectionFd = -1;
            }
        } forget{*this};
        ws.next_layer().handshake(net::ssl::stream_base::server, ec);
        if (ec) return;
        beast::flat_buffer buffer;
        http::request<http::string_body> request;
        http::read(ws.next_layer(), buffer, request, ec);
        if (ec) return;
        {
            std::lock_guard lock(mutex);
            target = std::string(request.target());
            userAgent = std::string(request[http::field::user_agent]);
        }
        ws.accept(request, ec);
        if (ec) return;
        BeastPeer peer(ws);
        script(peer);
    }

    void serve(tcp::socket socket) {
        {
            std::lock_guard lock(mutex);
            if (stopping) return;
            connectionFd = socket.native_handle();
        }
        boost::system::error_code ec;
        if (tls) return serveTls(std::move(socket), ec);
        if (upgrade == Upgrade::Silent) {
            char byte;
            while (!ec) socket.read_some(net::buffer(&byte, 1), ec);
        } else {
            beast::flat_buffer buffer;
            http::request<http::string_body> request;
            http::read(socket, buffer, request, ec);
            if (!ec) {
                std::lock_guard lock(mutex);
                target = std::string(request.target());
                userAgent = std::string(request[http::field::user_agent]);
            }
            if (!ec && upgrade == Upgrade::Answer) {
                http::response<http::string_body> response{static_cast<http::status>(status), request.version()};
                response.set(http::field::content_type, "text/plain");
                response.body() = "no upgrade here";
                response.keep_alive(false);
                response.prepare_payload();
                http::write(socket, response, ec);
            } else if (!ec) {
                websocket::stream<tcp::socket> ws(std::move(socket));
                ws.read_message_max(0);
                ws.accept(request, ec);
                if (!ec) {
                    BeastPeer peer(ws);
                    script(peer);
                }
                socket = std::move(ws.next_layer());
            }
        }
        {
            std::lock_guard lock(mutex);
            connectionFd = -1;
        }
        socket.close(ec);
    }

    void run() {
        while (!stopping) {
            tcp::socket socket(ioc);
            boost::system::error_code ec;
            acceptor.accept(socket, ec);
            if (ec || stopping) break;
            serve(std::move(socket));
        }
    }
};

WsTestServer::WsTestServer(Script script, Upgrade upgrade, int status) : impl_(std::make_unique<Impl>()) {
    impl_->script = std::move(script);
    impl_->upgrade = upgrade;
    impl_->status = status;
    impl_->port = impl_->acceptor.local_endpoint().port();
    impl_->thread = std::thread([this] { impl_->run(); });
}

WsTestServer::WsTestServer(Script script, const std::string& certificateFile, const std::string& keyFile)
    : impl_(std::make_unique<Impl>()) {
    impl_->script = std::move(script);
    impl_->upgrade = Upgrade::Accept;
    impl_->status = 101;
    impl_->tls = std::make_unique<net::ssl::context>(net::ssl::context::tls_server);
    impl_->tls->use_certificate_chain_file(certificateFile);
    impl_->tls->use_private_key_file(keyFile, net::ssl::context::pem);
    impl_->port = impl_->acceptor.local_endpoint().port();
    impl_->thread = std::thread([this] { impl_->run(); });
}

WsTestServer::~WsTestServer() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
        // Cutting the sockets under them ends a blocked accept or read at once.
        if (impl_->connectionFd >= 0) ::shutdown(impl_->connectionFd, SHUT_RDWR);
        ::shutdown(impl_->acceptor.native_handle(), SHUT_RDWR);
    }
    impl_->thread.join();
}

std::uint16_t WsTestServer::port() const { return impl_->port; }

std::string WsTestServer::url(const std::string& path) const {
    return "ws://127.0.0.1:" + std::to_string(impl_->port) + path;
}

std::string WsTestServer::lastTarget() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->target;
}

std::string WsTestServer::lastUserAgent() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->userAgent;
}

void WsTestServer::echo(Peer& peer) {
    while (auto message = peer.read()) peer.write(message->binary, message->data);
}

}  // namespace QV::Test

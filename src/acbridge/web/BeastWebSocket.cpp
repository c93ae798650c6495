#include "acbridge/web/BeastWebSocket.hpp"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <mutex>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "acbridge/web/RegulaSchemei.hpp"

namespace QV::AcBridge {

// Named, not unnamed: the connection is a member of the class's implementation.
namespace beastws {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;
using ErrorCode = boost::system::error_code;

constexpr const char* kWsWhere = "BeastWebSocket";
constexpr const char* kWsUserAgent = "Quorvia-addon/1.0";
constexpr std::size_t kWsMaxMessage = 16'777'216;
constexpr int kWsDefaultTimeoutMs = 10'000;
#ifdef QV_TRANSPORT_DOAR_LOOPBACK
constexpr bool kWsBuildLoopbackOnly = true;
#else
constexpr bool kWsBuildLoopbackOnly = false;
#endif

constexpr const char* kWsRefused =
    "adresa WebSocket refuzată: ws:// doar spre o adresă din rețeaua firmei, altfel wss://";
constexpr const char* kWsUnreadable = "adresa WebSocket nu se poate citi";
constexpr const char* kWsNotStarted = "legătura cu serverul de preview n-a pornit";
constexpr const char* kWsNotOpen = "legătura WebSocket nu e deschisă";
constexpr const char* kWsTimedOut = "serverul de preview n-a răspuns la timp";
constexpr const char* kWsServerClosed = "serverul de preview a închis legătura";
constexpr const char* kWsTooBig = "mesaj prea mare de la serverul de preview";

std::unexpected<Core::Error> wsFail(std::string message) {
    return Core::fail(Core::ErrorCode::Io, std::move(message), kWsWhere);
}

// The number a message shows for a failed call: the system's error number where there is one; a
// deadline that ran out reads as ETIMEDOUT.
int wsErrorNumber(const ErrorCode& ec) {
    if (ec == beast::error::timeout) return ETIMEDOUT;
    return ec.value();
}

struct WsTarget {
    std::string host;
    std::string port;
    std::string target;
};

std::optional<WsTarget> splitWsUrl(std::string_view url, bool encrypted) {
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos) return std::nullopt;
    std::string_view rest = url.substr(scheme + 3);
    const auto pathStart = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, pathStart);
    std::string_view tail = pathStart == std::string_view::npos ? std::string_view{} : rest.substr(pathStart);
    // A fragment never travels in a request.
    tail = tail.substr(0, tail.find('#'));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);

    WsTarget out;
    std::string_view portText;
    if (!authority.empty() && authority.front() == '[') {
        const auto closeBracket = authority.find(']');
        if (closeBracket == std::string_view::npos) return std::nullopt;
        out.host = std::string(authority.substr(1, closeBracket - 1));
        std::string_view after = authority.substr(closeBracket + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            portText = after.substr(1);
        }
    } else {
        const auto colon = authority.find(':');
        out.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) portText = authority.substr(colon + 1);
    }
    if (out.host.empty() || out.host.size() > 255) return std::nullopt;
    if (portText.empty()) {
        out.port = encrypted ? "443" : "80";
    } else {
        unsigned port = 0;
        const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
        if (ec != std::errc{} || end != portText.data() + portText.size() || port < 1 || port > 65535)
            return std::nullopt;
        out.port = std::to_string(port);
    }
    const auto query = tail.find('?');
    const std::string_view path = tail.substr(0, query);
    const std::string_view extra = query == std::string_view::npos ? std::string_view{} : tail.substr(query);
    if (path.size() > 4095 || extra.size() > 4095) return std::nullopt;
    out.target = tail.empty() ? std::string("/") : std::string(tail);
    if (out.target.front() == '?') out.target.insert(0, "/");
    return out;
}

using PlainWs = websocket::stream<beast::tcp_stream>;
using TlsWs = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

// One open connection. Only the thread that runs the instance's I/O context touches the stream:
// the caller of a send or receive, or whoever closes while no call is running.
struct WsConn {
    std::unique_ptr<ssl::context> tls;  // outlives the stream that uses it (declared first)
    std::variant<std::unique_ptr<PlainWs>, std::unique_ptr<TlsWs>> ws;
    std::chrono::milliseconds sendTimeout{kWsDefaultTimeoutMs};
    std::chrono::milliseconds receiveTimeout{kWsDefaultTimeoutMs};

    beast::tcp_stream& tcp() {
        return std::visit([](auto& s) -> beast::tcp_stream& { return beast::get_lowest_layer(*s); }, ws);
    }
    void shut() {
        ErrorCode ignored;
        tcp().socket().shutdown(tcp::socket::shutdown_both, ignored);
        tcp().close();
    }
};

}  // namespace beastws

using namespace beastws;

bool AdresaWebSocketPermisa(const std::string& url, bool* encrypted) {
    if (url.starts_with("wss://")) {
        if (encrypted) *encrypted = true;
        return true;
    }
    if (url.starts_with("ws://")) {
        if (isLocalHost(hostOfUrl(url))) {
            if (encrypted) *encrypted = false;
            return true;
        }
    }
    return false;
}

struct BeastWebSocket::Impl {
    Optiuni optiuni;
    net::io_context ioc{1};
    std::mutex mutex;                 // guards `conn` and `busy`, never a blocking call
    std::shared_ptr<WsConn> conn;
    bool busy = false;                // a send or receive is running the I/O context

    explicit Impl(Optiuni o) : optiuni(std::move(o)) {}

    // Runs the I/O context on the calling thread until the started operation has finished.
    void runHere() {
        ioc.restart();
        ioc.run();
    }

    // Closes posted while a call was running and that call has finished since: run them now.
    void drainPosted() {
        ioc.restart();
        ioc.poll();
    }

    void close() {
        std::shared_ptr<WsConn> taken;
        bool running = false;
        {
            std::lock_guard lock(mutex);
            taken = std::move(conn);
            conn.reset();
            running = busy;
        }
        if (!taken) return;
        if (running)
            net::post(ioc, [taken] { taken->shut(); });
        else
            taken->shut();
    }

    std::shared_ptr<WsConn> begin() {
        std::lock_guard lock(mutex);
        if (!conn) return nullptr;
        busy = true;
        return conn;
    }

    void end(bool failed) {
        {
            std::lock_guard lock(mutex);
            busy = false;
        }
        if (failed) close();
        drainPosted();
    }

    Core::Status connect(const std::string& url, int timeoutMs);
    Core::Status send(const std::string& bytes, bool binary);
    Core::Result<Core::Net::WebSocketMessage> receive(int timeoutMs);
};

namespace {

// The handshake on an open TCP (and TLS) stream; `response` holds the server's answer.
template <class Ws>
ErrorCode wsHandshake(net::io_context& ioc, Ws& ws, const WsTarget& t, std::chrono::milliseconds timeout,
                      websocket::response_type& response) {
    ws.set_option(websocket::stream_base::decorator(
        [](websocket::request_type& req) { req.set(http::field::user_agent, kWsUserAgent); }));
    ws.read_message_max(kWsMaxMessage);
    beast::get_lowest_layer(ws).expires_after(timeout);
    ErrorCode result = net::error::would_block;
    const bool defaultPort = t.port == "80" || t.port == "443";
    ws.async_handshake(response, defaultPort ? t.host : t.host + ":" + t.port, t.target,
                       [&](ErrorCode ec) { result = ec; });
    ioc.restart();
    ioc.run();
    beast::get_lowest_layer(ws).expires_never();
    return result;
}

}  // namespace

Core::Status BeastWebSocket::Impl::connect(const std::string& url, int timeoutMs) {
    close();
    drainPosted();
    bool encrypted = false;
    if (!AdresaWebSocketPermisa(url, &encrypted)) return wsFail(kWsRefused);
    const auto target = splitWsUrl(url, encrypted);
    if (!target) return wsFail(kWsUnreadable);
    const std::chrono::milliseconds timeout{timeoutMs < 1 ? kWsDefaultTimeoutMs : timeoutMs};
    auto notAnswering = [](const ErrorCode& ec) {
        return wsFail("serverul de preview nu răspunde (cod " + std::to_string(wsErrorNumber(ec)) + ")");
    };

    // Name resolution cannot be interrupted; its deadline stops waiting for it.
    tcp::resolver resolver(ioc);
    tcp::resolver::results_type endpoints;
    ErrorCode resolveError = net::error::would_block;
    net::steady_timer resolveDeadline(ioc, timeout);
    resolver.async_resolve(target->host, target->port, [&](ErrorCode ec, tcp::resolver::results_type r) {
        resolveError = ec;
        endpoints = std::move(r);
        resolveDeadline.cancel();
    });
    resolveDeadline.async_wait([&](ErrorCode ec) {
        if (!ec) resolver.cancel();
    });
    runHere();
    if (resolveError == net::error::operation_aborted) resolveError = beast::error::timeout;
    if (resolveError) return notAnswering(resolveError);
    std::vector<tcp::endpoint> allowed;
    for (const auto& entry : endpoints)
        if (!(optiuni.doarLoopback || kWsBuildLoopbackOnly) || entry.endpoint().address().is_loopback())
            allowed.push_back(entry.endpoint());
    if (allowed.empty()) return notAnswering(ErrorCode(EACCES, boost::system::system_category()));

    auto c = std::make_shared<WsConn>();
    c->sendTimeout = timeout;
    c->receiveTimeout = timeout;
    if (encrypted) {
        try {
            c->tls = std::make_unique<ssl::context>(ssl::context::tls_client);
            c->tls->set_verify_mode(ssl::verify_peer);
            c->tls->set_default_verify_paths();
            if (!optiuni.fisierCa.empty()) c->tls->load_verify_file(optiuni.fisierCa);
        } catch (const boost::system::system_error&) {
            return wsFail(kWsNotStarted);
        }
        auto ws = std::make_unique<TlsWs>(ioc, *c->tls);
        if (!SSL_set_tlsext_host_name(ws->next_layer().native_handle(), target->host.c_str()))
            return wsFail(kWsNotStarted);
        ws->next_layer().set_verify_callback(ssl::host_name_verification(target->host));
        c->ws = std::move(ws);
    } else {
        c->ws = std::make_unique<PlainWs>(ioc);
    }

    ErrorCode ec = net::error::would_block;
    c->tcp().expires_after(timeout);
    c->tcp().async_connect(allowed, [&](ErrorCode e, const tcp::endpoint&) { ec = e; });
    runHere();
    if (ec) return notAnswering(ec);
    // Preview frames and settings are small messages waiting for an answer: no Nagle delay.
    ErrorCode ignored;
    c->tcp().socket().set_option(tcp::no_delay(true), ignored);

    websocket::response_type response;
    if (auto* tls = std::get_if<std::unique_ptr<TlsWs>>(&c->ws)) {
        ec = net::error::would_block;
        c->tcp().expires_after(timeout);
        (*tls)->next_layer().async_handshake(ssl::stream_base::client, [&](ErrorCode e) { ec = e; });
        runHere();
        if (ec) return notAnswering(ec);
        ec = wsHandshake(ioc, **tls, *target, timeout, response);
    } else {
        ec = wsHandshake(ioc, *std::get<std::unique_ptr<PlainWs>>(c->ws), *target, timeout, response);
    }
    if (ec) {
        c->shut();
        if (ec == websocket::error::upgrade_declined)
            return wsFail("serverul n-a primit legătura WebSocket (HTTP " + std::to_string(response.result_int()) + ")");
        return notAnswering(ec);
    }
    std::lock_guard lock(mutex);
    conn = std::move(c);
    return {};
}

Core::Status BeastWebSocket::Impl::send(const std::string& bytes, bool binary) {
    auto c = begin();
    if (!c) return wsFail(kWsNotOpen);
    ErrorCode ec = net::error::would_block;
    c->tcp().expires_after(c->sendTimeout);
    std::visit(
        [&](auto& ws) {
            ws->binary(binary);
            ws->auto_fragment(false);
            ws->async_write(net::buffer(bytes), [&](ErrorCode e, std::size_t) { ec = e; });
        },
        c->ws);
    runHere();
    end(static_cast<bool>(ec));
    if (ec) return wsFail("trimiterea a căzut (cod " + std::to_string(wsErrorNumber(ec)) + ")");
    return {};
}

Core::Result<Core::Net::WebSocketMessage> BeastWebSocket::Impl::receive(int timeoutMs) {
    auto c = begin();
    if (!c) return wsFail(kWsNotOpen);
    if (timeoutMs > 0) c->receiveTimeout = std::chrono::milliseconds(timeoutMs);

    // The whole message under one deadline, straight into the answer's text; Beast refuses a
    // message announcing more than 16 MiB from its frame header, and the buffer's own limit
    // catches the rest.
    Core::Net::WebSocketMessage message;
    auto buffer = net::dynamic_buffer(message.data, kWsMaxMessage);
    ErrorCode ec = net::error::would_block;
    bool binary = false;
    c->tcp().expires_after(c->receiveTimeout);
    std::visit(
        [&](auto& ws) {
            ws->async_read(buffer, [&, wsp = ws.get()](ErrorCode e, std::size_t) {
                ec = e;
                if (!e) binary = wsp->got_binary();
            });
        },
        c->ws);
    runHere();
    std::optional<std::string> failure;
    if (ec == beast::error::timeout)
        failure = kWsTimedOut;
    else if (ec == websocket::error::closed)
        failure = kWsServerClosed;
    else if (ec == websocket::error::message_too_big || ec == websocket::error::buffer_overflow)
        failure = kWsTooBig;
    else if (ec)
        failure = "primirea a căzut (cod " + std::to_string(wsErrorNumber(ec)) + ")";
    message.binary = binary;
    c->tcp().expires_never();
    end(failure.has_value());
    if (failure) return wsFail(std::move(*failure));
    return message;
}

BeastWebSocket::BeastWebSocket() : BeastWebSocket(Optiuni{}) {}

BeastWebSocket::BeastWebSocket(Optiuni optiuni) : impl_(std::make_unique<Impl>(std::move(optiuni))) {}

BeastWebSocket::~BeastWebSocket() {
    impl_->close();
    impl_->drainPosted();
}

Core::Status BeastWebSocket::connect(const std::string& url, int timeoutMs) { return impl_->connect(url, timeoutMs); }

Core::Status BeastWebSocket::sendText(const std::string& text) { return impl_->send(text, false); }

Core::Status BeastWebSocket::sendBinary(const std::string& bytes) { return impl_->send(bytes, true); }

Core::Result<Core::Net::WebSocketMessage> BeastWebSocket::receive(int timeoutMs) { return impl_->receive(timeoutMs); }

void BeastWebSocket::close() { impl_->close(); }

}  // namespace QV::AcBridge

#include "web/WebUiServer.hpp"

#include <sys/random.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "api/Host.hpp"
#include "server/detail/ConnectionSlots.hpp"
#include "web/detail/ChooserRoutes.hpp"
#include "web/detail/PlanRoutes.hpp"
#include "web/detail/WebUiRoutes.hpp"

namespace QV::Host {

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

// A page call's argument is JSON text; a few MiB is already far more than any endpoint takes.
constexpr std::uint64_t kMaxBody = 8u * 1024u * 1024u;
constexpr std::uint32_t kMaxHeader = 8u * 1024u;
// How often an event stream looks for changes, and how long it may stay silent.
constexpr auto kFeedEvery = std::chrono::milliseconds(100);
constexpr auto kKeepAlive = std::chrono::seconds(5);

std::string makeSecret() {
    unsigned char bytes[16];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("no random bytes for the user interface's secret");
        got += static_cast<std::size_t>(n);
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0xF]);
    }
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The names under which this server is reached from this machine, always with the port.
bool isOwnHost(std::string_view host, std::uint16_t port) {
    const std::string suffix = ":" + std::to_string(port);
    if (host.size() <= suffix.size() || host.substr(host.size() - suffix.size()) != suffix) return false;
    host.remove_suffix(suffix.size());
    return host == "127.0.0.1" || equalsNoCase(host, "localhost");
}

bool isOwnOrigin(std::string_view origin, std::uint16_t port) {
    constexpr std::string_view scheme = "http://";
    if (origin.size() <= scheme.size() || !equalsNoCase(origin.substr(0, scheme.size()), scheme)) return false;
    return isOwnHost(origin.substr(scheme.size()), port);
}

// Compares every byte, so that the answer's timing tells nothing about a guessed prefix.
bool sameSecret(std::string_view given, std::string_view secret) {
    if (given.size() != secret.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < secret.size(); ++i)
        diff |= static_cast<unsigned char>(given[i] ^ secret[i]);
    return diff == 0;
}

std::string_view sv(beast::string_view v) { return {v.data(), v.size()}; }

struct ServerCore {
    ServerCore(Host& h, std::uint16_t first, std::uint16_t count, ConnectionLimits l)
        : host(h), firstPort(first), portCount(count), secret(makeSecret()), limits(l), slots(l.maxConnections) {}

    Host& host;
    std::uint16_t firstPort;
    std::uint16_t portCount;
    const std::string secret;
    const ConnectionLimits limits;
    // I/O thread only.
    detail::ConnectionSlots slots;

    std::unique_ptr<net::io_context> ioc;
    std::unique_ptr<tcp::acceptor> acceptor;
    std::unique_ptr<net::steady_timer> retryTimer;
    std::thread ioThread;
    std::atomic<std::uint16_t> port{0};
    std::atomic<bool> stopping{false};
    // Main thread only.
    detail::ShellContext shell;
    bool presenting = false;

    // The way back from the host's loop, shared with the requests queued in it. Closed when the
    // server stops: a request that runs after that does nothing (its connection went with the
    // server), and stop() waits for those running.
    struct Relay {
        std::mutex mutex;
        std::condition_variable done;
        bool open = true;
        int running = 0;
        int delivering = 0;  // answers given, on their way to their clients
    };
    std::shared_ptr<Relay> relay;
    // I/O thread only: what goes on with a connection once the main thread has answered its
    // request, by the request's number. The connection is held here meanwhile, not in the loop.
    // The token each answer carries is let go once the answer is written (or dropped).
    using Delivery = std::shared_ptr<void>;
    std::unordered_map<std::uint64_t, std::function<void(detail::WebReply, Delivery)>> awaiting;
    std::uint64_t nextRequest = 0;

    // I/O thread. Runs the request in the host's loop; `then` gets the answer on this thread.
    void onMainThread(detail::WebRequest request, std::function<void(detail::WebReply, Delivery)> then) {
        const std::uint64_t number = ++nextRequest;
        awaiting.emplace(number, std::move(then));
        host.loop().post([this, r = relay, number, request = std::move(request)] {
            {
                std::lock_guard lock(r->mutex);
                if (!r->open) return;
                ++r->running;
            }
            detail::WebReply reply;
            try {
                reply = detail::answerWebRequest(host, secret, shell, request);
            } catch (const std::exception& e) {
                reply = {500, "text/plain; charset=utf-8", std::string(e.what()) + "\n", {}, {}};
            } catch (...) {
                reply = {500, "text/plain; charset=utf-8", "unknown error\n", {}, {}};
            }
            std::lock_guard lock(r->mutex);
            --r->running;
            r->done.notify_all();
            if (!r->open) return;
            ++r->delivering;
            Delivery delivery(nullptr, [r](void*) {
                std::lock_guard held(r->mutex);
                --r->delivering;
                r->done.notify_all();
            });
            net::post(*ioc, [this, number, reply = std::move(reply), delivery = std::move(delivery)]() mutable {
                auto it = awaiting.find(number);
                if (it == awaiting.end()) return;
                auto resume = std::move(it->second);
                awaiting.erase(it);
                resume(std::move(reply), std::move(delivery));
            });
        });
    }

    void accept();
    void stop();
};

// A connection admitted by the server's slots; it gives its slot back when it closes.
class Session final : public std::enable_shared_from_this<Session>, private detail::ConnectionSlots::Waiter {
public:
    Session(ServerCore& server, tcp::socket socket) : server_(server), stream_(std::move(socket)) {}
    // Only when the server's context goes away with the connection still open (stop()).
    ~Session() { seat_.giveBack(); }

    void readHeader() {
        parser_.emplace();
        parser_->body_limit(kMaxBody);
        parser_->header_limit(kMaxHeader);
        stream_.expires_after(server_.limits.ioTimeout);
        seat_.wait(this);
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHeader(ec); });
    }

private:
    // Another connection needs the slot. A kept-alive connection that has not begun its next
    // request is closed as an idle one is; any other is told why.
    void makeRoom() override {
        const bool begun = buffer_.size() > 0 || (parser_ && parser_->got_some());
        detail::closeForLimit(stream_.socket(), answered_ == 0 || begun);
        seat_.giveBack();
    }

    void onHeader(beast::error_code ec) {
        seat_.stopWaiting();
        // Closed to make room while its header was read: the client has its refusal already.
        if (!seat_.holds()) return;
        if (ec) return onReadError(ec);
        const auto& req = parser_->get();
        const std::uint16_t port = server_.port.load();
        auto host = req.find(http::field::host);
        if (host == req.end() || !isOwnHost(sv(host->value()), port))
            return replyError(http::status::forbidden, "requests for another host name are not served");
        if (auto origin = req.find(http::field::origin); origin != req.end() && !isOwnOrigin(sv(origin->value()), port))
            return replyError(http::status::forbidden, "requests from other origins are not served");
        if (req.find(http::field::expect) != req.end())
            return replyError(http::status::expectation_failed, "expectations are not served");
        std::string_view target = sv(req.target());
        const std::string_view secret = server_.secret;
        if (target.size() < secret.size() + 2 || target[0] != '/' || !sameSecret(target.substr(1, secret.size()), secret) ||
            target[secret.size() + 1] != '/')
            return replyError(http::status::not_found, "not found");
        readBody();
    }

    void readBody() {
        stream_.expires_after(server_.limits.ioTimeout);
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onBody(ec); });
    }

    void onBody(beast::error_code ec) {
        if (ec) return onReadError(ec);
        auto& req = parser_->get();
        detail::WebRequest request;
        request.method = std::string(sv(req.method_string()));
        std::string_view target = sv(req.target()).substr(server_.secret.size() + 1);
        auto q = target.find('?');
        request.path = std::string(target.substr(0, q));
        if (q != std::string_view::npos) request.query = std::string(target.substr(q + 1));
        request.body = std::move(req.body());
        if (request.path == "/events") {
            if (request.method != "GET")
                return replyError(http::status::method_not_allowed, "the event stream is read with GET");
            return startEvents(std::move(request.query));
        }
        const bool keepAlive = req.keep_alive();
        server_.onMainThread(std::move(request), [self = shared_from_this(), keepAlive](detail::WebReply r,
                                                                                     ServerCore::Delivery delivery) {
            self->reply(std::move(r), keepAlive, std::move(delivery));
        });
    }

    // The event stream: what changed in the model and in the shell's state, looked at on the main
    // thread every kFeedEvery and sent as one Server-Sent Event when something did. The stream
    // ends with the connection (or the server).
    void startEvents(std::string query) {
        if (!detail::parseFeedCursor(query)) return replyError(http::status::bad_request, "expected ?since=N&state=N&doc=N");
        cursor_ = std::move(query);
        stream_.expires_never();
        auto head = std::make_shared<std::string>(
            "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-store\r\n"
            "Referrer-Policy: no-referrer\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n");
        net::async_write(stream_.socket(), net::buffer(*head), [self = shared_from_this(), head](beast::error_code ec, std::size_t) {
            if (ec) return self->close();
            self->lookForEvents();
        });
    }

    void lookForEvents() {
        if (server_.stopping) return close();
        server_.onMainThread(detail::WebRequest{"GET", "/feed", cursor_, {}},
                             [self = shared_from_this()](detail::WebReply r, ServerCore::Delivery) { self->onEvents(std::move(r)); });
    }

    void onEvents(detail::WebReply r) {
        if (r.status != 200 || server_.stopping) return close();
        cursor_ = std::move(r.next);
        std::string frame;
        if (!r.body.empty()) {
            frame = "data: " + r.body + "\n\n";
            quiet_ = 0;
        } else if (++quiet_ * kFeedEvery >= kKeepAlive) {
            // A comment line now and then, so that a closed tab ends its stream.
            frame = ":\n\n";
            quiet_ = 0;
        }
        if (frame.empty()) return waitForEvents();
        auto text = std::make_shared<std::string>(std::move(frame));
        net::async_write(stream_.socket(), net::buffer(*text), [self = shared_from_this(), text](beast::error_code ec, std::size_t) {
            if (ec) return self->close();
            self->waitForEvents();
        });
    }

    void waitForEvents() {
        timer_.expires_after(kFeedEvery);
        timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec) return self->close();
            self->lookForEvents();
        });
    }

    void onReadError(beast::error_code ec) {
        if (ec == http::error::body_limit) return replyError(http::status::payload_too_large, "the request body is too large");
        if (ec == http::error::header_limit)
            return replyError(http::status::request_header_fields_too_large, "the request header is too large");
        if (ec.category() == beast::error_code(http::error::end_of_stream).category() && ec != http::error::end_of_stream &&
            ec != http::error::partial_message)
            return replyError(http::status::bad_request, "the request is not valid HTTP/1.1");
        close();
    }

    // Errors at the HTTP level end the connection: what follows in the stream cannot be trusted.
    void replyError(http::status status, std::string message) {
        reply(detail::WebReply{static_cast<int>(status), "text/plain; charset=utf-8", std::move(message) + "\n", {}, {}}, false);
    }

    void reply(detail::WebReply r, bool keepAlive, ServerCore::Delivery delivery = {}) {
        unsigned version = parser_ && parser_->is_header_done() ? parser_->get().version() : 11;
        response_.emplace(static_cast<http::status>(r.status), version);
        response_->set(http::field::content_type, r.contentType);
        // The secret is in every address: no page of ours may hand it on, and nothing is cached.
        response_->set(http::field::cache_control, "no-store");
        response_->set("Referrer-Policy", "no-referrer");
        response_->set("X-Content-Type-Options", "nosniff");
        response_->set("Content-Security-Policy", "frame-ancestors 'self'");
        if (!r.allow.empty()) response_->set(http::field::allow, r.allow);
        response_->body() = std::move(r.body);
        response_->keep_alive(keepAlive);
        response_->prepare_payload();
        stream_.expires_after(server_.limits.ioTimeout);
        http::async_write(stream_, *response_, [self = shared_from_this(), keepAlive, delivery = std::move(delivery)](
                                                   beast::error_code ec, std::size_t) mutable {
            delivery.reset();
            ++self->answered_;
            if (ec || !keepAlive) return self->close();
            self->readHeader();
        });
    }

    void close() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.socket().close(ignored);
        seat_.giveBack();
    }

    ServerCore& server_;
    beast::tcp_stream stream_;
    net::steady_timer timer_{stream_.get_executor()};
    std::string cursor_;
    int quiet_ = 0;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::optional<http::response<http::string_body>> response_;
    detail::ConnectionSlots::Seat seat_{server_.slots};
    std::size_t answered_ = 0;
};

}  // namespace

struct WebUiServer::Impl : ServerCore {
    using ServerCore::ServerCore;
};

void ServerCore::accept() {
    acceptor->async_accept([this](beast::error_code ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted || !acceptor->is_open()) return;
        if (ec) {
            retryTimer->expires_after(std::chrono::milliseconds(50));
            retryTimer->async_wait([this](beast::error_code wec) {
                if (!wec) accept();
            });
            return;
        }
        if (slots.admit())
            std::make_shared<Session>(*this, std::move(socket))->readHeader();
        else
            detail::closeForLimit(socket, true);
        accept();
    });
}

void ServerCore::stop() {
    if (!ioc) return;
    // A request that waits for a user (an alert, a dialog) gives up; those queued in the host's
    // loop stay there harmless, and their connections close with the others.
    stopping = true;
    {
        std::unique_lock lock(relay->mutex);
        relay->open = false;
        // One running on the main thread is under this call when it comes from there.
        if (!host.test().isMainThread()) relay->done.wait(lock, [this] { return relay->running == 0; });
        // Answers already given still reach their clients (a quit's own answer among them), for
        // as long as writing them takes, within a bound for a client that does not read.
        relay->done.wait_for(lock, std::chrono::seconds(2), [this] { return relay->delivering == 0; });
    }
    ioc->stop();
    if (ioThread.joinable()) ioThread.join();
    awaiting.clear();
    retryTimer.reset();
    acceptor.reset();
    ioc.reset();
    relay.reset();
    port = 0;
}

WebUiServer::WebUiServer(Host& host, std::uint16_t firstPort, std::uint16_t portCount, ConnectionLimits limits)
    : impl_(std::make_unique<Impl>(host, firstPort, portCount, limits)) {}

WebUiServer::~WebUiServer() {
    stop();
    if (impl_->presenting) {
        impl_->host.ui().setAlertPresenter({});
        impl_->host.ui().setChooserPresenter({});
        impl_->host.windows().setModalWaiter({});
    }
}

void WebUiServer::setProgramHooks(std::function<void()> quit, std::function<bool()> stopRequested, bool askToSave) {
    impl_->shell.quit = std::move(quit);
    impl_->shell.stopRequested = std::move(stopRequested);
    impl_->shell.askToSave = askToSave;
}

std::expected<std::uint16_t, std::string> WebUiServer::start() {
    Impl& s = *impl_;
    if (s.ioc) return s.port.load();
    const std::uint32_t first = s.firstPort;
    const std::uint32_t last = std::min<std::uint32_t>(first + s.portCount, 65536) - 1;
    const std::string range = "ports " + std::to_string(first) + "-" + std::to_string(last);
    if (first == 0 || s.portCount == 0) return std::unexpected("the user interface has no ports to try (" + range + ")");

    auto ioc = std::make_unique<net::io_context>(1);
    auto acceptor = std::make_unique<tcp::acceptor>(*ioc);
    std::uint16_t bound = 0;
    beast::error_code lastError;
    for (std::uint32_t p = first; p <= last && bound == 0; ++p) {
        beast::error_code ec, ignored;
        acceptor->open(tcp::v4(), ec);
        if (!ec) acceptor->set_option(net::socket_base::reuse_address(true), ec);
        if (!ec) acceptor->bind(tcp::endpoint(net::ip::address_v4::loopback(), static_cast<std::uint16_t>(p)), ec);
        if (!ec) acceptor->listen(net::socket_base::max_listen_connections, ec);
        if (!ec) {
            bound = static_cast<std::uint16_t>(p);
        } else {
            lastError = ec;
            acceptor->close(ignored);
        }
    }
    if (bound == 0)
        return std::unexpected("no free port for the user interface on 127.0.0.1 (" + range + "): " + lastError.message());

    s.stopping = false;
    if (!s.presenting) {
        // Alerts show in the shell while it is served.
        s.host.ui().setAlertPresenter([core = &s](const AlertRequest& alert) {
            if (core->stopping) return std::int32_t{1};
            return detail::presentAlert(core->host, core->shell, alert, [core] { return core->stopping.load(); });
        });
        // So do the folder and file choosers; while the server stops, they answer a cancel.
        s.host.ui().setChooserPresenter([core = &s](const ChooserRequest& request) -> std::optional<std::string> {
            if (core->stopping) return std::nullopt;
            return detail::presentChooser(core->host, core->shell, request, [core] { return core->stopping.load(); });
        });
        // A modal dialog of the add-on waits for the user in the shell.
        s.host.windows().setModalWaiter([core = &s] {
            return !core->stopping.load() && !(core->shell.stopRequested && core->shell.stopRequested());
        });
        s.presenting = true;
    }
    s.ioc = std::move(ioc);
    s.acceptor = std::move(acceptor);
    s.retryTimer = std::make_unique<net::steady_timer>(*s.ioc);
    s.relay = std::make_shared<ServerCore::Relay>();
    s.port = bound;
    s.accept();
    s.ioThread = std::thread([ctx = s.ioc.get()] {
        for (;;) {
            try {
                ctx->run();
                return;
            } catch (...) {
                // A handler that threw must not take the whole server down with it.
            }
        }
    });
    return bound;
}

void WebUiServer::stop() { impl_->stop(); }

std::uint16_t WebUiServer::port() const { return impl_->port.load(); }

const std::string& WebUiServer::secret() const { return impl_->secret; }

std::string WebUiServer::address() const {
    const std::uint16_t p = impl_->port.load();
    if (p == 0) return {};
    return "http://127.0.0.1:" + std::to_string(p) + "/" + impl_->secret + "/";
}

}  // namespace QV::Host

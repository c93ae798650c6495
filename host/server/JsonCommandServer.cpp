#include "server/JsonCommandServer.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "api/Host.hpp"
#include "server/detail/ConnectionSlots.hpp"
#include "server/detail/JsonCommands.hpp"

namespace QV::Host {

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

constexpr std::uint64_t kMaxBody = 16u * 1024u * 1024u;
constexpr std::uint32_t kMaxHeader = 16u * 1024u;
// A request body up to this size is parsed on the I/O thread; a larger one on a thread of its
// own, so that the other connections are not kept waiting.
constexpr std::size_t kPlanHere = 64u * 1024u;

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The names under which this server is reached from this machine; anything else is a page that
// took over a name of its own (DNS rebinding) or another origin altogether.
bool isOwnHost(std::string_view host, std::uint16_t port) {
    std::string suffix = ":" + std::to_string(port);
    if (host.size() > suffix.size() && host.substr(host.size() - suffix.size()) == suffix)
        host.remove_suffix(suffix.size());
    return host == "127.0.0.1" || equalsNoCase(host, "localhost");
}

bool isOwnOrigin(std::string_view origin, std::uint16_t port) {
    constexpr std::string_view scheme = "http://";
    if (origin.size() <= scheme.size() || !equalsNoCase(origin.substr(0, scheme.size()), scheme)) return false;
    std::string_view rest = origin.substr(scheme.size());
    std::string suffix = ":" + std::to_string(port);
    if (rest.size() <= suffix.size() || rest.substr(rest.size() - suffix.size()) != suffix) return false;
    return isOwnHost(rest, port);
}


std::string_view sv(beast::string_view v) { return {v.data(), v.size()}; }

struct ServerCore {
    ServerCore(Host& h, std::uint16_t first, std::uint16_t count, ConnectionLimits l)
        : host(h), firstPort(first), portCount(count), limits(l), slots(l.maxConnections) {}

    Host& host;
    std::uint16_t firstPort;
    std::uint16_t portCount;
    const ConnectionLimits limits;
    // I/O thread only.
    detail::ConnectionSlots slots;

    std::unique_ptr<net::io_context> ioc;
    std::unique_ptr<tcp::acceptor> acceptor;
    std::unique_ptr<net::steady_timer> retryTimer;
    std::thread ioThread;
    std::atomic<std::uint16_t> port{0};

    // Add-on commands run on the calling thread run on threads of their own: such a command may
    // take long, and the connections around it must go on being served meanwhile. A thread whose
    // command is done waits for the next one (starting a thread costs more than most commands);
    // there are never more than commands at once, which the connection limit bounds.
    std::mutex workMutex;
    std::condition_variable workCv;  // a command finished
    std::condition_variable jobCv;   // a command for an idle thread, or the end
    std::deque<std::function<void()>> jobs;
    std::vector<std::thread> workers;
    std::size_t idle = 0;
    std::size_t active = 0;  // commands queued or running
    bool quitting = false;

    void runWorker(std::function<void()> job) {
        std::lock_guard lock(workMutex);
        jobs.push_back(std::move(job));
        ++active;
        // Every queued command needs a thread of its own at once.
        if (idle >= jobs.size())
            jobCv.notify_one();
        else
            workers.emplace_back([this] { work(); });
    }

    // A command for the host's main thread, queued in its loop: no thread of the server waits
    // for it. stop() waits for it as for the others.
    void runOnMainThread(std::function<void()> job) {
        {
            std::lock_guard lock(workMutex);
            ++active;
        }
        host.loop().post([this, job = std::move(job)]() mutable {
            try {
                job();
            } catch (...) {
            }
            job = nullptr;  // drop what the job holds before stop() may tear the server down
            std::lock_guard lock(workMutex);
            --active;
            workCv.notify_all();
        });
    }

    void work() {
        std::unique_lock lock(workMutex);
        for (;;) {
            while (jobs.empty() && !quitting) {
                ++idle;
                jobCv.wait(lock);
                --idle;
            }
            if (jobs.empty()) return;
            std::function<void()> job = std::move(jobs.front());
            jobs.pop_front();
            lock.unlock();
            try {
                job();
            } catch (...) {
            }
            job = nullptr;  // drop what the job holds before stop() may tear the server down
            lock.lock();
            --active;
            workCv.notify_all();
        }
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
        if (auto origin = req.find(http::field::origin); origin != req.end() && !isOwnOrigin(sv(origin->value()), port))
            return replyError(http::status::forbidden, "requests from web pages are not served");
        if (auto host = req.find(http::field::host); host != req.end() && !isOwnHost(sv(host->value()), port))
            return replyError(http::status::forbidden, "requests for another host name are not served");
        std::string_view target = sv(req.target());
        target = target.substr(0, target.find('?'));
        if (target != "/") return replyError(http::status::not_found, "only / is served");
        if (req.method() != http::verb::post) return replyError(http::status::method_not_allowed, "only POST is served");
        if (auto expect = req.find(http::field::expect); expect != req.end()) {
            if (!equalsNoCase(sv(expect->value()), "100-continue"))
                return replyError(http::status::expectation_failed, "unknown expectation");
            continue_.emplace(http::status::continue_, req.version());
            stream_.expires_after(server_.limits.ioTimeout);
            return http::async_write(stream_, *continue_,
                                     [self = shared_from_this()](beast::error_code wec, std::size_t) {
                                         if (wec) return self->close();
                                         self->readBody();
                                     });
        }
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
        bool keepAlive = req.keep_alive();
        if (req.body().size() > kPlanHere) {
            server_.runWorker([self = shared_from_this(), body = std::move(req.body()), keepAlive]() mutable {
                std::string answer = detail::answerJsonCommand(self->server_.host, body);
                answerFrom(std::move(self), std::move(answer), keepAlive);
            });
            return;
        }
        // The host's own commands and every refusal are answered here, an add-on's command where
        // its policy says: on a thread of the server's, or straight in the host's loop.
        detail::JsonCommandPlan plan = detail::planJsonCommand(server_.host, req.body());
        switch (plan.where) {
            case detail::JsonCommandPlan::Where::Now:
                return reply(http::status::ok, "application/json", std::move(plan.answer), keepAlive);
            case detail::JsonCommandPlan::Where::CallingThread:
                return server_.runWorker([self = shared_from_this(), run = std::move(plan.run), keepAlive]() mutable {
                    answerFrom(std::move(self), run(), keepAlive);
                });
            case detail::JsonCommandPlan::Where::MainThread:
                return server_.runOnMainThread([self = shared_from_this(), run = std::move(plan.run), keepAlive]() mutable {
                    answerFrom(std::move(self), run(), keepAlive);
                });
        }
    }

    // From another thread: the answer goes out on the connection's own, which then holds the
    // connection alone.
    static void answerFrom(std::shared_ptr<Session> self, std::string answer, bool keepAlive) {
        auto executor = self->stream_.get_executor();
        net::post(executor, [self = std::move(self), answer = std::move(answer), keepAlive]() mutable {
            self->reply(http::status::ok, "application/json", std::move(answer), keepAlive);
        });
    }

    void onReadError(beast::error_code ec) {
        if (ec == http::error::body_limit)
            return replyError(http::status::payload_too_large, "the request body is over 16 MiB");
        if (ec == http::error::header_limit)
            return replyError(http::status::request_header_fields_too_large, "the request header is too large");
        // A client that went away or stayed silent gets no answer; a request that is not HTTP does.
        if (ec.category() == beast::error_code(http::error::end_of_stream).category() && ec != http::error::end_of_stream &&
            ec != http::error::partial_message)
            return replyError(http::status::bad_request, "the request is not valid HTTP/1.1");
        close();
    }

    // Errors at the HTTP level end the connection: what follows in the stream cannot be trusted.
    void replyError(http::status status, std::string message) {
        reply(status, "text/plain; charset=utf-8", std::move(message) + "\n", false);
    }

    void reply(http::status status, const char* contentType, std::string body, bool keepAlive) {
        unsigned version = parser_ && parser_->is_header_done() ? parser_->get().version() : 11;
        response_.emplace(status, version);
        response_->set(http::field::content_type, contentType);
        if (status == http::status::method_not_allowed) response_->set(http::field::allow, "POST");
        response_->body() = std::move(body);
        response_->keep_alive(keepAlive);
        response_->prepare_payload();
        stream_.expires_after(server_.limits.ioTimeout);
        http::async_write(stream_, *response_,
                          [self = shared_from_this(), keepAlive](beast::error_code ec, std::size_t) {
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
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::optional<http::response<http::empty_body>> continue_;
    std::optional<http::response<http::string_body>> response_;
    detail::ConnectionSlots::Seat seat_{server_.slots};
    std::size_t answered_ = 0;
};

}  // namespace

struct JsonCommandServer::Impl : ServerCore {
    using ServerCore::ServerCore;
};

void ServerCore::accept() {
    acceptor->async_accept([this](beast::error_code ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted || !acceptor->is_open()) return;
        if (ec) {
            // Out of descriptors and the like: try again shortly instead of spinning.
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
    ioc->stop();
    if (ioThread.joinable()) ioThread.join();
    {
        std::unique_lock lock(workMutex);
        const bool onMain = host.test().isMainThread();
        while (active > 0) {
            if (onMain) {
                lock.unlock();
                host.loop().runPending();
                lock.lock();
            }
            workCv.wait_for(lock, std::chrono::milliseconds(onMain ? 1 : 50));
        }
    }
    {
        std::lock_guard lock(workMutex);
        quitting = true;
        jobCv.notify_all();
    }
    for (auto& t : workers) t.join();
    workers.clear();
    quitting = false;
    // Connections and answers still queued go with the context.
    retryTimer.reset();
    acceptor.reset();
    ioc.reset();
    port = 0;
}

JsonCommandServer::JsonCommandServer(Host& host, std::uint16_t firstPort, std::uint16_t portCount, ConnectionLimits limits)
    : impl_(std::make_unique<Impl>(host, firstPort, portCount, limits)) {}

JsonCommandServer::~JsonCommandServer() { stop(); }

std::expected<std::uint16_t, std::string> JsonCommandServer::start() {
    Impl& s = *impl_;
    if (s.ioc) return s.port.load();
    const std::uint32_t first = s.firstPort;
    const std::uint32_t last = std::min<std::uint32_t>(first + s.portCount, 65536) - 1;
    const std::string range = "ports " + std::to_string(first) + "-" + std::to_string(last);
    if (first == 0 || s.portCount == 0)
        return std::unexpected("the JSON command server has no ports to try (" + range + ")");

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
        return std::unexpected("no free port for the JSON command server on 127.0.0.1 (" + range +
                               "): " + lastError.message());

    s.ioc = std::move(ioc);
    s.acceptor = std::move(acceptor);
    s.retryTimer = std::make_unique<net::steady_timer>(*s.ioc);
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

void JsonCommandServer::stop() { impl_->stop(); }

std::uint16_t JsonCommandServer::port() const { return impl_->port.load(); }

}  // namespace QV::Host

#pragma once
// A plain-socket HTTP/1.1 client for the load and hostile-client tests: it sends exactly the
// bytes a test writes, keeps a connection alive across requests and never waits without end
// (every wait has a deadline, so that a server that hangs fails the test instead of stalling it).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace QV::Test::Load {

struct Reply {
    int status = 0;  // 0: no answer (closed, reset or out of time)
    std::string head;
    std::string body;
    bool closes() const { return head.find("Connection: close") != std::string::npos; }
};

class Client {
public:
    explicit Client(std::uint16_t port) { connect(port); }
    ~Client() { reset(); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool connected() const { return fd_ >= 0; }

    bool connect(std::uint16_t port) {
        reset();
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return false;
        int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) reset();
        return connected();
    }

    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        pending_.clear();
    }

    bool send(std::string_view bytes) {
        while (!bytes.empty()) {
            auto n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // One final answer (1xx skipped), read within `within`.
    Reply receive(std::chrono::milliseconds within = std::chrono::seconds(20)) {
        const auto until = std::chrono::steady_clock::now() + within;
        for (;;) {
            Reply r = receiveOne(until);
            if (r.status < 100 || r.status >= 200) return r;
        }
    }

    Reply roundTrip(std::string_view request, std::chrono::milliseconds within = std::chrono::seconds(20)) {
        if (!connected() || !send(request)) return {};
        return receive(within);
    }

    // Whether the server has closed this connection (end of stream or reset) within `within`;
    // what it sent before, if anything, is kept for `receive`.
    bool closedByServer(std::chrono::milliseconds within) {
        const auto until = std::chrono::steady_clock::now() + within;
        for (;;) {
            int r = fill(until);
            if (r < 0) return true;
            if (r == 0) return false;
        }
    }

    // Whether `text` arrives within `within` (what is read is kept for `receive`).
    bool waitForText(std::string_view text, std::chrono::milliseconds within) {
        const auto until = std::chrono::steady_clock::now() + within;
        while (pending_.find(text) == std::string::npos)
            if (fill(until) <= 0) return false;
        return true;
    }

private:
    // 1: bytes read; 0: out of time; -1: closed or failed.
    int fill(std::chrono::steady_clock::time_point until) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd p{fd_, POLLIN, 0};
        int ready = ::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(0, left.count())));
        if (ready <= 0) return 0;
        char chunk[65536];
        auto n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) return -1;
        pending_.append(chunk, static_cast<std::size_t>(n));
        return 1;
    }

    Reply receiveOne(std::chrono::steady_clock::time_point until) {
        Reply r;
        std::size_t end;
        while ((end = pending_.find("\r\n\r\n")) == std::string::npos)
            if (fill(until) <= 0) return r;
        r.head = pending_.substr(0, end + 2);
        pending_.erase(0, end + 4);
        if (r.head.size() > 12 && r.head.starts_with("HTTP/1.")) r.status = std::stoi(r.head.substr(9, 3));
        if (r.status >= 100 && r.status < 200) return r;
        auto cl = r.head.find("Content-Length: ");
        if (cl == std::string::npos) {
            while (fill(until) > 0) {
            }
            r.body = std::move(pending_);
            pending_.clear();
            return r;
        }
        const std::size_t length = std::stoul(r.head.substr(cl + 16));
        while (pending_.size() < length)
            if (fill(until) <= 0) {
                r.status = 0;  // cut short
                return r;
            }
        r.body = pending_.substr(0, length);
        pending_.erase(0, length);
        return r;
    }

    int fd_ = -1;
    std::string pending_;
};

// Raises the soft limit of open descriptors towards `wanted` (the hard limit caps it); answers
// the soft limit in force.
inline rlim_t raiseDescriptorLimit(rlim_t wanted) {
    rlimit l{};
    if (::getrlimit(RLIMIT_NOFILE, &l) != 0) return 0;
    if (l.rlim_cur < wanted) {
        l.rlim_cur = l.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, l.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &l);
        ::getrlimit(RLIMIT_NOFILE, &l);
    }
    return l.rlim_cur;
}

}  // namespace QV::Test::Load

#pragma once
// A plain-socket HTTP client for the server tests: it sends exactly the bytes a test writes, so
// that malformed and hostile requests can be sent as easily as good ones.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace QV::Host::TestHelpers {

struct HttpReply {
    int status = 0;  // 0: no answer (the connection closed first)
    std::string head;
    std::string body;

    bool hasHeader(std::string_view line) const { return head.find(line) != std::string::npos; }
};

class Connection {
public:
    explicit Connection(std::uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = -1;
        }
    }
    ~Connection() {
        if (fd_ >= 0) ::close(fd_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool connected() const { return fd_ >= 0; }

    bool send(std::string_view bytes) {
        while (!bytes.empty()) {
            auto n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // One answer; interim 1xx answers are skipped. A body without Content-Length runs to the close.
    HttpReply receive() {
        for (;;) {
            HttpReply r = receiveOne();
            if (r.status < 100 || r.status >= 200) return r;
        }
    }

private:
    bool fill() {
        char chunk[65536];
        auto n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        pending_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    HttpReply receiveOne() {
        HttpReply r;
        std::size_t end;
        while ((end = pending_.find("\r\n\r\n")) == std::string::npos)
            if (!fill()) return r;
        r.head = pending_.substr(0, end + 2);
        pending_.erase(0, end + 4);
        if (r.head.size() > 12) r.status = std::stoi(r.head.substr(9, 3));
        if (r.status >= 100 && r.status < 200) return r;
        auto cl = r.head.find("Content-Length: ");
        if (cl == std::string::npos) {
            while (fill()) {
            }
            r.body = std::move(pending_);
            pending_.clear();
            return r;
        }
        std::size_t length = std::stoul(r.head.substr(cl + 16));
        while (pending_.size() < length)
            if (!fill()) break;
        r.body = pending_.substr(0, length);
        pending_.erase(0, std::min(length, pending_.size()));
        return r;
    }

    int fd_ = -1;
    std::string pending_;
};

// A request with Content-Length and "Connection: close"; `headers` are extra lines, each ending in CRLF.
inline std::string request(std::string_view body, std::string_view headers = "", std::string_view method = "POST",
                           std::string_view target = "/") {
    std::string r = std::string(method) + " " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    r += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    r += headers;
    r += "Connection: close\r\n\r\n";
    r += body;
    return r;
}

// Sends `bytes` on a new connection and reads one answer.
inline HttpReply roundTrip(std::uint16_t port, std::string_view bytes) {
    Connection c(port);
    if (!c.connected() || !c.send(bytes)) return {};
    return c.receive();
}

// Consecutive loopback ports held open (listening) until released, so that a test knows they were
// free and can keep some of them taken.
class PortBlock {
public:
    explicit PortBlock(int count) {
        for (int attempt = 0; attempt < 100 && fds_.empty(); ++attempt) {
            int base = listenOn(0);
            if (base < 0) continue;
            std::vector<int> fds{lastFd_};
            first_ = static_cast<std::uint16_t>(base);
            for (int i = 1; i < count; ++i) {
                if (base + i > 65535 || listenOn(static_cast<std::uint16_t>(base + i)) < 0) break;
                fds.push_back(lastFd_);
            }
            if (static_cast<int>(fds.size()) == count)
                fds_ = std::move(fds);
            else
                for (int fd : fds) ::close(fd);
        }
        if (fds_.empty()) throw std::runtime_error("no run of free loopback ports");
    }
    ~PortBlock() {
        for (int fd : fds_)
            if (fd >= 0) ::close(fd);
    }
    PortBlock(const PortBlock&) = delete;
    PortBlock& operator=(const PortBlock&) = delete;

    std::uint16_t first() const { return first_; }
    void release(int index) {
        auto& fd = fds_.at(static_cast<std::size_t>(index));
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    void releaseAll() {
        for (std::size_t i = 0; i < fds_.size(); ++i) release(static_cast<int>(i));
    }

private:
    int listenOn(std::uint16_t port) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) return -1;
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            ::close(fd);
            return -1;
        }
        lastFd_ = fd;
        return ntohs(a.sin_port);
    }

    std::vector<int> fds_;
    int lastFd_ = -1;
    std::uint16_t first_ = 0;
};

}  // namespace QV::Host::TestHelpers

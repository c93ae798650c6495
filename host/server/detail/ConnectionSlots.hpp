#pragma once
// The bookkeeping behind ConnectionLimits, shared by the two servers' Beast units (nothing else
// includes this: it brings Boost.Asio). Used on a server's I/O thread only, and after that thread
// has ended.

#include <cstddef>
#include <list>
#include <optional>

#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "server/ConnectionLimits.hpp"

namespace QV::Host::detail {

class ConnectionSlots {
public:
    // A connection waiting for its next request, which can be closed to make room.
    class Waiter {
    public:
        virtual void makeRoom() = 0;

    protected:
        ~Waiter() = default;
    };
    using Place = std::list<Waiter*>::iterator;

    explicit ConnectionSlots(std::size_t maxConnections) : max_(maxConnections == 0 ? 1 : maxConnections) {}

    // A new connection: true when it takes a slot (the longest-waiting connection closed first
    // when all are taken), false when every slot is busy with a request.
    bool admit() {
        if (open_ >= max_) {
            if (waiting_.empty()) return false;
            waiting_.front()->makeRoom();  // leaves the list and gives its slot back
            if (open_ >= max_) return false;
        }
        ++open_;
        return true;
    }
    // Gives back a slot that `admit` granted; once per admitted connection.
    void release() { --open_; }

    Place wait(Waiter* w) { return waiting_.insert(waiting_.end(), w); }
    void leave(Place p) { waiting_.erase(p); }

    std::size_t open() const { return open_; }

    // An admitted connection's hold on its slot, and its place among the waiting while it waits
    // for a request.
    class Seat {
    public:
        explicit Seat(ConnectionSlots& slots) : slots_(slots) {}
        void wait(Waiter* w) { waitingAt_ = slots_.wait(w); }
        void stopWaiting() {
            if (waitingAt_) slots_.leave(*waitingAt_);
            waitingAt_.reset();
        }
        // Gives the slot back, once; a connection closed to make room holds none after that.
        void giveBack() {
            stopWaiting();
            if (holds_) slots_.release();
            holds_ = false;
        }
        bool holds() const { return holds_; }

    private:
        ConnectionSlots& slots_;
        std::optional<Place> waitingAt_;
        bool holds_ = true;
    };

private:
    std::size_t max_;
    std::size_t open_ = 0;
    std::list<Waiter*> waiting_;
};

// Closes a connection for the limit, with the 503 answer when `answer`. What the client has
// already sent is read away first, so that closing does not reset the connection before the
// client has read the answer. Nothing here waits: the answer fits any empty send buffer.
inline void closeForLimit(boost::asio::ip::tcp::socket& socket, bool answer) {
    boost::system::error_code ec;
    socket.non_blocking(true, ec);
    char scratch[4096];
    while (!ec && socket.available(ec) > 0 && !ec) socket.read_some(boost::asio::buffer(scratch), ec);
    ec = {};
    if (answer) socket.write_some(boost::asio::buffer(kTooManyConnections.data(), kTooManyConnections.size()), ec);
    socket.shutdown(boost::asio::ip::tcp::socket::shutdown_send, ec);
    socket.close(ec);
}

}  // namespace QV::Host::detail

#pragma once
// The WebSocket transport of the live render preview: one connection per instance, every call
// synchronous on the caller's thread; `close` may come from any thread and stops a blocked call.

#include <string>

#include "core/Error.hpp"

namespace QV::Core::Net {

struct WebSocketMessage {
    bool binary = false;  // false: the message arrived as UTF-8 text
    std::string data;     // the whole message, every fragment joined
    friend bool operator==(const WebSocketMessage&, const WebSocketMessage&) = default;
};

class IWebSocket {
public:
    virtual ~IWebSocket() = default;
    // Drops any previous connection first; a time-out below 1 means 10,000 ms for every phase.
    virtual Core::Status connect(const std::string& url, int timeoutMs) = 0;
    virtual Core::Status sendText(const std::string& text) = 0;
    virtual Core::Status sendBinary(const std::string& bytes) = 0;
    // A time-out below 1 keeps the one the connection already has.
    virtual Core::Result<WebSocketMessage> receive(int timeoutMs) = 0;
    virtual void close() = 0;
};

}  // namespace QV::Core::Net

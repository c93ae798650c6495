#pragma once
// A WebSocket server on 127.0.0.1 for the transport's tests, over Boost.Beast in its own thread.
// Beast stays in WsTestServer.cpp. Connections are served one after another, each by the script.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "acbridge/web/IWebSocket.hpp"

namespace QV::Test {

class WsTestServer {
public:
    // The server's side of one upgraded connection.
    class Peer {
    public:
        virtual ~Peer() = default;
        // The next whole message; nothing once the client has gone or closed.
        virtual std::optional<Core::Net::WebSocketMessage> read() = 0;
        virtual void write(bool binary, const std::string& data) = 0;
        // One message sent as one frame per part.
        virtual void writeFragments(bool binary, const std::vector<std::string>& parts) = 0;
        virtual void closeFrame() = 0;
    };
    using Script = std::function<void(Peer&)>;

    enum class Upgrade {
        Accept,  // 101, then the script
        Answer,  // a plain HTTP answer with the given status
        Silent,  // reads nothing and answers nothing until the client goes
    };

    explicit WsTestServer(Script script, Upgrade upgrade = Upgrade::Accept, int status = 200);
    // A wss:// server: TLS with the certificate and key of the PEM files, then 101 and the script.
    WsTestServer(Script script, const std::string& certificateFile, const std::string& keyFile);
    ~WsTestServer();
    WsTestServer(const WsTestServer&) = delete;
    WsTestServer& operator=(const WsTestServer&) = delete;

    std::uint16_t port() const;
    std::string url(const std::string& path = "/live") const;
    // The request target and User-Agent of the last upgrade request read.
    std::string lastTarget() const;
    std::string lastUserAgent() const;

    // Scripts.
    static void echo(Peer& peer);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace QV::Test

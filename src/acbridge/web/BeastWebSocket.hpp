#pragma once
// The live preview's WebSocket over Boost.Beast. Beast stays inside BeastWebSocket.cpp: this
// header is all its users compile.
//
// Every call runs on the caller's thread, under its own deadline. One thread at a time sends and
// receives; any other thread may call `close`, which makes a call blocked on the connection fail
// at once ("primirea a căzut (cod N)" or "trimiterea a căzut (cod N)").

#include <memory>
#include <string>

#include "acbridge/web/IWebSocket.hpp"

namespace QV::AcBridge {

class BeastWebSocket final : public Core::Net::IWebSocket {
public:
    struct Optiuni {
        // A PEM file of certificate authorities trusted beside the system's (the CA setting).
        std::string fisierCa;
        // Refuse every address that does not resolve to loopback. Builds made with tests
        // (QV_TRANSPORT_DOAR_LOOPBACK) always do, like their HTTP transport.
        bool doarLoopback = false;
    };

    BeastWebSocket();
    explicit BeastWebSocket(Optiuni optiuni);
    ~BeastWebSocket() override;
    BeastWebSocket(const BeastWebSocket&) = delete;
    BeastWebSocket& operator=(const BeastWebSocket&) = delete;

    Core::Status connect(const std::string& url, int timeoutMs) override;
    Core::Status sendText(const std::string& text) override;
    Core::Status sendBinary(const std::string& bytes) override;
    Core::Result<Core::Net::WebSocketMessage> receive(int timeoutMs) override;
    void close() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The address rule: "wss://" to any host; "ws://" only to "localhost" or a private IPv4 address.
// Answers whether the address is allowed and, through `encrypted`, whether it is "wss://".
bool AdresaWebSocketPermisa(const std::string& url, bool* encrypted = nullptr);

}  // namespace QV::AcBridge

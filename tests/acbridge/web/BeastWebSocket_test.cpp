#include "acbridge/web/BeastWebSocket.hpp"

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "acbridge/web/WsTestServer.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace {

using QV::AcBridge::BeastWebSocket;
using QV::Test::WsTestServer;
using WsPeer = WsTestServer::Peer;

constexpr std::size_t kWsTestSixteenMiB = 16'777'216;
constexpr const char* kWsTestNotOpen = "legătura WebSocket nu e deschisă";

BeastWebSocket wsLoopbackSocket() { return BeastWebSocket(BeastWebSocket::Optiuni{.fisierCa = {}, .doarLoopback = true}); }

TEST(BeastWebSocketAddress, followsTheAddressRule) {
    struct Case {
        const char* url;
        bool allowed;
        bool encrypted;
    };
    const Case cases[] = {
        {"ws://127.0.0.1:9000/live", true, false},
        {"ws://192.168.1.20/live", true, false},
        {"ws://localhost:8080/live", true, false},
        {"ws://10.1.2.3/live", true, false},
        {"ws://172.31.0.1/live", true, false},
        {"wss://render.example.com/live", true, true},
        {"wss://8.8.8.8", true, true},
        {"ws://render.example.com/live", false, false},
        {"ws://172.32.0.1/live", false, false},
        {"ws://8.8.8.8/live", false, false},
        {"ws://LOCALHOST/live", false, false},
        {"ws://[::1]/live", false, false},
        {"ws://127.0.0.1@evil.example/live", false, false},
        {"WS://127.0.0.1/live", false, false},
        {"http://127.0.0.1/live", false, false},
        {"https://render.example.com/live", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        bool encrypted = !c.encrypted;
        EXPECT_EQ(QV::AcBridge::AdresaWebSocketPermisa(c.url, &encrypted), c.allowed) << c.url;
        if (c.allowed) {
            EXPECT_EQ(encrypted, c.encrypted) << c.url;
        }
    }
}

TEST(BeastWebSocket, refusedAndUnreachableAddressesFailWithTheirMessages) {
    auto ws = wsLoopbackSocket();
    struct Case {
        std::string url;
        std::string message;
    };
    const Case cases[] = {
        {"ws://render.example.com/live",
         "adresa WebSocket refuzată: ws:// doar spre o adresă din rețeaua firmei, altfel wss://"},
        {"http://127.0.0.1/live",
         "adresa WebSocket refuzată: ws:// doar spre o adresă din rețeaua firmei, altfel wss://"},
        {"ws://127.0.0.1:99999/live", "adresa WebSocket nu se poate citi"},
        {"ws://127.0.0.1:8x/live", "adresa WebSocket nu se poate citi"},
        {"ws://127.0.0.1/" + std::string(5000, 'a'), "adresa WebSocket nu se poate citi"},
        // Allowed by the rule, but a test build never leaves the machine.
        {"ws://192.168.1.20/live", "serverul de preview nu răspunde (cod 13)"},
        {"wss://10.9.8.7/live", "serverul de preview nu răspunde (cod 13)"},
    };
    for (const auto& c : cases) {
        const auto r = ws.connect(c.url, 2000);
        ASSERT_FALSE(r) << c.url;
        EXPECT_EQ(r.error().message, c.message) << c.url;
        EXPECT_EQ(r.error().code, QV::Core::ErrorCode::Io);
        EXPECT_EQ(r.error().where, "BeastWebSocket");
    }

    // A port nobody listens on.
    std::uint16_t closedPort = 0;
    { WsTestServer gone(WsTestServer::echo); closedPort = gone.port(); }
    const auto r = ws.connect("ws://127.0.0.1:" + std::to_string(closedPort) + "/live", 2000);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "serverul de preview nu răspunde (cod 111)");
}

TEST(BeastWebSocket, echoesTextBinaryAndEmptyMessages) {
    WsTestServer server(WsTestServer::echo);
    auto ws = wsLoopbackSocket();
    ASSERT_TRUE(ws.connect(server.url("/live?sesiune=1"), 2000));
    EXPECT_EQ(server.lastTarget(), "/live?sesiune=1");
    EXPECT_EQ(server.lastUserAgent(), "Quorvia-addon/1.0");

    const std::string binary("\x00\x01\xff\x80 cadru", 10);
    ASSERT_TRUE(ws.sendText("salut ăîșț"));
    ASSERT_TRUE(ws.sendBinary(binary));
    ASSERT_TRUE(ws.sendText(""));
    ASSERT_TRUE(ws.sendBinary(std::string(200'000, 'b')));
    const QV::Core::Net::WebSocketMessage expected[] = {
        {false, "salut ăîșț"}, {true, binary}, {false, ""}, {true, std::string(200'000, 'b')}};
    for (const auto& e : expected) {
        const auto m = ws.receive(2000);
        ASSERT_TRUE(m) << m.error().message;
        EXPECT_EQ(*m, e);
    }
}

TEST(BeastWebSocket, anAddressWithoutAPathAsksForTheRoot) {
    WsTestServer server(WsTestServer::echo);
    auto ws = wsLoopbackSocket();
    ASSERT_TRUE(ws.connect("ws://localhost:" + std::to_string(server.port()), 0));
    ASSERT_TRUE(ws.sendText("x"));
    ASSERT_TRUE(ws.receive(2000));
    EXPECT_EQ(server.lastTarget(), "/");
}

TEST(BeastWebSocket, joinsFragmentsIntoOneMessage) {
    WsTestServer server([](WsPeer& peer) {
        peer.writeFragments(true, {"unu-", std::string(70'000, 'x'), "-trei"});
        peer.writeFragments(false, {"a", "b", "c"});
        peer.read();
    });
    auto ws = wsLoopbackSocket();
    ASSERT_TRUE(ws.connect(server.url(), 2000));
    const auto first = ws.receive(2000);
    ASSERT_TRUE(first) << first.error().message;
    EXPECT_TRUE(first->binary);
    EXPECT_EQ(first->data, "unu-" + std::string(70'000, 'x') + "-trei");
    const auto second = ws.receive(2000);
    ASSERT_TRUE(second) << second.error().message;
    EXPECT_EQ(*second, (QV::Core::Net::WebSocketMessage{false, "abc"}));
}

TEST(BeastWebSocket, acceptsSixteenMiBAndRefusesOneByteMore) {
    WsTestServer server([](WsPeer& peer) {
        peer.write(true, std::string(kWsTestSixteenMiB, 'm'));
        peer.writeFragments(true, {std::string(kWsTestSixteenMiB / 2, 'f'), std::string(kWsTestSixteenMiB / 2, 'g')});
        peer.read();
        peer.write(true, std::string(kWsTestSixteenMiB + 1, 'm'));
        peer.read();
    });
    auto ws = wsLoopbackSocket();
    ASSERT_TRUE(ws.connect(server.url(), 30000));
    const auto whole = ws.receive(30000);
    ASSERT_TRUE(whole) << whole.error().message;
    EXPECT_EQ(whole->data.size(), kWsTestSixteenMiB);
    const auto joined = ws.receive(30000);
    ASSERT_TRUE(joined) << joined.error().message;
    EXPECT_EQ(joined->data.size(), kWsTestSixteenMiB);

    ASSERT_TRUE(ws.sendText("mai mult"));
    const auto tooBig = ws.receive(30000);
    ASSERT_FALSE(tooBig);
    EXPECT_EQ(tooBig.error().message, "mesaj prea mare de la serverul de preview");
    const auto after = ws.receive(100);
    ASSERT_FALSE(after);
    EXPECT_EQ(after.error().message, kWsTestNotOpen);
}

TEST(BeastWebSocket, refusesAFragmentedMessageGrowingPastSixteenMiB) {
    WsTestServer server([](WsPeer& peer) {
        peer.writeFragments(false, {std::string(kWsTestSixteenMiB, 'a'), "b"});
        peer.read();
    });
    auto ws = wsLoopbackSocket();
    ASSERT_TRUE(ws.connect(server.url(), 5000));
    const auto r = ws.receive(5000);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "mesaj prea mare de la serverul de preview");
}

TEST(BeastWebSocket, anUpgradeAnsweredWithAnotherStatusIsRefused) {
    for (const int status : {200, 403, 404}) {
        WsTestServer server(nullptr, WsTestServer::Upgrade::Answer, status);
        auto ws = wsLoopbackSocket();
        const auto r = ws.connect(server.url(), 2000);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message, "serverul n-a primit legătura WebSocket (HTTP " + std::to_string(status) + ")");
        const auto send = ws.sendText("x");
        ASSERT_FALSE(send);
        EXPECT_EQ(send.error().message, kWsTestNotOpen);
    }
}

TEST(BeastWebSocket, aSilentServerRunsOutTheConnectDeadline) {
    WsTestServer server(nullptr, WsTestServer::Upgrade::Silent);
    auto ws = wsLoopbackSocket();
    const auto start = std::chrono::steady_clock::now();
    const auto r = ws.connect(server.url(), 300);
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "serverul de preview nu răspunde (cod 110)");
    EXPECT_GE(waited, std::chrono::milliseconds(250));
    EXPECT_LT(waited, std::chrono::seconds(5));
}

TEST(BeastWebSocket, aReceiveTimeOutOrACloseFrameEndsTheConnection) {
    // The receive's own time-out where the server stays silent; where it sends a close frame, a
    // wait long enough for a loaded machine (the frame ends it at once).
    struct Case {
        WsTestServer::Script script;
        int waitMs;
        std::string message;
    };
    const Case cases[] = {
        {[](WsPeer& peer) { peer.read(); }, 200, "serverul de preview n-a răspuns la timp"},
        {[](WsPeer& peer) {
             peer.closeFrame();
             peer.read();
         },
         10'000, "serverul de preview a închis legătura"},
    };
    for (const auto& c : cases) {
        WsTestServer server(c.script);
        auto ws = wsLoopbackSocket();
        ASSERT_TRUE(ws.connect(server.url(), 2000));
        const auto r = ws.receive(c.waitMs);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message, c.message);
        for (const auto& next : {ws.receive(100).error().message, ws.sendText("x").error().message,
                                 ws.sendBinary("x").error().message})
            EXPECT_EQ(next, kWsTestNotOpen);
    }
}

TEST(BeastWebSocket, reconnectsAfterCloseAndDropsThePreviousConnection) {
    WsTestServer server(WsTestServer::echo);
    auto ws = wsLoopbackSocket();
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(ws.connect(server.url(), 2000));
        ASSERT_TRUE(ws.sendText("runda " + std::to_string(round)));
        const auto m = ws.receive(2000);
        ASSERT_TRUE(m) << m.error().message;
        EXPECT_EQ(m->data, "runda " + std::to_string(round));
        if (round == 1) ws.close();
    }
    ws.close();
    ws.close();
    EXPECT_EQ(ws.receive(100).error().message, kWsTestNotOpen);
}

// A certificate for "localhost" made by openssl, and a second one nobody trusts.
struct WsTestCertificates {
    QV::Test::TempDir dir;
    bool made = false;
    WsTestCertificates() {
        made = true;
        for (const char* name : {"server", "stranger"}) {
            const std::string base = (dir / name).string();
            const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost "
                                        "-addext subjectAltName=DNS:localhost -keyout '" + base + ".key' -out '" +
                                        base + ".pem' 2>/dev/null";
            made = made && QV::Test::runCommand(command) == 0;
        }
    }
    std::string pem(const char* name) const { return (dir / (std::string(name) + ".pem")).string(); }
    std::string key(const char* name) const { return (dir / (std::string(name) + ".key")).string(); }
};

TEST(BeastWebSocketTls, wssVerifiesTheServerAgainstTheTrustedAuthorities) {
    QV_NEEDS(QV::Test::missingProgram("openssl"));
    WsTestCertificates certs;
    ASSERT_TRUE(certs.made);
    WsTestServer server(WsTestServer::echo, certs.pem("server"), certs.key("server"));
    const std::string url = "wss://localhost:" + std::to_string(server.port()) + "/live";

    // Trusted through the CA setting: the connection carries messages both ways.
    BeastWebSocket trusting(BeastWebSocket::Optiuni{.fisierCa = certs.pem("server"), .doarLoopback = true});
    const auto connected = trusting.connect(url, 5000);
    ASSERT_TRUE(connected) << connected.error().message;
    ASSERT_TRUE(trusting.sendBinary("cadru"));
    const auto echo = trusting.receive(5000);
    ASSERT_TRUE(echo) << echo.error().message;
    EXPECT_EQ(*echo, (QV::Core::Net::WebSocketMessage{true, "cadru"}));
    EXPECT_EQ(server.lastUserAgent(), "Quorvia-addon/1.0");
    trusting.close();

    // A certificate no trusted authority signed, or one for another name, is refused.
    struct Case {
        std::string caFile;
        std::string url;
    };
    const Case refused[] = {
        {"", url},
        {certs.pem("stranger"), url},
        {certs.pem("server"), "wss://127.0.0.1:" + std::to_string(server.port()) + "/live"},
    };
    for (const auto& c : refused) {
        BeastWebSocket ws(BeastWebSocket::Optiuni{.fisierCa = c.caFile, .doarLoopback = true});
        const auto r = ws.connect(c.url, 5000);
        ASSERT_FALSE(r) << c.caFile << " " << c.url;
        EXPECT_TRUE(r.error().message.starts_with("serverul de preview nu răspunde (cod ")) << r.error().message;
    }

    BeastWebSocket missingCa(BeastWebSocket::Optiuni{.fisierCa = (certs.dir / "lipsa.pem").string(), .doarLoopback = true});
    const auto r = missingCa.connect(url, 5000);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "legătura cu serverul de preview n-a pornit");
}

// Also run under ThreadSanitizer (qv_websocket_tsan_tests).
TEST(BeastWebSocketThreads, closeFromAnotherThreadEndsABlockedReceiveAtOnce) {
    WsTestServer server([](WsPeer& peer) { peer.read(); });
    auto ws = wsLoopbackSocket();
    ASSERT_TRUE(ws.connect(server.url(), 2000));
    std::thread closer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ws.close();
    });
    const auto start = std::chrono::steady_clock::now();
    const auto r = ws.receive(20'000);
    const auto waited = std::chrono::steady_clock::now() - start;
    closer.join();
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().message.starts_with("primirea a căzut (cod ")) << r.error().message;
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_EQ(ws.receive(100).error().message, kWsTestNotOpen);
}

TEST(BeastWebSocketThreads, closeRacingSendsAndReceivesLeavesTheSocketClosed) {
    WsTestServer server(WsTestServer::echo);
    for (int round = 0; round < 20; ++round) {
        auto ws = wsLoopbackSocket();
        ASSERT_TRUE(ws.connect(server.url(), 2000));
        std::thread closer([&] {
            std::this_thread::sleep_for(std::chrono::microseconds(200 * round));
            ws.close();
        });
        for (int i = 0; i < 50; ++i) {
            if (!ws.sendBinary(std::string(4096, 'z'))) break;
            if (!ws.receive(2000)) break;
        }
        closer.join();
        EXPECT_EQ(ws.sendText("x").error().message, kWsTestNotOpen);
    }
}

}  // namespace

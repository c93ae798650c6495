// Clients that misbehave against both of the host program's servers: each gets its clear refusal,
// nothing of theirs reaches the add-on, and the server goes on answering the others.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Client.hpp"
#include "api/Host.hpp"
#include "hostserver/ServerClient.hpp"
#include "server/JsonCommandServer.hpp"
#include "web/WebUiServer.hpp"

namespace QV::Test::Load {
namespace {

using namespace std::chrono_literals;
using Host::CommandPolicy;

constexpr std::size_t kLimit = 8;
constexpr auto kReadTimeOut = 500ms;

// A host whose event loop the test thread drives, the JSON command interface and the user
// interface on free ports with a small connection limit and a short read time-out, and an add-on
// command and a page function that count their calls.
class HostileClientsTest : public ::testing::Test {
protected:
    static constexpr std::int32_t kWindow = 4712;
    static constexpr std::int32_t kBrowser = 1;

    Host::Host host;  // made on the test thread, which is therefore the host's main thread
    std::unique_ptr<Host::JsonCommandServer> json;
    std::unique_ptr<Host::WebUiServer> web;
    std::uint16_t jsonPort = 0, webPort = 0;
    std::string secret;
    std::atomic<int> reached{0};

    void SetUp() override {
        raiseDescriptorLimit(4096);
        auto count = [this](std::string_view) {
            ++reached;
            return Host::Answer<std::string>(std::string(R"({"ok":true})"));
        };
        ASSERT_EQ(Host::kOk, host.loop().registerCommand("Quorvia", "Numara", CommandPolicy::CallingThread, count));
        ASSERT_EQ(Host::kOk, host.loop().registerCommand("Quorvia", "NumaraPrincipal", CommandPolicy::MainThread, count));
        Host::UiWindow w;
        w.refId = kWindow;
        w.title = "Paleta";
        w.visible = true;
        Host::UiItem browser;
        browser.id = kBrowser;
        browser.kind = "browser";
        w.items.push_back(browser);
        ASSERT_EQ(Host::kOk, host.windows().registerWindow(w, [](const Host::UiEvent&, Host::UiReply&) { return Host::kOk; }));
        ASSERT_EQ(Host::kOk, host.windows().createWindow(kWindow, "Paleta", 340, 520, w.items));
        ASSERT_EQ(Host::kOk, host.windows().loadHtml(kWindow, kBrowser, "<p>pagina</p>"));
        ASSERT_EQ(Host::kOk, host.windows().registerJsObject(kWindow, kBrowser, "QV",
                                                             {{"numara", [this](const std::string&) {
                                                                   ++reached;
                                                                   return std::string(R"({"ok":true})");
                                                               }}}));

        const Host::ConnectionLimits limits{kLimit, kReadTimeOut};
        Host::TestHelpers::PortBlock ports(8);
        ports.releaseAll();
        json = std::make_unique<Host::JsonCommandServer>(host, ports.first(), 4, limits);
        web = std::make_unique<Host::WebUiServer>(host, static_cast<std::uint16_t>(ports.first() + 4), 4, limits);
        auto j = json->start();
        ASSERT_TRUE(j) << j.error();
        auto u = web->start();
        ASSERT_TRUE(u) << u.error();
        jsonPort = *j;
        webPort = *u;
        secret = web->secret();
    }
    void TearDown() override {
        if (web) web->stop();
        if (json) json->stop();
    }

    template <class F>
    auto whileDriving(F client) {
        auto done = std::async(std::launch::async, client);
        while (done.wait_for(1ms) != std::future_status::ready) host.loop().runPending();
        return done.get();
    }

    // A request each server serves; `close` ends the connection after the answer.
    std::string jsonCall(const char* command = "Numara", bool close = true) const {
        const std::string body = std::string(R"({"command":"API.ExecuteAddOnCommand","parameters":{"addOnCommandId":)") +
                                 R"({"commandNamespace":"Quorvia","commandName":")" + command +
                                 R"("},"addOnCommandParameters":{}}})";
        return "POST / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(jsonPort) +
               "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
               (close ? "Connection: close\r\n" : "") + "\r\n" + body;
    }
    std::string pageCall(bool close = true) const {
        return "POST /" + secret + "/pane/" + std::to_string(kWindow) + "/" + std::to_string(kBrowser) +
               "/call/numara HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(webPort) +
               "\r\nOrigin: http://127.0.0.1:" + std::to_string(webPort) + "\r\nContent-Length: 2\r\n" +
               (close ? "Connection: close\r\n" : "") + "\r\n{}";
    }

    // One good request to each server, answered while the test thread drives the loop.
    void bothStillServe() {
        const int before = reached;
        Reply j = whileDriving([&] { return Client(jsonPort).roundTrip(jsonCall()); });
        EXPECT_EQ(200, j.status) << j.head << j.body;
        EXPECT_NE(std::string::npos, j.body.find(R"("succeeded":true)")) << j.body;
        Reply w = whileDriving([&] { return Client(webPort).roundTrip(pageCall()); });
        EXPECT_EQ(200, w.status) << w.head << w.body;
        EXPECT_EQ(before + 2, reached.load());
    }
};

// Requests that would reach the counting command or page function, were they not refused.
TEST_F(HostileClientsTest, eachHostileRequestGetsItsRefusalAndNothingReachesTheAddOn) {
    const std::string jp = std::to_string(jsonPort), wp = std::to_string(webPort);
    const std::string body = R"({"command":"API.ExecuteAddOnCommand","parameters":{"addOnCommandId":{"commandNamespace":"Quorvia","commandName":"Numara"},"addOnCommandParameters":{}}})";
    const std::string size = std::to_string(body.size());
    const std::string call = "/" + secret + "/pane/" + std::to_string(kWindow) + "/1/call/numara";
    const std::string other = std::string(secret.size(), secret[0] == 'a' ? 'b' : 'a');
    auto chunked = [](const std::string& chunks) { return "Transfer-Encoding: chunked\r\n\r\n" + chunks; };
    struct Case {
        const char* name;
        bool toWeb;
        std::string bytes;
        int status;
        const char* says;  // a piece of the refusal's text
    };
    const Case cases[] = {
        // Sizes over the limits.
        {"jsonBodyOverLimit", false, "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 16777217\r\n\r\n" + body, 413, "over 16 MiB"},
        {"jsonChunkOverLimit", false, "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\n" + chunked("1000001\r\n" + body), 413, "over 16 MiB"},
        {"webBodyOverLimit", true, "POST " + call + " HTTP/1.1\r\nHost: 127.0.0.1:" + wp + "\r\nContent-Length: 8388609\r\n\r\n{}", 413, "too large"},
        {"webHeaderOverLimit", true, "POST " + call + " HTTP/1.1\r\nHost: 127.0.0.1:" + wp + "\r\nX-Pad: " + std::string(9000, 'a') + "\r\nContent-Length: 2\r\n\r\n{}", 431, "too large"},
        // Request lines that are not HTTP/1.1's.
        {"jsonNoVersion", false, "POST /\r\nHost: 127.0.0.1\r\nContent-Length: " + size + "\r\n\r\n" + body, 400, "not valid HTTP"},
        {"jsonTwoSpaces", false, "POST  / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + size + "\r\n\r\n" + body, 400, "not valid HTTP"},
        {"jsonUnknownVersion", false, "POST / HTTP/7.1\r\nHost: 127.0.0.1\r\nContent-Length: " + size + "\r\n\r\n" + body, 400, "not valid HTTP"},
        {"jsonControlInTarget", false, "POST /\x01 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + size + "\r\n\r\n" + body, 400, "not valid HTTP"},
        {"webBareLineFeeds", true, "POST " + call + " HTTP/1.1\nHost: 127.0.0.1:" + wp + "\nContent-Length: 2\n\n{}", 400, "not valid HTTP"},
        {"webNoMethod", true, " " + call + " HTTP/1.1\r\nHost: 127.0.0.1:" + wp + "\r\nContent-Length: 2\r\n\r\n{}", 400, "not valid HTTP"},
        // Chunked bodies that do not frame.
        {"jsonChunkSizeNotHex", false, "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\n" + chunked("zz\r\n" + body + "\r\n0\r\n\r\n"), 400, "not valid HTTP"},
        {"jsonChunkSizeOverflows", false, "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\n" + chunked("fffffffffffffffffffff\r\n" + body), 400, "not valid HTTP"},
        {"jsonChunkLongerThanSaid", false, "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\n" + chunked("2\r\n" + body + "\r\n0\r\n\r\n"), 400, "not valid HTTP"},
        {"jsonChunkedAndLength", false, "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + size + "\r\n" + chunked("0\r\n\r\n"), 400, "not valid HTTP"},
        {"webChunkWithoutEnd", true, "POST " + call + " HTTP/1.1\r\nHost: 127.0.0.1:" + wp + "\r\n" + chunked("2;\r\n{}\r\nx\r\n"), 400, "not valid HTTP"},
        // Other hosts and origins.
        {"jsonReboundHost", false, "POST / HTTP/1.1\r\nHost: evil.example:" + jp + "\r\nContent-Length: " + size + "\r\n\r\n" + body, 403, "another host"},
        {"jsonForeignOrigin", false, "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://evil.example\r\nContent-Length: " + size + "\r\n\r\n" + body, 403, "web pages"},
        {"webReboundHost", true, "POST " + call + " HTTP/1.1\r\nHost: evil.example:" + wp + "\r\nContent-Length: 2\r\n\r\n{}", 403, "another host"},
        {"webNoHost", true, "POST " + call + " HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}", 403, "another host"},
        {"webForeignOrigin", true, "POST " + call + " HTTP/1.1\r\nHost: 127.0.0.1:" + wp + "\r\nOrigin: http://evil.example\r\nContent-Length: 2\r\n\r\n{}", 403, "other origins"},
        {"webNullOrigin", true, "POST " + call + " HTTP/1.1\r\nHost: 127.0.0.1:" + wp + "\r\nOrigin: null\r\nContent-Length: 2\r\n\r\n{}", 403, "other origins"},
        // The user interface's addresses without the per-run secret.
        {"webNoSecret", true, "POST /pane/" + std::to_string(kWindow) + "/1/call/numara HTTP/1.1\r\nHost: 127.0.0.1:" + wp + "\r\nContent-Length: 2\r\n\r\n{}", 404, "not found"},
        {"webOtherSecret", true, "POST /" + other + "/pane/" + std::to_string(kWindow) + "/1/call/numara HTTP/1.1\r\nHost: 127.0.0.1:" + wp + "\r\nContent-Length: 2\r\n\r\n{}", 404, "not found"},
        {"webSecretInQuery", true, "POST /pane/" + std::to_string(kWindow) + "/1/call/numara?" + secret + " HTTP/1.1\r\nHost: 127.0.0.1:" + wp + "\r\nContent-Length: 2\r\n\r\n{}", 404, "not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reply r = whileDriving([&] { return Client(c.toWeb ? webPort : jsonPort).roundTrip(c.bytes); });
        EXPECT_EQ(c.status, r.status) << r.head << r.body;
        EXPECT_NE(std::string::npos, r.body.find(c.says)) << r.body;
        EXPECT_TRUE(r.closes()) << r.head;
        EXPECT_EQ(0, reached.load());
    }
    bothStillServe();
}

// One byte of the header at a time, far slower than any client: the server closes the connection
// when its read time-out is over, and answers others meanwhile.
TEST_F(HostileClientsTest, aSlowHeaderIsClosedAfterTheReadTimeOut) {
    for (bool toWeb : {false, true}) {
        SCOPED_TRACE(toWeb ? "web" : "json");
        const std::string request = toWeb ? pageCall() : jsonCall();
        Client slow(toWeb ? webPort : jsonPort);
        ASSERT_TRUE(slow.connected());
        auto trickle = std::async(std::launch::async, [&] {
            const auto start = std::chrono::steady_clock::now();
            for (char c : request) {
                if (!slow.send(std::string_view(&c, 1)) || slow.closedByServer(100ms))
                    return std::chrono::steady_clock::now() - start;
            }
            return std::chrono::steady_clock::duration::max();
        });
        bothStillServe();
        const auto closedAfter = whileDriving([&] { return trickle.get(); });
        // The header takes the client 20 s; the time-out counts from the connection's start.
        EXPECT_NE(closedAfter, std::chrono::steady_clock::duration::max()) << "the whole request went through";
        EXPECT_GE(closedAfter, kReadTimeOut / 2);
        EXPECT_EQ(2, reached.load());
        reached = 0;
    }
}

// A thousand connections opened and left idle, on each server: the server keeps no more of them
// than its limit, answers the ones it closes with its refusal, and serves a good client. A
// kept-alive connection between two requests is closed as an idle one is, without an answer (a
// browser would take an answer there for that of the request it may be sending at that moment).
TEST_F(HostileClientsTest, aThousandIdleConnectionsHoldNoMoreThanTheLimit) {
    ASSERT_GE(raiseDescriptorLimit(4096), rlim_t{2200}) << "too few descriptors for the idle clients";
    for (bool toWeb : {false, true}) {
        SCOPED_TRACE(toWeb ? "web" : "json");
        const std::uint16_t port = toWeb ? webPort : jsonPort;
        Client keptAlive(port);
        const Reply first = whileDriving([&] { return keptAlive.roundTrip(toWeb ? pageCall(false) : jsonCall("Numara", false)); });
        ASSERT_EQ(200, first.status) << first.head;
        std::vector<std::unique_ptr<Client>> idle;
        for (int i = 0; i < 1000; ++i) {
            idle.push_back(std::make_unique<Client>(port));
            ASSERT_TRUE(idle.back()->connected()) << i;
        }
        // Accepted after all the idle ones: the server has dealt with each of those by now.
        Reply good = whileDriving([&] { return Client(port).roundTrip(toWeb ? pageCall() : jsonCall()); });
        EXPECT_EQ(200, good.status) << good.head << good.body;
        std::size_t open = 0, refused = 0;
        for (auto& c : idle) {
            if (!c->closedByServer(0ms)) {
                ++open;
                continue;
            }
            Reply r = c->receive(0ms);
            EXPECT_EQ(503, r.status) << r.head;
            EXPECT_NE(std::string::npos, r.body.find("too many open connections")) << r.body;
            if (r.status == 503) ++refused;
        }
        EXPECT_LE(open, kLimit);
        EXPECT_EQ(1000u, open + refused);
        EXPECT_TRUE(keptAlive.closedByServer(0ms));
        EXPECT_EQ(0, keptAlive.receive(0ms).status);
        bothStillServe();
        EXPECT_EQ(4, reached.load());
        reached = 0;
    }
}

// When every connection is busy with a request, a new one is refused at once, and the busy ones
// are answered as soon as the main thread gets to them.
TEST_F(HostileClientsTest, whenEveryConnectionIsBusyTheNextIsRefusedClearly) {
    auto waitUntil = [](auto done) {
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (!done() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
        return done();
    };
    for (bool toWeb : {false, true}) {
        SCOPED_TRACE(toWeb ? "web" : "json");
        const std::uint16_t port = toWeb ? webPort : jsonPort;
        // Requests that wait for the main thread, which does not run: each JSON command on a
        // thread of its own; the user interface's calls on its four threads, and beside them
        // event streams, whose head is sent before they first wait.
        const std::size_t calls = toWeb ? 4 : kLimit;
        std::vector<std::unique_ptr<Client>> busy, streams;
        for (std::size_t i = 0; i < calls; ++i) {
            busy.push_back(std::make_unique<Client>(port));
            ASSERT_TRUE(busy.back()->send(toWeb ? pageCall() : jsonCall("NumaraPrincipal")));
        }
        ASSERT_TRUE(waitUntil([&] { return host.loop().pending() == calls; }));
        for (std::size_t i = calls; i < kLimit; ++i) {
            streams.push_back(std::make_unique<Client>(port));
            ASSERT_TRUE(streams.back()->send("GET /" + secret + "/events?since=0&state=0&doc=0 HTTP/1.1\r\nHost: 127.0.0.1:" +
                                             std::to_string(port) + "\r\n\r\n"));
            ASSERT_TRUE(streams.back()->waitForText("text/event-stream", 10s));
        }
        Client late(port);
        Reply refused = late.roundTrip(toWeb ? pageCall() : jsonCall("NumaraPrincipal"), 5s);
        EXPECT_EQ(503, refused.status) << refused.head;
        EXPECT_NE(std::string::npos, refused.body.find("too many open connections")) << refused.body;
        EXPECT_NE(std::string::npos, refused.head.find("Retry-After: 1")) << refused.head;
        EXPECT_EQ(0, reached.load());
        for (auto& c : busy) {
            Reply r = whileDriving([&] { return c->receive(10s); });
            EXPECT_EQ(200, r.status) << r.head << r.body;
        }
        EXPECT_EQ(static_cast<int>(calls), reached.load());
        reached = 0;
    }
}

// The limit is not a count of connections ever made: a client that comes back again and again,
// on a connection of its own each time, is served every time.
TEST_F(HostileClientsTest, closedConnectionsGiveTheirSlotBack) {
    for (bool toWeb : {false, true}) {
        SCOPED_TRACE(toWeb ? "web" : "json");
        for (std::size_t i = 0; i < 4 * kLimit; ++i) {
            Reply r = whileDriving([&] { return Client(toWeb ? webPort : jsonPort).roundTrip(toWeb ? pageCall() : jsonCall()); });
            ASSERT_EQ(200, r.status) << i << r.head;
        }
    }
    EXPECT_EQ(static_cast<int>(8 * kLimit), reached.load());
}

}  // namespace
}  // namespace QV::Test::Load

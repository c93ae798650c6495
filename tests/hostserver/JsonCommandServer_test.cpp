#include "server/JsonCommandServer.hpp"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include "ServerFixture.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::Host {
namespace {

using nlohmann::json;
using TestHelpers::Connection;
using TestHelpers::roundTrip;
using TestHelpers::HttpReply;
using TestHelpers::PortBlock;
using TestHelpers::request;
using TestHelpers::ServerTest;

class JsonCommandServerTest : public ServerTest {
protected:
    // Waits, without driving the loop, until a main-thread command is queued on it; false when
    // the client got its answer without one.
    bool waitUntilQueued(const std::future<HttpReply>& client) {
        while (host.loop().pending() == 0) {
            if (client.wait_for(std::chrono::milliseconds(1)) == std::future_status::ready) return false;
        }
        return true;
    }
};

constexpr const char* kIsAlive = R"({"command":"API.IsAlive"})";

TEST_F(JsonCommandServerTest, httpLevelFaultsAnswerTheirStatus) {
    const std::string p = std::to_string(port);
    struct Case {
        std::string name;
        std::string bytes;
        int status;
    } cases[] = {
        {"plainPost", request(kIsAlive), 200},
        {"queryIsIgnored", request(kIsAlive, "", "POST", "/?x=1"), 200},
        {"get", request("", "", "GET"), 405},
        {"options", request("", "", "OPTIONS"), 405},
        {"otherPath", request(kIsAlive, "", "POST", "/qv/x"), 404},
        {"notHttp", "hello there\r\n\r\n", 400},
        {"badContentLength", "POST / HTTP/1.1\r\nContent-Length: x\r\n\r\n", 400},
        {"bodyOverLimit", "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 16777217\r\n\r\n", 413},
        {"headerTooLarge", request(kIsAlive, "X-Pad: " + std::string(20000, 'a') + "\r\n"), 431},
        {"foreignOrigin", request(kIsAlive, "Origin: http://evil.example\r\n"), 403},
        {"nullOrigin", request(kIsAlive, "Origin: null\r\n"), 403},
        {"otherPortOrigin", request(kIsAlive, "Origin: http://127.0.0.1:1\r\n"), 403},
        {"httpsOrigin", request(kIsAlive, "Origin: https://127.0.0.1:" + p + "\r\n"), 403},
        {"lookalikeOrigin", request(kIsAlive, "Origin: http://127.0.0.1.evil.example:" + p + "\r\n"), 403},
        {"ownOrigin", request(kIsAlive, "Origin: http://127.0.0.1:" + p + "\r\n"), 200},
        {"ownLocalhostOrigin", request(kIsAlive, "Origin: http://localhost:" + p + "\r\n"), 200},
        {"reboundHostName", "POST / HTTP/1.1\r\nHost: evil.example:" + p + "\r\nContent-Length: 2\r\n\r\n{}", 403},
        {"localhostHostName",
         "POST / HTTP/1.1\r\nHost: localhost:" + p + "\r\nConnection: close\r\nContent-Length: 25\r\n\r\n" + kIsAlive,
         200},
        {"expectContinue", request(kIsAlive, "Expect: 100-continue\r\n"), 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpReply r = send(c.bytes);
        EXPECT_EQ(c.status, r.status) << r.head << r.body;
        if (c.status == 200) {
            EXPECT_EQ(json::parse(r.body, nullptr, false)["succeeded"], true) << r.body;
        } else {
            EXPECT_TRUE(r.hasHeader("Connection: close")) << r.head;
        }
        if (c.status == 405) {
            EXPECT_TRUE(r.hasHeader("Allow: POST")) << r.head;
        }
    }
    EXPECT_EQ(200, post(kIsAlive).status);
}

TEST_F(JsonCommandServerTest, bodyOfExactlySixteenMebibytesIsServed) {
    std::string body = kIsAlive;
    body.resize(16u * 1024u * 1024u, ' ');
    HttpReply r = post(body);
    ASSERT_EQ(200, r.status) << r.head;
    EXPECT_EQ(true, json::parse(r.body)["succeeded"]);
}

TEST_F(JsonCommandServerTest, keptAliveConnectionServesSeveralRequests) {
    Connection c(port);
    ASSERT_TRUE(c.connected());
    std::string keepAlive =
        "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 25\r\n\r\n" + std::string(kIsAlive);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(c.send(keepAlive));
        HttpReply r = c.receive();
        EXPECT_EQ(200, r.status);
        EXPECT_EQ(R"({"result":{"isAlive":true},"succeeded":true})", r.body);
    }
}

TEST_F(JsonCommandServerTest, callingThreadCommandIsServedWhileAMainThreadCommandWaits) {
    ASSERT_EQ(kOk, host.loop().registerCommand("Quorvia", "Lent", CommandPolicy::MainThread,
                                               [](std::string_view) { return Answer<std::string>("{\"lent\":1}"); }));
    ASSERT_EQ(kOk,
              host.loop().registerCommand("Quorvia", "AsistentCine", CommandPolicy::CallingThread,
                                          [](std::string_view) { return Answer<std::string>("{\"repede\":1}"); }));
    auto slow = std::async(std::launch::async, [&] { return roundTrip(port, request(addOnCall("Quorvia", "Lent", json::object()))); });
    ASSERT_TRUE(waitUntilQueued(slow)) << slow.get().body;
    // The loop is not driven here: the probe must not need it.
    HttpReply fast = roundTrip(port, request(addOnCall("Quorvia", "AsistentCine", json::object())));
    EXPECT_EQ(200, fast.status);
    EXPECT_NE(std::string::npos, fast.body.find("repede")) << fast.body;
    while (slow.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) host.loop().runPending();
    EXPECT_NE(std::string::npos, slow.get().body.find("lent"));
}

TEST_F(JsonCommandServerTest, stopOnTheMainThreadLetsAWaitingCommandFinish) {
    std::atomic<bool> ran{false};
    ASSERT_EQ(kOk, host.loop().registerCommand("Quorvia", "Lent", CommandPolicy::MainThread, [&](std::string_view) {
        ran = true;
        return Answer<std::string>("{}");
    }));
    auto client = std::async(std::launch::async, [&] { return roundTrip(port, request(addOnCall("Quorvia", "Lent", json::object()))); });
    ASSERT_TRUE(waitUntilQueued(client)) << client.get().body;
    server->stop();  // would hang if it waited for the command without driving the loop
    EXPECT_TRUE(ran);
    EXPECT_EQ(0, server->port());
    client.get();  // answered or cut off; either way the client is released
    EXPECT_FALSE(Connection(port).connected());
}

TEST_F(JsonCommandServerTest, restartsAfterStop) {
    server->stop();
    auto again = server->start();
    ASSERT_TRUE(again) << again.error();
    port = *again;
    EXPECT_EQ(200, post(kIsAlive).status);
    auto twice = server->start();
    ASSERT_TRUE(twice);
    EXPECT_EQ(port, *twice);
}

TEST_F(JsonCommandServerTest, answersTheSameThroughCurl) {
    QV_NEEDS(::QV::Test::missingProgram("curl"));
    ASSERT_EQ(kOk, host.loop().registerCommand("Quorvia", "Ecou", CommandPolicy::MainThread, [](std::string_view p) {
        return Answer<std::string>("{\"ecou\":" + std::string(p) + "}");
    }));
    QV::Test::TempDir dir;
    std::string body = addOnCall("Quorvia", "Ecou", {{"t", "Știrbei Vodă"}});
    QV::Test::writeFile(dir / "body.json", body);
    std::string out;
    int status = whileDriving([&] {
        return QV::Test::runCommand("curl -s --noproxy '*' -H 'Content-Type: application/json' --data-binary @" +
                                    (dir / "body.json").string() + " http://127.0.0.1:" + std::to_string(port) + "/",
                                &out);
    });
    ASSERT_EQ(0, status);
    EXPECT_EQ(post(body).body, out);
    EXPECT_EQ("Știrbei Vodă", json::parse(out)["result"]["addOnCommandResponse"]["ecou"]["t"]);
}

TEST(JsonCommandServerPorts, takenPortsAreSkippedAndAFullRangeIsAnError) {
    Host host;
    PortBlock ports(3);
    const std::uint16_t first = ports.first();
    ports.release(1);
    ports.release(2);
    {
        JsonCommandServer server(host, first, 3);
        auto bound = server.start();
        ASSERT_TRUE(bound) << bound.error();
        EXPECT_EQ(first + 1, *bound);
        EXPECT_EQ(first + 1, server.port());
        EXPECT_EQ(200, roundTrip(*bound, request(kIsAlive)).status);
    }
    JsonCommandServer full(host, first, 1);
    auto refused = full.start();
    ASSERT_FALSE(refused);
    std::string range = "ports " + std::to_string(first) + "-" + std::to_string(first);
    EXPECT_NE(std::string::npos, refused.error().find(range)) << refused.error();
    EXPECT_EQ(0, full.port());
    EXPECT_FALSE(JsonCommandServer(host, first, 0).start());
}

}  // namespace
}  // namespace QV::Host

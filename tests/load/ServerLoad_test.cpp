// quorvia-host with the add-on loaded, under load from 64 kept-alive loopback connections that send
// 20,000 requests in all: small JSON commands (answered on the server's thread, by the add-on on
// the calling thread and on the main thread) and the user interface's page calls and state. No
// request may fail, the program must end cleanly, and its resident size must stay bounded.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "Client.hpp"
#include "HostProgram.hpp"
#include "support/TestSupport.hpp"

namespace QV::Test::Load {
namespace {

constexpr int kConnections = 64;
constexpr int kRequests = 20'000;
// What the host may grow by under the load at most: a leak of a kilobyte per request would show.
// A sanitizer's own bookkeeping (freed memory held in quarantine, shadow memory) grows by far more;
// the program under test is built like this test.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kResidentSizeMeansLeaks = false;
#else
constexpr bool kResidentSizeMeansLeaks = true;
#endif
constexpr long kGrowthKiB = 64 * 1024;

// The window and browser of the host's test page ("test-page"), whose page object answers
// "getHostTheme".
constexpr int kTestWindow = 0x51A7E;

struct Kind {
    const char* name;
    bool web;
    std::string request;
    const char* answerHolds;
};

TEST(ServerLoad, sixtyFourConnectionsAndTwentyThousandRequestsAllSucceed) {
    ASSERT_GE(raiseDescriptorLimit(1024), rlim_t{256});
    TempDir data;
    HostProgram host(data.path());
    ASSERT_TRUE(host.problem().empty()) << host.problem();
    ASSERT_TRUE(host.hook("test-page")) << host.problem();

    const std::string jp = std::to_string(host.jsonPort()), wp = std::to_string(host.webPort());
    auto json = [&](const std::string& body) {
        return "POST / HTTP/1.1\r\nHost: 127.0.0.1:" + jp + "\r\nContent-Type: application/json\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    auto addOn = [&](const char* name) {
        return json(std::string(R"({"command":"API.ExecuteAddOnCommand","parameters":{"addOnCommandId":)") +
                    R"({"commandNamespace":"Quorvia","commandName":")" + name + R"("},"addOnCommandParameters":{}}})");
    };
    auto page = [&](const char* method, const std::string& path, const std::string& body) {
        return std::string(method) + " /" + host.secret() + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + wp +
               "\r\nOrigin: http://127.0.0.1:" + wp + "\r\nContent-Type: text/plain;charset=UTF-8\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    const std::vector<Kind> kinds = {
        {"isAlive", false, json(R"({"command":"API.IsAlive"})"), R"("isAlive":true)"},
        {"productInfo", false, json(R"({"command":"API.GetProductInfo"})"), R"("succeeded":true)"},
        {"addOnOnCallingThread", false, addOn("AsistentCine"), R"("succeeded":true)"},
        {"addOnOnMainThread", false, addOn("ReadRegulation"), R"("succeeded":true)"},
        {"pageCall", true, page("POST", "/pane/" + std::to_string(kTestWindow) + "/1/call/getHostTheme", "{}"), R"("mode":"light")"},
        {"state", true, page("GET", "/state", ""), R"("windows")"},
    };

    const long peakBefore = host.statusKiB("VmHWM"), residentBefore = host.statusKiB("VmRSS");
    std::printf("quorvia-host before the load: peak resident %ld kiB, resident %ld kiB\n", peakBefore, residentBefore);

    std::atomic<int> failed{0};
    std::vector<std::atomic<int>> served(kinds.size());
    std::vector<std::string> firstFailure(kConnections);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> clients;
    for (int c = 0; c < kConnections; ++c) {
        clients.emplace_back([&, c] {
            // Half the connections talk to each server (32: the limit of each); each goes through
            // its server's kinds in turn.
            const bool web = c % 2 == 1;
            Client client(web ? host.webPort() : host.jsonPort());
            // Each connection sends its share of the total: a shared counter would let the faster
            // JSON side take most of the requests, and the page calls would go nearly untried.
            const int share = kRequests / kConnections + (c < kRequests % kConnections ? 1 : 0);
            for (int n = 0, turn = c; n < share; ++n, ++turn) {
                std::size_t k = static_cast<std::size_t>(turn) % 4;
                k = web ? 4 + k % 2 : k;
                const Reply r = client.roundTrip(kinds[k].request);
                if (r.status != 200 || r.body.find(kinds[k].answerHolds) == std::string::npos || r.closes()) {
                    if (failed++ < kConnections && firstFailure[static_cast<std::size_t>(c)].empty())
                        firstFailure[static_cast<std::size_t>(c)] =
                            std::string(kinds[k].name) + ": " + std::to_string(r.status) + " " + r.head + r.body.substr(0, 300);
                    client.connect(web ? host.webPort() : host.jsonPort());
                } else {
                    ++served[k];
                }
            }
        });
    }
    for (auto& t : clients) t.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const long peakAfter = host.statusKiB("VmHWM"), residentAfter = host.statusKiB("VmRSS");
    std::printf("quorvia-host after %d requests on %d connections in %.1f s (%.0f a second): failed %d; peak resident "
                "%ld kiB, resident %ld kiB\n",
                kRequests, kConnections, seconds, kRequests / seconds, failed.load(), peakAfter, residentAfter);
    for (std::size_t k = 0; k < kinds.size(); ++k) std::printf("  %-22s %d\n", kinds[k].name, served[k].load());

    EXPECT_EQ(0, failed.load());
    for (const auto& f : firstFailure)
        if (!f.empty()) ADD_FAILURE() << f;
    for (std::size_t k = 0; k < kinds.size(); ++k) EXPECT_GT(served[k].load(), 1000) << kinds[k].name;
    ASSERT_GT(peakBefore, 0);
    if (kResidentSizeMeansLeaks) {
        EXPECT_LT(peakAfter - peakBefore, kGrowthKiB);
    }
    EXPECT_EQ(0, host.interrupt()) << host.output();
}

}  // namespace
}  // namespace QV::Test::Load

// The host program's test page ("test-page") beside the add-on's own main palette: its "uiReady"
// is the add-on's route, answered through the open palette, never a reply of the host's own.

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "Client.hpp"
#include "HostProgram.hpp"
#include "support/TestSupport.hpp"

namespace {

using QV::Test::TempDir;
using QV::Test::Load::Client;
using QV::Test::Load::HostProgram;

constexpr int kTestPageWindow = 0x51A7E;

TEST(TestPage, uiReadyIsTheAddOnsOwnAnswer) {
    TempDir data;
    HostProgram host(data.path());
    ASSERT_TRUE(host.problem().empty()) << host.problem();
    const std::string wp = std::to_string(host.webPort());
    auto call = [&](int window, int item, const std::string& function, const std::string& body) {
        const std::string target = "/" + host.secret() + "/pane/" + std::to_string(window) + "/" + std::to_string(item) +
                                   "/call/" + function;
        return Client(host.webPort())
            .roundTrip("POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + wp + "\r\nOrigin: http://127.0.0.1:" + wp +
                       "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    };
    const std::string ready = R"({"spaVersion":"test","webgl":{}})";

    // Before any palette of the add-on is open the route is not there, and the page hears so.
    ASSERT_TRUE(host.hook("test-page")) << host.problem();
    const auto alone = nlohmann::json::parse(call(kTestPageWindow, 1, "uiReady", ready).body, nullptr, false);
    EXPECT_EQ(false, alone.value("ok", true)) << alone.dump();
    EXPECT_EQ("E_NO_ENDPOINT", alone["error"].value("code", "")) << alone.dump();

    // With the main palette open, the test page gets the very text the palette's page gets.
    ASSERT_TRUE(host.hook("open-palette #/home")) << host.problem();
    const auto state = nlohmann::json::parse(
        Client(host.webPort())
            .roundTrip("GET /" + host.secret() + "/state HTTP/1.1\r\nHost: 127.0.0.1:" + wp + "\r\nOrigin: http://127.0.0.1:" +
                       wp + "\r\nConnection: close\r\n\r\n")
            .body,
        nullptr, false);
    // The add-on's palette: the browser whose page object answers the route.
    std::string own;
    for (const auto& w : state.value("windows", nlohmann::json::array()))
        for (const auto& item : w.value("items", nlohmann::json::array())) {
            if (!own.empty() || item.value("kind", "") != "browser" || w.value("refId", 0) == kTestPageWindow) continue;
            const std::string reply = call(w.value("refId", 0), item.value("id", 0), "uiReady", ready).body;
            const auto parsed = nlohmann::json::parse(reply, nullptr, false);
            if (parsed.is_object() && parsed.value("ok", false)) own = reply;
        }
    ASSERT_FALSE(own.empty()) << state.dump();
    ASSERT_TRUE(nlohmann::json::parse(own)["data"].contains("limba")) << own;
    EXPECT_EQ(own, call(kTestPageWindow, 1, "uiReady", ready).body);

    // The host's theme stays the host's answer.
    EXPECT_EQ(R"({"data":{"mode":"light"},"ok":true})", call(kTestPageWindow, 1, "getHostTheme", "{}").body);
}

}  // namespace

#pragma once
// A host whose event loop the test thread drives, with one palette that holds a browser item
// showing a page from a temporary folder, and the user interface on a free port.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "api/Host.hpp"
#include "hostserver/ServerClient.hpp"
#include "support/TestSupport.hpp"
#include "web/WebUiServer.hpp"

namespace QV::Host::TestHelpers {

// A page with a script of its own, so that the shim's place is visible.
inline constexpr const char* kPage =
    "<!DOCTYPE html><html><head><title>p</title></head><body><p>pagina</p><script>var x=1;</script></body></html>";

class WebUiTest : public ::testing::Test {
protected:
    static constexpr std::int32_t kWindow = 4711;
    static constexpr std::int32_t kBrowser = 1;

    Host host;  // made on the test thread, which is therefore the host's main thread
    ::QV::Test::TempDir dir;
    std::unique_ptr<WebUiServer> server;
    std::uint16_t port = 0;
    std::string secret;
    std::thread::id callThread;

    void SetUp() override {
        std::filesystem::create_directories(dir / "ui");
        ::QV::Test::writeFile(dir / "ui" / "index.html", kPage);
        ::QV::Test::writeFile(dir / "secret.txt", "do not serve");
        UiWindow w;
        w.refId = kWindow;
        w.title = "Paleta";
        w.visible = true;
        UiItem browser;
        browser.id = kBrowser;
        browser.kind = "browser";
        w.items.push_back(browser);
        ASSERT_EQ(kOk, host.windows().registerWindow(w, [](const UiEvent&, UiReply&) { return kOk; }));
        ASSERT_EQ(kOk, host.windows().createWindow(kWindow, "Paleta", 340, 520, w.items));
        ASSERT_EQ(kOk, host.windows().loadUrl(kWindow, kBrowser, pageUrl()));
        std::map<std::string, JsFunction> functions;
        functions["beta"] = [this](const std::string& argument) {
            callThread = std::this_thread::get_id();
            return std::string(R"({"data":{"ecou":")") + argument + R"("},"ok":true})";
        };
        functions["alpha"] = [](const std::string&) { return std::string(R"({"data":"ăîșț","ok":true})"); };
        ASSERT_EQ(kOk, host.windows().registerJsObject(kWindow, kBrowser, "QV", std::move(functions)));

        PortBlock ports(4);
        ports.releaseAll();
        server = std::make_unique<WebUiServer>(host, ports.first(), 4);
        auto bound = server->start();
        ASSERT_TRUE(bound) << bound.error();
        port = *bound;
        secret = server->secret();
    }
    void TearDown() override { server->stop(); }

    std::string pageUrl() const { return "file://" + (dir / "ui" / "index.html").string() + "?surface=attributes#/home"; }
    std::string pane() const { return "/" + secret + "/pane/" + std::to_string(kWindow) + "/" + std::to_string(kBrowser) + "/"; }

    // Runs `client` on a thread of its own while this (main) thread drives the host's loop.
    template <class F>
    auto whileDriving(F client) {
        auto done = std::async(std::launch::async, client);
        while (done.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) host.loop().runPending();
        return done.get();
    }

    // A request from this server's own pages: its Host and Origin.
    std::string request(std::string_view method, std::string_view target, std::string_view body = "",
                        std::string_view extraHeaders = "") const {
        std::string r = std::string(method) + " " + std::string(target) + " HTTP/1.1\r\n";
        r += "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
        r += "Content-Type: text/plain;charset=UTF-8\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
        r += extraHeaders;
        r += "Connection: close\r\n\r\n";
        r += body;
        return r;
    }
    HttpReply send(const std::string& bytes) {
        return whileDriving([&] { return roundTrip(port, bytes); });
    }
    HttpReply get(std::string_view target) { return send(request("GET", target)); }
    HttpReply post(std::string_view target, std::string_view body) { return send(request("POST", target, body)); }
};

}  // namespace QV::Host::TestHelpers

#pragma once
// A host whose event loop the test thread drives, with a JSON command server on a free port.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

#include <nlohmann/json.hpp>

#include "ServerClient.hpp"
#include "api/Host.hpp"
#include "server/JsonCommandServer.hpp"

namespace QV::Host::TestHelpers {

class ServerTest : public ::testing::Test {
protected:
    Host host;  // made on the test thread, which is therefore the host's main thread
    std::unique_ptr<JsonCommandServer> server;
    std::uint16_t port = 0;

    void SetUp() override {
        PortBlock ports(4);
        ports.releaseAll();
        server = std::make_unique<JsonCommandServer>(host, ports.first(), 4);
        auto bound = server->start();
        ASSERT_TRUE(bound) << bound.error();
        port = *bound;
    }
    void TearDown() override { server->stop(); }

    // Runs `client` on a thread of its own while this (main) thread drives the host's loop, so that
    // main-thread commands get to run.
    template <class F>
    auto whileDriving(F client) {
        auto done = std::async(std::launch::async, client);
        while (done.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) host.loop().runPending();
        return done.get();
    }

    HttpReply send(const std::string& bytes) {
        return whileDriving([&] { return roundTrip(port, bytes); });
    }
    HttpReply post(const std::string& body) { return send(request(body)); }

    // The answer body of a POST, parsed; a non-200 answer fails the test.
    nlohmann::json postJson(const std::string& body) {
        HttpReply r = post(body);
        EXPECT_EQ(200, r.status) << r.head;
        EXPECT_TRUE(r.hasHeader("Content-Type: application/json")) << r.head;
        return nlohmann::json::parse(r.body, nullptr, false);
    }

    static std::string addOnCall(std::string_view ns, std::string_view name, const nlohmann::json& params) {
        nlohmann::json body = {{"command", "API.ExecuteAddOnCommand"},
                               {"parameters",
                                {{"addOnCommandId", {{"commandNamespace", ns}, {"commandName", name}}},
                                 {"addOnCommandParameters", params}}}};
        return body.dump();
    }
};

}  // namespace QV::Host::TestHelpers

#include "acbridge/pane/EndpointPane.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "addon/app/AddOnDelegateImpl.hpp"
#include "addon/app/AppFixture.hpp"
#include "addon/app/Application.hpp"

namespace QV::AcBridge {
namespace {

using nlohmann::json;

// Every case starts and ends with an empty pane and no hook: the pane is process-wide.
class EndpointPaneTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        EndpointPane::SetMountHook({});
        EndpointPane::EmptyInstance();
    }
    static EndpointHandler answer(const std::string& text) {
        return [text](const json&) { return json{{"ok", true}, {"data", text}}; };
    }
};

TEST_F(EndpointPaneTest, callsByNameAndAnswersUnknownNames) {
    EndpointPane& pane = EndpointPane::instance();
    pane.registerEndpoint("a", answer("first"));
    pane.registerEndpoint("a", answer("second"));
    pane.registerEndpoint("A", answer("upper"));
    EXPECT_EQ(2u, pane.size());
    EXPECT_EQ("second", pane.call("a", json::object())["data"]);
    EXPECT_EQ("upper", pane.call("A", json::object())["data"]);
    for (const char* name : {"nope", "", "a "})
        EXPECT_EQ(json({{"ok", false}, {"error", {{"code", "E_NO_ENDPOINT"}, {"message", name}}}}),
                  pane.call(name, json::object()))
            << name;
    pane.loadPage("file:///x");
    pane.executeScript("alert(1)");
    EXPECT_EQ(2u, pane.size());
}

TEST_F(EndpointPaneTest, mountsOnceWhenTheHookLeftRoutesAndAgainAfterClearing) {
    int runs = 0;
    bool haveApplication = false;
    EndpointPane::SetMountHook([&](IBrowserPane& p) {
        ++runs;
        if (haveApplication) p.registerEndpoint("getHostTheme", answer("light"));
    });
    // No application yet: the hook mounts nothing, so the pane is not taken as mounted.
    EXPECT_EQ("E_NO_ENDPOINT", EndpointPane::instance().call("getHostTheme", {})["error"]["code"]);
    EXPECT_FALSE(EndpointPane::instance().mounted());
    const int before = runs;
    haveApplication = true;
    EXPECT_EQ("light", EndpointPane::instance().call("getHostTheme", {})["data"]);
    EXPECT_EQ(before + 1, runs);
    (void)EndpointPane::instance();
    EXPECT_EQ(before + 1, runs) << "a mounted pane runs the hook no more";
    // Emptied before its application goes: calls in between answer "E_NO_ENDPOINT" and the next
    // instance() mounts the next application.
    EndpointPane::EmptyInstance();
    haveApplication = false;
    EXPECT_EQ("E_NO_ENDPOINT", EndpointPane::instance().call("getHostTheme", {})["error"]["code"]);
    haveApplication = true;
    EXPECT_EQ("light", EndpointPane::instance().call("getHostTheme", {})["data"]);
}

TEST_F(EndpointPaneTest, aNestedInstanceGetsThePaneAsItIs) {
    int runs = 0;
    std::size_t seenInside = 99;
    EndpointPane::SetMountHook([&](IBrowserPane& p) {
        ++runs;
        p.registerEndpoint("one", answer("1"));
        seenInside = EndpointPane::instance().size();  // would recurse without the guard
        p.registerEndpoint("two", answer("2"));
    });
    EXPECT_EQ(2u, EndpointPane::instance().size());
    EXPECT_EQ(1, runs);
    EXPECT_EQ(1u, seenInside);
}

TEST_F(EndpointPaneTest, aThrowingHookIsTriedAgainAndKeepsWhatItRegistered) {
    int runs = 0;
    EndpointPane::SetMountHook([&](IBrowserPane& p) {
        ++runs;
        p.registerEndpoint("early", answer("e"));
        if (runs == 1) throw std::runtime_error("no services yet");
    });
    EXPECT_THROW((void)EndpointPane::instance(), std::runtime_error);
    EXPECT_EQ("e", EndpointPane::instance().call("early", {})["data"]);
    EXPECT_EQ(2, runs);
    EXPECT_TRUE(EndpointPane::instance().mounted());
}

// The delegate empties the pane before the application its routes capture is deleted, on shutdown
// and when a new application replaces the old; the pane then mounts on the new one.
class DelegatePaneTest : public Addon::AppTest::AppFixture {
protected:
    void TearDown() override {
        EndpointPane::SetMountHook({});
        EndpointPane::EmptyInstance();
        AppFixture::TearDown();
    }
};

TEST_F(DelegatePaneTest, routesNeverOutliveTheirApplication) {
    // Two loads in one process: each delegate mounts the pane on its own application.
    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        Host::Host ownHost;
        Addon::AcRuntime ownRuntime{ownHost};
        Addon::AddOnDelegateImpl delegate;
        EndpointPane::SetMountHook([&](IBrowserPane& p) { delegate.mount(p); });
        EXPECT_EQ("E_NO_ENDPOINT", EndpointPane::instance().call("getHostTheme", {})["error"]["code"]);
        auto started = delegate.initialize(ownRuntime.services());
        ASSERT_TRUE(started.has_value()) << started.error().message;
        EXPECT_EQ(R"({"data":{"mode":"light"},"ok":true})", EndpointPane::instance().call("getHostTheme", {}).dump());
        EXPECT_EQ(147u, EndpointPane::instance().size());
        // The inventory route reaches this application's inventory service: nothing is selected.
        EXPECT_EQ("E_INVENTAR", EndpointPane::instance().call("inventarCoordonate", {})["error"]["code"]);
        EXPECT_TRUE(EndpointPane::instance().call("getComplianceAnchor", {}).value("ok", false));
        delegate.shutdown();
        EXPECT_EQ(0u, EndpointPane::instance().size());
        EndpointPane::SetMountHook({});
        EXPECT_EQ("E_NO_ENDPOINT", EndpointPane::instance().call("getHostTheme", {})["error"]["code"]);
    }
}

}  // namespace
}  // namespace QV::AcBridge

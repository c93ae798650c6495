#include "addon/ui/JsBridgeRouter.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "acbridge/pane/detail/BrowserPaneImpl.hpp"
#include "api/Host.hpp"

namespace QV::Addon::Ui {
namespace {

using nlohmann::json;

constexpr std::int32_t kBrowserItem = 1;

// A palette with a browser control on the stand-in, the router mounted on its pane.
class RouterTest : public ::testing::Test {
protected:
    Host::Host host;
    std::int32_t ref = 0;
    JsBridgeRouter router;

    void SetUp() override {
        const Host::Guid g = *Host::Guid::parse("3D5F0A4C-22B1-4C7E-9A0B-6E1F2D3C4B5A");
        ref = Host::refIdOf(g);
        Host::UiWindow w;
        w.refId = ref;
        w.guid = g;
        Host::UiItem browser;
        browser.id = kBrowserItem;
        browser.kind = "browser";
        w.items = {browser};
        ASSERT_EQ(Host::kOk,
                  host.windows().registerWindow(w, [](const Host::UiEvent&, Host::UiReply&) { return Host::kOk; }));
    }

    void publish(const std::function<void(AcBridge::IBrowserPane&)>& mount) {
        AcBridge::detail::BrowserPaneImpl pane(host.windows(), ref, kBrowserItem);
        mount(pane);
        pane.commitBridge();
    }

    std::string call(const std::string& name, const std::string& argument) {
        auto reply = host.windows().callJs(ref, kBrowserItem, "QV", name, argument);
        EXPECT_TRUE(reply.has_value()) << name;
        return reply.value_or("");
    }
};

TEST_F(RouterTest, getHostThemeAnswersLightWhateverTheRequest) {
    publish([&](AcBridge::IBrowserPane& p) { router.mount(p); });
    for (const char* argument : {"", "null", "[1,2]", "7", R"({"mode":"dark"})"})
        EXPECT_EQ(R"({"data":{"mode":"light"},"ok":true})", call("getHostTheme", argument)) << argument;
}

TEST_F(RouterTest, uiReadyRecordsTheVersionAndKeepsTheLastGraphicsFacts) {
    publish([&](AcBridge::IBrowserPane& p) { router.mount(p); });
    struct Step {
        const char* argument;
        const char* version;
        const char* webgl;
    };
    const Step steps[] = {
        {R"({"spaVersion":"2.4.1","webgl":{"renderer":"Mesa","max":16384}})", "2.4.1",
         R"({"max":16384,"renderer":"Mesa"})"},
        {"", "", R"({"max":16384,"renderer":"Mesa"})"},
        {R"({"spaVersion":3,"webgl":"none"})", "", R"({"max":16384,"renderer":"Mesa"})"},
        {R"({"spaVersion":"ă-1","webgl":{}})", "ă-1", "{}"},
        {"[]", "", "{}"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.argument);
        EXPECT_EQ(R"({"data":{},"ok":true})", call("uiReady", s.argument));
        const UiRecord record = uiRecord();
        EXPECT_TRUE(record.ready);
        EXPECT_EQ(s.version, record.spaVersion);
        EXPECT_EQ(s.webgl, record.webgl);
    }
}

TEST_F(RouterTest, theGuardAnswersEveryExceptionAsAnInternalError) {
    struct Case {
        const char* route;
        AcBridge::EndpointHandler handler;
        std::string reply;
    };
    const Case cases[] = {
        {"standard", [](const json&) -> json { throw std::runtime_error("disc plin"); },
         R"({"error":{"code":"E_INTERNAL","message":"disc plin"},"ok":false})"},
        {"other", [](const json&) -> json { throw 42; },
         R"({"error":{"code":"E_INTERNAL","message":"unknown error"},"ok":false})"},
        {"wrongType", [](const json& r) -> json { return json{{"x", r.at("x").get<std::string>()}}; },
         R"({"error":{"code":"E_INTERNAL","message":"[json.exception.type_error.302] type must be string, but is number"},"ok":false})"},
        {"fine", [](const json&) -> json { return json{{"ok", true}}; }, R"({"ok":true})"},
    };
    publish([&](AcBridge::IBrowserPane& p) {
        for (const Case& c : cases) p.registerEndpoint(c.route, JsBridgeRouter::guard(c.handler));
    });
    for (const Case& c : cases) EXPECT_EQ(c.reply, call(c.route, R"({"x":1})")) << c.route;
}

}  // namespace
}  // namespace QV::Addon::Ui

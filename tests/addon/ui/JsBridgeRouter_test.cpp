#include "addon/ui/JsBridgeRouter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "acbridge/common/IAcHost.hpp"
#include "acbridge/pane/EndpointPane.hpp"
#include "addon/net/Http.hpp"
#include "addon/ui/RouterFixture.hpp"
#include "core/Limba.hpp"

namespace QV::Addon::Ui::RouterTest {
namespace {

using Router = RouterFixture;

TEST_F(Router, everyPaneCarriesTheCheckedInRoutesEachOnce) {
    const std::vector<std::string> expected = checkedInNames("route-names.txt");
    ASSERT_EQ(147u, expected.size());
    const std::set<std::string> unique(expected.begin(), expected.end());
    EXPECT_EQ(expected.size(), unique.size()) << "the checked-in list names a route twice";

    std::vector<std::string> page = pageNames();
    std::sort(page.begin(), page.end());
    EXPECT_EQ(std::vector<std::string>(unique.begin(), unique.end()), page);

    // The endpoint pane mounts on first use and holds the same names.
    EXPECT_EQ(std::vector<std::string>(unique.begin(), unique.end()), AcBridge::EndpointPane::instance().names());
}

TEST_F(Router, placeholderRoutesAnswerUnavailableWithTheirName) {
    const std::vector<std::string> placeholders = checkedInNames("placeholder-routes.txt");
    ASSERT_FALSE(placeholders.empty());
    std::set<std::string> answeringUnavailable;
    for (const std::string& name : checkedInNames("route-names.txt")) {
        const json reply = native(name, json::object());
        if (reply.value("ok", true) || reply["error"].value("code", "") != "E_UNAVAILABLE") continue;
        answeringUnavailable.insert(name);
        EXPECT_EQ(name + " is not available in this build", reply["error"]["message"]) << name;
    }
    EXPECT_EQ(std::set<std::string>(placeholders.begin(), placeholders.end()), answeringUnavailable);
    EXPECT_EQ(R"({"error":{"code":"E_UNAVAILABLE","message":"racLint is not available in this build"},"ok":false})",
              call("racLint", R"({"siruta":"1"})"));
}

TEST_F(Router, theSameRouteAnswersAlikeThroughBothPanes) {
    for (const char* name : {"getHostTheme", "getComplianceAnchor", "getAcoperire", "getTraseu3dScena", "zoomTo"})
        EXPECT_EQ(json::parse(call(name, "{}")), native(name)) << name;
    EXPECT_EQ(R"({"error":{"code":"E_NO_ENDPOINT","message":"nope"},"ok":false})", native("nope").dump());
    for (const char* argument : {"", "null", "[1,2]", "7", R"({"mode":"dark"})"})
        EXPECT_EQ(R"({"data":{"mode":"light"},"ok":true})", call("getHostTheme", argument)) << argument;
}

// The page follows the add-on's interface language, which the reply to its ready call names.
TEST_F(Router, uiReadyAnswersTheInterfaceLanguage) {
    Limba::Seteaza(Limba::kEngleza);
    EXPECT_EQ(R"({"data":{"limba":"en"},"ok":true})", call("uiReady", "{}"));
    Limba::Seteaza(Limba::kRomana);
    EXPECT_EQ(R"({"data":{"limba":"ro"},"ok":true})", call("uiReady", "{}"));
}

TEST_F(Router, uiReadyRecordsTheVersionAndKeepsTheLastGraphicsFacts) {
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
        EXPECT_EQ(R"({"data":{"limba":"ro"},"ok":true})", call("uiReady", s.argument));
        const UiRecord record = uiRecord();
        EXPECT_TRUE(record.ready);
        EXPECT_EQ(s.version, record.spaVersion);
        EXPECT_EQ(s.webgl, record.webgl);
    }
}

TEST(RouterGuard, answersEveryExceptionAsAnInternalError) {
    struct Case {
        AcBridge::EndpointHandler handler;
        std::string reply;
    };
    const Case cases[] = {
        {[](const json&) -> json { throw std::runtime_error("disc plin"); },
         R"({"error":{"code":"E_INTERNAL","message":"disc plin"},"ok":false})"},
        {[](const json&) -> json { throw 42; }, R"({"error":{"code":"E_INTERNAL","message":"unknown error"},"ok":false})"},
        {[](const json& r) -> json { return json{{"x", r.at("x").get<std::string>()}}; },
         R"({"error":{"code":"E_INTERNAL","message":"[json.exception.type_error.302] type must be string, but is number"},"ok":false})"},
        {[](const json&) -> json { return json{{"ok", true}}; }, R"({"ok":true})"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.reply, JsBridgeRouter::guard(c.handler)(json{{"x", 1}}).dump());
}

// The router's own transport adds the identity headers, the host's main version read per request.
TEST_F(Router, theIdentityClientTellsTheServicesWhoAsks) {
    struct Recording final : Core::Net::IHttpClient {
        std::vector<Core::Net::HttpHeader> seen;
        Core::Net::HttpResponse request(const std::string&, const std::string&, const std::vector<Core::Net::HttpHeader>& h,
                                        const std::string&) override {
            seen = h;
            return {true, 200, "{}", "", {}};
        }
    } transport;
    EXPECT_NE(nullptr, router().identityClient()) << "the application hands the router the host's transport";
    JsBridgeRouter::Intrari in = router().intrari();
    in.http = &transport;
    in.feedback.token = "secret-token";
    JsBridgeRouter withTransport(std::move(in));
    ASSERT_NE(nullptr, withTransport.identityClient());
    (void)withTransport.identityClient()->request("GET", "https://gis.example/x", {{"X-QV-Platform", "linux"}}, "");
    const std::string archicad = std::to_string(runtime.services().host->hostInfo().mainVersion);
    std::vector<Core::Net::HttpHeader> expected = {{"X-QV-Platform", "linux"}, {"X-QV-Version", "0.5.41"}};
    if (runtime.services().host->hostInfo().mainVersion > 0) expected.push_back({"X-QV-Archicad", archicad});
    EXPECT_EQ(expected, transport.seen);
    for (const auto& h : transport.seen) EXPECT_EQ(std::string::npos, h.value.find("secret-token")) << h.name;
}

TEST_F(Router, routeSceneIsAnObjectOrEmpty) {
    struct Case {
        const char* scene;  // null: no provider
        const char* data;
    };
    const Case cases[] = {
        {nullptr, R"({"gol":true})"},  {"", R"({"gol":true})"},  {"[]", R"({"gol":true})"},
        {"7", R"({"gol":true})"},      {"{nu", R"({"gol":true})"}, {R"({"noduri":[1,2]})", R"({"noduri":[1,2]})"},
    };
    for (const Case& c : cases) {
        if (c.scene) {
            std::string text = c.scene;
            SetRouteSceneProvider([text] { return text; });
        } else {
            SetRouteSceneProvider({});
        }
        EXPECT_EQ(std::string(R"({"data":)") + c.data + R"(,"ok":true})", call("getTraseu3dScena")) << c.scene;
    }
    SetRouteSceneProvider({});
    EXPECT_FALSE(HasRouteSceneProvider());
}

}  // namespace
}  // namespace QV::Addon::Ui::RouterTest

#include "acbridge/pane/detail/BrowserPaneImpl.hpp"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "PaneFixture.hpp"

namespace QV::AcBridge::detail {
namespace {

using nlohmann::json;
using PaneTest::kBrowserItem;
using PaneTest::kMalformed;

// An endpoint that answers {"data": <argument>, "ok": true} and remembers what it was given.
struct EchoEndpoint {
    std::vector<std::string> seen;
    EndpointHandler handler() {
        return [this](const json& argument) {
            seen.push_back(argument.dump());
            return json{{"ok", true}, {"data", argument}};
        };
    }
};

class BrowserPaneTest : public PaneTest::PaneFixture {
protected:
    std::optional<BrowserPaneImpl> pane;
    void SetUp() override {
        PaneFixture::SetUp();
        pane.emplace(host.windows(), ref, kBrowserItem);
    }
};

TEST_F(BrowserPaneTest, argumentTextIsOneJsonValueOrRefusedWithoutCallingTheHandler) {
    struct Case {
        const char* what;
        std::string text;
        std::optional<std::string> argument;  // as the handler sees it; nullopt: refused
    };
    const std::vector<Case> cases = {
        {"empty text", "", "{}"},
        {"null", "null", "null"},
        {"array", "[1,\"a\"]", "[1,\"a\"]"},
        {"number", "42", "42"},
        {"string", "\"Cluj-Napoca\"", "\"Cluj-Napoca\""},
        {"white space around", " \t\n{\"b\":1,\"a\":2}\r\n", "{\"a\":2,\"b\":1}"},
        {"stray character after a value", "[1] x", std::nullopt},
        {"two values", "{}{}", std::nullopt},
        {"line comment", "{} // nota", std::nullopt},
        {"block comment", "/* nota */ {}", std::nullopt},
        {"white space only", "   ", std::nullopt},
        {"unfinished", "{\"a\":", std::nullopt},
        {"byte-order mark", "\xEF\xBB\xBF{}", std::nullopt},
        {"lone surrogate", "\"\\ud800\"", std::nullopt},
        {"invalid UTF-8", "\"\xFF\"", std::nullopt},
        {"NaN", "NaN", std::nullopt},
        {"single quotes", "'a'", std::nullopt},
    };
    EchoEndpoint echo;
    pane->registerEndpoint("getHostTheme", echo.handler());
    pane->commitBridge();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        echo.seen.clear();
        auto reply = callFromPage("getHostTheme", c.text);
        ASSERT_TRUE(reply.has_value());
        if (c.argument) {
            EXPECT_EQ("{\"data\":" + *c.argument + ",\"ok\":true}", *reply);
            EXPECT_EQ(std::vector<std::string>{*c.argument}, echo.seen);
        } else {
            EXPECT_EQ(kMalformed, *reply);
            EXPECT_TRUE(echo.seen.empty());
        }
    }
}

TEST_F(BrowserPaneTest, scriptEngineArgumentsThatAreNotTextReadAsEmptyOrAreRefused) {
    using K = JsArgument::Kind;
    struct Case {
        const char* what;
        JsArgument argument;
        std::optional<std::string> seen;
    };
    const std::vector<Case> cases = {
        {"no argument", {K::Missing, ""}, "{}"},
        {"a number or a boolean", {K::OtherValue, ""}, "{}"},
        {"the empty string", {K::String, ""}, "{}"},
        {"a string", {K::String, "[true]"}, "[true]"},
        {"an object or a function", {K::NotAValue, ""}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EchoEndpoint echo;
        const std::string reply = BrowserPaneImpl::dispatchJsCall(echo.handler(), c.argument);
        if (c.seen) {
            EXPECT_EQ(std::vector<std::string>{*c.seen}, echo.seen);
            EXPECT_EQ("{\"data\":" + *c.seen + ",\"ok\":true}", reply);
        } else {
            EXPECT_TRUE(echo.seen.empty());
            EXPECT_EQ(kMalformed, reply);
        }
    }
}

TEST_F(BrowserPaneTest, publicationFreezesTheEndpointsThePageSees) {
    auto answering = [](std::string text) { return [text](const json&) { return json(text); }; };
    pane->registerEndpoint("uiReady", answering("first"));
    pane->registerEndpoint("uiReady", answering("second"));
    pane->commitBridge();
    EXPECT_EQ("\"second\"", *callFromPage("uiReady", "{}"));

    pane->registerEndpoint("uiReady", answering("third"));
    pane->registerEndpoint("getHostTheme", answering("late"));
    EXPECT_EQ("\"second\"", *callFromPage("uiReady", "{}"));
    EXPECT_EQ(Host::kErrBadName, callFromPage("getHostTheme", "{}").error());
}

TEST_F(BrowserPaneTest, handlerFailuresBecomeInternalErrorReplies) {
    struct Case {
        const char* what;
        EndpointHandler handler;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"standard exception", [](const json&) -> json { throw std::runtime_error("Fișierul lipsește"); }, "Fișierul lipsește"},
        {"anything else thrown", [](const json&) -> json { throw 42; }, "unknown error"},
        {"no function", EndpointHandler{}, "bad_function_call"},
        {"reply with invalid UTF-8", [](const json&) { return json{{"data", "\xFF"}}; },
         "[json.exception.type_error.316] invalid UTF-8 byte at index 0: 0xFF"},
        // The error reply itself must stay valid JSON text for the page.
        {"exception text with invalid UTF-8", [](const json&) -> json { throw std::runtime_error("\xFF zona"); },
         "\xEF\xBF\xBD zona"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string reply = BrowserPaneImpl::callEndpoint(c.handler, "{}");
        EXPECT_EQ("{\"error\":{\"code\":\"E_INTERNAL\",\"message\":\"" + c.message + "\"},\"ok\":false}", reply);
    }
}

TEST_F(BrowserPaneTest, replyKeysAscendAndNonAsciiTextStaysUnescaped) {
    const EndpointHandler handler = [](const json&) {
        json data = json::object();
        data["zona"] = "Târgu Mureș";
        data["ap"] = "ȘȚĂÎÂ";
        json reply = json::object();
        reply["ok"] = true;
        reply["data"] = std::move(data);
        return reply;
    };
    EXPECT_EQ(R"({"data":{"ap":"ȘȚĂÎÂ","zona":"Târgu Mureș"},"ok":true})", BrowserPaneImpl::callEndpoint(handler, ""));
}

TEST_F(BrowserPaneTest, pageAndScriptsGoToTheBrowserControl) {
    const std::string address = "file:///opt/quorvia/ui/index.html?surface=attributes#/home";
    pane->loadPage(address);
    pane->executeScript("if(window.QV&&window.QV.emit){window.QV.emit(\"projectChanged\",{\"nume\":\"Brașov\"});}");
    EXPECT_EQ(address, *host.windows().url(ref, kBrowserItem));
    EXPECT_EQ(std::vector<std::string>{"if(window.QV&&window.QV.emit){window.QV.emit(\"projectChanged\",{\"nume\":\"Brașov\"});}"},
              host.windows().scripts(ref, kBrowserItem));

    // A control that is gone: nothing is reported and nothing breaks.
    BrowserPaneImpl orphan(host.windows(), ref, 99);
    orphan.loadPage(address);
    orphan.executeScript("1;");
    orphan.registerEndpoint("uiReady", [](const json&) { return json::object(); });
    orphan.commitBridge();
    EXPECT_FALSE(host.windows().url(ref, 99).has_value());
}

}  // namespace
}  // namespace QV::AcBridge::detail

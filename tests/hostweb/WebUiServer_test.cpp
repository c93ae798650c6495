#include "web/WebUiServer.hpp"

#include <atomic>
#include <functional>
#include <future>

#include <nlohmann/json.hpp>

#include "WebUiFixture.hpp"
#include "api/Drawing.hpp"
#include "web/detail/WebUiRoutes.hpp"

namespace QV::Host {
namespace {

using nlohmann::json;
using TestHelpers::HttpReply;
using TestHelpers::roundTrip;
using TestHelpers::WebUiTest;

TEST_F(WebUiTest, everyAddressNeedsTheSecret) {
    std::string upper = secret;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string other = secret;
    other[0] = other[0] == '0' ? '1' : '0';
    struct Case {
        std::string target;
        int status;
    } cases[] = {
        {"/" + secret + "/", 200},
        {"/" + secret + "/state", 200},
        {"/", 404},
        {"/state", 404},
        {"/" + secret, 404},
        {"/" + secret.substr(0, 31) + "/", 404},
        {"/" + secret + "0/", 404},
        {"/" + other + "/", 404},
        {"/" + upper + "/", secret == upper ? 200 : 404},
        {"/x" + secret + "/", 404},
        {"/" + other + "/pane/" + std::to_string(kWindow) + "/1/index.html", 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(c.status, get(c.target).status);
    }
}

TEST_F(WebUiTest, secretIsRandomHexPerServer) {
    EXPECT_EQ(32u, secret.size());
    EXPECT_EQ(std::string::npos, secret.find_first_not_of("0123456789abcdef"));
    WebUiServer other(host);
    EXPECT_NE(secret, other.secret());
    EXPECT_EQ("http://127.0.0.1:" + std::to_string(port) + "/" + secret + "/", server->address());
}

TEST_F(WebUiTest, foreignOriginAndHostAreRefused) {
    const std::string p = std::to_string(port);
    const std::string shell = "/" + secret + "/";
    const std::string call = pane() + "call/alpha";
    auto raw = [&](std::string_view method, std::string_view target, std::string_view headers) {
        return std::string(method) + " " + std::string(target) + " HTTP/1.1\r\n" + std::string(headers) +
               "Content-Length: 0\r\nConnection: close\r\n\r\n";
    };
    struct Case {
        std::string name;
        std::string bytes;
        int status;
    } cases[] = {
        {"ownOrigin", request("POST", call, "", "Origin: http://127.0.0.1:" + p + "\r\n"), 200},
        {"ownLocalhostOrigin", request("POST", call, "", "Origin: http://localhost:" + p + "\r\n"), 200},
        {"noOrigin", request("POST", call), 200},
        {"nullOrigin", request("POST", call, "", "Origin: null\r\n"), 403},
        {"foreignOrigin", request("POST", call, "", "Origin: http://evil.example\r\n"), 403},
        {"otherPortOrigin", request("POST", call, "", "Origin: http://127.0.0.1:1\r\n"), 403},
        {"httpsOrigin", request("POST", call, "", "Origin: https://127.0.0.1:" + p + "\r\n"), 403},
        {"lookalikeOrigin", request("POST", call, "", "Origin: http://127.0.0.1.evil.example:" + p + "\r\n"), 403},
        {"nullOriginOnGet", request("GET", shell, "", "Origin: null\r\n"), 403},
        {"localhostHost", raw("GET", shell, "Host: localhost:" + p + "\r\n"), 200},
        {"reboundHost", raw("GET", shell, "Host: evil.example:" + p + "\r\n"), 403},
        {"hostWithoutPort", raw("GET", shell, "Host: 127.0.0.1\r\n"), 403},
        {"hostOtherPort", raw("GET", shell, "Host: 127.0.0.1:1\r\n"), 403},
        {"noHost", raw("GET", shell, ""), 403},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpReply r = send(c.bytes);
        EXPECT_EQ(c.status, r.status) << r.head << r.body;
    }
}

TEST_F(WebUiTest, httpLevelFaults) {
    struct Case {
        std::string name;
        std::string bytes;
        int status;
    } cases[] = {
        {"bodyOverLimit",
         "POST " + pane() + "call/alpha HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
             "\r\nContent-Length: 8388609\r\n\r\n",
         413},
        {"headerTooLarge", request("GET", "/" + secret + "/", "", "X-Pad: " + std::string(9000, 'a') + "\r\n"), 431},
        {"notHttp", "hello there\r\n\r\n", 400},
        {"expectation", request("POST", pane() + "call/alpha", "", "Expect: 100-continue\r\n"), 417},
        {"getOnCall", request("GET", pane() + "call/alpha"), 405},
        {"postOnShell", request("POST", "/" + secret + "/"), 405},
        {"postOnPage", request("POST", pane() + "index.html"), 405},
        {"getOnMenu", request("GET", "/" + secret + "/menu/32500/1"), 405},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.status, send(c.bytes).status);
    }
}

TEST_F(WebUiTest, pageGetsTheShimBeforeItsFirstScript) {
    HttpReply r = get(pane() + "index.html");
    ASSERT_EQ(200, r.status) << r.body;
    EXPECT_TRUE(r.hasHeader("Content-Type: text/html; charset=utf-8")) << r.head;
    EXPECT_TRUE(r.hasHeader("Cache-Control: no-store")) << r.head;
    const auto shim = r.body.find("<script>(function(){");
    const auto own = r.body.find("<script>var x=1;");
    ASSERT_NE(std::string::npos, shim);
    ASSERT_NE(std::string::npos, own);
    EXPECT_LT(shim, own);
    EXPECT_NE(std::string::npos, r.body.find("<p>pagina</p>"));
    EXPECT_NE(std::string::npos, r.body.find("var base=\"" + pane() + "\""));
}

TEST_F(WebUiTest, shimListsExactlyThePublishedNames) {
    EXPECT_NE(std::string::npos, get(pane() + "index.html").body.find(R"(names=["alpha","beta"];)"));
    // A later publication is what the next load of the page sees.
    ASSERT_EQ(kOk, host.windows().registerJsObject(kWindow, kBrowser, "QV",
                                                   {{"gamma", [](const std::string&) { return std::string("{}"); }}}));
    EXPECT_NE(std::string::npos, get(pane() + "index.html").body.find(R"(names=["gamma"];)"));
}

TEST_F(WebUiTest, callRunsOnTheMainThreadAndAnswersTheExactText) {
    struct Case {
        std::string function;
        std::string body;
        int status;
        std::string reply;
    } cases[] = {
        {"beta", R"({"a":1})", 200, R"({"data":{"ecou":"{"a":1}"},"ok":true})"},
        {"beta", "", 200, R"({"data":{"ecou":""},"ok":true})"},
        {"alpha", "x", 200, R"({"data":"ăîșț","ok":true})"},
        {"%61lpha", "", 200, R"({"data":"ăîșț","ok":true})"},  // names arrive percent-encoded
        {"gamma", "", 404, "no such function\n"},
        {"%zz", "", 404, "not found\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        callThread = {};
        HttpReply r = post(pane() + "call/" + c.function, c.body);
        EXPECT_EQ(c.status, r.status);
        EXPECT_EQ(c.reply, r.body);
        if (c.function == "beta") {
            EXPECT_EQ(std::this_thread::get_id(), callThread);
        }
    }
    EXPECT_EQ(404, post("/" + secret + "/pane/1/1/call/alpha", "").status);
}

TEST_F(WebUiTest, scriptsAreServedSinceN) {
    for (const char* s : {"a();", "b();", "c();"}) ASSERT_EQ(kOk, host.windows().executeScript(kWindow, kBrowser, s));
    const std::string load = std::to_string(host.windows().pageLoads(kWindow, kBrowser));
    const std::string address = pane() + "index.html?surface=attributes#/home";
    struct Case {
        std::string query;
        int status;
        json body;
    } cases[] = {
        {"from=0&page=" + load, 200, {{"next", 3}, {"scripts", {"a();", "b();", "c();"}}}},
        {"from=2&page=" + load, 200, {{"next", 3}, {"scripts", {"c();"}}}},
        {"page=" + load + "&from=3", 200, {{"next", 3}, {"scripts", json::array()}}},
        // Past the end: the list began anew, so the page must start again.
        {"from=4&page=" + load, 200, {{"reload", address}}},
        {"from=0&page=0", 200, {{"reload", address}}},
        {"from=x&page=" + load, 400, nullptr},
        {"from=-1&page=" + load, 400, nullptr},
        {"from=0", 400, nullptr},
        {"", 400, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        HttpReply r = get(pane() + "scripts?" + c.query);
        EXPECT_EQ(c.status, r.status);
        if (c.status == 200) {
            EXPECT_EQ(c.body, json::parse(r.body, nullptr, false)) << r.body;
        }
    }
}

TEST_F(WebUiTest, anotherLoadMakesThePageReloadAtItsNewAddress) {
    const std::string before = std::to_string(host.windows().pageLoads(kWindow, kBrowser));
    ASSERT_EQ(kOk, host.windows().loadUrl(kWindow, kBrowser,
                                          "file://" + (dir / "ui" / "index.html").string() + "?surface=attributes#/validare"));
    ASSERT_EQ(kOk, host.windows().executeScript(kWindow, kBrowser, "d();"));
    json j = json::parse(get(pane() + "scripts?from=0&page=" + before).body, nullptr, false);
    EXPECT_EQ(pane() + "index.html?surface=attributes#/validare", j.value("reload", ""));
    const std::string after = std::to_string(host.windows().pageLoads(kWindow, kBrowser));
    j = json::parse(get(pane() + "scripts?from=0&page=" + after).body, nullptr, false);
    EXPECT_EQ(json({"d();"}), j["scripts"]);
}

TEST_F(WebUiTest, aRequestPathCannotReachAnotherFile) {
    const std::string r = "/" + secret + "/pane/" + std::to_string(kWindow) + "/";
    struct Case {
        std::string target;
        int status;
    } cases[] = {
        {pane() + "index.html", 200},
        {pane() + "index.html?x=../../secret.txt", 200},
        {pane() + "secret.txt", 404},
        {pane() + "../../secret.txt", 404},
        {pane() + "..%2F..%2Fsecret.txt", 404},
        {pane() + "%2e%2e/secret.txt", 404},
        {pane() + "ui/index.html", 404},
        {pane() + "index.html/", 404},
        {r + "2/index.html", 404},
        {r + "01/index.html", 404},
        {r + "1x/index.html", 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        HttpReply reply = get(c.target);
        EXPECT_EQ(c.status, reply.status);
        EXPECT_EQ(std::string::npos, reply.body.find("do not serve"));
    }
}

TEST_F(WebUiTest, onlyALocalFileAddressIsServed) {
    const std::string file = (dir / "ui" / "index.html").string();
    struct Case {
        std::string url;
        std::string target;  // the page's name under the pane
        int status;
    } cases[] = {
        {"file://" + file, "index.html", 200},
        {"file:///" + file, "index.html", 200},  // what the Windows rule makes of a Linux path
        {"file://" + (dir / "ui").string() + "/%69ndex.html", "%69ndex.html", 200},
        {"file://" + (dir / "ui").string() + "/missing.html", "missing.html", 404},
        {"file://" + dir.path().string(), dir.path().filename().string(), 404},  // a folder
        {"file://otherhost/share/index.html", "index.html", 404},
        {"http://127.0.0.1/index.html", "index.html", 404},
        {"file://" + (dir / "ui").string() + "/bad%zz.html", "bad%zz.html", 404},
        {"file://" + (dir / "ui").string() + "/nul%00.html", "nul%00.html", 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        ASSERT_EQ(kOk, host.windows().loadUrl(kWindow, kBrowser, c.url));
        HttpReply r = get(pane() + c.target);
        EXPECT_EQ(c.status, r.status);
        if (c.status == 200) {
            EXPECT_NE(std::string::npos, r.body.find("<p>pagina</p>"));
        }
    }
}

TEST_F(WebUiTest, aPageGivenAsTextIsServedWithTheShim) {
    ASSERT_EQ(kOk, host.windows().loadHtml(kWindow, kBrowser, "<html><head></head><body>Fluxul de lucru</body></html>"));
    HttpReply r = get(pane() + "index.html");
    ASSERT_EQ(200, r.status);
    EXPECT_EQ(0u, r.body.find("<html><head><script>(function(){")) << r.body.substr(0, 80);
    EXPECT_NE(std::string::npos, r.body.find("Fluxul de lucru"));
    json state = json::parse(get("/" + secret + "/state").body, nullptr, false);
    EXPECT_EQ(pane() + "index.html", state["windows"][0]["items"][0].value("page", ""));
}

// The state is written again only for what changed since the last read: each change shows, and
// the text is always the whole state written as one JSON object.
TEST_F(WebUiTest, stateFollowsEachChangeOfAWindow) {
    const auto state = [&] {
        const std::string text = get("/" + secret + "/state").body;
        EXPECT_EQ(json::parse(text, nullptr, false).dump(-1, ' ', false, json::error_handler_t::replace), text);
        return text;
    };
    const std::string first = state();
    EXPECT_EQ(first, state());
    struct Change {
        const char* name;
        std::function<Code()> make;
        std::function<bool(const json&)> shown;
    } changes[] = {
        {"title", [&] { return host.windows().setTitle(kWindow, "Paleta nouă"); },
         [](const json& s) { return s["windows"][0].value("title", "") == "Paleta nouă"; }},
        {"pageAddress", [&] { return host.windows().loadUrl(kWindow, kBrowser, pageUrl() + "x"); },
         [&](const json& s) { return s["windows"][0]["items"][0].value("page", "") == pane() + "index.html?surface=attributes#/homex"; }},
        {"pageText", [&] { return host.windows().loadHtml(kWindow, kBrowser, "<p>alta</p>"); },
         [&](const json& s) { return s["windows"][0]["items"][0].value("page", "") == pane() + "index.html"; }},
        {"windowGone", [&] { return host.windows().destroyWindow(kWindow); },
         [](const json& s) { return s["windows"].empty(); }},
    };
    std::string before = first;
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(kOk, c.make());
        const std::string after = state();
        EXPECT_NE(before, after);
        EXPECT_TRUE(c.shown(json::parse(after, nullptr, false))) << after;
        before = after;
    }
}

// Requests queued in the loop one after the other share one look at the state; a task between
// them that changes a window is seen by the request after it.
TEST_F(WebUiTest, stateRequestsQueuedTogetherSeeEveryChangeBetweenThem) {
    const auto queueState = [&](std::size_t pendingAfter) {
        auto reply = std::async(std::launch::async, [&] { return roundTrip(port, request("GET", "/" + secret + "/state")); });
        while (host.loop().pending() < pendingAfter) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return reply;
    };
    const auto title = [](const HttpReply& r) { return json::parse(r.body, nullptr, false)["windows"][0].value("title", ""); };
    auto first = queueState(1);
    auto second = queueState(2);
    host.loop().post([&] { host.windows().setTitle(kWindow, "Schimbată"); });
    auto third = queueState(4);
    auto fourth = queueState(5);
    EXPECT_EQ(5u, host.loop().runPending());
    const HttpReply a = first.get(), b = second.get(), c = third.get(), d = fourth.get();
    EXPECT_EQ(a.body, b.body);
    EXPECT_EQ("Paleta", title(a));
    EXPECT_EQ("Schimbată", title(c));
    EXPECT_EQ(c.body, d.body);
    // A later run of the loop looks at the state anew.
    ASSERT_EQ(kOk, host.windows().setTitle(kWindow, "Din nou"));
    EXPECT_EQ("Din nou", title(get("/" + secret + "/state")));
}

TEST_F(WebUiTest, stateListsMenusAndWindowsAndDrivesThem) {
    std::vector<std::pair<std::int32_t, std::int32_t>> chosen;
    ASSERT_EQ(kOk, host.windows().registerMenu(32508, {"Quorvia", "Atributele zonei^E3", "Alta"},
                                               [&](std::int32_t res, std::int32_t item) {
                                                   chosen.emplace_back(res, item);
                                                   return kOk;
                                               }));
    std::vector<UiEvent> events;
    UiWindow dialog;
    dialog.refId = 99;
    dialog.title = "Dialog";
    UiItem ok;
    ok.id = 2;
    ok.kind = "button";
    ok.text = "OK";
    dialog.items.push_back(ok);
    ASSERT_EQ(kOk, host.windows().registerWindow(dialog, [&](const UiEvent& e, UiReply& reply) {
        events.push_back(e);
        reply.text = "gata";
        return kOk;
    }));
    ASSERT_EQ(kOk, host.windows().createWindow(99, "Dialog", 200, 100, dialog.items));

    json state = json::parse(get("/" + secret + "/state").body, nullptr, false);
    ASSERT_EQ(1u, state["menus"].size());
    EXPECT_EQ(32508, state["menus"][0]["id"]);
    EXPECT_EQ("Atributele zonei^E3", state["menus"][0]["items"][0]["text"]);
    EXPECT_EQ(2u, state["menus"][0]["items"].size());
    ASSERT_EQ(2u, state["windows"].size());
    EXPECT_EQ(pane() + "index.html?surface=attributes#/home", state["windows"][0]["items"][0]["page"]);
    EXPECT_EQ("OK", state["windows"][1]["items"][0]["text"]);

    struct Case {
        std::string target;
        std::string body;
        int status;
        bool ok;
    } cases[] = {
        {"menu/32508/2", "", 200, true},
        {"menu/32508/3", "", 200, false},
        {"menu/1/1", "", 200, false},
        {"menu/x/1", "", 404, false},
        {"event", R"({"window":99,"item":2,"kind":"click","value":""})", 200, true},
        {"event", R"({"window":98,"item":2,"kind":"click","value":""})", 200, false},
        {"event", R"({"window":99,"item":2,"kind":"script","value":""})", 400, false},
        {"event", R"({"window":99,"item":2,"kind":"click"})", 400, false},
        {"event", "nu", 400, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target + " " + c.body);
        HttpReply r = post("/" + secret + "/" + c.target, c.body);
        EXPECT_EQ(c.status, r.status) << r.body;
        if (c.status == 200) {
            EXPECT_EQ(c.ok, json::parse(r.body, nullptr, false).value("ok", !c.ok)) << r.body;
        }
    }
    host.loop().runPending();
    EXPECT_EQ((std::vector<std::pair<std::int32_t, std::int32_t>>{{32508, 2}}), chosen);
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ("click", events[0].kind);
    EXPECT_EQ(2, events[0].item);
}

// The View menu's dark mode: the host's one setting, told in the state; a malformed request
// changes nothing.
TEST_F(WebUiTest, themeSetsTheHostsDarkModeAndTheStateTellsIt) {
    const auto darkInState = [&] { return json::parse(get("/" + secret + "/state").body, nullptr, false).value("dark", true); };
    EXPECT_FALSE(darkInState());
    struct Case {
        std::string body;
        int status;
        bool dark;  // the host's mode after the request
    } cases[] = {
        {R"({"dark":true})", 200, true},
        {R"({"dark":"no"})", 400, true},
        {R"({"dark":false,"more":1})", 400, true},
        {"", 400, true},
        {R"({"dark":false})", 200, false},
        {R"({})", 400, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        HttpReply r = post("/" + secret + "/theme", c.body);
        EXPECT_EQ(c.status, r.status) << r.body;
        if (c.status == 200) {
            EXPECT_EQ(c.dark, json::parse(r.body, nullptr, false).value("dark", !c.dark)) << r.body;
        }
        EXPECT_EQ(c.dark, isDarkMode());
        EXPECT_EQ(c.dark, darkInState());
    }
    EXPECT_EQ(405, get("/" + secret + "/theme").status);
    setDarkMode(false);
}

TEST_F(WebUiTest, stopEndsARequestThatWaitsForTheMainThread) {
    // Nobody drives the loop: the call waits until the server stops, then gives up (503, or the
    // connection closes when the answer cannot be written any more).
    auto client = std::async(std::launch::async, [&] { return roundTrip(port, request("POST", pane() + "call/alpha")); });
    while (host.loop().pending() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server->stop();
    const int status = client.get().status;
    EXPECT_TRUE(status == 503 || status == 0) << status;
    EXPECT_EQ(0, server->port());
    host.loop().runPending();  // the queued call still runs harmlessly
}

TEST(WebUiServerPorts, takesTheFirstFreePortAndReportsAFullRange) {
    Host host;
    TestHelpers::PortBlock ports(3);
    ports.release(1);
    WebUiServer server(host, ports.first(), 3);
    auto bound = server.start();
    ASSERT_TRUE(bound) << bound.error();
    EXPECT_EQ(ports.first() + 1, *bound);
    EXPECT_EQ(*bound, *server.start());
    WebUiServer full(host, ports.first(), 1);
    auto refused = full.start();
    ASSERT_FALSE(refused);
    EXPECT_NE(std::string::npos, refused.error().find("no free port"));
    EXPECT_EQ("", full.address());
}

}  // namespace
}  // namespace QV::Host

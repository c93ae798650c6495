#include "addon/net/GisApiClient.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "acbridge/web/CurlHttpClient.hpp"
#include "acbridge/web/ServerLoopback.hpp"
#include "addon/net/IdentityHttpClient.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::Core::GisApi {
namespace {

using Net::HttpHeader;
using Net::HttpResponse;
using nlohmann::json;
namespace T = ::QV::Test;

// Records what would be sent and answers a fixed response.
class TransportInregistrat final : public Net::IHttpClient {
public:
    struct Call {
        std::string kind, method, url, body;
        std::vector<HttpHeader> headers;
        std::vector<std::string> wanted;
    };
    std::vector<Call> calls;
    HttpResponse answer{true, 200, "{}", "", {}};
    HttpResponse request(const std::string& m, const std::string& u, const std::vector<HttpHeader>& h,
                         const std::string& b) override {
        calls.push_back({"request", m, u, b, h, {}});
        return answer;
    }
    HttpResponse requestWithHeaders(const std::string& m, const std::string& u, const std::vector<HttpHeader>& h,
                                    const std::string& b, const std::vector<std::string>& w) override {
        calls.push_back({"requestWithHeaders", m, u, b, h, w});
        return answer;
    }
};

TEST(GisApiClient, refusesWithoutBaseOrTokenAndSendsNothing) {
    TransportInregistrat t;
    HttpGisApiClient client(t, "");
    struct Case {
        std::string base, token;
        const char* error;
    };
    const Case cases[] = {
        {"", "", "no dad-ivi endpoint configured"},
        {"", "T", "no dad-ivi endpoint configured"},
        {"https://g", "", "not signed in (no dad-ivi token)"},
    };
    for (const Case& c : cases) {
        const std::vector<GisApiResult> results = {
            client.search(c.base, c.token, "x"),
            client.context(c.base, c.token, {}),
            client.orthophoto(c.base, c.token, {}),
            client.sendFeedback(c.base, c.token, "nota", {}),
        };
        for (const GisApiResult& r : results) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(0, r.status);
            EXPECT_EQ(c.error, r.error);
            EXPECT_EQ("", r.body);
        }
    }
    EXPECT_EQ("empty note", client.sendFeedback("https://g", "T", " \t\r\n ", {}).error);
    EXPECT_TRUE(t.calls.empty());
}

TEST(GisApiClient, contextAddressesAndOrthophotoSteps) {
    TransportInregistrat t;
    HttpGisApiClient client(t, "");
    struct Case {
        ContextRequest request;
        const char* url;
    };
    const Case cases[] = {
        {{}, "B/context?precision=4"},
        {{.siruta = "54975", .layers = "curbe,drumuri", .feature = "f 1"}, "B/context?feature=f%201&precision=4"},
        {{.siruta = "54975", .layers = "curbe,drumuri"}, "B/context?siruta=54975&layers=curbe%2Cdrumuri&precision=4"},
        {{.siruta = "54975"}, "B/context?siruta=54975&precision=4"},
        {{.siruta = "54975", .layers = "curbe", .features = "a,b"}, "B/context?layers=curbe&precision=4"},
        {{.layers = "curbe"}, "B/context?layers=curbe&precision=4"},
    };
    for (const Case& c : cases) {
        t.calls.clear();
        (void)client.context("B", "T", c.request);
        (void)client.contextCount("B", "T", c.request);
        ASSERT_EQ(2u, t.calls.size());
        EXPECT_EQ(c.url, t.calls[0].url);
        EXPECT_EQ(std::string(c.url) + "&count=1", t.calls[1].url);
        EXPECT_EQ("requestWithHeaders", t.calls[0].kind);
        EXPECT_EQ((std::vector<std::string>{"ETag", "Cache-Control"}), t.calls[0].wanted);
        EXPECT_EQ("request", t.calls[1].kind);
    }
    const std::pair<double, const char*> pasi[] = {{0.2, "0.2"},   {0.2504, "0.25"}, {0.3, "0.2"}, {1.0, "1"},
                                                   {0.4995, "0.5"}, {0.999, "0.2"},  {0.0, "0.2"}, {-1, "0.2"}};
    for (const auto& [pas, text] : pasi) EXPECT_EQ(text, TextPasOrtofoto(pas)) << pas;
}

TEST(GisApiClient, mapsAnswersAndTellsTheUser) {
    struct Case {
        HttpResponse response;
        bool ok;
        const char* error;
        std::string message;
    };
    const Case cases[] = {
        {{true, 200, "b", "", {}}, true, "", ""},
        {{true, 299, "", "", {}}, true, "", ""},
        {{true, 199, "", "", {}}, false, "http 199", "Serverul a răspuns neașteptat (cod 199). Dacă se repetă, spune-ne."},
        {{true, 304, "", "", {}}, false, "http 304", "Serverul a răspuns neașteptat (cod 304). Dacă se repetă, spune-ne."},
        {{true, 404, "{\"error\":\"x\"}", "", {}}, false, "http 404", "Nu am găsit ce am cerut pe server. Dacă se repetă, spune-ne."},
        {{true, 429, "", "", {}}, false, "http 429", "Prea multe cereri deodată. Așteaptă un minut și mai încearcă."},
        {{true, 403, "", "", {}}, false, "http 403", "Serverul a refuzat cererea (cod 403). Dacă se repetă, spune-ne."},
        {{true, 502, "", "", {}}, false, "http 502", "Serverul nu răspunde acum. Mai încearcă peste un minut."},
        {{false, 0, "", "non_https_url", {}}, false, "non_https_url", "Nu ajung la server. Verifică legătura la internet și mai încearcă."},
        {{false, 0, "", "", {}}, false, "transport failure", "Nu ajung la server. Verifică legătura la internet și mai încearcă."},
    };
    for (const Case& c : cases) {
        const GisApiResult r = GisApiResultDin(c.response);
        EXPECT_EQ(c.ok, r.ok) << c.response.status;
        EXPECT_EQ(c.error, r.error) << c.response.status;
        EXPECT_EQ(c.response.body, r.body);
        EXPECT_EQ(c.message, MesajRetea(r)) << c.response.status;
    }
}

TEST(GisApiClient, feedbackBodyKeepsOnlyFilledPairsAndTheTrimmedNote) {
    EXPECT_EQ(R"({"cad":"123","siruta":"54975"})", CerereAducereParcela("54975", "123"));
    EXPECT_EQ(R"({"note":"a"})", CorpNota("a", {{"", "x"}, {"k", ""}}));
    EXPECT_EQ(R"({"context":{"a":"2","b":"ă"},"note":"ș"})", CorpNota("ș", {{"b", "ă"}, {"a", "1"}, {"a", "2"}}));
    TransportInregistrat t;
    HttpGisApiClient client(t, "m");
    (void)client.sendFeedback("B", "T", "  a \n", {});
    ASSERT_EQ(1u, t.calls.size());
    EXPECT_EQ(R"({"note":"a"})", t.calls[0].body);
}

// Every operation against a loopback stand-in of the service, through the identity decorator and
// the real transport: what the service logs is what the add-on sends.
class GisService : public ::testing::Test {
protected:
    void SetUp() override {
        QV_NEEDS(T::missingPython(""));
        server_ = std::make_unique<T::ServerLoopback>(dir_ / "gis.log", std::vector<std::string>{},
                                                      "tests/addon/net/server_gis.py");
        ASSERT_NE(0, server_->port());
    }
    T::TempDir dir_;
    std::unique_ptr<T::ServerLoopback> server_;
    AcBridge::CurlHttpClient transport_{AcBridge::CurlHttpClient::Optiuni{}};
    IdentityHttpClient identity_{transport_, [] { return IdentityHeaders("0.5.41", PlatformName(), 27, 1); }};
};

TEST_F(GisService, sendsEachOperationAsTheServiceExpects) {
    HttpGisApiClient client(identity_, "masina-1");
    const std::string base = server_->base();
    const std::vector<HttpHeader> id = {
        {"X-QV-Version", "0.5.41"}, {"X-QV-Platform", "win"}, {"X-QV-Archicad", "27"}, {"X-QV-Product", "vinzo"}};
    auto with = [&](std::vector<HttpHeader> h) {
        h.insert(h.end(), id.begin(), id.end());
        return h;
    };
    const std::vector<HttpHeader> jsonSet = {
        {"Authorization", "Bearer T"}, {"Accept", "application/json"}, {"X-QV-Machine", "masina-1"}};
    auto plus = [&](std::vector<HttpHeader> more) {
        std::vector<HttpHeader> h = jsonSet;
        h.insert(h.end(), more.begin(), more.end());
        return with(h);
    };
    const std::vector<HttpHeader> imageSet = with({{"Authorization", "Bearer T"},
                                                   {"Accept", "image/jpeg, image/png"},
                                                   {"Cache-Control", "no-cache"},
                                                   {"X-QV-Machine", "masina-1"},
                                                   {"X-QV-Extent", "1,2,3,4"}});
    struct Case {
        std::function<GisApiResult()> call;
        const char* method;
        std::string path;
        std::vector<HttpHeader> headers;
        std::string body;
    };
    const std::vector<Case> cases = {
        {[&] { return client.search(base, "T", "Str. Ștefan cel Mare 1"); }, "GET",
         "/search?q=Str.%20%C8%98tefan%20cel%20Mare%201&limit=50", with(jsonSet), ""},
        {[&] { return client.parcel(base, "T", "a/b c"); }, "GET", "/parcela/a%2Fb%20c", with(jsonSet), ""},
        {[&] { return client.bringParcel(base, "T", "54975", "12/3"); }, "POST", "/parcela/adu",
         plus({{"Content-Type", "application/json"}}), R"({"cad":"12/3","siruta":"54975"})"},
        {[&] { return client.parcelByRef(base, "T", "54975", "12 3"); }, "GET",
         "/parcela/by-ref?siruta=54975&cad=12%203&layerId=TERENURI_ACTIVE", with(jsonSet), ""},
        {[&] { return client.zone(base, "T", "z-1"); }, "GET", "/zona/z-1", with(jsonSet), ""},
        {[&] {
             return client.context(base, "T", {.siruta = "54975", .extent = "1,2,3,4", .layers = "curbe",
                                                .anchor = "5,6", .etag = "\"v0\""});
         },
         "GET", "/context?siruta=54975&layers=curbe&precision=4",
         plus({{"X-QV-Extent", "1,2,3,4"}, {"If-None-Match", "\"v0\""}, {"X-QV-Anchor", "5,6"}}), ""},
        {[&] { return client.contextCount(base, "T", {.features = "f1,f2"}); }, "GET",
         "/context?precision=4&count=1", plus({{"X-QV-Features", "f1,f2"}}), ""},
        {[&] { return client.terrain(base, "T", {"1,2,3,4", 20, 1}); }, "GET", "/teren?marja=20&pas=1",
         plus({{"X-QV-Extent", "1,2,3,4"}}), ""},
        {[&] { return client.terrainCoverage(base, "T", {"", -3, 5}); }, "GET", "/teren/acoperire?marja=-3&pas=5",
         with(jsonSet), ""},
        {[&] { return client.orthophoto(base, "T", {"1,2,3,4", 0, 0.25}); }, "GET", "/orto?marja=0&pas=0.25", imageSet,
         ""},
        {[&] { return client.orthophotoCoverage(base, "T", {"1,2,3,4", 10, 1.0}); }, "GET",
         "/orto/acoperire?marja=10&pas=1", imageSet, ""},
        {[&] { return client.uatLimit(base, "T", "54975"); }, "GET", "/uat/54975/limit", with(jsonSet), ""},
        {[&] { return client.sendFeedback(base, "T", " merge greu\n", {{"siruta", "54975"}, {"gol", ""}}); }, "POST",
         "/feedback", plus({{"Content-Type", "application/json"}}), R"({"context":{"siruta":"54975"},"note":"merge greu"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::size_t before = server_->requests().size();
        const GisApiResult r = c.call();
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(200, r.status);
        const auto logged = server_->requests();
        ASSERT_EQ(before + 1, logged.size());
        EXPECT_EQ(c.method, logged.back()["method"]);
        EXPECT_EQ(c.path, logged.back()["path"]);
        EXPECT_EQ(c.headers, T::headersSent(logged.back()));
        EXPECT_EQ(c.body, logged.back()["body"]);
    }
}

TEST_F(GisService, returnsTheAskedHeadersAndTheServicesErrors) {
    HttpGisApiClient client(identity_, "");
    const std::string base = server_->base();
    const GisApiResult orto = client.orthophoto(base, "T", {"1,2,3,4", 0, 0.2});
    ASSERT_TRUE(orto.ok) << orto.error;
    EXPECT_EQ((std::vector<HttpHeader>{{"X-QV-Extent", "1,2,3,4"},
                                       {"X-QV-Pixeli", "1x1"},
                                       {"X-QV-Acoperire-Pct", "87.5"},
                                       {"X-QV-Loturi", "3"},
                                       {"X-QV-Loturi-Necitite", "12,13"}}),
              orto.headers);
    EXPECT_EQ(std::string("\x89PNG", 4), orto.body.substr(0, 4));

    const GisApiResult ctx = client.context(base, "T", {.siruta = "1"});
    EXPECT_EQ((std::vector<HttpHeader>{{"ETag", "\"v1\""}, {"Cache-Control", "public, max-age=600"}}), ctx.headers);
    const GisApiResult same = client.context(base, "T", {.siruta = "1", .etag = "\"v1\""});
    EXPECT_FALSE(same.ok);
    EXPECT_EQ(304, same.status);
    EXPECT_EQ("http 304", same.error);
    EXPECT_EQ((std::vector<HttpHeader>{{"ETag", "\"v1\""}}), same.headers);

    const GisApiResult old = client.search(base + "/e426", "T", "x");
    EXPECT_EQ(426, old.status);
    EXPECT_EQ("http 426", old.error);
    EXPECT_EQ("0.6.0", json::parse(old.body)["ultima"]) << "the service's error body stays for the caller";
    EXPECT_EQ("Serverul nu răspunde acum. Mai încearcă peste un minut.", MesajRetea(client.zone(base + "/e503", "T", "z")));

    const GisApiResult plain = client.search("http://8.8.8.8", "T", "x");
    EXPECT_EQ("non_https_url", plain.error);
    EXPECT_EQ(0, plain.status);
}

}  // namespace
}  // namespace QV::Core::GisApi

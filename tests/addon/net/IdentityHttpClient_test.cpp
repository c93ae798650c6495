#include "addon/net/IdentityHttpClient.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "addon/ui/Replies.hpp"
#include "core/Limba.hpp"

namespace QV::Core::GisApi {
namespace {

using Net::HttpHeader;

// Records what reaches the transport and answers a fixed response.
class RecordingClient final : public Net::IHttpClient {
public:
    std::vector<HttpHeader> seen;
    std::string url;
    Net::HttpResponse answer{true, 200, "{}", "", {}};
    Net::HttpResponse request(const std::string&, const std::string& u, const std::vector<HttpHeader>& headers,
                              const std::string&) override {
        url = u;
        seen = headers;
        return answer;
    }
};

TEST(IdentityHeaders, tellVersionPlatformHostAndOnlyTheSecondBrand) {
    struct Case {
        const char* version;
        const char* platform;
        std::int32_t archicad;
        std::uint8_t brand;
        std::vector<HttpHeader> headers;
    };
    const Case cases[] = {
        {"0.5.41", "win", 27, 0, {{"X-QV-Version", "0.5.41"}, {"X-QV-Platform", "win"}, {"X-QV-Archicad", "27"}}},
        {"0.5.41", "win", 0, 0, {{"X-QV-Version", "0.5.41"}, {"X-QV-Platform", "win"}}},
        {"0.5.41", "win", -1, 1,
         {{"X-QV-Version", "0.5.41"}, {"X-QV-Platform", "win"}, {"X-QV-Product", "vinzo"}}},
        {"", "", 28, 2, {{"X-QV-Archicad", "28"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.headers, IdentityHeaders(c.version, c.platform, c.archicad, c.brand));
    EXPECT_EQ("win", PlatformName());
}

TEST(IdentityHttpClient, addsWhatTheCallerDidNotSetAndAsksEveryTime) {
    RecordingClient inner;
    int asked = 0;
    IdentityHttpClient client(inner, [&] {
        ++asked;
        return IdentityHeaders("0.5.41", PlatformName(), 26 + asked, 0);
    });
    (void)client.request("GET", "https://gis.example/api/x", {{"x-qv-version", "9.9"}, {"Accept", "application/json"}}, "");
    EXPECT_EQ((std::vector<HttpHeader>{{"x-qv-version", "9.9"},
                                       {"Accept", "application/json"},
                                       {"X-QV-Platform", "win"},
                                       {"X-QV-Archicad", "27"}}),
              inner.seen);
    EXPECT_EQ("https://gis.example/api/x", inner.url);
    (void)client.request("POST", "https://gis.example/api/y", {}, "{}");
    EXPECT_EQ((std::vector<HttpHeader>{{"X-QV-Version", "0.5.41"}, {"X-QV-Platform", "win"}, {"X-QV-Archicad", "28"}}),
              inner.seen);
    EXPECT_EQ(2, asked);
}

TEST(IdentityHttpClient, keepsTheFirstOfARepeatedIdentityNameAndSendsOnlyTheCallersWithoutAProvider) {
    RecordingClient inner;
    IdentityHttpClient repeated(inner, [] {
        return std::vector<HttpHeader>{{"X-QV-Version", "1"}, {"x-qv-version", "2"}, {"X-QV-Platform", "win"}};
    });
    (void)repeated.request("GET", "https://gis.example/a", {{"Accept", "*/*"}}, "");
    EXPECT_EQ((std::vector<HttpHeader>{{"Accept", "*/*"}, {"X-QV-Version", "1"}, {"X-QV-Platform", "win"}}), inner.seen);

    IdentityHttpClient empty(inner, nullptr);
    (void)empty.request("GET", "https://gis.example/a", {{"Accept", "*/*"}, {"accept", "x"}}, "");
    EXPECT_EQ((std::vector<HttpHeader>{{"Accept", "*/*"}, {"accept", "x"}}), inner.seen);

    EXPECT_TRUE(HttpHeaders::contains({{"Retry-After", "1"}}, "retry-after"));
    EXPECT_FALSE(HttpHeaders::contains({{"Retry-After", "1"}}, "Retry-Afte"));
}

// The cancel flag, the time-out, the wanted headers and the sink reach the real transport, so a
// request through the decorator can still be cancelled and a download still streams.
TEST(IdentityHttpClient, passesEveryOperationOnWithTheMergedHeaders) {
    struct Inner final : Net::IHttpClient {
        std::vector<std::string> calls;
        std::vector<std::vector<HttpHeader>> headers;
        Net::HttpResponse request(const std::string& m, const std::string&, const std::vector<HttpHeader>& h,
                                  const std::string&) override {
            calls.push_back("request " + m);
            headers.push_back(h);
            return {};
        }
        Net::HttpResponse requestWithHeaders(const std::string&, const std::string&, const std::vector<HttpHeader>& h,
                                             const std::string&, const std::vector<std::string>& w) override {
            calls.push_back("withHeaders " + w.at(0));
            headers.push_back(h);
            return {};
        }
        Net::HttpResponse requestCancellable(const std::string&, const std::string&, const std::vector<HttpHeader>& h,
                                             const std::string&, const std::vector<std::string>&,
                                             const std::atomic<bool>* c) override {
            calls.push_back(std::string("cancellable ") + (c ? "flag" : "null"));
            headers.push_back(h);
            return {};
        }
        Net::HttpResponse requestCancellableWithTimeout(const std::string&, const std::string&,
                                                        const std::vector<HttpHeader>& h, const std::string&,
                                                        const std::vector<std::string>&, const std::atomic<bool>* c,
                                                        int t) override {
            calls.push_back(std::string("cancellableTimeout ") + (c ? "flag " : "null ") + std::to_string(t));
            headers.push_back(h);
            return {};
        }
        Net::HttpResponse requestWithTimeout(const std::string&, const std::string&, const std::vector<HttpHeader>& h,
                                             const std::string&, int t) override {
            calls.push_back("timeout " + std::to_string(t));
            headers.push_back(h);
            return {};
        }
        Net::HttpResponse download(const std::string&, const std::vector<HttpHeader>& h,
                                   const Net::HttpDownloadSink& s) override {
            calls.push_back(std::string("download ") + (s.onChunk ? "sink" : "none"));
            headers.push_back(h);
            return {};
        }
    } inner;
    IdentityHttpClient client(inner, [] { return IdentityHeaders("0.5.41", "win", 0, 0); });
    std::atomic<bool> cancel{false};
    const std::string u = "https://gis.example/a";
    (void)client.request("PUT", u, {}, "");
    (void)client.requestWithHeaders("GET", u, {}, "", {"ETag"});
    (void)client.requestCancellable("GET", u, {}, "", {}, &cancel);
    (void)client.requestCancellableWithTimeout("GET", u, {}, "", {}, &cancel, 7);
    (void)client.requestWithTimeout("GET", u, {}, "", 3);
    (void)client.download(u, {}, Net::HttpDownloadSink{[](const std::uint8_t*, std::size_t) { return true; }});
    EXPECT_EQ((std::vector<std::string>{"request PUT", "withHeaders ETag", "cancellable flag", "cancellableTimeout flag 7",
                                        "timeout 3", "download sink"}),
              inner.calls);
    for (const auto& h : inner.headers)
        EXPECT_EQ((std::vector<HttpHeader>{{"X-QV-Version", "0.5.41"}, {"X-QV-Platform", "win"}}), h);
}

TEST(GisApiErrorReply, mapsPickUpgradeAndNetworkFailures) {
    Limba::Seteaza(Limba::kRomana);
    struct Case {
        Net::HttpResponse response;
        bool pick;
        const char* code;
        std::string message;
    };
    const Case cases[] = {
        {{true, 400, R"({"error":"missing_extent"})", "", {}}, true, "E_GISAPI_NO_PICK", "server without named-parcel support"},
        {{true, 400, R"({"error":"missing_extent"})", "", {}}, false, "E_GISAPI_FAILED",
         "Serverul a refuzat cererea (cod 400). Dacă se repetă, spune-ne."},
        {{true, 400, "nu e json", "", {}}, true, "E_GISAPI_FAILED", "Serverul a refuzat cererea (cod 400). Dacă se repetă, spune-ne."},
        {{true, 426, R"({"ultima":"0.6.0","minima":"0.5.50"})", "", {}}, true, "E_ADDON_UPDATE_REQUIRED",
         "Versiunea ta (0.5.41) nu mai e acceptată. Descarcă 0.6.0 de pe Nimbara."},
        {{true, 426, R"({"ultima":"0.5.9","minima":"0.6.0"})", "", {}}, false, "E_ADDON_UPDATE_REQUIRED",
         "Versiunea ta (0.5.41) nu mai e acceptată. Descarcă 0.6.0 de pe Nimbara."},
        {{true, 426, R"({"ultima":"v1"})", "", {}}, false, "E_ADDON_UPDATE_REQUIRED",
         "Versiunea ta (0.5.41) nu mai e acceptată. Descarcă versiunea nouă de pe Nimbara."},
        {{false, 0, "", "timeout", {}}, false, "E_GISAPI_FAILED", "Nu ajung la server. Verifică legătura la internet și mai încearcă."},
        {{true, 503, "", "", {}}, false, "E_GISAPI_FAILED", "Serverul nu răspunde acum. Mai încearcă peste un minut."},
        {{true, 429, "", "", {}}, false, "E_GISAPI_FAILED", "Prea multe cereri deodată. Așteaptă un minut și mai încearcă."},
        {{true, 404, "", "", {}}, false, "E_GISAPI_FAILED", "Nu am găsit ce am cerut pe server. Dacă se repetă, spune-ne."},
        {{true, 302, "", "", {}}, false, "E_GISAPI_FAILED", "Serverul a răspuns neașteptat (cod 302). Dacă se repetă, spune-ne."},
    };
    for (const Case& c : cases) {
        const nlohmann::json reply = Addon::Ui::gisApiErrorReply(c.response, c.pick);
        EXPECT_EQ(c.code, reply["error"]["code"]) << c.response.status << " " << c.response.body;
        EXPECT_EQ(c.message, reply["error"]["message"]) << c.response.status << " " << c.response.body;
    }
    Limba::Seteaza(Limba::kEngleza);
    EXPECT_EQ("Your version (0.5.41) is no longer accepted. Download 0.6.0 from Nimbara.",
              Update::MesajVersiuneNoua("0.5.41", R"({"ultima":"0.6.0"})"));
    Limba::Seteaza(Limba::kRomana);
}

}  // namespace
}  // namespace QV::Core::GisApi

// "sendUxFeedback" over a recording transport and a provider with a token: what reaches the GIS
// service's "/feedback", and how its failures come back to the window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "acbridge/common/IAcHost.hpp"
#include "addon/net/Autentificare.hpp"
#include "addon/net/Http.hpp"
#include "addon/ui/RouterFixture.hpp"

namespace QV::Addon::Ui::RouterTest::Feedback {
namespace {

class FurnizorCuToken final : public Core::GisApi::ITokenProvider {
public:
    std::string token = "T";
    std::string accessToken() override { return token; }
    Core::GisApi::StareCont status() override { return {}; }
    std::string unavailableReason() override { return {}; }
    std::string startSignIn() override { return {}; }
    std::string machineText() override { return "masina-1"; }
    void signOut() override {}
    void puneCheiaRandarii(std::string_view) override {}
    void puneCheiaAsistentului(std::string_view, std::string_view) override {}
    std::string cheiaRandarii() override { return {}; }
    std::string cheiaAsistentului() override { return {}; }
    std::string modelulAsistentului() override { return {}; }
};

struct Cerere {
    std::string method;
    std::string url;
    std::vector<Core::Net::HttpHeader> headers;
    std::string body;
};

class TransportInregistrat final : public Core::Net::IHttpClient {
public:
    std::vector<Cerere> cereri;
    Core::Net::HttpResponse raspuns{true, 200, "{}", "", {}};
    Core::Net::HttpResponse request(const std::string& method, const std::string& url,
                                    const std::vector<Core::Net::HttpHeader>& headers, const std::string& body) override {
        cereri.push_back({method, url, headers, body});
        return raspuns;
    }
};

class RuteFeedback : public RouterFixture {
protected:
    FurnizorCuToken furnizor;
    TransportInregistrat transport;
    std::unique_ptr<JsBridgeRouter> ruter;

    void SetUp() override {
        RouterFixture::SetUp();
        JsBridgeRouter::Intrari in = router().intrari();
        in.tokens = &furnizor;
        in.http = &transport;
        in.gisApiBase = "https://gis.test/api/v1";
        ruter = std::make_unique<JsBridgeRouter>(std::move(in));
    }
    void TearDown() override {
        ruter.reset();
        RouterFixture::TearDown();
    }
    json trimite(const json& cerere) { return JsBridgeRouter::guard([this](const json& r) { return ruter->handleSendUxFeedback(r); })(cerere); }
};

TEST_F(RuteFeedback, aBlankOrMissingNoteIsRefusedUnsent) {
    for (const char* cerere : {R"({})", R"({"note":""})", "{\"note\":\" \\t\\r\\n \"}", R"({"note":7})", R"([])",
                               R"("text")"}) {
        EXPECT_EQ(R"({"error":{"code":"E_INVALID","message":"scrie ce nu merge inainte sa trimiți"},"ok":false})",
                  trimite(json::parse(cerere)).dump())
            << cerere;
    }
    EXPECT_TRUE(transport.cereri.empty());
}

TEST_F(RuteFeedback, theNoteGoesToFeedbackWithTheVersionsAndTheTextAndNumberFacts) {
    const json cerere = json::parse(R"j({"note":"  harta nu se încarcă\n","context":{
        "fereastra":"Ce nu merge? (fereastra nativa)","siruta":"54975","n":7,"x":1.5,"gol":"",
        "bifat":true,"obiect":{"a":1},"nimic":null}})j");
    EXPECT_EQ(R"({"data":{"sent":true},"ok":true})", trimite(cerere).dump());
    ASSERT_EQ(1u, transport.cereri.size());
    const Cerere& c = transport.cereri[0];
    EXPECT_EQ("POST", c.method);
    EXPECT_EQ("https://gis.test/api/v1/feedback", c.url);
    const std::string archicad = std::to_string(runtime.services().host->hostInfo().mainVersion);
    EXPECT_EQ(json::parse(R"j({"context":{"fereastra":"Ce nu merge? (fereastra nativa)","n":"7","siruta":"54975",
        "sistem":"Windows","versiune Archicad":")j" + archicad + R"j(","versiune add-on":"0.5.41","x":"1.5"},
        "note":"harta nu se încarcă"})j"),
              json::parse(c.body));
    auto antet = [&](const std::string& nume) {
        for (const auto& h : c.headers)
            if (h.name == nume) return h.value;
        return std::string("<lipsă>");
    };
    EXPECT_EQ("Bearer T", antet("Authorization"));
    EXPECT_EQ("application/json", antet("Content-Type"));
    EXPECT_EQ("masina-1", antet("X-QV-Machine"));
    EXPECT_EQ("0.5.41", antet("X-QV-Version"));
}

TEST_F(RuteFeedback, aFailedSendAnswersTheMappedServiceError) {
    struct Caz {
        const char* nume;
        Core::Net::HttpResponse raspuns;
        std::string token;
        const char* cod;
        std::string mesaj;  // empty: checked apart
        std::size_t trimise;
    };
    const std::vector<Caz> cazuri = {
        {"426", {true, 426, R"({"ultima":"0.6.0","minima":"0.5.50"})", "", {}}, "T", "E_ADDON_UPDATE_REQUIRED", "", 1},
        {"500", {true, 500, "{}", "", {}}, "T", "E_GISAPI_FAILED",
         "Serverul nu răspunde acum. Mai încearcă peste un minut.", 1},
        {"no answer", {false, 0, "", "couldnt_connect", {}}, "T", "E_GISAPI_FAILED",
         "Nu ajung la server. Verifică legătura la internet și mai încearcă.", 1},
        {"not signed in", {true, 200, "{}", "", {}}, "", "E_GISAPI_FAILED",
         "Nu ajung la server. Verifică legătura la internet și mai încearcă.", 0},
    };
    for (const Caz& caz : cazuri) {
        SCOPED_TRACE(caz.nume);
        transport.cereri.clear();
        transport.raspuns = caz.raspuns;
        furnizor.token = caz.token;
        const json r = trimite(json{{"note", "nu merge"}, {"context", json::object()}});
        EXPECT_EQ(false, r["ok"]);
        EXPECT_EQ(caz.cod, r["error"]["code"]);
        if (!caz.mesaj.empty()) {
            EXPECT_EQ(caz.mesaj, r["error"]["message"]);
        }
        EXPECT_EQ(caz.trimise, transport.cereri.size());
    }
    // The update notice names the version the service offers.
    transport.raspuns = {true, 426, R"({"ultima":"0.6.0","minima":"0.5.50"})", "", {}};
    furnizor.token = "T";
    const std::string mesaj = trimite(json{{"note", "x"}})["error"]["message"];
    EXPECT_NE(std::string::npos, mesaj.find("0.6.0")) << mesaj;
}

TEST_F(RuteFeedback, withoutATransportNothingIsSent) {
    JsBridgeRouter::Intrari in = router().intrari();
    in.tokens = &furnizor;
    in.http = nullptr;
    JsBridgeRouter fara(std::move(in));
    EXPECT_EQ("E_GISAPI_FAILED", fara.handleSendUxFeedback(json{{"note", "x"}})["error"]["code"]);
    EXPECT_TRUE(transport.cereri.empty());
}

}  // namespace
}  // namespace QV::Addon::Ui::RouterTest::Feedback

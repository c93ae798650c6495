// The router's web clients and the key-source routes, over a transport that plays the plans
// service and the platform, and a token provider that keeps what it is handed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "addon/net/Autentificare.hpp"
#include "addon/net/GisApiClient.hpp"
#include "addon/net/NimbaraClient.hpp"
#include "addon/net/PlanuriClient.hpp"
#include "addon/ui/RouterFixture.hpp"

namespace QV::Addon::Ui::RouterTest {
namespace {

constexpr const char* kPlanuriChei = "https://planuri.test/api/v1";

class TransportCuBilet final : public Core::Net::IHttpClient {
public:
    struct Cerere {
        std::string method, url;
        std::vector<Core::Net::HttpHeader> headers;
    };
    std::vector<Cerere> cereri;
    Core::Net::HttpResponse bilet{true, 200,
                                  R"({"bilet":"h.e30.s","nimbara":"https://nimbara.test","expira":"2030-01-01T00:00:00Z"})",
                                  "", {}};
    Core::Net::HttpResponse cheieRandare{true, 200, R"({"cheie":"abc.DEF_12","url":"https://randare.test"})", "", {}};
    Core::Net::HttpResponse cheieAsistent{
        true, 200, R"({"cheie":"KKKKKKKKKKKKKKKKKKKKKKKK","model":"m-1","baza":"https://model.test"})", "", {}};

    Core::Net::HttpResponse request(const std::string& method, const std::string& url,
                                    const std::vector<Core::Net::HttpHeader>& headers, const std::string&) override {
        cereri.push_back({method, url, headers});
        if (url.ends_with("/nimbara/bilet")) return bilet;
        if (url.ends_with("/randare/cheie")) return cheieRandare;
        if (url.ends_with("/asistent/cheie")) return cheieAsistent;
        return {true, 200, "{}", "", {}};
    }
};

class FurnizorCuChei final : public Core::GisApi::ITokenProvider {
public:
    std::string token = "T-cont";
    std::string cheieRandare = "veche";
    std::string cheieAsistent = "veche";
    std::string model = "vechi";
    std::string accessToken() override { return token; }
    Core::GisApi::StareCont status() override { return {}; }
    std::string unavailableReason() override { return {}; }
    std::string startSignIn() override { return {}; }
    std::string machineText() override { return "masina-7"; }
    void signOut() override {}
    void puneCheiaRandarii(std::string_view c) override { cheieRandare = c; }
    void puneCheiaAsistentului(std::string_view c, std::string_view m) override {
        cheieAsistent = c;
        model = m;
    }
    std::string cheiaRandarii() override { return cheieRandare; }
    std::string cheiaAsistentului() override { return cheieAsistent; }
    std::string modelulAsistentului() override { return model; }
};

bool areAntet(const std::vector<Core::Net::HttpHeader>& h, const std::string& nume, const std::string& valoare) {
    for (const auto& x : h)
        if (x.name == nume && x.value == valoare) return true;
    return false;
}

bool areIdentitate(const std::vector<Core::Net::HttpHeader>& h) {
    for (const auto& x : h)
        if (x.name.starts_with("X-QV-Version")) return true;
    return false;
}

class RuteChei : public RouterFixture {
protected:
    JsBridgeRouter cuTransport(Core::GisApi::ITokenProvider* tokens, std::string planuri = kPlanuriChei) {
        JsBridgeRouter::Intrari in = router().intrari();
        in.http = &transport;
        in.tokens = tokens;
        in.planuriBase = std::move(planuri);
        return JsBridgeRouter(std::move(in));
    }
    TransportCuBilet transport;
    FurnizorCuChei furnizor;
};

TEST_F(RuteChei, eachClientGoesWhereItBelongsWithWhatItMayCarry) {
    JsBridgeRouter r = cuTransport(&furnizor);

    auto planuri = r.plansClient();
    ASSERT_NE(nullptr, planuri);
    (void)planuri->ceBilet();
    ASSERT_EQ(1u, transport.cereri.size());
    EXPECT_EQ(std::string(kPlanuriChei) + "/nimbara/bilet", transport.cereri[0].url);
    EXPECT_TRUE(areAntet(transport.cereri[0].headers, "Authorization", "Bearer T-cont"));
    EXPECT_TRUE(areAntet(transport.cereri[0].headers, "X-QV-Machine", "masina-7"));
    EXPECT_TRUE(areIdentitate(transport.cereri[0].headers));

    auto platforma = r.platformClient("https://nimbara.test");
    ASSERT_NE(nullptr, platforma);
    (void)platforma->cheieRandare("bilet-1");
    ASSERT_EQ(2u, transport.cereri.size());
    EXPECT_EQ("https://nimbara.test/api/quorvia/randare/cheie", transport.cereri[1].url);
    EXPECT_EQ((std::vector<Core::Net::HttpHeader>{{"Authorization", "Bearer bilet-1"}, {"Accept", "application/json"}}),
              transport.cereri[1].headers);

    auto gis = r.gisClient();
    ASSERT_NE(nullptr, gis);
    (void)gis->uatLimit("https://gis.test/api/v1", "T-cont", "179132");
    ASSERT_EQ(3u, transport.cereri.size());
    EXPECT_EQ("https://gis.test/api/v1/uat/179132/limit", transport.cereri[2].url);
    EXPECT_TRUE(areAntet(transport.cereri[2].headers, "X-QV-Machine", "masina-7"));
    EXPECT_TRUE(areIdentitate(transport.cereri[2].headers));

    // No token or no plans address: no plans client.
    furnizor.token.clear();
    EXPECT_EQ(nullptr, r.plansClient());
    furnizor.token = "T-cont";
    EXPECT_EQ(nullptr, cuTransport(&furnizor, "").plansClient());
    // No transport: no client at all.
    JsBridgeRouter::Intrari in = router().intrari();
    in.http = nullptr;
    in.tokens = &furnizor;
    JsBridgeRouter faraTransport(std::move(in));
    EXPECT_EQ(nullptr, faraTransport.plansClient());
    EXPECT_EQ(nullptr, faraTransport.platformClient("https://nimbara.test"));
    EXPECT_EQ(nullptr, faraTransport.gisClient());
}

TEST_F(RuteChei, theKeysGoToTheProviderAndOnlyTheirSourceToThePage) {
    JsBridgeRouter r = cuTransport(&furnizor);
    const json params = json::object();
    EXPECT_EQ(json::parse(R"({"ok":true,"data":{"sursa":"nimbara","fel":"ok","url":"https://randare.test"}})"),
              r.handleRandareCheieNimbara(params));
    EXPECT_EQ("abc.DEF_12", furnizor.cheieRandare);
    EXPECT_EQ(json::parse(R"({"ok":true,"data":{"sursa":"nimbara","fel":"ok","model":"m-1","baza":"https://model.test"}})"),
              r.handleAsistentCheieNimbara(params));
    EXPECT_EQ(std::string(24, 'K'), furnizor.cheieAsistent);
    EXPECT_EQ("m-1", furnizor.model);
}

TEST_F(RuteChei, withoutAKeyThePageHearsWhyAndOnlyANetworkFailureKeepsTheAssistantsKey) {
    struct Case {
        const char* ce;
        Core::Net::HttpResponse cheie;
        const char* fel;
        bool pastreaza;
    };
    const Case cases[] = {
        {"network", {false, 0, "", "timeout", {}}, "retea", true},
        {"ticket expired", {true, 401, R"({"error":"bilet_expirat"})", "", {}}, "bilet-expirat", false},
        {"unknown account", {true, 403, R"({"error":"cont_necunoscut"})", "", {}}, "cont-necunoscut", false},
        {"route missing", {true, 404, "<html>", "", {}}, "ruta-lipsa", false},
        {"empty key", {true, 200, R"({"cheie":""})", "", {}}, "refuzat", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ce);
        FurnizorCuChei f;
        JsBridgeRouter r = cuTransport(&f);
        transport.cheieRandare = c.cheie;
        transport.cheieAsistent = c.cheie;
        EXPECT_EQ(json({{"ok", true}, {"data", {{"sursa", "niciuna"}, {"fel", c.fel}}}}), r.handleRandareCheieNimbara({}));
        EXPECT_EQ("veche", f.cheieRandare);
        EXPECT_EQ(json({{"ok", true}, {"data", {{"sursa", "niciuna"}, {"fel", c.fel}}}}), r.handleAsistentCheieNimbara({}));
        EXPECT_EQ(c.pastreaza ? "veche" : "", f.cheieAsistent);
        EXPECT_EQ(c.pastreaza ? "vechi" : "", f.model);
    }
}

TEST_F(RuteChei, theRuntimesRoutesSayNobodyIsSignedIn) {
    const json niciuna = json::parse(R"({"ok":true,"data":{"sursa":"niciuna","fel":"neconectat"}})");
    EXPECT_EQ(niciuna, callJson("randareCheieNimbara"));
    EXPECT_EQ(niciuna, callJson("asistentCheieNimbara"));
}

}  // namespace
}  // namespace QV::Addon::Ui::RouterTest

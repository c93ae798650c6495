// The GIS account routes over a provider whose answers the test sets.

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "addon/net/Autentificare.hpp"
#include "addon/ui/RouterFixture.hpp"

namespace QV::Addon::Ui::RouterTest {
namespace {

class FurnizorFals final : public Core::GisApi::ITokenProvider {
public:
    Core::GisApi::StareCont stare;
    std::string motiv;
    std::string motivLaPornire;
    int porniri = 0;
    std::string accessToken() override { return "secret"; }
    Core::GisApi::StareCont status() override { return stare; }
    std::string unavailableReason() override { return motiv; }
    std::string startSignIn() override {
        ++porniri;
        return motivLaPornire;
    }
    std::string machineText() override { return {}; }
    void signOut() override {}
    void puneCheiaRandarii(std::string_view) override {}
    void puneCheiaAsistentului(std::string_view, std::string_view) override {}
    std::string cheiaRandarii() override { return {}; }
    std::string cheiaAsistentului() override { return {}; }
    std::string modelulAsistentului() override { return {}; }
};

using RuteCont = RouterFixture;

TEST_F(RuteCont, statusAndSignInFollowTheProvider) {
    FurnizorFals furnizor;
    JsBridgeRouter::Intrari in = router().intrari();
    in.tokens = &furnizor;
    JsBridgeRouter cuFurnizor(std::move(in));
    const json params = json::parse(R"({"ignorat":1})");

    furnizor.stare = {true, "ana@example.ro", ""};
    EXPECT_EQ(R"({"data":{"account":"ana@example.ro","detail":"","signedIn":true},"ok":true})",
              cuFurnizor.handleGisAuthStatus(params).dump());
    EXPECT_EQ(R"({"data":{"started":true},"ok":true})", cuFurnizor.handleGisSignIn(params).dump());
    EXPECT_EQ(1, furnizor.porniri);

    struct Case {
        const char* motiv;
        const char* motivLaPornire;
        int porniri;
    };
    const Case cases[] = {{"xdg-open lipsește", "", 1}, {"", "o autentificare în browser este deja în curs", 2}};
    for (const Case& c : cases) {
        furnizor.motiv = c.motiv;
        furnizor.motivLaPornire = c.motivLaPornire;
        const json r = cuFurnizor.handleGisSignIn(params);
        EXPECT_EQ("E_AUTH_UNAVAILABLE", r["error"]["code"]);
        EXPECT_EQ(std::string(c.motiv) + c.motivLaPornire, r["error"]["message"]);
        EXPECT_EQ(c.porniri, furnizor.porniri);
    }
}

TEST_F(RuteCont, withoutSignInBothRoutesSaySo) {
    // The runtime's provider, with no sign-in address in the settings.
    const std::string neconfigurat = "adresele de autentificare nu sunt configurate";
    EXPECT_EQ(json({{"ok", true}, {"data", {{"signedIn", false}, {"account", ""}, {"detail", neconfigurat}}}}),
              callJson("gisAuthStatus"));
    EXPECT_EQ(json({{"ok", false}, {"error", {{"code", "E_AUTH_UNAVAILABLE"}, {"message", neconfigurat}}}}),
              callJson("gisSignIn"));
    // A router without a provider answers as the provider of builds without sign-in.
    JsBridgeRouter::Intrari in = router().intrari();
    in.tokens = nullptr;
    JsBridgeRouter fara(std::move(in));
    const std::string mesaj = Core::GisApi::NullTokenProvider::kMesaj;
    EXPECT_EQ(json({{"ok", true}, {"data", {{"signedIn", false}, {"account", ""}, {"detail", mesaj}}}}),
              fara.handleGisAuthStatus(json::object()));
    EXPECT_EQ(json({{"ok", false}, {"error", {{"code", "E_AUTH_UNAVAILABLE"}, {"message", mesaj}}}}),
              fara.handleGisSignIn(json::object()));
}

}  // namespace
}  // namespace QV::Addon::Ui::RouterTest

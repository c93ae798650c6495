// The routes that hand a request to the host's windows, 3D view and sun, the project information,
// the compliance anchor and the upload (over a fake upload service).

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "acbridge/common/AcHostPalettes.hpp"
#include "addon/net/Urcare.hpp"
#include "addon/ui/RouterFixture.hpp"
#include "addon/ui/RuteGazda.hpp"

namespace QV::Addon::Ui::RouterTest {
namespace {

class HostRoutes : public RouterFixture {
protected:
    std::vector<std::string> opened;
    std::vector<std::string> events;

    void SetUp() override {
        RouterFixture::SetUp();
        AcBridge::FerestreAddOn& f = AcBridge::Ferestre();
        f.paletaOpenAt = [this](std::string_view r) { opened.push_back("main " + std::string(r)); };
        f.suprafataOpenAt = [this](std::string_view r) { opened.push_back("surface " + std::string(r)); };
        f.toolbarOpen = [this] { events.push_back("toolbar"); };
        f.suprafataClose = [this] { events.push_back("close"); };
        f.parcelaRun = [this] { events.push_back("parcela"); };
        f.exportRun = [this] { events.push_back("export"); };
        f.importDeschideCuFisier = [this](std::string_view) { events.push_back("import"); };
        f.toolbarSetItemsEnabled = [this](bool on) { events.push_back(on ? "items on" : "items off"); };
        f.toolbarSetStatus = [this](std::uint8_t s) { events.push_back("status " + std::to_string(s)); };
    }
    void TearDown() override {
        AcBridge::Ferestre() = {};
        RouterFixture::TearDown();
    }
};

TEST_F(HostRoutes, windowRoutesAnswerOkEvenWhenNothingOpened) {
    for (const char* route : {"openToolbarPalette", "closeWindow", "openParcela", "openExport", "openImport"})
        EXPECT_EQ(R"({"data":{},"ok":true})", call(route, "{}")) << route;
    EXPECT_EQ((std::vector<std::string>{"toolbar", "close", "parcela", "export"}),
              std::vector<std::string>(events.begin(), events.begin() + 4));
    AcBridge::Ferestre() = {};
    EXPECT_EQ(R"({"data":{},"ok":true})", call("openParcela", "{}"));
}

TEST_F(HostRoutes, openRouteTakesOnlyHashRoutesAndKeepsThemInsideTheFragment) {
    struct Case {
        json route;
        const char* opened;  // null: refused
    };
    const Case cases[] = {
        {"#/", "#/"},
        {"#/atribute", "#/atribute"},
        {"#/cauta?q=Sfântu Gheorghe", "#/cauta?q=Sf%C3%A2ntu%20Gheorghe"},
        {"#/x\";alert(1);//", "#/x%22;alert(1);//"},
        {"#/a#b<c>`d`", "#/a%23b%3Cc%3E%60d%60"},
        {"#/deja%20codat%zz", "#/deja%20codat%25zz"},
        {"#/linie\nnoua", "#/linie%0Anoua"},
        {"#", nullptr},
        {"/wizard", nullptr},
        {"", nullptr},
        {7, nullptr},
    };
    for (const char* route : {"openRoute", "openWindow"}) {
        for (const Case& c : cases) {
            opened.clear();
            const json reply = callJson(route, json{{"route", c.route}});
            if (!c.opened) {
                EXPECT_EQ(json::parse(R"({"error":{"code":"E_INVALID","message":"route must be a #/ hash route"},"ok":false})"),
                          reply)
                    << c.route;
                EXPECT_TRUE(opened.empty());
                continue;
            }
            EXPECT_EQ(json({{"ok", true}, {"data", {{"route", c.route}}}}), reply);
            ASSERT_EQ(1u, opened.size());
            EXPECT_EQ(std::string(std::string(route) == "openRoute" ? "main " : "surface ") + c.opened, opened[0]);
        }
    }
}

TEST_F(HostRoutes, sunAndViewState) {
    EXPECT_EQ(R"({"data":{},"ok":true})", call("randareFilmSoare", R"({"azimut":90,"altitudine":30})"));
    EXPECT_NEAR(M_PI / 2, host.view3D().sun().azimuth, 1e-12);
    EXPECT_NEAR(M_PI / 6, host.view3D().sun().altitude, 1e-12);
    EXPECT_EQ(R"({"data":{},"ok":true})", call("randareFilmSoare", "{}"));
    EXPECT_NEAR(0, host.view3D().sun().azimuth, 1e-12);
    EXPECT_EQ(R"({"data":{},"ok":true})", call("randareFilmSoare", "[5]"));
    const json wrongType = callJson("randareFilmSoare", json{{"azimut", "x"}});
    EXPECT_EQ("E_INTERNAL", wrongType["error"]["code"]);

    const json state = callJson("randareFilmStare");
    if (state["ok"] == true) {
        for (const char* k : {"straturi", "straturiIndex", "straturiAscunse", "filtru", "filtruGuid", "suprascriere",
                              "suprascriereGuid", "structura", "stil3d", "optiuniIndex"})
            EXPECT_TRUE(state["data"].contains(k)) << k;
    } else {
        EXPECT_EQ("E_VEDERI", state["error"]["code"]);
    }
    const json front = callJson("randareFilmAduFereastra");
    EXPECT_TRUE(front["ok"] == true || front["error"]["code"] == "E_CAMERA") << front.dump();
}

TEST_F(HostRoutes, projectInfoWithoutPinsLeavesTheToolbarItemsOff) {
    const json info = callJson("getProjectInfo");
    ASSERT_EQ(true, info["ok"]) << info.dump();
    const json& d = info["data"];
    EXPECT_EQ("Quorvia", d["addOn"]);
    EXPECT_EQ("0.5.41", d["version"]);
    EXPECT_EQ(true, d["ready"]);
    EXPECT_EQ(false, d["hasRulepack"]);
    EXPECT_EQ(nullptr, d["validationWatermark"]);
    for (const char* k : {"projectGuid", "rulepackId", "templateVersion", "mdidRegistered", "isUntitled", "configured",
                          "georeferenced", "siruta", "judet", "uat", "dataAprob", "areLimita"})
        EXPECT_TRUE(d.contains(k)) << k;
    ASSERT_FALSE(events.empty());
    EXPECT_EQ("items off", events.front());
}

TEST_F(HostRoutes, calculationsOfAnEmptyCache) {
    const json r = callJson("getCalculations");
    ASSERT_EQ(true, r["ok"]);
    EXPECT_EQ(json::array(), r["data"]["features"]);
    EXPECT_EQ(0u, r["data"]["liveFeatures"]);
    EXPECT_EQ(0.0, r["data"]["rollups"]["arieAdmHa"]);
}

TEST_F(HostRoutes, complianceAnchorRoundTrip) {
    EXPECT_EQ(R"({"data":{"codZf":"","functiunePropusa":"","siruta":""},"ok":true})", call("getComplianceAnchor"));
    EXPECT_EQ(R"({"data":{"saved":true},"ok":true})",
              call("setComplianceAnchor", R"({"siruta":"54975","codZf":"ZF03","functiunePropusa":"locuințe","x":1})"));
    EXPECT_EQ(R"({"data":{"codZf":"ZF03","functiunePropusa":"locuințe","siruta":"54975"},"ok":true})",
              call("getComplianceAnchor"));
    // A SIRUTA that is not a locality code is refused in the interface language; the anchor stays.
    for (const char* bad : {"abc", "1234567", "12 34", " "}) {
        const json refused = callJson("setComplianceAnchor", json{{"siruta", bad}, {"codZf", "ZF04"}});
        EXPECT_EQ("E_INVALID", refused["error"]["code"]) << bad;
        EXPECT_EQ(std::string("SIRUTA „") + bad + "” nu este un cod SIRUTA: scrieți codul localității, 1–6 cifre (de exemplu 179132)",
                  refused["error"]["message"]);
    }
    EXPECT_EQ(R"({"data":{"codZf":"ZF03","functiunePropusa":"locuințe","siruta":"54975"},"ok":true})",
              call("getComplianceAnchor"));
    EXPECT_EQ(R"({"data":{"saved":true},"ok":true})", call("setComplianceAnchor", "[]"));
    EXPECT_EQ(R"({"data":{"codZf":"","functiunePropusa":"","siruta":""},"ok":true})", call("getComplianceAnchor"));
    // A router built without a coverage service answers for the missing service.
    JsBridgeRouter::Intrari withoutCoverage = router().intrari();
    withoutCoverage.acoperire = nullptr;
    JsBridgeRouter bare(withoutCoverage);
    EXPECT_EQ(R"({"data":{"areAcoperire":false},"ok":true})", bare.handleGetAcoperire(json::object()).dump());
    EXPECT_EQ(R"({"error":{"code":"E_NOT_READY","message":"coverage service not wired"},"ok":false})",
              bare.handleReparaAcoperirea(json::parse(R"({"comanda":"x","cursor":0})")).dump());
}

// The upload service as a test sees it: answers set beforehand, calls recorded.
class FakeUrcare final : public Svc::IUrcareGhid {
public:
    Svc::VedereUrcare state;
    std::vector<std::string> calls;
    Core::Status next;
    Svc::RaspunsLucrari list;
    Svc::RaspunsLucrari created{0, {}, "L-9", std::nullopt};

    Svc::VedereUrcare stare() const override { return state; }
    Core::Status raspunde(bool da) override { return note(da ? "raspunde da" : "raspunde nu"); }
    Core::Status raspunsCopie(Svc::RaspunsCopie alegere) override {
        return note("copie " + std::to_string(static_cast<int>(alegere)));
    }
    Core::Status opresteUrcarea() override { return note("opreste"); }
    Core::Status pornesteUrcarea() override { return note("porneste"); }
    Svc::RaspunsLucrari lucrari(std::string_view cauta, bool proaspete) override {
        calls.push_back("lucrari " + std::string(cauta) + (proaspete ? " proaspete" : ""));
        return list;
    }
    Core::Status alegeLucrare(std::string_view id) override { return note("alege " + std::string(id)); }
    Svc::RaspunsLucrari planning(std::string_view titlu) override {
        calls.push_back("noua " + std::string(titlu));
        return created;
    }

private:
    Core::Status note(std::string what) {
        calls.push_back(std::move(what));
        return next;
    }
};

TEST_F(HostRoutes, uploadRoutesWithoutAServiceSaySo) {
    // The runtime's upload source gives the application a service: taken away here.
    router().setUrcare(nullptr);
    EXPECT_EQ(R"({"data":{"areUrcare":false},"ok":true})", call("getUrcareNimbara"));
    for (const char* action : {"porneste", "nimic", ""})
        EXPECT_EQ(R"({"error":{"code":"E_NOT_READY","message":"upload service not wired"},"ok":false})",
                  call("urcareNimbara", json{{"actiune", action}}.dump()));
}

TEST_F(HostRoutes, uploadActionsReachTheService) {
    FakeUrcare fake;
    router().setUrcare(&fake);
    struct Case {
        json request;
        const char* call;  // null: nothing reaches the service
        const char* reply;
    };
    const Case cases[] = {
        {{{"actiune", "stergere-da"}}, "raspunde da", R"({"data":{},"ok":true})"},
        {{{"actiune", "stergere-nu"}}, "raspunde nu", R"({"data":{},"ok":true})"},
        {{{"actiune", "copie-continua"}}, "copie 0", R"({"data":{},"ok":true})"},
        {{{"actiune", "copie-plan-nou"}}, "copie 1", R"({"data":{},"ok":true})"},
        {{{"actiune", "copie-nu-urca"}}, "copie 2", R"({"data":{},"ok":true})"},
        {{{"actiune", "opreste"}}, "opreste", R"({"data":{},"ok":true})"},
        {{{"actiune", "porneste"}}, "porneste", R"({"data":{},"ok":true})"},
        {{{"actiune", "alege-lucrare"}, {"id", "L-1"}}, "alege L-1", R"({"data":{},"ok":true})"},
        {{{"actiune", "alege-lucrare"}, {"id", 5}}, nullptr,
         R"({"error":{"code":"E_INVALID","message":"alege-lucrare: id missing"},"ok":false})"},
        {{{"actiune", "lucrari"}, {"cauta", "Cluj"}, {"proaspete", "true"}}, "lucrari Cluj", R"({"data":{"lucrari":[]},"ok":true})"},
        {{{"actiune", "lucrari"}, {"proaspete", true}}, "lucrari  proaspete", R"({"data":{"lucrari":[]},"ok":true})"},
        {{{"actiune", "lucrare-noua"}, {"titlu", "PUZ Gara"}}, "noua PUZ Gara", R"({"data":{"id":"L-9"},"ok":true})"},
        {{{"actiune", "lucrare-noua"}}, nullptr,
         R"({"error":{"code":"E_INVALID","message":"lucrare-noua: titlu missing"},"ok":false})"},
        {{{"actiune", "Porneste"}}, nullptr,
         R"({"error":{"code":"E_INVALID","message":"urcareNimbara: unknown action Porneste"},"ok":false})"},
        {json::array(), nullptr, R"({"error":{"code":"E_INVALID","message":"urcareNimbara: unknown action "},"ok":false})"},
    };
    for (const Case& c : cases) {
        fake.calls.clear();
        EXPECT_EQ(c.reply, call("urcareNimbara", c.request.dump())) << c.request.dump();
        if (c.call) {
            EXPECT_EQ(std::vector<std::string>{c.call}, fake.calls) << c.request.dump();
        } else {
            EXPECT_TRUE(fake.calls.empty()) << c.request.dump();
        }
    }

    fake.next = Core::fail(Core::ErrorCode::TeamworkOffline, "server departe", "Urcare::opreste");
    EXPECT_EQ(R"({"error":{"code":"E_TEAMWORK_OFFLINE","message":"server departe","where":"Urcare::opreste"},"ok":false})",
              call("urcareNimbara", R"({"actiune":"opreste"})"));
    fake.next = Core::fail(Core::ErrorCode::Io, "disc");
    EXPECT_EQ(R"({"error":{"code":"E_SAVE_FAILED","message":"disc"},"ok":false})", call("urcareNimbara", R"({"actiune":"porneste"})"));
    fake.list.cod = 2;
    EXPECT_EQ("E_NIMBARA_RETEA", callJson("urcareNimbara", json{{"actiune", "lucrari"}})["error"]["code"]);
    fake.created = {13, {}, "x", std::nullopt};
    EXPECT_EQ("E_NIMBARA_CONT", callJson("urcareNimbara", json{{"actiune", "lucrare-noua"}, {"titlu", "t"}})["error"]["code"]);
    fake.created = {0, {}, "", Core::Error(Core::ErrorCode::TeamworkLocked, "ocupat")};
    EXPECT_EQ("E_TEAMWORK_LOCKED", callJson("urcareNimbara", json{{"actiune", "lucrare-noua"}, {"titlu", "t"}})["error"]["code"]);
    fake.list = {0, {{"L-1", "PUZ", "Cluj-Napoca", "", "archived", {}}}, "", std::nullopt};
    EXPECT_EQ(R"({"data":{"lucrari":[{"id":"L-1","incheiata":true,"localitate":"Cluj-Napoca","titlu":"PUZ"}]},"ok":true})",
              call("urcareNimbara", R"({"actiune":"lucrari"})"));

    fake.state.stare.fel = Core::Nimbara::StareUrcare::Stare::OpritDeBirou;
    fake.state.stare.urcate = 3;
    fake.state.stare.total = 9;
    EXPECT_EQ(R"({"data":{"areUrcare":true,"intrebareCopie":false,"lucrare":null,"refuz":null,"stare":{"estePublic":false,"fel":"OpritDeBirou","ora":"","total":9,"urcate":3},"stergeriOprite":0},"ok":true})",
              call("getUrcareNimbara"));
    fake.state.stare.fel = static_cast<Core::Nimbara::StareUrcare::Stare>(99);
    fake.state.lucrare = Core::Nimbara::LucrareaAleasa{"L-2", "Plan", true, false, false};
    fake.state.refuz = Core::Nimbara::ElementRespins{"r1", "cota"};
    const json s = callJson("getUrcareNimbara");
    EXPECT_EQ("?", s["data"]["stare"]["fel"]);
    EXPECT_EQ("L-2", s["data"]["lucrare"]["id"]);
    EXPECT_EQ("cota", s["data"]["refuz"]["motiv"]);
    router().setUrcare(nullptr);
}

}  // namespace
}  // namespace QV::Addon::Ui::RouterTest

namespace QV::Addon::Ui::RouterTest {
namespace {

TEST_F(HostRoutes, selectedParcelIsTheFirstOutlineWithAnArea) {
    EXPECT_EQ(R"({"data":{"cadastralRef":"","suprafataMp":0.0,"sursa":""},"ok":true})", call("getParcelaSelectata"));
    // A brought-in parcel: a fill, which the selection reader takes as a context element.
    const std::int32_t parcels = layer("Parcele");
    auto e = host.elements().defaults(Host::ElementType::Hatch);
    ASSERT_TRUE(e.has_value());
    e->layer = parcels;
    std::get<Host::HatchData>(e->body).outline = Host::Outline::fromRings({rect(0, 0, 20, 30)});
    Host::Guid made;
    ASSERT_EQ(Host::kOk, step([&] {
                  auto r = host.elements().create(*e);
                  if (!r) return r.error();
                  made = *r;
                  return Host::kOk;
              }));
    ASSERT_EQ(Host::kOk, host.selection().add(std::span<const Host::Guid>(&made, 1)));
    EXPECT_EQ(R"({"data":{"cadastralRef":"","suprafataMp":600.0,"sursa":"selectie"},"ok":true})",
              call("getParcelaSelectata"));
}

}  // namespace
}  // namespace QV::Addon::Ui::RouterTest

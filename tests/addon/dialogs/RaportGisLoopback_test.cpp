// The feedback palette end to end in-process: the application's real routes over the runtime's
// libcurl transport, the GIS service's base address taken from the settings file's "web" object,
// and a loopback stand-in of the GIS service (tests/addon/net/server_gis.py) whose log of what
// arrived is the check. The provider stands in for a signed-in account (token "T").

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "acbridge/common/IAcHost.hpp"
#include "acbridge/web/ServerLoopback.hpp"
#include "addon/Gazda.hpp"
#include "addon/dialogs/RaportController.hpp"
#include "addon/dialogs/RaportDialog.hpp"
#include "addon/net/Autentificare.hpp"
#include "addon/ui/RouterFixture.hpp"
#include "core/Dosare.hpp"
#include "support/CrossCheck.hpp"

namespace QV::Addon::Ui::RouterTest::RaportGis {
namespace {

using AcBridge::RaportDialog;
namespace T = ::QV::Test;

class ContSemnat final : public Core::GisApi::ITokenProvider {
public:
    std::string accessToken() override { return "T"; }
    Core::GisApi::StareCont status() override { return {true, "ana@example.ro", ""}; }
    std::string unavailableReason() override { return {}; }
    std::string startSignIn() override { return {}; }
    std::string machineText() override { return {}; }
    void signOut() override {}
    void puneCheiaRandarii(std::string_view) override {}
    void puneCheiaAsistentului(std::string_view, std::string_view) override {}
    std::string cheiaRandarii() override { return {}; }
    std::string cheiaAsistentului() override { return {}; }
    std::string modelulAsistentului() override { return {}; }
};

class RaportGisLoopback : public RouterFixture {
protected:
    T::TempDir jurnale;
    std::unique_ptr<T::ServerLoopback> server;
    ContSemnat cont;
    std::unique_ptr<JsBridgeRouter> ruter;
    std::mutex mutex;
    std::deque<AcBridge::SarcinaRaport> coada;

    void SetUp() override {
        QV_NEEDS(T::missingPython(""));
        server = std::make_unique<T::ServerLoopback>(jurnale / "gis.log", std::vector<std::string>{},
                                                     "tests/addon/net/server_gis.py");
        ASSERT_NE(0, server->port());
        // The application reads the address when it is built.
        std::filesystem::create_directories(Dosare::Radacina());
        T::writeFile(Dosare::Setari(), nlohmann::json{{"web", {{"gisApi", server->base()}}}}.dump());
        RouterFixture::SetUp();
        SeteazaGazda(&host);
        monteaza(router().intrari().gisApiBase);
        AcBridge::RaportController::SeteazaHook([this](AcBridge::SarcinaRaport s) {
            std::lock_guard lock(mutex);
            coada.push_back(std::move(s));
        });
        ASSERT_EQ(Host::kOk, RaportDialog::Inregistreaza());
    }

    void TearDown() override {
        RaportDialog::Desfiinteaza();
        coada.clear();
        AcBridge::RaportController::SeteazaHook({});
        AcBridge::EndpointPane::EmptyInstance();
        ruter.reset();
        SeteazaGazda(nullptr);
        RouterFixture::TearDown();
    }

    // The native windows' pane carries the application's routes with the signed-in account.
    void monteaza(const std::string& gisApiBase) {
        JsBridgeRouter::Intrari in = router().intrari();
        in.tokens = &cont;
        in.gisApiBase = gisApiBase;
        AcBridge::EndpointPane::EmptyInstance();
        ruter = std::make_unique<JsBridgeRouter>(std::move(in));
        AcBridge::EndpointPane::SetMountHook([this](AcBridge::IBrowserPane& p) { ruter->mount(p); });
    }

    std::string stare() { return host.windows().item(RaportDialog::RefId(), RaportDialog::kStare)->text; }

    // Types, ticks, sends and runs the main thread's turn until the answer is shown.
    void trimite(const std::string& text) {
        AcBridge::RaportController::Run();
        const std::int32_t paleta = RaportDialog::RefId();
        ASSERT_TRUE(host.windows().fire({paleta, RaportDialog::kText, "change", text}).has_value());
        if (!host.windows().item(paleta, RaportDialog::kAcord)->checked) {
            ASSERT_TRUE(host.windows().fire({paleta, RaportDialog::kAcord, "click", {}}).has_value());
        }
        ASSERT_TRUE(host.windows().fire({paleta, RaportDialog::kTrimite, "click", {}}).has_value());
        for (int i = 0; i < 6000; ++i) {
            std::deque<AcBridge::SarcinaRaport> acum;
            {
                std::lock_guard lock(mutex);
                acum.swap(coada);
            }
            for (auto& s : acum) s();
            if (!acum.empty()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        FAIL() << "the send's answer never came back";
    }
};

TEST_F(RaportGisLoopback, thePaletteSendsTheReportToTheGisServiceOfTheSettings) {
    ASSERT_EQ(server->base(), router().intrari().gisApiBase);
    const nlohmann::json info = native("getProjectInfo")["data"];
    trimite("  Harta nu se încarcă după import.\n");
    EXPECT_EQ("Trimis. Mulțumim.", stare());

    const auto cereri = server->requests();
    ASSERT_EQ(1u, cereri.size());
    const nlohmann::json& c = cereri[0];
    EXPECT_EQ("POST", c["method"]);
    EXPECT_EQ("/feedback", c["path"]);
    EXPECT_EQ("Bearer T", T::loggedHeader(c, "Authorization"));
    EXPECT_EQ("application/json", T::loggedHeader(c, "Content-Type"));
    EXPECT_EQ("0.5.41", T::loggedHeader(c, "X-QV-Version"));
    nlohmann::json context = {{"fereastra", "Ce nu merge? (fereastra nativa)"},
                              {"consimtamant", "da (bifat)"},
                              {"plan asezat in coordonate", info.value("georeferenced", false) ? "da" : "nu"},
                              {"versiune add-on", "0.5.41"},
                              {"versiune Archicad", std::to_string(runtime.services().host->hostInfo().mainVersion)},
                              {"sistem", "Windows"}};
    if (!info.value("siruta", "").empty()) context["siruta"] = info["siruta"];
    EXPECT_EQ((nlohmann::json{{"note", "Harta nu se încarcă după import."}, {"context", context}}),
              nlohmann::json::parse(c["body"].get<std::string>()));
}

TEST_F(RaportGisLoopback, aServiceAskingForANewerAddOnShowsItsNotice) {
    monteaza(server->base() + "/e426");
    trimite("nu merge");
    EXPECT_EQ("Versiunea ta (0.5.41) nu mai e acceptată. Descarcă 0.6.0 de pe Nimbara.", stare());
    ASSERT_EQ(1u, server->requests().size());
    // The form stays for another try.
    EXPECT_EQ("nu merge", host.windows().item(RaportDialog::RefId(), RaportDialog::kText)->value);
}

}  // namespace
}  // namespace QV::Addon::Ui::RouterTest::RaportGis

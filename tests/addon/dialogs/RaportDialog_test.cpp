// The feedback palette on the stand-in host, driven through its items: "getProjectInfo" and
// "sendUxFeedback" answered by recording handlers on the endpoint pane, the send's completion
// brought back through a poster whose queue the test runs as the main thread would.

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "acbridge/common/FirulPrincipal.hpp"
#include "acbridge/pane/EndpointPane.hpp"
#include "addon/Ferestre.hpp"
#include "addon/Gazda.hpp"
#include "addon/dialogs/DeschideInBrowser.hpp"
#include "addon/dialogs/FereastraDeTest.hpp"
#include "addon/dialogs/RaportController.hpp"
#include "addon/dialogs/RaportDialog.hpp"
#include "api/Host.hpp"
#include "core/Dosare.hpp"
#include "core/Limba.hpp"
#include "support/TestSupport.hpp"

namespace QV::AcBridge::TestRaport {
namespace {

using nlohmann::json;
using D = RaportDialog;

json RapBun(json data) { return {{"ok", true}, {"data", std::move(data)}}; }
json RapEsec(const std::string& cod, const std::string& mesaj) {
    return {{"ok", false}, {"error", {{"code", cod}, {"message", mesaj}}}};
}

class RaportTest : public ::testing::Test, protected TestDialog::FereastraDeTest {
protected:
    QV::Test::TempDir data;
    QV::Test::ScopedEnv root{"QV_DATA_ROOT", data.path().string()};
    Host::Host host;

    // Routes may answer on the send thread.
    std::mutex mutex;
    std::vector<json> trimise;
    json raspunsTrimitere = RapBun({{"sent", true}});
    json raspunsInfo = RapBun({{"georeferenced", true}, {"siruta", "54975"}, {"projectName", "Casa Pop"}});
    int cereriInfo = 0;
    std::deque<SarcinaRaport> coada;
    std::vector<std::string> deschise;

    void SetUp() override {
        Addon::SeteazaGazda(&host);
        RetineFirulPrincipal();
        Limba::Seteaza(Limba::kRomana);
        EndpointPane::SetMountHook({});
        EndpointPane::EmptyInstance();
        auto& pane = EndpointPane::instance();
        pane.registerEndpoint("getProjectInfo", [this](const json&) {
            std::lock_guard lock(mutex);
            ++cereriInfo;
            return raspunsInfo;
        });
        pane.registerEndpoint("sendUxFeedback", [this](const json& cerere) {
            std::lock_guard lock(mutex);
            trimise.push_back(cerere);
            return raspunsTrimitere;
        });
        RaportController::SeteazaHook([this](SarcinaRaport s) {
            std::lock_guard lock(mutex);
            coada.push_back(std::move(s));
        });
        (void)PuneDeschizatorul([this](const std::string& tinta) { deschise.push_back(tinta); });
        ASSERT_EQ(Host::kOk, D::Inregistreaza());
    }

    void TearDown() override {
        D::Desfiinteaza();
        {
            std::lock_guard lock(mutex);
            coada.clear();
        }
        RaportController::SeteazaHook({});
        (void)PuneDeschizatorul({});
        EndpointPane::EmptyInstance();
        Limba::Seteaza(Limba::kRomana);
        Addon::SeteazaGazda(nullptr);
    }

    // The main thread's turn: waits for the send's completion to be posted, then runs it.
    void Ruleaza() {
        for (int i = 0; i < 2000; ++i) {
            {
                std::lock_guard lock(mutex);
                if (!coada.empty()) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::deque<SarcinaRaport> acum;
        {
            std::lock_guard lock(mutex);
            acum.swap(coada);
        }
        ASSERT_FALSE(acum.empty()) << "the send posted nothing";
        for (auto& s : acum) s();
    }

    Host::Windows& win() override { return host.windows(); }
    std::int32_t ref() const override { return D::RefId(); }
    std::string Stare() { return text(D::kStare); }
    void Scrie(const std::string& mesaj) { ASSERT_TRUE(win().fire({ref(), D::kText, "change", mesaj}).has_value()); }
    void Bifeaza() { click(D::kAcord); }
    std::vector<json> Trimise() {
        std::lock_guard lock(mutex);
        return trimise;
    }
};

TEST_F(RaportTest, opensWithEveryTextInTheInterfaceLanguageAndKeepsTheStatusAcrossASwitch) {
    RaportController::Run();
    auto w = host.windows().window(D::RefId());
    ASSERT_TRUE(w.has_value());
    EXPECT_TRUE(w->visible);
    EXPECT_EQ(1015u, w->flags);
    EXPECT_EQ(520, w->width);
    EXPECT_EQ(330, w->height);
    EXPECT_EQ("Ce nu merge?", w->title);
    EXPECT_TRUE(item(D::kText).multiLine);
    EXPECT_FALSE(item(D::kAcord).checked);
    for (std::int32_t gri : {D::kTrimisRand1, D::kTrimisRand2, D::kNetrimis, D::kStare}) {
        EXPECT_EQ(Host::kSmallFontSize, item(gri).fontSize) << gri;
        EXPECT_EQ(0x777777u, item(gri).color.value_or(0)) << gri;
    }
    ASSERT_TRUE(apasa(D::kTrimite));
    const std::string refuz = "Scrie ce nu merge înainte să trimiți.";
    EXPECT_EQ(refuz, Stare());

    struct Limbaj {
        int limba;
        const char* titlu;
        std::vector<std::string> texte;  // items 1, 3, 4, 5, 6, 7, 9, 10
    };
    const Limbaj limbi[] = {
        {Limba::kEngleza, "Report a problem",
         {"What were you trying to do, and what happened instead?",
          "Sent along with it are the Quorvia and Archicad versions, the system (Windows or macOS),",
          "whether the plan is placed in coordinates, and the SIRUTA code of the locality.",
          "The name of the job is not sent, and nothing leaves automatically or in the background.",
          "I agree that the text and the data above go to Nimbara, so the problem can be fixed.", "Privacy notice",
          "Close", "Send"}},
        {Limba::kRomana, "Ce nu merge?",
         {"Ce ai încercat să faci și ce s-a întâmplat în loc?",
          "Se trimit și versiunea Quorvia și a Archicad-ului, sistemul (Windows sau macOS),",
          "dacă planul e așezat în coordonate și codul SIRUTA al localității.",
          "Nu se trimite numele lucrării și nimic nu pleacă automat sau în fundal.",
          "Sunt de acord ca textul și datele de mai sus să ajungă la Nimbara, ca să rezolve problema.",
          "Nota de confidențialitate", "Închide", "Trimite"}},
    };
    for (const Limbaj& l : limbi) {
        SCOPED_TRACE(l.titlu);
        Limba::Seteaza(l.limba);
        RaportController::Run();
        EXPECT_EQ(l.titlu, host.windows().window(D::RefId())->title);
        std::vector<std::string> texte;
        for (std::int32_t id : {D::kIntrebare, D::kTrimisRand1, D::kTrimisRand2, D::kNetrimis, D::kAcord,
                                D::kConfidentialitate, D::kInchide, D::kTrimite})
            texte.push_back(text(id));
        EXPECT_EQ(l.texte, texte);
        EXPECT_EQ(refuz, Stare());
    }
}

TEST_F(RaportTest, aBlankTextOrMissingConsentIsRefusedWithoutCallingAnything) {
    RaportController::Run();
    struct Caz {
        const char* text;
        bool acord;
        const char* stare;
    };
    const Caz cazuri[] = {
        {"", false, "Scrie ce nu merge înainte să trimiți."},
        {" \n\t\r\n ", true, "Scrie ce nu merge înainte să trimiți."},
        {"harta e goală", false, "Bifează acordul înainte să trimiți."},
    };
    for (const Caz& c : cazuri) {
        SCOPED_TRACE(c.text);
        Scrie(c.text);
        if (item(D::kAcord).checked != c.acord) Bifeaza();
        ASSERT_TRUE(apasa(D::kTrimite));
        EXPECT_EQ(c.stare, Stare());
        EXPECT_TRUE(item(D::kTrimite).enabled);
    }
    EXPECT_EQ(0, cereriInfo);
    EXPECT_TRUE(Trimise().empty());
}

TEST_F(RaportTest, theReportCarriesTheTrimmedTextAndOnlyTheDeclaredFacts) {
    struct Caz {
        const char* nume;
        json info;  // the "getProjectInfo" reply
        json context;
    };
    const json baza = {{"fereastra", "Ce nu merge? (fereastra nativa)"}, {"consimtamant", "da (bifat)"}};
    auto cu = [&](json extra) {
        json c = baza;
        c.update(extra);
        return c;
    };
    const Caz cazuri[] = {
        {"placed, with a locality", RapBun({{"georeferenced", true}, {"siruta", "54975"}, {"projectName", "Casa Pop"}}),
         cu({{"plan asezat in coordonate", "da"}, {"siruta", "54975"}})},
        {"not placed, no locality", RapBun({{"georeferenced", false}, {"siruta", ""}}),
         cu({{"plan asezat in coordonate", "nu"}})},
        {"facts of other kinds", RapBun({{"georeferenced", "true"}, {"siruta", 54975}}), baza},
        {"no project information", RapEsec("E_INTERNAL", "x"), baza},
        {"a good reply without data", json{{"ok", true}}, baza},
    };
    RaportController::Run();
    for (const Caz& c : cazuri) {
        SCOPED_TRACE(c.nume);
        raspunsInfo = c.info;
        Scrie("  harta nu se încarcă\n");
        if (!item(D::kAcord).checked) Bifeaza();
        ASSERT_TRUE(apasa(D::kTrimite));
        Ruleaza();
        ASSERT_FALSE(Trimise().empty());
        EXPECT_EQ((json{{"note", "harta nu se încarcă"}, {"context", c.context}}), Trimise().back());
    }
}

TEST_F(RaportTest, aSendDisablesTrimiteUntilTheAnswerAndASuccessClearsTheForm) {
    RaportController::Run();
    Scrie("nu pot exporta");
    Bifeaza();
    ASSERT_TRUE(apasa(D::kTrimite));
    EXPECT_FALSE(item(D::kTrimite).enabled);
    EXPECT_EQ("Trimit raportul...", Stare());
    EXPECT_FALSE(apasa(D::kTrimite)) << "the host refuses a click on a disabled button";
    // Even a request that reaches the controller is dropped while the first one is in flight.
    RaportController::Trimite(*D::InstantaExistenta(), "a doua oară", true);
    Ruleaza();
    EXPECT_EQ(1u, Trimise().size());
    EXPECT_FALSE(RaportController::Ocupat());
    EXPECT_TRUE(item(D::kTrimite).enabled);
    EXPECT_EQ("Trimis. Mulțumim.", Stare());
    EXPECT_EQ("", item(D::kText).value);
    EXPECT_FALSE(item(D::kAcord).checked);
}

TEST_F(RaportTest, aFailedSendKeepsTheFormAndShowsOnlyTheUpdateNoticeAsItCame) {
    struct Caz {
        json raspuns;
        const char* stare;
    };
    const Caz cazuri[] = {
        {RapEsec("E_ADDON_UPDATE_REQUIRED", "Versiunea ta (0.5.41) nu mai e acceptată."),
         "Versiunea ta (0.5.41) nu mai e acceptată."},
        {RapEsec("E_ADDON_UPDATE_REQUIRED", ""), "Nu am putut trimite acum. Încearcă din nou."},
        {RapEsec("E_GISAPI_FAILED", "Serverul nu răspunde acum."), "Nu am putut trimite acum. Încearcă din nou."},
        {json{{"ok", false}, {"error", {{"code", 7}, {"message", "x"}}}}, "Nu am putut trimite acum. Încearcă din nou."},
        {json("nu e un obiect"), "Nu am putut trimite acum. Încearcă din nou."},
    };
    RaportController::Run();
    Scrie("nu merge");
    Bifeaza();
    for (const Caz& c : cazuri) {
        SCOPED_TRACE(c.raspuns.dump());
        raspunsTrimitere = c.raspuns;
        ASSERT_TRUE(apasa(D::kTrimite));
        Ruleaza();
        EXPECT_EQ(c.stare, Stare());
        EXPECT_TRUE(item(D::kTrimite).enabled);
        EXPECT_EQ("nu merge", item(D::kText).value);
        EXPECT_TRUE(item(D::kAcord).checked);
    }
}

TEST_F(RaportTest, withoutAPosterTheSendRunsAtOnceOnTheCallingThread) {
    RaportController::SeteazaHook({});
    RaportController::Run();
    Scrie("nu merge");
    Bifeaza();
    ASSERT_TRUE(apasa(D::kTrimite));
    EXPECT_EQ(1u, Trimise().size());
    EXPECT_EQ("Trimis. Mulțumim.", Stare());
    EXPECT_FALSE(RaportController::Ocupat());
}

TEST_F(RaportTest, anAnswerForAPaletteThatIsGoneChangesNothingAndADroppedOneFreesTheFlag) {
    RaportController::Run();
    Scrie("nu merge");
    Bifeaza();
    ASSERT_TRUE(apasa(D::kTrimite));
    // The palette goes (its send ended first) and comes back while the completion waits.
    D::Desfiinteaza();
    EXPECT_FALSE(RaportController::Ocupat());
    ASSERT_EQ(Host::kOk, D::Inregistreaza());
    RaportController::Run();
    ASSERT_NE(nullptr, D::InstantaExistenta());
    Ruleaza();
    EXPECT_EQ("", Stare());
    EXPECT_TRUE(item(D::kTrimite).enabled);

    // A poster without a runtime drops the completion: the flag is freed all the same.
    RaportController::SeteazaHook([](SarcinaRaport) {});
    Scrie("din nou");
    Bifeaza();
    ASSERT_TRUE(apasa(D::kTrimite));
    for (int i = 0; i < 2000 && RaportController::Ocupat(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(RaportController::Ocupat());
}

TEST_F(RaportTest, closingHidesThePaletteWithoutDestroyingIt) {
    RaportController::Run();
    Scrie("păstrat");
    const auto reply = host.windows().fire({D::RefId(), 0, "close", {}});
    ASSERT_TRUE(reply.has_value());
    EXPECT_TRUE(reply->flag);
    EXPECT_FALSE(host.windows().window(D::RefId())->visible);
    EXPECT_FALSE(host.windows().sendPaletteMessage(D::RefId(), Host::PaletteMessage::IsVisible)->flag);
    RaportController::Run();
    EXPECT_TRUE(host.windows().sendPaletteMessage(D::RefId(), Host::PaletteMessage::IsVisible)->flag);
    EXPECT_EQ("păstrat", item(D::kText).value);
    for (std::int32_t mesaj : {Host::PaletteMessage::Close, Host::PaletteMessage::BeginHide}) {
        RaportController::Run();
        ASSERT_TRUE(host.windows().sendPaletteMessage(D::RefId(), mesaj).has_value());
        EXPECT_FALSE(host.windows().window(D::RefId())->visible) << mesaj;
    }
    RaportController::Run();
    ASSERT_TRUE(apasa(D::kInchide));
    EXPECT_FALSE(host.windows().window(D::RefId())->visible);
    EXPECT_NE(nullptr, D::InstantaExistenta());
}

TEST_F(RaportTest, thePrivacyButtonOpensTheNoticeOnTheMakersSiteFromTheSettings) {
    RaportController::Run();
    ASSERT_TRUE(apasa(D::kConfidentialitate));
    std::filesystem::create_directories(Dosare::Radacina());
    QV::Test::writeFile(Dosare::Setari(), R"({"web":{"siteProducator":"https://exemplu.test/"}})");
    ASSERT_TRUE(apasa(D::kConfidentialitate));
    EXPECT_EQ((std::vector<std::string>{"https://pelmar.ro/confidentialitate-quorvia",
                                        "https://exemplu.test/confidentialitate-quorvia"}),
              deschise);
}

}  // namespace
}  // namespace QV::AcBridge::TestRaport

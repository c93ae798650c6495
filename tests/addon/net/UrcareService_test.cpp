#include "addon/net/UrcareService.hpp"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "acbridge/web/ServerLoopback.hpp"
#include "addon/net/UrcareServiceFixture.hpp"
#include "support/CrossCheck.hpp"

namespace QV::Addon::Svc::UrcareTest {
namespace {

using nlohmann::json;
namespace T = ::QV::Test;

// A loopback port that accepts connections and never answers them.
class PortTacut {
public:
    PortTacut() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), n) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            return;
        port_ = ntohs(a.sin_port);
    }
    ~PortTacut() {
        if (fd_ >= 0) ::close(fd_);
    }
    PortTacut(const PortTacut&) = delete;
    PortTacut& operator=(const PortTacut&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A port nothing listens on: bound and closed again.
int portInchis() {
    PortTacut p;
    return p.port();
}

// The plans service stand-in, started per test.
class UrcareCuServer : public UrcareFixture {
protected:
    void SetUp() override {
        UrcareFixture::SetUp();
        QV_NEEDS(T::missingPython(""));
        server = std::make_unique<T::ServerLoopback>(data.path() / "planuri.log", std::vector<std::string>{},
                                                     "tests/addon/net/server_planuri.py");
        ASSERT_NE(0, server->port());
        bazaPlanuri = server->base();
    }
    // The plan's requests of one method; the ticket each send asks for while no job list is
    // loaded is left out.
    std::vector<json> cereri(const std::string& metoda = "") {
        std::vector<json> out;
        for (const json& r : server->requests())
            if ((metoda.empty() || r["method"] == metoda) && r["path"] != "/nimbara/bilet") out.push_back(r);
        return out;
    }
    std::unique_ptr<T::ServerLoopback> server;
};

TEST_F(UrcareFixture, whatStopsAnAttemptBeforeAnyRequestIsPublished) {
    struct Case {
        const char* nume;
        std::function<void()> pregateste;
        Stare fel;
        std::string eroare;  // a prefix of the error text
    };
    const Case cases[] = {
        {"project without a GUID",
         [&] {
             Core::Model::ProjectPins pins;
             ASSERT_TRUE(project.savePins(pins));
         },
         Stare::Nimic, "proiect neconfigurat"},
        {"unreadable link",
         [&] {
             auto pins = configureaza();
             pins.legaturaNimbara = {0xA1, 0x01};
             ASSERT_TRUE(project.savePins(pins));
         },
         Stare::Nimic, "legatura Nimbara din proiect nu se citeste: "},
        {"not signed in", [&] { sursa.stare.conectat = false; }, Stare::Neconectat, ""},
        {"a PUD", [&] { sursa.stare.tipPlan = "PUD"; }, Stare::Nimic, ""},
        {"no plan type", [&] { sursa.stare.tipPlan.clear(); }, Stare::Nimic, ""},
        {"no SIRUTA code", [&] { sursa.stare.siruta.clear(); }, Stare::Nimic, ""},
        {"no plans client", [&] { bazaPlanuri.clear(); }, Stare::Neconectat, ""},
        {"elements unreadable",
         [&] {
             elemente.clear();
             bazaPlanuri = "http://127.0.0.1:9";
         },
         Stare::Nimic, "elementele planului nu se citesc: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nume);
        sursa = SursaDeTest{};
        bazaPlanuri = "http://127.0.0.1:9";
        configureaza();
        c.pregateste();
        UrcareService::Config cfg = config();
        if (std::string(c.nume) == "elements unreadable")
            cfg.citesteElementele = [](const UrcareService::HartaTexte&) -> Core::Result<UrcareService::HartaElemente> {
                return Core::fail(Core::ErrorCode::NotFound, "depozitul nu e deschis", "urcare");
            };
        stari.clear();
        urcare = std::make_unique<UrcareService>(std::move(cfg));
        urcare->puneAscultator([this](const StareUrcare& s) { stari.push_back(s); });
        urcare->laEvenimentProiect(AcBridge::ProjectEvent::Opened);
        main.drain();
        ASSERT_FALSE(stari.empty());
        EXPECT_EQ(c.fel, stari.back().fel);
        EXPECT_EQ(c.eroare, urcare->eroare().substr(0, c.eroare.size()));
        if (c.eroare.empty()) {
            EXPECT_EQ("", urcare->eroare());
        }
        urcare.reset();
    }
}

TEST_F(UrcareFixture, aStaleValidationAsksForARunAndSendsNothing) {
    configureaza();
    bazaPlanuri = "http://127.0.0.1:9";
    valabila = false;
    porneste();
    urcare->laEvenimentProiect(AcBridge::ProjectEvent::Opened);
    main.drain();
    EXPECT_EQ(std::vector<Stare>{Stare::Nimic}, feluri());
    EXPECT_EQ(1, validariCerute);
    EXPECT_EQ(0, clientiFacuti.load());
    // A plain attempt (the revalidation's own completion) asks for nothing more.
    urcare->incearca();
    EXPECT_EQ(1, validariCerute);
}

TEST_F(UrcareCuServer, uploadsThePlanThenShowsTheTimeOfTheLastExchange) {
    configureaza();
    porneste();
    urcare->laEvenimentProiect(AcBridge::ProjectEvent::Opened);
    ASSERT_TRUE(asteaptaStarea(Stare::LaZi)) << ::testing::PrintToString(feluri());

    ASSERT_GE(stari.size(), 4u);
    EXPECT_EQ(Stare::Nimic, stari[0].fel);
    EXPECT_EQ(Stare::Urca, stari[1].fel);
    EXPECT_EQ(0u, stari[1].total);
    // The progress after the one batch, then the end.
    EXPECT_EQ(Stare::Urca, stari[stari.size() - 2].fel);
    EXPECT_EQ(3u, stari[stari.size() - 2].urcate);
    EXPECT_EQ(3u, stari[stari.size() - 2].total);
    EXPECT_EQ(Stare::LaZi, stari.back().fel);
    EXPECT_EQ("12:34", stari.back().ora);
    EXPECT_EQ("12:34", urcare->stare().stare.ora);

    const std::string id = planId();
    const auto liste = cereri("GET");
    ASSERT_EQ(1u, liste.size());
    EXPECT_EQ("/planuri/" + id + "/lista", liste[0]["path"]);
    const auto trimise = cereri("POST");
    ASSERT_EQ(1u, trimise.size());
    EXPECT_EQ("/planuri/" + id + "/schimbari", trimise[0]["path"]);
    const json lot = json::parse(trimise[0]["body"].get<std::string>());
    EXPECT_EQ(3u, lot["pune"].size());
    EXPECT_EQ(json::parse(R"({"nume":"Casa Pop.pln","teamwork":false})"), lot["proiect"]);
    // This place is this computer's first, and the link names no place yet: it is adopted.
    EXPECT_EQ(R"(["solo:\\lucru\\casa pop.pln"])", meta("locuriUrcate"));

    // Nothing changed: the next attempt asks nothing and is up to date again.
    const std::size_t inainte = cereri().size();
    const std::size_t n = stari.size();
    urcare->laEvenimentProiect(AcBridge::ProjectEvent::Saved);
    ASSERT_TRUE(asteaptaStarea(Stare::LaZi, n));
    EXPECT_EQ(inainte, cereri().size());
}

// The batch's author is the uploader's user name, not the project's name; it goes in a Teamwork
// project only.
TEST_F(UrcareCuServer, aTeamworkProjectSendsItsUploadersNameAsTheAuthor) {
    sursa.proiect = AcBridge::IdentitateProiect{false, true, "/lucru/Casa Pop.pln", "Birou/Casa"};
    sursa.nume = "Birou/Casa";
    sursa.autor = "ana.pop";
    configureaza();
    porneste();
    urcare->laEvenimentProiect(AcBridge::ProjectEvent::Opened);
    ASSERT_TRUE(asteaptaStarea(Stare::LaZi)) << ::testing::PrintToString(feluri());
    const auto trimise = cereri("POST");
    ASSERT_EQ(1u, trimise.size());
    const json lot = json::parse(trimise[0]["body"].get<std::string>());
    EXPECT_EQ(json::parse(R"({"teamwork":"ana.pop"})"), lot["autor"]) << lot.dump();
    EXPECT_EQ(json::parse(R"({"nume":"Birou/Casa","teamwork":true})"), lot["proiect"]);
}

TEST_F(UrcareFixture, destructionAbortsTheRequestInFlightAndReturns) {
    PortTacut tacut;
    ASSERT_NE(0, tacut.port());
    bazaPlanuri = "http://127.0.0.1:" + std::to_string(tacut.port());
    configureaza();
    porneste();
    urcare->laEvenimentProiect(AcBridge::ProjectEvent::Opened);
    EXPECT_EQ(Stare::Urca, stari.back().fel);
    // Let the worker reach the request.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto gata = std::async(std::launch::async, [this] { urcare.reset(); });
    // The transport's own time-out is 30 s; the ceiling only keeps a hang from stalling the run.
    ASSERT_EQ(std::future_status::ready, gata.wait_for(std::chrono::seconds(20)));
    gata.get();
    // The aborted send's result reaches a service that is gone: nothing happens.
    const std::size_t n = stari.size();
    main.drain();
    EXPECT_EQ(n, stari.size());
}

TEST_F(UrcareFixture, anUnreachablePlatformIsTriedAgainLater) {
    bazaPlanuri = "http://127.0.0.1:" + std::to_string(portInchis());
    configureaza();
    porneste();
    urcare->laEvenimentProiect(AcBridge::ProjectEvent::Opened);
    ASSERT_TRUE(asteaptaStarea(Stare::FaraLegatura)) << ::testing::PrintToString(feluri());
    const int dupaPrima = clientiFacuti.load();
    const std::size_t n = stari.size();
    // The retry falls due after 5 units of 10 ms and tries by itself.
    ASSERT_TRUE(asteaptaStarea(Stare::FaraLegatura, n)) << ::testing::PrintToString(feluri());
    EXPECT_GT(clientiFacuti.load(), dupaPrima);
}

TEST_F(UrcareCuServer, aPlanTheServerDoesNotKnowStopsEveryLaterAttempt) {
    bazaPlanuri = server->base() + "/e404";
    configureaza();
    porneste();
    urcare->laEvenimentProiect(AcBridge::ProjectEvent::Opened);
    ASSERT_TRUE(asteaptaStarea(Stare::NuPrimeste)) << ::testing::PrintToString(feluri());
    const int facuti = clientiFacuti.load();
    urcare->incearca();
    urcare->laEvenimentProiect(AcBridge::ProjectEvent::Saved);
    urcare->laEvenimentProiect(AcBridge::ProjectEvent::TeamworkReceived);
    main.drain();
    EXPECT_EQ(facuti, clientiFacuti.load());
    EXPECT_EQ(Stare::NuPrimeste, stari.back().fel);
}

TEST_F(UrcareFixture, theCopyQuestionAndItsThreeAnswers) {
    const std::string aici = "solo:\\lucru\\casa pop.pln";
    const std::string acolo = "solo:\\alt\\casa.pln";
    struct Case {
        RaspunsCopie raspuns;
        Stare dupa;
    };
    for (const Case& c : {Case{RaspunsCopie::Continua, Stare::Neconectat}, Case{RaspunsCopie::PlanNou, Stare::Neconectat},
                          Case{RaspunsCopie::NuUrca, Stare::OpritDeTine}}) {
        SCOPED_TRACE(static_cast<int>(c.raspuns));
        Core::Nimbara::LegaturaPlan legatura;
        legatura.planId = Core::Uuid::random().toString();
        legatura.locuri = {acolo};
        legatura.lucrari = {{"cont-1", "L-1"}};
        configureaza(legatura);
        stari.clear();
        porneste();
        // No answer waits yet: nothing happens.
        ASSERT_TRUE(urcare->raspunsCopie(c.raspuns));
        EXPECT_EQ(legatura, legaturaSalvata());

        urcare->laEvenimentProiect(AcBridge::ProjectEvent::Opened);
        main.drain();
        ASSERT_EQ(Stare::Intrebare, stari.back().fel);
        EXPECT_TRUE(urcare->stare().intrebareCopie);
        ASSERT_TRUE(urcare->raspunsCopie(c.raspuns));
        main.drain();
        EXPECT_FALSE(urcare->stare().intrebareCopie);
        EXPECT_EQ(c.dupa, stari.back().fel);
        const auto l = legaturaSalvata();
        EXPECT_EQ(legatura.lucrari, l.lucrari);
        switch (c.raspuns) {
            case RaspunsCopie::Continua:
                EXPECT_EQ((std::vector<std::string>{acolo, aici}), l.locuri);
                EXPECT_EQ(legatura.planId, l.planId);
                break;
            case RaspunsCopie::PlanNou:
                EXPECT_EQ(std::vector<std::string>{aici}, l.locuri);
                EXPECT_NE(legatura.planId, l.planId);
                EXPECT_TRUE(Core::Uuid::parse(l.planId));
                break;
            case RaspunsCopie::NuUrca:
                EXPECT_EQ(std::vector<std::string>{acolo}, l.locuri);
                EXPECT_EQ(std::vector<std::string>{aici}, l.locuriOprite);
                // Later attempts of this copy stay stopped without asking again.
                urcare->incearca();
                EXPECT_EQ(Stare::OpritDeTine, stari.back().fel);
                EXPECT_FALSE(urcare->stare().intrebareCopie);
                break;
        }
        urcare.reset();
    }
}

TEST_F(UrcareCuServer, stoppingTakesThePlanOutOnceAndRemembersIt) {
    configureaza();
    porneste();
    urcare->laEvenimentProiect(AcBridge::ProjectEvent::Opened);
    ASSERT_TRUE(asteaptaStarea(Stare::LaZi));

    ASSERT_TRUE(urcare->opresteUrcarea());
    EXPECT_TRUE(legaturaSalvata().oprita);
    EXPECT_EQ(Stare::OpritDeTine, stari.back().fel);
    const auto limita = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (meta("scos") != "1" && std::chrono::steady_clock::now() < limita) {
        main.drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    main.drain();
    ASSERT_EQ("1", meta("scos"));
    ASSERT_EQ(1u, cereri("DELETE").size());
    EXPECT_EQ("/planuri/" + planId(), cereri("DELETE")[0]["path"]);
    EXPECT_EQ(Stare::OpritDeTine, stari.back().fel);
    EXPECT_EQ("", urcare->eroare());

    // Removed already: another attempt sends nothing.
    urcare->incearca();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    main.drain();
    EXPECT_EQ(1u, cereri("DELETE").size());
    EXPECT_EQ(Stare::OpritDeTine, stari.back().fel);

    // Started again: the platform starts the plan and the whole plan goes again.
    const std::size_t n = stari.size();
    ASSERT_TRUE(urcare->pornesteUrcarea());
    ASSERT_TRUE(asteaptaStarea(Stare::LaZi, n)) << ::testing::PrintToString(feluri());
    const auto posturi = cereri("POST");
    ASSERT_EQ(3u, posturi.size());
    EXPECT_EQ("/planuri/" + planId() + "/porneste", posturi[1]["path"]);
    EXPECT_EQ(3u, json::parse(posturi[2]["body"].get<std::string>())["pune"].size());
    EXPECT_EQ("", meta("pornireCeruta"));
    EXPECT_EQ("", meta("scos"));
}

TEST_F(UrcareCuServer, heldBackDeletionsWaitForTheUsersAnswer) {
    elemente = elementeDeTest(60);
    configureaza();
    porneste();
    urcare->laEvenimentProiect(AcBridge::ProjectEvent::Opened);
    ASSERT_TRUE(asteaptaStarea(Stare::LaZi));

    // The plan lost every element: 60 deletions of 60 cached rows wait for the user.
    elemente.clear();
    std::size_t n = stari.size();
    urcare->incearca();
    ASSERT_TRUE(asteaptaStarea(Stare::Intrebare, n)) << ::testing::PrintToString(feluri());
    EXPECT_EQ(60u, urcare->stare().stergeriOprite);
    EXPECT_FALSE(urcare->stare().intrebareCopie);

    // Kept: up to date with the earlier time, the question gone, nothing deleted.
    ASSERT_TRUE(urcare->raspunde(false));
    EXPECT_EQ(Stare::LaZi, stari.back().fel);
    EXPECT_EQ(0u, urcare->stare().stergeriOprite);

    n = stari.size();
    urcare->incearca();
    ASSERT_TRUE(asteaptaStarea(Stare::Intrebare, n));
    n = stari.size();
    ASSERT_TRUE(urcare->raspunde(true));
    ASSERT_TRUE(asteaptaStarea(Stare::LaZi, n)) << ::testing::PrintToString(feluri());
    const auto posturi = cereri("POST");
    ASSERT_EQ(2u, posturi.size());
    EXPECT_EQ(60u, json::parse(posturi[1]["body"].get<std::string>())["sterge"].size());
}

// The platform, as the upload's job list sees it.
class PlatformaDeTest final : public Core::GisApi::IClientNimbara {
public:
    explicit PlatformaDeTest(int* cereri) : cereri_(cereri) {}
    Core::GisApi::RaspunsPlan lucrari(const std::string&) override {
        ++*cereri_;
        return raspuns(200, R"([{"id":"L-1","titlu":"Scoala Veche","stare":"planning","siruta":"179132"},)"
                            R"({"id":"L-2","titlu":"Casa","stare":"completed"}])");
    }
    Core::GisApi::RaspunsPlan creeazaLucrare(const std::string&, const std::string&, const std::string&,
                                             const std::string&, const std::string&) override {
        return raspuns(201, R"({"id":"L-7"})");
    }
    Core::GisApi::RaspunsPlan cheieRandare(const std::string&) override { return raspuns(404, ""); }
    Core::GisApi::RaspunsPlan cheieAsistent(const std::string&) override { return raspuns(404, ""); }

private:
    static Core::GisApi::RaspunsPlan raspuns(int status, std::string corp) {
        Core::GisApi::RaspunsPlan r;
        r.fel = Core::Nimbara::EroareUrcareDin(true, status, corp);
        r.status = status;
        r.corp = std::move(corp);
        return r;
    }
    int* cereri_;
};

TEST_F(UrcareCuServer, theOfficesJobsAndANewJobChosenForThePlan) {
    constexpr const char* kCont = "0f8fad5b-d9cb-469f-a165-70867728950e";
    configureaza();
    porneste();
    // Before any list was loaded there is no account to choose for.
    auto ales = urcare->alegeLucrare("L-1");
    ASSERT_FALSE(ales);
    EXPECT_EQ(Core::ErrorCode::State, ales.error().code);
    EXPECT_EQ("lucrarea nu se poate alege: contul Nimbara nu se stie", ales.error().message);
    EXPECT_EQ("UrcareService", ales.error().where);
    EXPECT_TRUE(legaturaSalvata().lucrari.empty());

    // Without a platform client the list cannot be read.
    EXPECT_EQ(12, urcare->lucrari("", true).cod);

    int cereriLucrari = 0;
    platforma = [&](const std::string&) { return std::make_unique<PlatformaDeTest>(&cereriLucrari); };
    RaspunsLucrari r = urcare->lucrari("", true);
    ASSERT_EQ(0, r.cod);
    EXPECT_EQ(2u, r.lucrari.size());
    EXPECT_EQ(1, cereriLucrari);
    // A search on the loaded list asks nothing; diacritics and case do not matter.
    r = urcare->lucrari("școala", false);
    EXPECT_EQ(1, cereriLucrari);
    ASSERT_EQ(1u, r.lucrari.size());
    EXPECT_EQ("L-1", r.lucrari[0].id);

    const RaspunsLucrari nou = urcare->planning("Bloc Nou");
    ASSERT_EQ(0, nou.cod);
    EXPECT_EQ("L-7", nou.id);
    EXPECT_FALSE(nou.eroare);
    r = urcare->lucrari("", false);
    ASSERT_EQ(3u, r.lucrari.size());
    EXPECT_EQ("L-7", r.lucrari[0].id);
    EXPECT_EQ("planning", r.lucrari[0].stare);
    EXPECT_EQ("Cluj-Napoca", r.lucrari[0].localitate);
    EXPECT_EQ("L-7", legaturaSalvata().lucrari.at(kCont));
    const auto job = urcare->stare().lucrare;
    ASSERT_TRUE(job);
    EXPECT_TRUE(job->aleasa);
    EXPECT_EQ("Bloc Nou", job->titlu);

    // Without a plans client: code 3, no request.
    bazaPlanuri.clear();
    EXPECT_EQ(3, urcare->lucrari("", true).cod);
    EXPECT_EQ(3, urcare->planning("Alt").cod);
}

}  // namespace
}  // namespace QV::Addon::Svc::UrcareTest

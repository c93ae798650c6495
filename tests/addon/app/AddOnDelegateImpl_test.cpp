#include "addon/app/AddOnDelegateImpl.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "AppFixture.hpp"
#include "addon/features/SyncCoordinator.hpp"
#include "addon/AsistentHooks.hpp"
#include "addon/app/Application.hpp"
#include "core/Setari.hpp"

namespace QV::Addon {
namespace {

using nlohmann::json;

const std::vector<std::string> kWindowCommands = {"SemnareStare",       "SemnareTrimite", "SemnareLoc",
                                                  "FilmPorneste",       "ParcelaAdu",     "RandarePorneste",
                                                  "PredarePachet",      "ImportFisier",   "TraseuVehicul",
                                                  "UrcareNimbaraStare", "UrcareNimbara"};

// One object behind every hook: it answers which operation ran and with what.
class RecordingHooks final : public AcBridge::ISemnareAsistent,
                             public AcBridge::IFilmAsistent,
                             public AcBridge::IParcelaAsistent,
                             public AcBridge::IRandareAsistent,
                             public AcBridge::IPredareAsistent,
                             public AcBridge::IImportAsistent,
                             public AcBridge::ITraseuAsistent {
public:
    json citesteStarea(const json& r) override { return answer("semnare.citesteStarea", r); }
    json trimite(const json& r) override { return answer("semnare.trimite", r); }
    json puneLoculSemnaturii(const json& r) override { return answer("semnare.puneLoculSemnaturii", r); }
    json porneste(const json& r) override { return answer("porneste", r); }
    json executa(const json& r) override { return answer("executa", r); }
    json Executa(const json& r) override { return answer("traseu.Executa", r); }

private:
    static json answer(const char* op, const json& request) { return json{{"op", op}, {"request", request}}; }
};

// Film, render and parcel share the name "porneste", import and hand-over "executa": each gets
// its own recorder so that the test sees which hook ran.
class FilmHook final : public AcBridge::IFilmAsistent {
public:
    json porneste(const json& r) override { return json{{"op", "film"}, {"request", r}}; }
};
class ParcelaHook final : public AcBridge::IParcelaAsistent {
public:
    json porneste(const json& r) override { return json{{"op", "parcela"}, {"request", r}}; }
};
class RandareHook final : public AcBridge::IRandareAsistent {
public:
    json porneste(const json& r) override { return json{{"op", "randare"}, {"request", r}}; }
};
class PredareHook final : public AcBridge::IPredareAsistent {
public:
    json executa(const json& r) override { return json{{"op", "predare"}, {"request", r}}; }
};
class ImportHook final : public AcBridge::IImportAsistent {
public:
    json executa(const json& r) override { return json{{"op", "import"}, {"request", r}}; }
};

class DelegateTest : public AppTest::AppFixture {
protected:
    AppTest::RecordingRegistrar registrar;
    AcBridge::HostServices services = [this] {
        AcBridge::HostServices s = runtime.services();
        s.commands = &registrar;
        return s;
    }();
};

TEST_F(DelegateTest, initializeRegistersTheWindowCommandsInOrderAndStopsAtTheFirstRefusal) {
    struct Case {
        const char* refuse;
        std::size_t attempted;  // registrations tried, the refused one included
    };
    // The window commands, then the read commands that go to the host's registrar directly.
    std::vector<std::string> all(kWindowCommands.begin(), kWindowCommands.end());
    all.push_back("ReadRegulation");
    all.push_back("ReadProjectChecks");
    const Case cases[] = {{"", 13},
                          {"SemnareStare", 1},
                          {"FilmPorneste", 4},
                          {"TraseuVehicul", 9},
                          {"UrcareNimbara", 11},
                          {"ReadRegulation", 12},
                          {"ReadProjectChecks", 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refuse);
        AppTest::RecordingRegistrar recorder;
        recorder.refuse = c.refuse;
        AcBridge::HostServices s = runtime.services();
        s.commands = &recorder;
        AddOnDelegateImpl delegate;

        auto r = delegate.initialize(s);
        EXPECT_EQ(std::string(c.refuse).empty(), r.has_value());
        if (!r) {
            EXPECT_EQ("refused " + std::string(c.refuse), r.error().message);
        }
        EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(c.attempted)),
                  recorder.names);

        // A refused command leaves the application in place: the panes still get their routes.
        AppTest::RecordingPane pane;
        delegate.mount(pane);
        EXPECT_EQ(147u, pane.endpoints.size());
        EXPECT_TRUE(pane.endpoints.contains("inventarCoordonate"));
        delegate.shutdown();
    }
}

TEST_F(DelegateTest, initializeTakesTheSavedLanguageFirstEvenWhenTheApplicationFails) {
    for (int saved : {Limba::kEngleza, Limba::kRomana}) {
        for (bool fails : {false, true}) {
            SCOPED_TRACE(std::to_string(saved) + (fails ? " failing" : " working"));
            ASSERT_TRUE(Setari::ScrieLimba(saved));
            Limba::Seteaza(saved == Limba::kEngleza ? Limba::kRomana : Limba::kEngleza);
            AddOnDelegateImpl delegate([fails](const AcBridge::HostServices& s) -> std::unique_ptr<Application> {
                if (fails) throw std::runtime_error("no");
                return std::make_unique<Application>(s);
            });
            EXPECT_EQ(!fails, delegate.initialize(services).has_value());
            EXPECT_EQ(saved, Limba::Curenta());
        }
    }
}

TEST_F(DelegateTest, anApplicationThatCannotBeBuiltAnswersCode20AndRegistersNothing) {
    struct Case {
        const char* what;
        AddOnDelegateImpl::FabricaAplicatie factory;
        const char* message;
    };
    AcBridge::HostServices noGeoRef = services;
    noGeoRef.geoRef = nullptr;
    const Case cases[] = {
        {"standard exception",
         [](const AcBridge::HostServices&) -> std::unique_ptr<Application> { throw std::runtime_error("pool down"); },
         "Application ctor threw: pool down"},
        {"other exception", [](const AcBridge::HostServices&) -> std::unique_ptr<Application> { throw 7; },
         "Application ctor threw"},
        {"table without geo-reference",
         [&](const AcBridge::HostServices&) { return std::make_unique<Application>(noGeoRef); },
         "Application ctor threw: host services table lacks geoRef"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        registrar.names.clear();
        AddOnDelegateImpl delegate(c.factory);
        auto r = delegate.initialize(services);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(Core::ErrorCode::State, r.error().code);
        EXPECT_EQ(20, r.error().codeNumber());
        EXPECT_EQ(c.message, r.error().message);
        EXPECT_EQ("AddOnDelegateImpl::initialize", r.error().where);
        EXPECT_TRUE(registrar.names.empty());
        AppTest::RecordingPane pane;
        delegate.mount(pane);
        EXPECT_TRUE(pane.endpoints.empty());
    }
}

TEST_F(DelegateTest, aFailedRebuildKeepsTheApplicationBuiltBefore) {
    int built = 0;
    AddOnDelegateImpl delegate([&](const AcBridge::HostServices& s) -> std::unique_ptr<Application> {
        if (++built > 1) throw std::runtime_error("second");
        return std::make_unique<Application>(s);
    });
    ASSERT_TRUE(delegate.initialize(services));
    registrar.handlers.clear();
    EXPECT_FALSE(delegate.initialize(services));
    AppTest::RecordingPane pane;
    delegate.mount(pane);
    EXPECT_EQ(147u, pane.endpoints.size());
}

TEST_F(DelegateTest, windowCommandsWithoutTheirHookAnswerUnavailableWithTheirText) {
    struct Case {
        const char* command;
        const char* message;
    };
    const Case cases[] = {
        {"SemnareStare", "paleta Semnare nu e in acest build"},
        {"SemnareTrimite", "paleta Semnare nu e in acest build"},
        {"SemnareLoc", "paleta Semnare nu e in acest build"},
        {"FilmPorneste", "paleta Randare nu e in acest build"},
        {"ParcelaAdu", "fereastra Adu parcela nu e in acest build"},
        {"RandarePorneste", "paleta Randare nu e in acest build"},
        {"PredarePachet", "fereastra Pachetul de predare nu e in acest build"},
        {"ImportFisier", "fereastra Import fisier nu e in acest build"},
        {"TraseuVehicul", "paleta Traseu vehicul nu e in acest build"},
    };
    // The runtime holds the hand-over hook; without it the command answers as the others do.
    services.predareAsistent = nullptr;
    AddOnDelegateImpl delegate;
    // The runtime holds the import hook; here every window is left out.
    AcBridge::HostServices sansCarlige = services;
    sansCarlige.importAsistent = nullptr;
    ASSERT_TRUE(delegate.initialize(sansCarlige));
    ASSERT_EQ(std::size(cases) + 4, registrar.handlers.size());  // and the upload and read commands
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(R"({"error":{"code":"E_UNAVAILABLE","message":")") + c.message + R"("},"ok":false})",
                  registrar.run(c.command, json{{"x", 1}}))
            << c.command;
    }
}

TEST_F(DelegateTest, windowCommandsHandTheirParametersToTheirHookAndAnswerItUnchanged) {
    RecordingHooks semnareSiTraseu;
    FilmHook film;
    ParcelaHook parcela;
    RandareHook randare;
    PredareHook predare;
    ImportHook import;
    services.semnareAsistent = &semnareSiTraseu;
    services.traseuAsistent = &semnareSiTraseu;
    services.filmAsistent = &film;
    services.parcelaAsistent = &parcela;
    services.randareAsistent = &randare;
    services.predareAsistent = &predare;
    services.importAsistent = &import;

    struct Case {
        const char* command;
        const char* op;
    };
    const Case cases[] = {
        {"SemnareStare", "semnare.citesteStarea"}, {"SemnareTrimite", "semnare.trimite"},
        {"SemnareLoc", "semnare.puneLoculSemnaturii"}, {"FilmPorneste", "film"},
        {"ParcelaAdu", "parcela"}, {"RandarePorneste", "randare"},
        {"PredarePachet", "predare"}, {"ImportFisier", "import"},
        {"TraseuVehicul", "traseu.Executa"},
    };
    AddOnDelegateImpl delegate;
    ASSERT_TRUE(delegate.initialize(services));
    const json request = {{"pagini", json::array({1, 2})}, {"mod", "rapid"}};
    for (const Case& c : cases) {
        EXPECT_EQ((json{{"op", c.op}, {"request", request}}).dump(), registrar.run(c.command, request)) << c.command;
    }
}

TEST_F(DelegateTest, theUploadCommandsWorkOnTheApplicationsUploadService) {
    // The runtime's upload source gives the application its upload service: the state of a
    // project that is not configured yet.
    {
        AddOnDelegateImpl delegate;
        ASSERT_TRUE(delegate.initialize(services));
        const json r = json::parse(registrar.run("UrcareNimbaraStare", json::object()));
        ASSERT_EQ(true, r["ok"]) << r.dump();
        EXPECT_EQ("Nimic", r["data"]["state"]);
        EXPECT_TRUE(r["data"]["row"].is_null());
        // The arguments are read before the service is asked.
        const json refuz = json::parse(registrar.run("UrcareNimbara", json{{"action", "zbor"}}));
        EXPECT_EQ("E_INVALID", refuz["error"]["code"]);
        delegate.shutdown();
        // After shutdown the registered commands find no service.
        EXPECT_EQ("E_UNAVAILABLE", json::parse(registrar.run("UrcareNimbaraStare", json::object()))["error"]["code"]);
    }
    // Without an upload source there is no upload service.
    registrar.handlers.clear();
    AcBridge::HostServices faraSursa = services;
    faraSursa.uploadSource = nullptr;
    AddOnDelegateImpl delegate;
    ASSERT_TRUE(delegate.initialize(faraSursa));
    for (const char* comanda : {"UrcareNimbaraStare", "UrcareNimbara"}) {
        EXPECT_EQ(R"({"error":{"code":"E_UNAVAILABLE","message":"urcarea in Nimbara nu e in acest build"},"ok":false})",
                  registrar.run(comanda, json{{"action", "start"}}))
            << comanda;
    }
}

TEST_F(DelegateTest, mountBeforeInitializeAndAfterShutdownGivesThePaneNothing) {
    AddOnDelegateImpl delegate;
    delegate.shutdown();  // without an application: nothing happens

    AppTest::RecordingPane before;
    delegate.mount(before);
    EXPECT_TRUE(before.endpoints.empty());

    ASSERT_TRUE(delegate.initialize(services));
    AppTest::RecordingPane during;
    delegate.mount(during);
    EXPECT_EQ(147u, during.endpoints.size());

    delegate.shutdown();
    delegate.shutdown();
    AppTest::RecordingPane after;
    delegate.mount(after);
    EXPECT_TRUE(after.endpoints.empty());

    const DelegateStatus status = delegate.status();
    EXPECT_EQ("", status.text);
    EXPECT_EQ("", status.detaliu);
    EXPECT_TRUE(status.ok);
}

TEST_F(DelegateTest, aTableWithoutACommandRegistrarFailsTheRegistrationInsteadOfCrashing) {
    services.commands = nullptr;
    AddOnDelegateImpl delegate;
    auto r = delegate.initialize(services);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ("host services table lacks commands", r.error().message);
    EXPECT_EQ("AddOnDelegateImpl::inregistreaza", r.error().where);
}

TEST_F(DelegateTest, theRegistrationStartsTheSyncObserversAndShutdownStopsThem) {
    Application* app = nullptr;
    AddOnDelegateImpl delegate([&app](const AcBridge::HostServices& s) {
        auto made = std::make_unique<Application>(s);
        app = made.get();
        return made;
    });
    ASSERT_TRUE(delegate.initialize(services).has_value());
    ASSERT_NE(nullptr, app);
    EXPECT_TRUE(app->sync().stats().observersStarted);
    host.notifications().raiseProjectEvent(Host::ProjectEvent::AllInputFinished);
    host.loop().runPending();
    EXPECT_EQ(1u, app->sync().stats().projectEvents) << "the host's notices reach the coordinator";

    delegate.shutdown();
    // Nothing is left listening: a later notice reaches no coordinator.
    host.notifications().raiseProjectEvent(Host::ProjectEvent::AllInputFinished);
    host.loop().runPending();
    EXPECT_TRUE(host.notifications().handlerFailures().empty());
}

TEST(CreateAddOnDelegate, answersADelegateWithoutAnApplication) {
    auto delegate = CreateAddOnDelegate();
    ASSERT_NE(nullptr, dynamic_cast<AddOnDelegateImpl*>(delegate.get()));
    AppTest::RecordingPane pane;
    delegate->mount(pane);
    EXPECT_TRUE(pane.endpoints.empty());
}

// A project object that does not read (0xFF where its pins are): the checks, the page's project
// information and the routes that need the pins say so; the store stays closed and the object
// keeps its bytes.
TEST_F(DelegateTest, anUnreadableProjectObjectIsReportedAndLeftAsItIs) {
    const std::vector<std::uint8_t> damaged(48, 0xFF);
    const Host::Guid object = *host.addOnObjects().createUnique("Quorvia.Project");
    ASSERT_EQ(Host::kOk, host.addOnObjects().setContent(object, damaged));
    AddOnDelegateImpl delegate;
    ASSERT_TRUE(delegate.initialize(services));
    AppTest::RecordingPane pane;
    delegate.mount(pane);
    auto call = [&](const char* route, const json& request = json::object()) { return pane.endpoints.at(route)(request); };
    const std::string text = "Datele Quorvia ale proiectului nu se pot citi";

    const json checks = json::parse(registrar.run("ReadProjectChecks", json{{"sources", {"mdlpa"}}}));
    EXPECT_EQ("E_PROJECT_UNREADABLE", checks["error"]["code"]) << checks.dump();
    EXPECT_TRUE(checks["error"]["message"].get<std::string>().starts_with(text)) << checks.dump();

    const json info = call("getProjectInfo");
    ASSERT_EQ(true, info["ok"]) << info.dump();
    EXPECT_EQ(false, info["data"]["ready"]);
    EXPECT_TRUE(info["data"]["configured"].is_null());
    EXPECT_TRUE(info["data"]["pinsError"].get<std::string>().starts_with(text)) << info.dump();

    struct Case {
        const char* route;
        json request;
    };
    const Case cases[] = {
        {"importInspect", json{{"path", (data.path() / "a.gpkg").string()}}},
        {"importRun", json{{"path", (data.path() / "a.gpkg").string()}}},
        {"exportPackage", json{{"outputDir", data.path().string()}}},
        {"listAttachments", json::object()},
        {"runValidation", json::object()},
    };
    for (const Case& c : cases) {
        const json reply = call(c.route, c.request);
        EXPECT_EQ("E_PROJECT_UNREADABLE", reply["error"]["code"]) << c.route << " " << reply.dump();
    }
    // The working store was not opened on a guess.
    EXPECT_EQ("E_NOT_READY", call("reconcileAudit")["error"]["code"]);

    const auto kept = host.addOnObjects().get(object);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(damaged, kept->content) << "nothing was written over the object";
    // English too.
    Limba::Seteaza(Limba::kEngleza);
    EXPECT_TRUE(call("getProjectInfo")["data"]["pinsError"].get<std::string>().starts_with(
        "The project's Quorvia data cannot be read"));
    delegate.shutdown();
}

}  // namespace
}  // namespace QV::Addon

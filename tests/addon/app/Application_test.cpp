#include "addon/app/Application.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "AppFixture.hpp"
#include "acbridge/common/GeoRef.hpp"
#include "acbridge/common/detail/MainThreadExecutorImpl.hpp"
#include "addon/features/FeatureService.hpp"
#include "addon/features/ProjectFollowUp.hpp"
#include "addon/features/SyncCoordinator.hpp"
#include "addon/features/ValidationService.hpp"
#include "addon/net/Autentificare.hpp"
#include "addon/net/PlanuriClient.hpp"
#include "addon/svc/ProjectService.hpp"
#include "addon/ui/JsBridgeRouter.hpp"
#include "core/UserData.hpp"
#include "store/ProjectRecords.hpp"
#include "import/CoordTransformer.hpp"
#include "import/ProjSearchPath.hpp"
#include "support/CrossCheck.hpp"

// GDAL's C functions (linked through qv_import); its headers are not on the tests' include path.
extern "C" char** OSRGetPROJSearchPaths(void);
extern "C" void CSLDestroy(char** list);

namespace QV::Addon {
namespace {

namespace fs = std::filesystem;

using ApplicationTest = AppTest::AppFixture;

std::vector<std::string> gdalProjPaths() {
    std::vector<std::string> out;
    char** list = OSRGetPROJSearchPaths();
    for (char** p = list; p && *p; ++p) out.emplace_back(*p);
    CSLDestroy(list);
    return out;
}

fs::path systemProjData() {
    for (const char* var : {"PROJ_DATA", "PROJ_LIB"})
        if (const char* v = std::getenv(var); v && fs::exists(fs::path(v) / "proj.db")) return v;
    if (fs::exists("/usr/share/proj/proj.db")) return "/usr/share/proj";
    return {};
}

bool transformsBucharest() {
    Core::Geom::CoordTransformer t;
    Core::Geom::Geometry g = Core::Geom::Geometry::fromPoint({26.1, 44.43});
    return t.transform(g, "EPSG:4326", "EPSG:3844").has_value();
}

TEST_F(ApplicationTest, buildsOnTheStandInWithDefaultEndpointsAndTearsDown) {
    auto app = std::make_unique<Application>(runtime.services());
    EXPECT_EQ(EndpointConfigImplicit(), app->endpoints());
    EXPECT_FALSE(app->project().hasProjectObject());
    auto pins = app->project().loadPins();
    EXPECT_TRUE(pins.has_value());
    AppTest::RecordingPane pane;
    app->router().mount(pane);
    EXPECT_EQ(146u, pane.endpoints.size()) << "the router's routes, without the inventory's";
    app.reset();
    // A second application in the same runtime starts afresh.
    Application again(runtime.services());
    EXPECT_FALSE(again.project().hasProjectObject());
}

TEST_F(ApplicationTest, theRouterGetsTheHostsTransportAndProviderElseTheNullProvider) {
    {
        Application app(runtime.services());
        const Ui::JsBridgeRouter::Intrari& in = app.router().intrari();
        EXPECT_EQ(runtime.services().httpClient, in.http);
        EXPECT_EQ(runtime.services().tokens, in.tokens);
        EXPECT_EQ(in.gisApiBase, in.planuriBase) << "plans live on the GIS service by default";
        EXPECT_NE(nullptr, app.router().identityClient());
    }
    AcBridge::HostServices fara = runtime.services();
    fara.tokens = nullptr;
    Application app(fara);
    Core::GisApi::ITokenProvider* dat = app.router().intrari().tokens;
    ASSERT_NE(nullptr, dat);
    EXPECT_EQ("", dat->accessToken());
    EXPECT_EQ(Core::GisApi::NullTokenProvider::kMesaj, dat->unavailableReason());
    EXPECT_EQ(nullptr, app.router().plansClient()) << "nobody signed in";
}

TEST_F(ApplicationTest, ownChangesReachTheSyncCoordinatorStampedWithTheHostClock) {
    host.test().clock().setManual(5'000'000'000, 0);
    Application app(runtime.services());
    AcBridge::AcGuid element;
    element.bytes[0] = 0x42;
    app.markChanged(element, AcBridge::ElementEventCause::PropertyValueChanged);
    EXPECT_EQ((std::vector<std::string>{AcBridge::TextDinGuid(element)}), app.sync().ownChangeList());
    EXPECT_EQ(1u, app.sync().stats().ownChanges);
    EXPECT_EQ(1u, app.sync().stats().flushesPosted);

    // The hook before a full validation run flushes the own changes at once.
    app.validation().runBeforeFullRun();
    EXPECT_EQ(1u, app.sync().stats().flushesRun);
}

// A zone with an identity on "QV · ZFPropusa", made through the stand-in's own undo step.
Host::Guid zoneWithIdentity(Host::Host& host, const Core::Uuid& feature) {
    Host::Attribute layer;
    layer.type = Host::AttributeType::Layer;
    layer.name = "QV · ZFPropusa";
    layer.body = Host::defaultAttributeBody(Host::AttributeType::Layer);
    auto e = *host.elements().defaults(Host::ElementType::Zone);
    Core::UserData identity;
    identity.featureUuid = feature;
    identity.schemaLayerId = "ZFPropusa";
    e.userData = Host::UserData{1, 0x5757, 0, Core::UserDataCodec::encode(identity)};
    Host::Guid made;
    EXPECT_EQ(Host::kOk, host.undo().run("test", [&] {
        if (auto c = host.attributes().create(layer)) return c;
        e.layer = layer.index;
        std::get<Host::ZoneData>(e.body).outline = Host::Outline::fromRings({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
        auto r = host.elements().create(e);
        if (!r) return r.error();
        made = *r;
        return Host::kOk;
    }));
    return made;
}

TEST_F(ApplicationTest, aFlushThatWritesRowsNoticesTheValidationService) {
    Application app(runtime.services());
    const Host::Guid made = zoneWithIdentity(host, Core::Uuid::random());
    app.markChanged(AcBridge::AcGuid{made.bytes}, AcBridge::ElementEventCause::Created);
    EXPECT_FALSE(app.validation().lastChange().has_value());
    app.validation().runBeforeFullRun();
    EXPECT_EQ(1u, app.sync().stats().rowsInserted);
    EXPECT_TRUE(app.validation().lastChange().has_value());
    EXPECT_TRUE(app.validation().resultStale());
}

TEST_F(ApplicationTest, theFeatureServiceReportsItsChangesToTheSyncCoordinator) {
    Application app(runtime.services());
    const Core::Uuid feature = Core::Uuid::random();
    const Host::Guid made = zoneWithIdentity(host, feature);
    ASSERT_TRUE(app.features().setZoneCode(feature, "L1a").has_value());
    EXPECT_EQ((std::vector<std::string>{AcBridge::TextDinGuid(AcBridge::AcGuid{made.bytes})}),
              app.sync().ownChangeList());
    app.validation().runBeforeFullRun();
    EXPECT_EQ(1u, app.sync().stats().rowsInserted);
}

// The follow-up: before every full validation run; after a project was opened (the coordinator
// posts the event once it reset itself), with the stores opened and the store repaired; after a
// flush that followed an undo, and only then.
TEST_F(ApplicationTest, theFollowUpRunsBeforeFullRunsAfterAnOpenAndAfterAnUndo) {
    host.test().clock().setManual(5'000'000'000, 1'765'000'000'000);
    // As the add-on's entry does: the host's wake-up drains the add-on's main-thread queue.
    ASSERT_EQ(Host::kOk, host.loop().installWakeHandler(std::string(AcBridge::detail::kWakeService),
                                                        AcBridge::detail::kWakeVersion, [this](std::int32_t) {
                                                            runtime.executor().drain();
                                                            return Host::kOk;
                                                        }));
    Application app(runtime.services());
    ASSERT_TRUE(app.sync().startObservers(*runtime.services().observers).has_value());
    app.validation().runBeforeFullRun();
    EXPECT_EQ("verificare", app.followUp().lastRunLog()["ev"]);
    EXPECT_EQ("proiect neconfigurat", app.followUp().lastRunLog()["sarit"]);

    ASSERT_TRUE(app.project().savePins(Core::Model::ProjectPins{}).has_value());
    const Core::Uuid feature = Core::Uuid::random();
    const Host::Guid made = zoneWithIdentity(host, feature);
    app.sync().onProjectEvent(AcBridge::ProjectEvent::Opened);
    EXPECT_EQ(1u, app.followUp().runCount()) << "posted, not run at once";
    host.loop().runPending(50);
    EXPECT_EQ(2u, app.followUp().runCount());
    const auto opened = app.followUp().lastRunLog();
    EXPECT_EQ("Open", opened["ev"]);
    ASSERT_TRUE(opened.contains("reconcile")) << opened.dump();
    EXPECT_EQ(1, opened["reconcile"]["requeued"]);
    EXPECT_FALSE(opened.contains("erori")) << opened.dump();
    EXPECT_EQ(1u, app.sync().stats().rowsInserted);
    EXPECT_EQ(1u, app.sync().stats().rowsInserted);

    // An own change flushed: no follow-up. An undo flushed: the regulation features are rebuilt.
    app.markChanged(AcBridge::AcGuid{made.bytes}, AcBridge::ElementEventCause::Changed);
    for (int i = 0; i < 3; ++i) {
        host.test().clock().advance(200'000'000);
        host.loop().runPending(50);
    }
    EXPECT_EQ(2u, app.followUp().runCount());
    ASSERT_EQ(Host::kOk, host.undo().undo());
    for (int i = 0; i < 3; ++i) {
        host.test().clock().advance(200'000'000);
        host.loop().runPending(50);
    }
    EXPECT_EQ(3u, app.followUp().runCount());
    EXPECT_EQ("anulare", app.followUp().lastRunLog()["ev"]);
    app.sync().stopObservers();
}

TEST_F(ApplicationTest, readsTheEndpointVariablesOnceWhenBuilt) {
    ::QV::Test::ScopedEnv lint("QUORVIA__RAC_LINT_ENDPOINT", "");
    ::QV::Test::ScopedEnv token("QUORVIA__RAC_FEEDBACK_TOKEN", "");
    ::QV::Test::ScopedEnv tipologie("QUORVIA__RAC_TIPOLOGIE_ENDPOINT", "https://rac.example/tip");
    Application app(runtime.services());
    EndpointConfig expected = EndpointConfigImplicit();
    expected.tipologie = "https://rac.example/tip";
    EXPECT_EQ(expected, app.endpoints());

    ::QV::Test::ScopedEnv later("QUORVIA__RAC_LINT_ENDPOINT", "https://rac.example/lint");
    ::QV::Test::ScopedEnv laterToken("QUORVIA__RAC_FEEDBACK_TOKEN", "abc");
    EXPECT_EQ(expected, app.endpoints());
}

TEST_F(ApplicationTest, theGeoReferenceGetsAReprojectionThatAgreesWithCs2cs) {
    QV_NEEDS(::QV::Test::missingProgram("cs2cs"));
    std::string out;
    ASSERT_EQ(0, ::QV::Test::runCommand("echo '350000 450100' | cs2cs -f %.9f EPSG:3844 EPSG:4326 2>/dev/null", &out));
    ASSERT_FALSE(out.empty());
    double lat = 0, lon = 0;
    std::istringstream(out) >> lat >> lon;

    Application app(runtime.services());
    ASSERT_TRUE(runtime.services().geoRef->writeGeoReference({450100, 350000, 0, "", 3844}));
    auto geo = host.project().geoLocation();
    ASSERT_TRUE(geo.has_value());
    EXPECT_NEAR(lat, geo->latitude, 1e-7);
    EXPECT_NEAR(lon, geo->longitude, 1e-7);
}

// PROJ and GDAL are pointed at the shipped "proj-data" only when it holds PROJ's database; an
// empty or missing folder would leave every later reprojection of the process failing.
TEST_F(ApplicationTest, projDataFolderBesideTheAddOnIsUsedOnlyWhenItHoldsProjDb) {
    const fs::path system = systemProjData();
    QV_NEEDS(::QV::Test::missingUnless(!system.empty(), "proj.db"));
    struct Restore {
        fs::path folder;
        ~Restore() {
            Core::Geom::setProjDataDir(folder);
            Core::Import::setGdalProjSearchPath(folder);
        }
    } restore{system};
    Core::Import::setGdalProjSearchPath(system);

    struct Case {
        const char* what;
        int layout;  // 0 no add-on path, 1 no proj-data, 2 empty proj-data, 3 proj-data with proj.db
        bool used;
    };
    const Case cases[] = {{"no add-on path", 0, false},
                          {"no proj-data beside the add-on", 1, false},
                          {"empty proj-data", 2, false},
                          {"proj-data with proj.db", 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::QV::Test::TempDir addOn;
        const fs::path projData = addOn.path() / "proj-data";
        if (c.layout >= 2) fs::create_directories(projData);
        if (c.layout == 3) fs::create_symlink(system / "proj.db", projData / "proj.db");
        if (c.layout == 0)
            host.setAddOnPath(std::nullopt);
        else
            host.setAddOnPath(addOn.path() / "libquorvia.so");

        Application app(runtime.services());
        EXPECT_EQ(c.used ? projData.string() : system.string(), gdalProjPaths().at(0));
        EXPECT_TRUE(transformsBucharest());
        Core::Geom::setProjDataDir(system);
        Core::Import::setGdalProjSearchPath(system);
    }
    host.setAddOnPath(std::nullopt);
}

}  // namespace
}  // namespace QV::Addon

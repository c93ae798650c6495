#include "acbridge/common/AcHostView3D.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "acbridge/common/AcHostImpl.hpp"
#include "acbridge/common/HostErrors.hpp"
#include "api/Host.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

using namespace QV;
using AcBridge::IAcHost;
using AcBridge::detail::AcHostImpl;
using Core::ErrorCode;

namespace {

class View3DHostTest : public ::testing::Test {
protected:
    Host::Host host;
    AcHostImpl impl{host};
    QV::Test::TempDir dir;

    void SetUp() override { host.test().clearCalls(); }

    std::filesystem::path file(const char* name) const { return dir.path() / name; }

    // Cross-check with `file`, which reads the picture's header itself ("3840 x 2160"). Without
    // `file` only this check stops: the test goes on after it.
    static void expectFileSays(const std::filesystem::path& p, const std::string& words) {
        QV_NEEDS(::QV::Test::missingProgram("file"));
        std::string out;
        ASSERT_EQ(0, QV::Test::runCommand("file -b '" + p.string() + "'", &out)) << out;
        EXPECT_NE(std::string::npos, out.find(words)) << out;
    }

    void setWindow(std::int16_t w, std::int16_t h) {
        Host::Window3D win = host.view3D().window();
        win.width = w;
        win.height = h;
        win.scaled = {1, 2, 3, 4};
        ASSERT_EQ(Host::kOk, host.view3D().setWindow(win));
        host.test().clearCalls();
    }

    Host::Guid create(Host::Element e) {
        Host::Guid g;
        EXPECT_TRUE(impl.runUndoable("t", [&]() -> Core::Status {
            auto r = host.elements().create(e);
            if (!r) return Core::fail(AcBridge::ErrorFromAcapi(r.error(), "test"));
            g = *r;
            return {};
        }));
        return g;
    }

    Host::Guid mesh(std::int16_t ridges, double x = 0) {
        auto e = *host.elements().defaults(Host::ElementType::Mesh);
        auto& m = std::get<Host::MeshData>(e.body);
        m.outline = Host::Outline::fromRings({{{x, 0}, {x + 10, 0}, {x + 10, 10}, {x, 10}}});
        m.ridges = ridges;
        return create(e);
    }

    std::int16_t ridgesOf(const Host::Guid& g) { return std::get<Host::MeshData>(host.elements().get(g)->body).ridges; }

    // A zone whose outline has `n` vertices: its 3D body has n + 2 polygons.
    Host::Guid zoneWithVertices(int n) {
        std::vector<Host::Coord> ring;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * std::numbers::pi * i / n;
            ring.push_back({50 * std::cos(a), 50 * std::sin(a)});
        }
        auto e = *host.elements().defaults(Host::ElementType::Zone);
        std::get<Host::ZoneData>(e.body).outline = Host::Outline::fromRings({ring});
        return create(e);
    }

    std::int32_t surface(const std::string& name) {
        Host::Attribute a;
        a.type = Host::AttributeType::Surface;
        a.name = name;
        a.body = Host::defaultAttributeBody(Host::AttributeType::Surface);
        EXPECT_TRUE(impl.runUndoable("s", [&]() -> Core::Status {
            if (auto c = host.attributes().create(a)) return Core::fail(AcBridge::ErrorFromAcapi(c, "test"));
            return {};
        }));
        return a.index;
    }
};

// ---- pictures of the 3D window ----

TEST_F(View3DHostTest, pngWiderThanTheWindowIsTakenAtTheWantedSizeAndTheWindowComesBack) {
    setWindow(1920, 1080);
    const Host::Window3D before = host.view3D().window();
    const auto png = file("wide.png");
    auto size = impl.salveazaFereastra3DPng(png.wstring(), 3840);
    ASSERT_TRUE(size.has_value()) << size.error().message;
    EXPECT_EQ((IAcHost::Marime3D{3840, 2160}), *size);
    expectFileSays(png, "3840 x 2160");

    // The picture was taken at 3840 × 2160 with the scaled settings doubled, then the window set back.
    const Host::Window3D after = host.view3D().window();
    EXPECT_EQ(1920, after.width);
    EXPECT_EQ(1080, after.height);
    EXPECT_EQ(before.scaled, after.scaled);
    EXPECT_EQ(1, after.leading);
    EXPECT_EQ(1, after.flag);
    std::vector<std::string> sizesSet;
    for (const auto& c : host.test().calls())
        if (c.op == "view3D.setWindow") sizesSet.push_back(c.detail);
    EXPECT_EQ((std::vector<std::string>{"3840x2160", "1920x1080"}), sizesSet);
    // The floor plan that was current is current again.
    EXPECT_EQ(Host::WindowKind::FloorPlan, host.view3D().currentWindow());
}

TEST_F(View3DHostTest, pngNarrowerThanTheWindowIsTakenAtTheWindowSize) {
    setWindow(640, 360);
    const auto png = file("narrow.png");
    auto size = impl.salveazaFereastra3DPng(png.wstring(), 100);
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ((IAcHost::Marime3D{640, 360}), *size);
    EXPECT_EQ(0u, host.test().count("view3D.setWindow"));
    expectFileSays(png, "640 x 360");
}

TEST_F(View3DHostTest, pngFailuresPutTheWindowBack) {
    struct Case {
        const char* op;
        int nth;
        const char* where;
        std::size_t windowWrites;
    } cases[] = {
        // A refused resize answers at once: nothing to put back.
        {"view3D.setWindow", 1, "AcHostImpl::salveazaFereastra3DPng/redimensionare", 1},
        // A failed switch to the 3D window puts the settings back first.
        {"view3D.switchWindow", 1, "AcHostImpl::salveazaFereastra3DPng/fereastra3D", 2},
        {"view3D.saveImage", 1, "AcHostImpl::salveazaFereastra3DPng/salvare", 2},
    };
    for (const auto& c : cases) {
        setWindow(800, 600);
        host.test().clearCalls();
        host.test().failNth(c.op, c.nth, Host::kErrGeneral);
        auto size = impl.salveazaFereastra3DPng(file("f.png").wstring(), 1600);
        ASSERT_FALSE(size.has_value()) << c.op;
        EXPECT_EQ(ErrorCode::HostApi, size.error().code) << c.op;
        EXPECT_EQ(c.where, size.error().where);
        EXPECT_EQ(c.windowWrites, host.test().count("view3D.setWindow")) << c.op;
        EXPECT_EQ(800, host.view3D().window().width) << c.op;
        EXPECT_EQ(600, host.view3D().window().height) << c.op;
        EXPECT_FALSE(std::filesystem::exists(file("f.png"))) << c.op;
        host.test().clearFaults();
    }
}

TEST_F(View3DHostTest, pngWiderThanTheHostAllowsAsksForAtMost32000) {
    setWindow(1600, 900);
    // The save is refused so that no 32000-pixel picture is drawn; the resize already happened.
    host.test().failNth("view3D.saveImage", 1, Host::kErrGeneral);
    auto size = impl.salveazaFereastra3DPng(file("huge.png").wstring(), 40000);
    ASSERT_FALSE(size.has_value());
    std::vector<std::string> sizesSet;
    for (const auto& c : host.test().calls())
        if (c.op == "view3D.setWindow" && c.answer == Host::kOk) sizesSet.push_back(c.detail);
    // Width and height are held separately: the height follows the asked width.
    EXPECT_EQ((std::vector<std::string>{"32000x22500", "1600x900"}), sizesSet);
}

TEST_F(View3DHostTest, liveCaptureFollowsTheCurrentWindowAndTheOnlyIn3DFlag) {
    setWindow(320, 200);
    struct Case {
        Host::WindowKind current;
        bool jpeg, only3D;
        IAcHost::CapturaLive expected;
        const char* fileWord;   // what `file` calls the picture; nullptr: no file
    } cases[] = {
        {Host::WindowKind::FloorPlan, false, true, {0, 0, false}, nullptr},
        {Host::WindowKind::FloorPlan, false, false, {320, 200, false}, "PNG"},
        {Host::WindowKind::Model3D, true, true, {320, 200, true}, "JPEG"},
    };
    int n = 0;
    for (const auto& c : cases) {
        ASSERT_EQ(Host::kOk, host.view3D().switchWindow(c.current));
        const auto out = file(("live" + std::to_string(n++) + ".img").c_str());
        auto r = impl.capturaLive3D(out.wstring(), c.jpeg, c.only3D);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(c.expected, *r);
        EXPECT_EQ(c.fileWord != nullptr, std::filesystem::exists(out));
        if (c.fileWord) expectFileSays(out, c.fileWord);
        EXPECT_EQ(c.current, host.view3D().currentWindow());   // never switched
    }
    host.test().failNth("view3D.saveImage", 1, Host::kErrGeneral);
    auto failed = impl.capturaLive3D(file("x.png").wstring(), false, false);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ("AcHostImpl::capturaLive3D/salvare", failed.error().where);
}

// ---- camera, sun and projection ----

TEST_F(View3DHostTest, cameraWrittenIsTheCameraReadBack) {
    Core::Randare::Camera c;
    c.perspectiva = true;
    c.pozitie = {10, 20, 5};
    c.tinta = {13, 24, 1};
    c.fov = 45;
    c.ruliu = 0.1;
    ASSERT_TRUE(impl.scrieCamera3D(c).has_value());
    auto back = impl.citesteVedere3D();
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(back->perspectiva);
    EXPECT_EQ(c.pozitie, back->pozitie);
    EXPECT_EQ(c.tinta, back->tinta);
    EXPECT_NEAR(45, back->fov, 1e-9);
    EXPECT_DOUBLE_EQ(0.1, back->ruliu);
    // Azimuth and distance follow from camera and target, whatever the record said.
    EXPECT_NEAR(Core::Randare::AzimutIntre(c.pozitie, c.tinta), back->azimut, 1e-9);
    EXPECT_NEAR(5, back->distanta, 1e-12);
    EXPECT_EQ(-1, back->proiectie);

    // A view cone of 0 leaves the one the window has.
    Core::Randare::Camera noCone = c;
    noCone.fov = 0;
    noCone.pozitie = {0, 0, 2};
    ASSERT_TRUE(impl.scrieCamera3D(noCone).has_value());
    EXPECT_NEAR(45, impl.citesteVedere3D()->fov, 1e-9);
}

TEST_F(View3DHostTest, parallelCamerasAreRefusedAndAParallelWindowIsSwitchedFirst) {
    Core::Randare::Camera parallel;
    parallel.perspectiva = false;
    auto refused = impl.scrieCamera3D(parallel);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(ErrorCode::Invalid, refused.error().code);
    EXPECT_EQ("se scrie doar camera perspectivei; proiectia paralela cere o matrice", refused.error().message);
    EXPECT_EQ("AcHostImpl::scrieCamera3D", refused.error().where);
    EXPECT_FALSE(refused.error().nativeCode.has_value());
    EXPECT_EQ(0u, host.test().count("view3D.setCamera"));

    Core::Randare::Camera persp;
    persp.pozitie = {5, 5, 5};
    ASSERT_TRUE(impl.proiectie3D(false).has_value());
    host.view3D().setStayParallel(true);
    auto stayed = impl.scrieCamera3D(persp);
    ASSERT_FALSE(stayed.has_value());
    EXPECT_EQ(ErrorCode::Invalid, stayed.error().code);
    EXPECT_EQ("Archicad a raspuns fara eroare, dar fereastra 3D a ramas pe proiectie paralela", stayed.error().message);
    EXPECT_EQ("AcHostImpl::scrieCamera3D", stayed.error().where);

    host.view3D().setStayParallel(false);
    ASSERT_TRUE(impl.scrieCamera3D(persp).has_value());
    EXPECT_TRUE(host.view3D().camera().perspective);
    EXPECT_EQ((Host::Coord3{5, 5, 5}), host.view3D().camera().position);
}

TEST_F(View3DHostTest, parallelViewReadsProjectionAndMatrixOnly) {
    Host::Camera3D cam = host.view3D().camera();
    cam.perspective = false;
    cam.parallelMode = 3;
    for (int i = 0; i < 12; ++i) cam.parallelTransform[static_cast<std::size_t>(i)] = i + 0.5;
    ASSERT_EQ(Host::kOk, host.view3D().setCamera(cam, true));
    auto c = impl.citesteVedere3D();
    ASSERT_TRUE(c.has_value());
    EXPECT_FALSE(c->perspectiva);
    EXPECT_EQ(3, c->proiectie);
    EXPECT_EQ(cam.parallelTransform, c->matrice);
    EXPECT_EQ(Core::Randare::Punct3{}, c->pozitie);
    EXPECT_EQ(Core::Randare::Punct3{}, c->tinta);
    EXPECT_EQ(0, c->fov);
    EXPECT_EQ(0, c->ruliu);
    EXPECT_EQ(0, c->distanta);
}

TEST_F(View3DHostTest, sunWrittenIsTheSunReadBack) {
    ASSERT_TRUE(impl.scrieSoare3D({120, 35}).has_value());
    auto c = impl.citesteVedere3D();
    EXPECT_NEAR(120, c->soare.azimut, 1e-9);
    EXPECT_NEAR(35, c->soare.altitudine, 1e-9);
    auto refused = impl.scrieSoare3D({0, 100});   // the host refuses an altitude past the zenith
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(ErrorCode::HostApi, refused.error().code);
    EXPECT_EQ("AcHostImpl::scrieSoare3D/scriere", refused.error().where);
}

TEST_F(View3DHostTest, projectionChangesOnlyWhenItDiffers) {
    ASSERT_TRUE(impl.proiectie3D(true).has_value());
    EXPECT_EQ(0u, host.test().count("view3D.setCamera"));
    const Host::Coord3 eye = host.view3D().camera().position;
    ASSERT_TRUE(impl.proiectie3D(false).has_value());
    EXPECT_FALSE(host.view3D().camera().perspective);
    EXPECT_EQ(eye, host.view3D().camera().position);
    host.test().failNth("view3D.setCamera", 1, Host::kErrGeneral);
    auto failed = impl.proiectie3D(true);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ("AcHostImpl::proiectie3D", failed.error().where);
}

// ---- the 3D window ----

TEST_F(View3DHostTest, bringingThe3DWindowMakesItsModelCurrent) {
    ASSERT_EQ(Host::WindowKind::FloorPlan, host.view3D().currentWindow());
    ASSERT_TRUE(impl.aduFereastra3D().has_value());
    EXPECT_EQ(Host::WindowKind::Model3D, host.view3D().currentWindow());
    EXPECT_EQ(Host::DatabaseKind::Model3D, host.navigator().currentDatabase()->kind);
    host.test().clearCalls();
    ASSERT_TRUE(impl.aduFereastra3D().has_value());   // already there: no switch at all
    EXPECT_EQ(0u, host.test().count("view3D.switchWindow"));
    EXPECT_EQ(0u, host.test().count("navigator.switchDatabase"));
}

TEST_F(View3DHostTest, regenerateSwitchesToThe3DWindowAndRebuildsOnlyWhenAsked) {
    struct Case {
        Host::WindowKind current;
        bool rebuild;
        IAcHost::Regenerare expected;
        std::size_t rebuilds;
    } cases[] = {
        {Host::WindowKind::FloorPlan, true, {true, true}, 1},
        {Host::WindowKind::Model3D, true, {false, true}, 1},
        {Host::WindowKind::FloorPlan, false, {true, false}, 0},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Host::kOk, host.view3D().switchWindow(c.current));
        const std::size_t before = host.view3D().rebuildCount();
        auto r = impl.regenereaza3D(c.rebuild, true);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(c.expected, *r);
        EXPECT_EQ(c.rebuilds, host.view3D().rebuildCount() - before);
        EXPECT_EQ(Host::WindowKind::Model3D, host.view3D().currentWindow());
    }
    host.test().failNth("view3D.rebuild", 1, Host::kErrGeneral);
    auto failed = impl.regenereaza3D(true, false);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ("AcHostImpl::regenereaza3D/rebuild", failed.error().where);
}

// ---- terrain ridges ----

TEST_F(View3DHostTest, ridgesSetThenRestoredBringBackEveryFormerValue) {
    const Host::Guid a = mesh(0, 0), b = mesh(2, 20), c = mesh(1, 40);
    Core::Result<IAcHost::RezultatRidges> set;
    ASSERT_TRUE(impl.runUndoable("ridges", [&]() -> Core::Status {
        set = impl.puneRidgesTeren(1);
        if (!set) return Core::fail(set.error());
        return {};
    }));
    EXPECT_EQ(3, set->meshuri);
    // b already had the wanted value 2: neither changed nor listed.
    ASSERT_EQ(2u, set->schimbate.size());
    EXPECT_EQ(a.bytes, set->schimbate[0].guid.bytes);
    EXPECT_EQ(0, set->schimbate[0].valoare);
    EXPECT_EQ(c.bytes, set->schimbate[1].guid.bytes);
    EXPECT_EQ(1, set->schimbate[1].valoare);
    EXPECT_EQ(2, ridgesOf(a));
    EXPECT_EQ(2, ridgesOf(c));

    ASSERT_TRUE(impl.runUndoable("restore", [&] { return impl.restaureazaRidgesTeren(set->schimbate); }));
    EXPECT_EQ(0, ridgesOf(a));
    EXPECT_EQ(2, ridgesOf(b));
    EXPECT_EQ(1, ridgesOf(c));

    // Any mode but 1 asks for 1; repeating it changes nothing more.
    ASSERT_TRUE(impl.runUndoable("again", [&]() -> Core::Status {
        auto first = impl.puneRidgesTeren(0);
        EXPECT_EQ(2u, first->schimbate.size());
        auto second = impl.puneRidgesTeren(0);
        EXPECT_TRUE(second->schimbate.empty());
        return {};
    }));
}

TEST_F(View3DHostTest, ridgeFailuresNameTheirMesh) {
    const Host::Guid a = mesh(0, 0), b = mesh(0, 20);
    ASSERT_TRUE(impl.runUndoable("t", [&]() -> Core::Status {
        host.test().failNth("elements.change", 2, Host::kErrGeneral);
        auto r = impl.puneRidgesTeren(1);
        EXPECT_FALSE(r.has_value());
        EXPECT_EQ("AcHostImpl::puneRidgesTeren/" + b.text(), r.error().where);
        EXPECT_EQ(2, ridgesOf(a));   // changed before the failure: stays changed
        EXPECT_EQ(0, ridgesOf(b));

        // Two unknown meshes around a real one: the real one is restored, the first unknown named.
        AcBridge::AcGuid u1, u2, real;
        u1.bytes = Host::Guid::random().bytes;
        u2.bytes = Host::Guid::random().bytes;
        real.bytes = a.bytes;
        auto restored = impl.restaureazaRidgesTeren({{u1, 1}, {real, 0}, {u2, 1}});
        EXPECT_FALSE(restored.has_value());
        Host::Guid hostU1;
        hostU1.bytes = u1.bytes;
        EXPECT_EQ("AcHostImpl::restaureazaRidgesTeren/" + hostU1.text(), restored.error().where);
        EXPECT_EQ(ErrorCode::HostApi, restored.error().code);
        EXPECT_EQ(0, ridgesOf(a));
        EXPECT_TRUE(impl.restaureazaRidgesTeren({}).has_value());
        return {};
    }));
}

TEST_F(View3DHostTest, ridgesOfAnElementThatIsNotAMeshAreRefused) {
    auto e = *host.elements().defaults(Host::ElementType::Zone);
    std::get<Host::ZoneData>(e.body).outline = Host::Outline::fromRings({{{0, 0}, {5, 0}, {5, 5}, {0, 5}}});
    const Host::Guid zone = create(e);
    EXPECT_EQ(Host::kErrWrongType, AcBridge::PuneRidgesMesh(host, zone, 1));
}

// ---- what the 3D window shows ----

TEST_F(View3DHostTest, visibleElementsCarryTheirKindAndSurfaces) {
    const std::int32_t brick = surface("Caramida"), glass = surface("Sticla");
    const Host::Guid m = mesh(0);
    host.model3D().paintPolygons(m, {brick, 0, glass, brick, glass});
    // An element on a layer hidden afterwards is not shown in 3D.
    Host::Attribute layer;
    layer.type = Host::AttributeType::Layer;
    layer.name = "ascuns";
    layer.body = Host::defaultAttributeBody(Host::AttributeType::Layer);
    ASSERT_TRUE(impl.runUndoable("l", [&]() -> Core::Status {
        if (auto c = host.attributes().create(layer)) return Core::fail(AcBridge::ErrorFromAcapi(c, "test"));
        return {};
    }));
    auto e = *host.elements().defaults(Host::ElementType::Mesh);
    std::get<Host::MeshData>(e.body).outline = Host::Outline::fromRings({{{0, 0}, {1, 0}, {1, 1}}});
    e.layer = layer.index;
    create(e);
    layer.flags = Host::kLayerHidden;
    ASSERT_TRUE(impl.runUndoable("h", [&]() -> Core::Status {
        if (auto c = host.attributes().modify(layer)) return Core::fail(AcBridge::ErrorFromAcapi(c, "test"));
        return {};
    }));

    auto list = impl.elementeVizibile3D();
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(1u, list->size());
    EXPECT_EQ(m.text(), (*list)[0].guid);
    EXPECT_EQ("teren", (*list)[0].tip);
    EXPECT_EQ((std::vector<std::string>{"Caramida", "Sticla"}), (*list)[0].suprafete);
    EXPECT_FALSE((*list)[0].suprafeteTrunchiate);

    host.test().failNth("elements.list", 1, Host::kErrGeneral);
    auto failed = impl.elementeVizibile3D();
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ("AcHostImpl::elementeVizibile3D", failed.error().where);
}

TEST_F(View3DHostTest, surfacesStopAfter2000Polygons) {
    const std::int32_t first = surface("Primul"), late = surface("Tarziu");
    struct Case {
        int vertices;   // polygons = vertices + 2
        bool truncated;
        std::vector<std::string> names;
    } cases[] = {
        {1998, false, {"Primul", "Tarziu"}},   // exactly 2000: the last one is read
        {1999, true, {"Primul"}},              // 2001: the last one is never examined
    };
    for (const auto& c : cases) {
        const Host::Guid z = zoneWithVertices(c.vertices);
        std::vector<std::int32_t> paint(static_cast<std::size_t>(c.vertices + 2), first);
        paint.back() = late;
        host.model3D().paintPolygons(z, paint);
        bool truncated = false;
        EXPECT_EQ(c.names, AcBridge::SuprafeteleElementului(host, z, truncated)) << c.vertices;
        EXPECT_EQ(c.truncated, truncated) << c.vertices;
    }
}

TEST_F(View3DHostTest, kindWordsOfElementTypes) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {1, "zid"}, {2, "stalp"}, {3, "grinda"}, {4, "fereastra"}, {5, "usa"}, {6, "obiect"}, {7, "lampa"},
        {8, "planseu"}, {9, "acoperis"}, {10, "teren"}, {17, "zona"}, {37, "perete-cortina"}, {43, "cochilie"},
        {44, "luminator"}, {45, "morph"}, {47, "scara"}, {51, "balustrada"}, {11, "tip-11"}, {0, "tip-0"},
        {-4, "tip--4"}};
    for (const auto& [type, word] : cases) EXPECT_EQ(word, AcBridge::TipulElementului3D(type)) << type;
}

TEST(TextDinUniString, convertsUtf16AndReplacesLoneSurrogates) {
    EXPECT_EQ("Ștefan – 😀", AcBridge::TextDinUniString(u"Ștefan – 😀"));
    EXPECT_EQ("a\xEF\xBF\xBD" "b", AcBridge::TextDinUniString(std::u16string{u'a', char16_t(0xD800), u'b'}));
    EXPECT_EQ("\xEF\xBF\xBD", AcBridge::TextDinUniString(std::u16string{char16_t(0xDC00)}));
    EXPECT_EQ("", AcBridge::TextDinUniString(u""));
}

}  // namespace

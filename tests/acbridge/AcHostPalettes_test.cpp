#include "acbridge/common/AcHostPalettes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acbridge/common/AcHostImpl.hpp"
#include "api/Host.hpp"

using namespace QV;
using AcBridge::IAcHost;
using AcBridge::detail::AcHostImpl;
using Core::ErrorCode;

namespace {

class PalettesHostTest : public ::testing::Test {
protected:
    Host::Host host;
    AcHostImpl impl{host};
    std::vector<std::string> seen;

    void SetUp() override {
        auto& f = AcBridge::Ferestre();
        f.paletaOpenAt = [this](std::string_view r) { seen.push_back("palette " + std::string(r)); };
        f.toolbarOpen = [this] { seen.push_back("toolbar"); };
        f.toolbarSetStatus = [this](std::uint8_t s) { seen.push_back("status " + std::to_string(s)); };
        f.toolbarSetItemsEnabled = [this](bool on) { seen.push_back(on ? "items on" : "items off"); };
        f.toolbarSetMark = [this](std::uint8_t m) { seen.push_back("mark " + std::to_string(m)); };
        f.suprafataOpenAt = [this](std::string_view r) { seen.push_back("surface " + std::string(r)); };
        f.suprafataClose = [this] { seen.push_back("surface closed"); };
        f.parcelaRun = [this] { seen.push_back("parcel"); };
        f.exportRun = [this] { seen.push_back("export"); };
        f.importDeschideCuFisier = [this](std::string_view p) { seen.push_back("import [" + std::string(p) + "]"); };
        host.test().clearCalls();
    }
    void TearDown() override { AcBridge::Ferestre() = {}; }
};

TEST_F(PalettesHostTest, windowOperationsReachTheirWindows) {
    impl.openPalette("#/zonare");
    impl.toggleToolbar();
    impl.setToolbarMark(2);
    impl.openSurfacePalette("#/traseu3d");
    impl.hideSurfacePalette();
    impl.openParcelDialog();
    impl.openExportDialog();
    impl.openImportDialog();
    EXPECT_EQ((std::vector<std::string>{"palette #/zonare", "toolbar", "mark 2", "surface #/traseu3d", "surface closed",
                                        "parcel", "export", "import []"}),
              seen);
}

TEST_F(PalettesHostTest, toolbarStateMapsToItsStatusAndStateZeroTouchesOnlyTheItems) {
    struct Case {
        std::uint8_t state;
        bool enabled;
        std::vector<std::string> expected;
    } cases[] = {
        {0, true, {"items on"}},
        {1, false, {"status 0", "items off"}},
        {2, true, {"status 1", "items on"}},
        {3, true, {"status 2", "items on"}},
        {9, false, {"status 0", "items off"}},
    };
    for (const auto& c : cases) {
        seen.clear();
        impl.setToolbarStatus(c.state, c.enabled);
        EXPECT_EQ(c.expected, seen) << int(c.state);
    }
}

TEST_F(PalettesHostTest, windowsNobodyRegisteredDoNothing) {
    AcBridge::Ferestre() = {};
    impl.openPalette("#/x");
    impl.setToolbarStatus(2, true);
    impl.openImportDialog();
    EXPECT_TRUE(seen.empty());
}

// ---- 3D framing ----

TEST_F(PalettesHostTest, framingGoesBackToTheFormerWindowExceptInMode3) {
    struct Case {
        std::int32_t mode;
        Host::WindowKind after;
        bool perspectiveAfter;
        const char* command;    // the one framing call of the mode
    } cases[] = {
        {0, Host::WindowKind::FloorPlan, false, "view3D.fit"},
        {3, Host::WindowKind::Model3D, false, "view3D.fit"},
        {1, Host::WindowKind::FloorPlan, true, "view3D.fit"},
        {2, Host::WindowKind::FloorPlan, true, "view3D.zoomToFit"},
    };
    for (const auto& c : cases) {
        Host::Host h;
        AcHostImpl hostImpl{h};
        ASSERT_EQ(Host::WindowKind::FloorPlan, h.view3D().currentWindow());
        ASSERT_TRUE(hostImpl.frame3D(c.mode).has_value()) << c.mode;
        EXPECT_EQ(c.after, h.view3D().currentWindow()) << c.mode;
        EXPECT_EQ(c.perspectiveAfter, h.view3D().camera().perspective) << c.mode;
        EXPECT_EQ(1u, h.test().count(c.command)) << c.mode;
    }
}

TEST_F(PalettesHostTest, framingFailuresNameTheirStep) {
    host.test().failNth("view3D.fit", 1, Host::kErrGeneral);
    auto fit = impl.frame3D(0);
    ASSERT_FALSE(fit.has_value());
    EXPECT_EQ("AcHostImpl::frame3D", fit.error().where);
    EXPECT_EQ(ErrorCode::HostApi, fit.error().code);

    ASSERT_EQ(Host::kOk, host.view3D().switchWindow(Host::WindowKind::FloorPlan));
    host.test().failNth("view3D.switchWindow", 2, Host::kErrGeneral);   // the way back
    auto back = impl.frame3D(0);
    ASSERT_FALSE(back.has_value());
    EXPECT_EQ("AcHostImpl::frame3D/inapoi", back.error().where);

    // A refused projection change is not a failure of the framing.
    host.test().clearFaults();
    Host::Camera3D cam = host.view3D().camera();
    cam.perspective = true;
    ASSERT_EQ(Host::kOk, host.view3D().setCamera(cam, true));
    host.test().failNth("view3D.setCamera", 1, Host::kErrGeneral);
    EXPECT_TRUE(impl.frame3D(3).has_value());
}

// ---- library-part parameters ----

Host::LibParam param(const char* name, std::int16_t type, double number, const char* text = "",
                     const char* description = "") {
    Host::LibParam p;
    p.name = name;
    p.type = type;
    p.number = number;
    p.text = text;
    p.description = description;
    return p;
}

TEST_F(PalettesHostTest, libraryPartParametersBecomeRecordsInTheHostsOrder) {
    Host::LibraryPart part;
    part.name = "Quorvia Proba";
    part.params = {param("n", 1, 3), param("l", 2, 1.25, "", "Lungime ă"), param("t", 12, 7, "Șir"),
                   param("b", 13, 1), param("sep", 14, 0), param("ti", 15, 0), param("a", 3, 90), param("r", 4, 0.5),
                   param("pen", 11, 4)};
    ASSERT_EQ(Host::kOk, host.undo().run("part", [&] {
        auto created = host.library().create(part);
        return created ? Host::kOk : created.error();
    }));

    auto records = impl.libPartParams("Quorvia Proba");
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(9u, records->size());
    const IAcHost::ParametruPiesa expected[] = {
        {"n", 0, "", "integer", 3, "", true},     {"l", 1, "Lungime ă", "length", 1.25, "", true},
        {"t", 2, "", "string", 0, "Șir", false},  {"b", 3, "", "boolean", 1, "", true},
        {"sep", 4, "", "separator", 0, "", true}, {"ti", 5, "", "title", 0, "", true},
        {"a", 6, "", "angle", 90, "", true},      {"r", 7, "", "real", 0.5, "", true},
        {"pen", 8, "", "other", 4, "", true},
    };
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(expected[i], (*records)[i]) << i;

    auto missing = impl.libPartParams("Nu exista");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ("AcHostImpl::libPartParams/Search", missing.error().where);
    EXPECT_EQ(Host::kErrBadName, missing.error().nativeCode);

    host.test().failNth("library.get", 1, Host::kErrGeneral);
    auto unreadable = impl.libPartParams("Quorvia Proba");
    ASSERT_FALSE(unreadable.has_value());
    EXPECT_EQ("AcHostImpl::libPartParams/GetParams", unreadable.error().where);
}

TEST_F(PalettesHostTest, objectToolDefaultsGiveTheirParameters) {
    auto defaults = *host.elements().defaults(Host::ElementType::Object);
    std::get<Host::ObjectData>(defaults.body).params = {param("A", 2, 1.5), param("nume", 12, 0, "x")};
    ASSERT_EQ(Host::kOk, host.undo().run("d", [&] { return host.elements().setDefaults(defaults); }));
    auto records = impl.objectDefaultParams();
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(2u, records->size());
    EXPECT_EQ("length", (*records)[0].tip);
    EXPECT_EQ("x", (*records)[1].text);
    EXPECT_FALSE((*records)[1].numeric);

    host.test().failNth("elements.defaults", 1, Host::kErrGeneral);
    auto failed = impl.objectDefaultParams();
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ("AcHostImpl::objectDefaultParams", failed.error().where);
}

}  // namespace

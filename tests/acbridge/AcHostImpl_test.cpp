#include "acbridge/common/AcHostImpl.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "acbridge/common/FirulPrincipal.hpp"
#include "acbridge/common/HostErrors.hpp"
#include "api/Host.hpp"
#include "core/Limba.hpp"
#include "support/TestSupport.hpp"

using namespace QV;
using AcBridge::AcGuid;
using AcBridge::detail::AcHostImpl;
using Core::ErrorCode;

namespace {

class AcHostImplTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousLanguage_ = Limba::Curenta();
        Limba::Seteaza(Limba::kEngleza);
        host.test().clearCalls();
    }
    void TearDown() override { Limba::Seteaza(previousLanguage_); }

    Host::Host host;
    AcHostImpl impl{host};

    Host::Guid makeZone(double x) {
        Host::Guid g;
        EXPECT_TRUE(impl.runUndoable("zone", [&]() -> Core::Status {
            auto e = host.elements().defaults(Host::ElementType::Zone);
            if (!e) return Core::fail(AcBridge::ErrorFromAcapi(e.error(), "test"));
            std::get<Host::ZoneData>(e->body).outline =
                Host::Outline::fromRings({{{x, 0}, {x + 5, 0}, {x + 5, 5}, {x, 5}}});
            auto r = host.elements().create(*e);
            if (!r) return Core::fail(AcBridge::ErrorFromAcapi(r.error(), "test"));
            g = *r;
            return {};
        }));
        return g;
    }

    static AcGuid toAc(const Host::Guid& g) {
        AcGuid a;
        a.bytes = g.bytes;
        return a;
    }

private:
    int previousLanguage_ = 0;
};

TEST_F(AcHostImplTest, hostInfoIsCopiedFromTheHost) {
    const auto info = impl.hostInfo();
    const auto hostInfo = host.info();
    EXPECT_EQ(info.mainVersion, hostInfo.mainVersion);
    EXPECT_EQ(info.buildNumber, hostInfo.buildNumber);
    EXPECT_EQ(info.hostText, hostInfo.text);
    EXPECT_TRUE(impl.mdidRegistered());
}

TEST_F(AcHostImplTest, addOnPathIsEmptyUntilTheHostKnowsIt) {
    EXPECT_TRUE(impl.addOnPath().empty());
    host.setAddOnPath(std::filesystem::path(u8"/opt/addons/Quorvia ș.apx"));
    EXPECT_EQ(impl.addOnPath(), L"/opt/addons/Quorvia \u0219.apx");
}

// --- undo steps ---

TEST_F(AcHostImplTest, nestedRunUndoableOpensOneHostStepAndPassesInnerResults) {
    Core::Status inner2, inner1;
    auto outer = impl.runUndoable("outer", [&]() -> Core::Status {
        EXPECT_EQ(AcHostImpl::undoDepth(), 1);
        inner1 = impl.runUndoable("inner1", [&]() -> Core::Status {
            EXPECT_EQ(AcHostImpl::undoDepth(), 1);
            inner2 = impl.runUndoable("inner2", [&]() -> Core::Status {
                return Core::fail(ErrorCode::NotFound, "deep", "Deep::call");
            });
            return {};
        });
        return {};
    });
    EXPECT_TRUE(outer.has_value());
    EXPECT_TRUE(inner1.has_value());
    ASSERT_FALSE(inner2.has_value());
    EXPECT_EQ(inner2.error().message, "deep");
    EXPECT_EQ(host.test().count("undo.run"), 1u);
    EXPECT_EQ(AcHostImpl::undoDepth(), 0);
}

TEST_F(AcHostImplTest, bodyErrorReachesCallerUnchangedAndHostSeesGeneralError) {
    auto r = impl.runUndoable("failing", [] { return Core::Status(Core::fail(ErrorCode::Parse, "x", "Body::run")); });
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().code, ErrorCode::Parse);
    EXPECT_EQ(r.error().message, "x");
    EXPECT_EQ(r.error().where, "Body::run");
    EXPECT_FALSE(r.error().nativeCode.has_value());
    ASSERT_FALSE(host.undo().history().empty());
    EXPECT_EQ(host.undo().history().back().answer, Host::kErrGeneral);
}

TEST_F(AcHostImplTest, bodyThatThrowsLeavesDepthAtZero) {
    EXPECT_THROW((void)impl.runUndoable("throws", []() -> Core::Status { throw std::runtime_error("boom"); }),
                 std::runtime_error);
    EXPECT_EQ(AcHostImpl::undoDepth(), 0);
}

TEST_F(AcHostImplTest, hostRefusingTheStepIsMappedWithContext) {
    host.test().failNth("undo.run", 1, Host::kErrNoAccessRight);
    bool ran = false;
    auto r = impl.runUndoable("refused", [&]() -> Core::Status {
        ran = true;
        return {};
    });
    EXPECT_FALSE(ran);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().code, ErrorCode::TeamworkForbidden);
    EXPECT_EQ(r.error().where, "AcHostImpl::runUndoable");
    EXPECT_EQ(r.error().nativeCode, Host::kErrNoAccessRight);
}

TEST_F(AcHostImplTest, undoDepthIsPerThread) {
    int workerDepth = -1;
    (void)impl.runUndoable("outer", [&]() -> Core::Status {
        std::thread t([&] { workerDepth = AcHostImpl::undoDepth(); });
        t.join();
        return {};
    });
    EXPECT_EQ(workerDepth, 0);
}

// --- report window ---

TEST_F(AcHostImplTest, writeReportFormatsAndCutsAt511BytesOnWholeCharacters) {
    impl.writeReport(7, std::string(600, 'a'));
    // "ă" is two bytes: a line that would end inside it ends before it.
    const std::string prefix = "Quorvia [65535]: ";
    std::string multibyte = std::string(511 - prefix.size() - 1, 'b') + "\xC4\x83" + "tail";
    impl.writeReport(65535, multibyte);
    impl.writeReport(3, "short");
    const auto& lines = host.ui().reportLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text.size(), 511u);
    EXPECT_EQ(lines[0].text.rfind("Quorvia [7]: aaa", 0), 0u);
    EXPECT_FALSE(lines[0].alert);
    EXPECT_EQ(lines[1].text, prefix + std::string(511 - prefix.size() - 1, 'b'));
    EXPECT_EQ(lines[2].text, "Quorvia [3]: short");
}

// --- zoom and scale ---

TEST_F(AcHostImplTest, zoomAddsFivePercentMarginOfAtLeastOneMetre) {
    struct Case {
        AcBridge::ModelRect rect;
        double margin;
    } cases[] = {
        {{0, 0, 10, 4}, 1.0},
        {{0, 0, 100, 40}, 5.0},
        {{3, 3, 3, 3}, 1.0},
        {{-50, -10, 10, 190}, 10.0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(impl.zoomToModelRect(c.rect).has_value());
        const auto z = host.view3D().lastZoom();
        EXPECT_DOUBLE_EQ(z.xMin, c.rect.xMin - c.margin);
        EXPECT_DOUBLE_EQ(z.yMin, c.rect.yMin - c.margin);
        EXPECT_DOUBLE_EQ(z.xMax, c.rect.xMax + c.margin);
        EXPECT_DOUBLE_EQ(z.yMax, c.rect.yMax + c.margin);
    }
}

TEST_F(AcHostImplTest, setDrawingScaleChecksTheOpenRange) {
    struct Case {
        double scale;
        bool accepted;
    } cases[] = {{1.0, false}, {30000.0, false}, {0.5, false}, {-3, false}, {1.5, true}, {29999.0, true}, {500, true}};
    for (const auto& c : cases) {
        host.test().clearCalls();
        auto r = impl.runUndoable("scale", [&] { return impl.setDrawingScale(c.scale); });
        EXPECT_EQ(r.has_value(), c.accepted) << c.scale;
        if (c.accepted) {
            EXPECT_DOUBLE_EQ(impl.drawingScale(), c.scale);
        } else {
            EXPECT_EQ(r.error().code, ErrorCode::BadArgument);
            EXPECT_EQ(r.error().message, "the scale must be between 1 and 30,000");
            EXPECT_EQ(r.error().where, "AcHostImpl::setDrawingScale");
        }
    }
    Limba::Seteaza(Limba::kRomana);
    auto ro = impl.setDrawingScale(1);
    ASSERT_FALSE(ro.has_value());
    EXPECT_EQ(ro.error().message, "scara trebuie sa fie intre 1 si 30000");
}

// --- stories ---

TEST_F(AcHostImplTest, renameStoriesEmptyListFailsWithoutHostCall) {
    auto r = impl.renameStories({});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().code, ErrorCode::BadArgument);
    EXPECT_EQ(r.error().message, "there is no story to rename");
    EXPECT_EQ(host.test().calls().size(), 0u);
}

TEST_F(AcHostImplTest, renameStoriesCutsNamesOnWholeUtf16Units) {
    // 254 ASCII units then an emoji (a surrogate pair): 256 units, so the emoji must go whole.
    const std::string emojiName = std::string(254, 'e') + "\xF0\x9F\x98\x80";
    auto r = impl.runUndoable("rename", [&] { return impl.renameStories({{0, std::string(300, 'n')}}); });
    ASSERT_TRUE(r.has_value()) << r.error().message;
    auto stories = host.project().stories();
    ASSERT_TRUE(stories.has_value());
    EXPECT_EQ(stories->front().name, std::string(255, 'n'));
    ASSERT_TRUE(impl.runUndoable("rename", [&] { return impl.renameStories({{0, emojiName}}); }).has_value());
    EXPECT_EQ(host.project().stories()->front().name, std::string(254, 'e'));
}

TEST_F(AcHostImplTest, renameStoriesStopsAtFirstHostFailure) {
    host.test().failNth("project.renameStory", 2, Host::kErrNotReserved);
    auto r = impl.runUndoable("rename", [&] { return impl.renameStories({{0, "P"}, {0, "Q"}, {0, "R"}}); });
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().code, ErrorCode::TeamworkLocked);
    EXPECT_EQ(r.error().where, "AcHostImpl::renameStories");
    EXPECT_EQ(host.test().count("project.renameStory"), 2u);
}

// --- selection ---

TEST_F(AcHostImplTest, selectionRoundTripsAndEmptyIsNotAnError) {
    const auto a = makeZone(0);
    const auto b = makeZone(10);
    ASSERT_TRUE(impl.selectElements({toAc(b), toAc(a)}).has_value());
    auto sel = impl.currentSelection();
    ASSERT_TRUE(sel.has_value());
    EXPECT_EQ(sel->size(), 2u);
    ASSERT_TRUE(impl.selectElements({}).has_value());
    sel = impl.currentSelection();
    ASSERT_TRUE(sel.has_value());
    EXPECT_TRUE(sel->empty());
}

TEST_F(AcHostImplTest, selectionFailuresCarryTheirStep) {
    host.test().failNth("selection.clear", 1, Host::kErrGeneral);
    auto r = impl.selectElements({});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().where, "AcHostImpl::selectElements/DeselectAll");
    EXPECT_EQ(r.error().code, ErrorCode::HostApi);

    AcGuid unknown;
    unknown.bytes[0] = 0x42;
    r = impl.selectElements({unknown});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().where, "AcHostImpl::selectElements");

    host.test().failNth("selection.get", 1, Host::kErrMemory);
    auto s = impl.currentSelection();
    ASSERT_FALSE(s.has_value());
    EXPECT_EQ(s.error().where, "AcHostImpl::currentSelection");
}

// --- pickers ---

TEST_F(AcHostImplTest, pickersAnswerPathOrCancel) {
    host.test().scriptFolderPick(std::string("/tmp/ieșire"));
    auto folder = impl.browseForOutputFolder();
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(*folder, L"/tmp/ie\u0219ire");

    host.test().scriptFolderPick(std::nullopt);
    folder = impl.browseForOutputFolder();
    ASSERT_FALSE(folder.has_value());
    EXPECT_EQ(folder.error().code, ErrorCode::Cancelled);
    EXPECT_EQ(folder.error().message, "output folder selection cancelled");
    EXPECT_FALSE(folder.error().nativeCode.has_value());

    host.test().scriptFilePick(std::nullopt);
    auto file = impl.browseForInputFile(2);
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(file.error().message, "input file selection cancelled");
    EXPECT_EQ(file.error().where, "AcHostImpl::browseForInputFile");
}

TEST_F(AcHostImplTest, inputFilePickerShowsTheFiltersOfTheKind) {
    struct Case {
        std::int32_t kind;
        std::vector<std::string> descriptions;
    } cases[] = {
        {1, {"GeoJSON (*.geojson)", "JSON (*.json)"}},
        {2, {"PDF (*.pdf)"}},
        {3, {"Ortofoto (*.tif, *.jpg, *.png)", "GeoTIFF (*.tif, *.tiff)", "JPEG sau PNG, cu world file (*.jpg, *.png)"}},
        {4, {"Puncte de teren (*.txt, *.csv, *.xyz, *.dat, *.pts)", "Text (*.txt, *.csv)"}},
        {0, {"Planuri si parcele (*.gpkg, *.dxf)", "GeoPackage (*.gpkg)", "AutoCAD DXF (*.dxf)"}},
        {7, {"Planuri si parcele (*.gpkg, *.dxf)", "GeoPackage (*.gpkg)", "AutoCAD DXF (*.dxf)"}},
    };
    for (const auto& c : cases) {
        host.test().scriptFilePick(std::string("/data/x"));
        ASSERT_TRUE(impl.browseForInputFile(c.kind).has_value());
        const auto& shown = host.ui().filtersShown().back();
        ASSERT_EQ(shown.size(), c.descriptions.size()) << c.kind;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].description, c.descriptions[i]);
            EXPECT_EQ(shown[i].number, 0);
        }
    }
    EXPECT_EQ(host.ui().filtersShown()[2][0].extensions, "tif;tiff;jpg;jpeg;png");
}

// --- project ---

TEST_F(AcHostImplTest, saveProjectAsClearsUntitled) {
    QV::Test::TempDir dir;
    EXPECT_TRUE(impl.isUntitled());
    const std::wstring path = (dir.path() / "plan.qvp").wstring();
    ASSERT_TRUE(impl.saveProjectAs(path).has_value());
    EXPECT_FALSE(impl.isUntitled());
    ASSERT_TRUE(impl.newProject().has_value());
    EXPECT_TRUE(impl.isUntitled());

    host.test().failNth("project.new", 1, Host::kErrGeneral);
    auto r = impl.newProject();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().where, "AcHostImpl::newProject");
}

// --- progress ---

TEST_F(AcHostImplTest, progressBarLifecycle) {
    EXPECT_FALSE(impl.progressCancelled());
    impl.stepProgress(3);  // nothing shown: no host call
    EXPECT_EQ(host.test().count("ui.progressSet"), 0u);

    impl.startProgress("Import", 0);
    auto p = host.ui().progress();
    EXPECT_TRUE(p.open);
    EXPECT_EQ(p.maximum, 1);
    EXPECT_TRUE(p.percentage);

    impl.startProgress("Export", 10);  // closes the first bar and opens a new one
    EXPECT_EQ(host.test().count("ui.progressClose"), 1u);
    impl.stepProgress(4);
    EXPECT_EQ(host.ui().progress().value, 4);
    host.test().setProgressCancelled(true);
    EXPECT_TRUE(impl.progressCancelled());

    impl.endProgress();
    impl.endProgress();
    EXPECT_EQ(host.test().count("ui.progressClose"), 2u);
    EXPECT_FALSE(impl.progressCancelled());
}

TEST_F(AcHostImplTest, refusedProgressBarIsReported) {
    host.test().failNth("ui.progressOpen", 1, Host::kErrGeneral);
    impl.startProgress("Import", 5);
    EXPECT_FALSE(host.ui().progress().open);
    ASSERT_EQ(host.ui().reportLines().size(), 1u);
    EXPECT_EQ(host.ui().reportLines()[0].text,
              "Quorvia could not show the Archicad progress bar (code -2130313215).");
    impl.stepProgress(1);
    impl.endProgress();
    EXPECT_EQ(host.test().count("ui.progressSet"), 0u);
    EXPECT_EQ(host.test().count("ui.progressClose"), 0u);
}

// --- main thread ---

TEST(FirulPrincipal, falseBeforeRecordThenOnlyOnRecordedThread) {
    bool before = true;
    // A fresh thread is never the recorded one, whatever earlier tests recorded.
    std::thread([&] { before = AcBridge::PeFirulPrincipal(); }).join();
    EXPECT_FALSE(before);
    AcBridge::RetineFirulPrincipal();
    EXPECT_TRUE(AcBridge::PeFirulPrincipal());
    bool other = true;
    std::thread([&] { other = AcBridge::PeFirulPrincipal(); }).join();
    EXPECT_FALSE(other);
}

}  // namespace

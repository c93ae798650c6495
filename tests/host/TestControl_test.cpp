#include "api/TestControl.hpp"

#include <deque>
#include <optional>

#include "HostFixture.hpp"

namespace QV::Host {
namespace {

using TestHelpers::codeOf;
using TestHelpers::HostTest;

class TestControlTest : public HostTest {};

TEST_F(TestControlTest, callLogRecordsOperationsAndAnswers) {
    host.test().clearCalls();
    makeZone(0, 0);
    (void)host.elements().get(Guid{});
    const auto calls = host.test().calls();
    ASSERT_EQ(4u, calls.size());
    EXPECT_EQ("undo.run", calls[0].op);
    EXPECT_EQ("test step", calls[0].detail);
    EXPECT_EQ(kOk, calls[0].answer);
    EXPECT_EQ("elements.defaults", calls[1].op);
    EXPECT_EQ("elements.create", calls[2].op);
    EXPECT_EQ("Zone", calls[2].detail);
    EXPECT_EQ("elements.get", calls[3].op);
    EXPECT_EQ(kErrNoSuchElement, calls[3].answer);
    EXPECT_EQ(1u, host.test().count("elements.create"));
}

TEST_F(TestControlTest, theNthCallAnswersTheInjectedCode) {
    host.test().failNth("elements.create", 3, kErrLayerLocked);
    std::vector<Code> answers;
    for (int i = 0; i < 4; ++i)
        answers.push_back(step([&] { return codeOf(host.elements().create(zoneAt(20.0 * i, 0))); }));
    EXPECT_EQ((std::vector<Code>{kOk, kOk, kErrLayerLocked, kOk}), answers);
    EXPECT_EQ(3u, host.elements().list(ElementType::Zone)->size());

    host.test().failAlways("elements.get", kErrGeneral);
    const Guid any = host.elements().list(ElementType::Zone)->front();
    EXPECT_EQ(kErrGeneral, host.elements().get(any).error());
    EXPECT_EQ(kErrGeneral, host.elements().get(any).error());
    host.test().clearFaults();
    EXPECT_TRUE(host.elements().get(any).has_value());
}

TEST_F(TestControlTest, manualClockStampsNotices) {
    host.test().clock().setManual(1'000, 1'700'000'000'000);
    std::vector<std::int64_t> times;
    host.notifications().catchNewElements({}, [&](const ElementNotice& n) {
        if (n.note == ElementNote::New) times.push_back(n.time);
        return kOk;
    });
    makeZone(0, 0);
    host.test().clock().advance(150'000'000);
    makeZone(20, 0);
    host.loop().runPending();
    EXPECT_EQ((std::vector<std::int64_t>{1'000, 150'001'000}), times);
    EXPECT_EQ(1'700'000'000'150, host.test().clock().systemMillis());
}

TEST_F(TestControlTest, pickersAndAlertsAnswerByScript) {
    const std::vector<FileFilter> filters{{"GeoPackage (*.gpkg)", "gpkg", 0}, {"AutoCAD DXF (*.dxf)", "dxf", 0}};
    host.test().scriptFilePick("/tmp/a.gpkg");
    host.test().scriptFilePick(std::nullopt);
    EXPECT_EQ("/tmp/a.gpkg", *host.ui().pickFile("", filters));
    EXPECT_EQ(kErrCancelled, host.ui().pickFile("", filters).error());
    EXPECT_EQ(kErrCancelled, host.ui().pickFile("", filters).error());  // nothing scripted: a cancel
    ASSERT_EQ(3u, host.ui().filtersShown().size());
    EXPECT_EQ(filters, host.ui().filtersShown()[0]);
    host.test().scriptFolderPick("/tmp/out");
    EXPECT_EQ("/tmp/out", *host.ui().pickFolder(""));
    host.test().scriptAlertButton(2);
    EXPECT_EQ(2, host.ui().alert("Quorvia", "text", "OK"));
    EXPECT_EQ(1, host.ui().alert("Quorvia", "text", "OK"));
}

// The host program's chooser window: asked only when no scripted answer waits, told what to show
// and where the last choice was; its cancel is the host's cancel.
TEST_F(TestControlTest, choosersAskThePresenterWhenNothingIsScripted) {
    const std::vector<FileFilter> filters{{"GeoPackage (*.gpkg)", "gpkg", 0}};
    std::vector<ChooserRequest> asked;
    std::deque<std::optional<std::string>> answers{"/data/plan/zone.gpkg", "/data/iesire", std::nullopt, "",
                                                   "/data/plan/b.dxf"};
    host.ui().setChooserPresenter([&](const ChooserRequest& r) {
        asked.push_back(r);
        auto a = answers.front();
        answers.pop_front();
        return a;
    });
    host.test().scriptFilePick("/scripted/a.gpkg");
    EXPECT_EQ("/scripted/a.gpkg", *host.ui().pickFile("Import", filters));  // the script wins
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ("/data/plan/zone.gpkg", *host.ui().pickFile("Import", filters));
    EXPECT_EQ("/data/iesire", *host.ui().pickFolder("Ieșire"));
    EXPECT_EQ(kErrCancelled, host.ui().pickFolder("").error());  // the user cancelled
    EXPECT_EQ(kErrCancelled, host.ui().pickFile("", filters).error());  // nothing chosen is a cancel too
    EXPECT_EQ("/data/plan/b.dxf", *host.ui().pickFile("", {}));
    ASSERT_EQ(5u, asked.size());
    EXPECT_EQ(ChooserRequest::Kind::File, asked[0].kind);
    EXPECT_EQ("Import", asked[0].title);
    EXPECT_EQ(filters, asked[0].filters);
    // Where each opens: the folder of the scripted file, then of each path chosen; a cancel
    // leaves it where it was.
    EXPECT_EQ("/scripted", asked[0].lastFolder);
    EXPECT_EQ(ChooserRequest::Kind::Folder, asked[1].kind);
    EXPECT_TRUE(asked[1].filters.empty());
    EXPECT_EQ("/data/plan", asked[1].lastFolder);
    EXPECT_EQ("/data/iesire", asked[2].lastFolder);
    EXPECT_EQ("/data/iesire", asked[4].lastFolder);
    EXPECT_EQ(4u, host.ui().filtersShown().size());
    // Without a presenter (the program's user interface stopped), a cancel as before.
    host.ui().setChooserPresenter({});
    EXPECT_EQ(kErrCancelled, host.ui().pickFolder("").error());
}

TEST_F(TestControlTest, progressWindowAndReport) {
    EXPECT_EQ(kErrRefused, host.ui().progressSet(1));
    ASSERT_EQ(kOk, host.ui().progressOpen("Quorvia: import", 1));
    ASSERT_EQ(kOk, host.ui().progressPhase("Quorvia: import", 0, true));
    EXPECT_EQ(1, host.ui().progress().maximum);
    EXPECT_FALSE(host.ui().progressCancelled());
    host.test().setProgressCancelled(true);
    EXPECT_TRUE(host.ui().progressCancelled());
    ASSERT_EQ(kOk, host.ui().progressClose());
    EXPECT_FALSE(host.ui().progressCancelled());
    host.test().failNth("ui.progressOpen", 1, kErrGeneral);
    EXPECT_EQ(kErrGeneral, host.ui().progressOpen("x", 1));
    EXPECT_FALSE(host.ui().progress().open);
    ASSERT_EQ(kOk, host.ui().report("Quorvia [7]: text", false));
    ASSERT_EQ(1u, host.ui().reportLines().size());
    EXPECT_EQ("Quorvia [7]: text", host.ui().reportLines()[0].text);
}

}  // namespace
}  // namespace QV::Host

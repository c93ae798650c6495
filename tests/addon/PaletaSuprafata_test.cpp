#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "addon/Palete.hpp"
#include "PaleteFixture.hpp"

namespace QV::AcBridge {
namespace {

using TestHelpers::QueueExecutor;

std::string eventScript(const std::string& nameJson, const std::string& payload) {
    return "if(window.QV&&window.QV.emit){window.QV.emit(" + nameJson + "," + payload + ");}";
}

class QVSurfacePaletteTest : public TestHelpers::PaleteTest {
protected:
    const std::int32_t kRef = QVSurfacePalette::RefId();

    std::pair<std::int32_t, std::int32_t> size() {
        const Host::UiWindow w = window(kRef);
        return {w.width, w.height};
    }
};

TEST_F(QVSurfacePaletteTest, firstOpeningBuildsTheWindowAndLoadsTheStartRouteThenItsOwn) {
    installPage();
    int mounts = 0;
    QVSurfacePalette::SetMountHook([&](IBrowserPane&) { ++mounts; });
    EXPECT_FALSE(QVSurfacePalette::IsShowing("#/wizard/import"));

    QVSurfacePalette::OpenAt("#/wizard/import");

    const Host::UiWindow w = window(kRef);
    EXPECT_TRUE(w.created);
    EXPECT_TRUE(w.visible);
    EXPECT_EQ("Quorvia", w.title);
    EXPECT_EQ("browser", win().item(kRef, 1)->kind);
    EXPECT_EQ(1, mounts);
    EXPECT_EQ(2u, win().pageLoads(kRef, 1));
    EXPECT_EQ(base() + "?surface=window#/wizard/import", url(kRef));
    EXPECT_TRUE(QVSurfacePalette::Instance()->PageLoaded());
    EXPECT_TRUE(QVSurfacePalette::IsShowing("#/wizard/import"));
    EXPECT_FALSE(QVSurfacePalette::IsShowing("#/parcela"));
}

TEST_F(QVSurfacePaletteTest, aNewRouteSetsTheSizeForItsBeginning) {
    struct Case {
        const char* route;
        std::int32_t width, height;
    } cases[] = {
        {"#/wizard/import", 720, 620}, {"#/wizard/import/pas2", 720, 620}, {"#/traseu3d", 640, 460},
        {"#/parcela", 420, 560},       {"#/altceva", 420, 560},
    };
    for (const Case& c : cases) {
        QVSurfacePalette::OpenAt(c.route);
        EXPECT_EQ(std::pair(c.width, c.height), size()) << c.route;
    }
}

TEST_F(QVSurfacePaletteTest, reopeningTheSameRouteKeepsTheUsersSize) {
    installPage();
    QVSurfacePalette::OpenAt("#/traseu3d");
    (void)win().setClientSize(kRef, 900, 700);  // the user drags the window bigger

    QVSurfacePalette::OpenAt("#/traseu3d");
    EXPECT_EQ(std::pair(900, 700), size());
    EXPECT_EQ(std::vector<std::string>{R"(window.location.hash = "#/traseu3d";)"}, scripts(kRef));

    QVSurfacePalette::Close();
    QVSurfacePalette::OpenAt("#/traseu3d");
    EXPECT_EQ(std::pair(900, 700), size()) << "closing keeps the route";

    QVSurfacePalette::OpenAt("#/parcela");
    EXPECT_EQ(std::pair(420, 560), size());
}

TEST_F(QVSurfacePaletteTest, withoutTheWebApplicationTheWindowStaysEmptyButStillOpensAndResizes) {
    QVSurfacePalette::OpenAt("#/parcela");
    QVSurfacePalette::OpenAt("#/traseu3d");

    EXPECT_TRUE(window(kRef).visible);
    EXPECT_EQ(std::pair(640, 460), size());
    EXPECT_EQ(0u, win().pageLoads(kRef, 1));
    EXPECT_FALSE(QVSurfacePalette::Instance()->PageLoaded());
    QVSurfacePalette::EmitEventOnRoute("traseu3d.scena", "{}", "#/traseu3d");
    EXPECT_TRUE(scripts(kRef).empty());
}

TEST_F(QVSurfacePaletteTest, closeHidesAndForgetsTheWishToShow) {
    installPage();
    QVSurfacePalette::Close();  // nothing to hide yet
    QVSurfacePalette::OpenAt("#/parcela");
    QVSurfacePalette::Close();
    EXPECT_FALSE(window(kRef).visible);
    EXPECT_TRUE(window(kRef).created);
    EXPECT_FALSE(QVSurfacePalette::IsShowing("#/parcela"));
}

TEST_F(QVSurfacePaletteTest, eventsReachOnlyTheRouteTheWindowShows) {
    installPage();
    QVSurfacePalette::EmitEventOnRoute("traseu3d.scena", "{}", "#/traseu3d");  // no window yet
    QVSurfacePalette::OpenAt("#/parcela");

    QVSurfacePalette::EmitEventOnRoute("traseu3d.scena", "{}", "#/traseu3d");
    EXPECT_TRUE(scripts(kRef).empty());

    QVSurfacePalette::OpenAt("#/traseu3d");
    (void)win().loadUrl(kRef, 1, url(kRef));  // forget the navigation script
    QVSurfacePalette::EmitEventOnRoute("traseu3d.pozitie", R"({"x":1.5})", "#/traseu3d");
    EXPECT_EQ(std::vector<std::string>{eventScript(R"("traseu3d.pozitie")", R"({"x":1.5})")}, scripts(kRef));
}

// Between the post and the task the route changed or the window closed: the task drops the event.
TEST_F(QVSurfacePaletteTest, aPostedEventIsDroppedWhenTheWindowMovedOnBeforeItRan) {
    installPage();
    QueueExecutor executor;
    QVSurfacePalette::SetExecutor(&executor);
    struct Case {
        const char* name;
        void (*between)();
        std::size_t scripts;
    } cases[] = {
        {"still showing", [] {}, 1},
        {"route changed", [] { QVSurfacePalette::OpenAt("#/parcela"); }, 0},
        {"closed", [] { QVSurfacePalette::Close(); }, 0},
    };
    for (const Case& c : cases) {
        QVSurfacePalette::OpenAt("#/traseu3d");
        (void)win().loadUrl(kRef, 1, url(kRef));
        std::thread worker([] { QVSurfacePalette::EmitEventOnRoute("traseu3d.scena", "{}", "#/traseu3d"); });
        worker.join();
        EXPECT_EQ(1u, executor.pending()) << c.name;
        c.between();
        (void)win().loadUrl(kRef, 1, url(kRef));
        executor.drain();
        EXPECT_EQ(c.scripts, scripts(kRef).size()) << c.name;
    }
}

TEST_F(QVSurfacePaletteTest, eventsAfterUnregisterAreDroppedWhileTheExecutorGoesAway) {
    installPage();
    QVSurfacePalette::OpenAt("#/traseu3d");
    auto executor = std::make_unique<QueueExecutor>();
    QVSurfacePalette::SetExecutor(executor.get());
    std::atomic<bool> stop{false};
    std::atomic<int> emitted{0};
    std::thread worker([&] {
        while (!stop) {
            QVSurfacePalette::EmitEventOnRoute("traseu3d.scena", "{}", "#/traseu3d");
            ++emitted;
        }
    });
    const auto emitMore = [&emitted] {
        const int before = emitted;
        while (emitted < before + 100) std::this_thread::yield();
    };
    emitMore();

    QVSurfacePalette::Unregister();
    const std::size_t postsAtUnregister = executor->pending();
    emitMore();
    // Counted while the executor still lives: nothing may arrive after Unregister.
    const std::size_t postsAfterUnregister = executor->pending() - postsAtUnregister;
    executor.reset();
    emitMore();
    stop = true;
    worker.join();
    EXPECT_GE(postsAtUnregister, 100u);
    EXPECT_EQ(postsAfterUnregister, 0u);
    EXPECT_FALSE(QVSurfacePalette::IsShowing("#/traseu3d"));
}

TEST_F(QVSurfacePaletteTest, panelCloseHidesAndTheHostsOpenMessageNoLongerShowsIt) {
    installPage();
    QVSurfacePalette::OpenAt("#/parcela");
    (void)win().show(kRef, false);
    (void)message(kRef, Host::PaletteMessage::Open);
    EXPECT_TRUE(window(kRef).visible) << "wanted open: the host's open shows it";

    EXPECT_TRUE(fire(kRef, "close").flag);
    EXPECT_FALSE(window(kRef).visible);
    EXPECT_FALSE(QVSurfacePalette::IsShowing("#/parcela"));
    (void)message(kRef, Host::PaletteMessage::Open);
    EXPECT_FALSE(window(kRef).visible);

    EXPECT_TRUE(fire(kRef, "contextmenu").flag);
    (void)fire(kRef, "resize", "-20,10");
    EXPECT_EQ((Host::Box{0, 0, 400, 570}), win().item(kRef, 1)->rect);
}

// Message 3 re-shows only what message 2 hid and what is still wanted open.
TEST_F(QVSurfacePaletteTest, endOfHidingPeriodReshowsOnlyWhatTheHostHid) {
    using namespace Host::PaletteMessage;
    enum class Before { Nothing, UserClosed, AddOnClosedDuring, HiddenByOtherMeans };
    struct Case {
        const char* name;
        Before before;
        bool visibleAfter;
    } cases[] = {
        {"shown through the period", Before::Nothing, true},
        {"user closed before", Before::UserClosed, false},
        {"add-on closed it during the period", Before::AddOnClosedDuring, false},
        {"hidden (not closed) before", Before::HiddenByOtherMeans, false},
    };
    installPage();
    for (const Case& c : cases) {
        QVSurfacePalette::OpenAt("#/parcela");
        if (c.before == Before::UserClosed) (void)fire(kRef, "close");
        if (c.before == Before::HiddenByOtherMeans) (void)win().show(kRef, false);
        (void)message(kRef, BeginHide);
        EXPECT_FALSE(window(kRef).visible) << c.name;
        if (c.before == Before::AddOnClosedDuring) QVSurfacePalette::Close();
        (void)message(kRef, EndHide);
        EXPECT_EQ(c.visibleAfter, window(kRef).visible) << c.name;
        // A second end of period shows nothing more.
        (void)win().show(kRef, false);
        (void)message(kRef, EndHide);
        EXPECT_FALSE(window(kRef).visible) << c.name;
    }
}

TEST_F(QVSurfacePaletteTest, otherControlMessages) {
    using namespace Host::PaletteMessage;
    for (std::int32_t m : {Close, BeginHide, EndHide, BeginDisable, EndDisable, Open, IsVisible})
        EXPECT_FALSE(message(kRef, m).flag) << m;

    QVSurfacePalette::OpenAt("#/parcela");
    EXPECT_TRUE(message(kRef, IsVisible).flag);
    (void)message(kRef, BeginDisable);
    EXPECT_FALSE(window(kRef).enabled);
    (void)message(kRef, EndDisable);
    EXPECT_TRUE(window(kRef).enabled);
    (void)message(kRef, Close);
    EXPECT_FALSE(window(kRef).visible);
    EXPECT_FALSE(message(kRef, IsVisible).flag);
}

class PlaceOnMonitorTest : public QVSurfacePaletteTest {
protected:
    void SetUp() override {
        QVSurfacePaletteTest::SetUp();
        // Two monitors side by side; the window's frame is 420 × 560.
        win().setMonitors({Host::Monitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}},
                           Host::Monitor{{1920, 0, 3840, 1080}, {1920, 0, 3840, 1040}}});
    }
};

TEST_F(PlaceOnMonitorTest, placesBelowThenRightThenLeftOfTheAnchorOnItsMonitor) {
    struct Case {
        const char* name;
        Host::Box anchor;
        std::optional<std::pair<std::int32_t, std::int32_t>> at;   // none: the window stays
    } cases[] = {
        {"below", {100, 100, 300, 130}, std::pair(100, 138)},
        {"below, kept inside the right edge", {1700, 100, 1800, 130}, std::pair(1500, 138)},
        {"below, on the second monitor", {3700, 100, 3800, 130}, std::pair(3420, 138)},
        {"below, rounded to whole units", {99.6, 99.6, 300.2, 130.4}, std::pair(100, 139)},
        {"right", {100, 600, 300, 630}, std::pair(308, 520)},
        {"right, pulled up to fit", {100, 550, 300, 600}, std::pair(308, 520)},
        {"right, starting at the anchor's top", {100, 513, 300, 520}, std::pair(308, 513)},
        {"left", {1600, 600, 1700, 630}, std::pair(1172, 520)},
        {"no room anywhere", {300, 600, 1600, 630}, std::nullopt},
    };
    QVSurfacePalette::PlaceOnMonitor({100, 100, 300, 130});  // no window yet: nothing to move
    QVSurfacePalette::OpenAt("#/parcela");
    for (const Case& c : cases) {
        (void)win().moveFrame(kRef, -1, -1);
        QVSurfacePalette::PlaceOnMonitor(c.anchor);
        const Host::UiWindow w = window(kRef);
        EXPECT_EQ(c.at.value_or(std::pair(-1, -1)), std::pair(w.x, w.y)) << c.name;
    }
}

TEST_F(PlaceOnMonitorTest, aMonitorSmallerThanTheWindowLeavesItWhereItIs) {
    win().setMonitors({Host::Monitor{{0, 0, 800, 500}, {0, 0, 800, 460}}});
    QVSurfacePalette::OpenAt("#/parcela");
    (void)win().moveFrame(kRef, 5, 5);
    QVSurfacePalette::PlaceOnMonitor({10, 10, 20, 20});
    EXPECT_EQ(std::pair(5, 5), std::pair(window(kRef).x, window(kRef).y));
}

}  // namespace
}  // namespace QV::AcBridge

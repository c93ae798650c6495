#include "addon/Palete.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include <nlohmann/json.hpp>

#include "acbridge/common/MainThreadExecutor.hpp"
#include "PaleteFixture.hpp"

namespace QV::AcBridge {
namespace {

using TestHelpers::PaleteTest;
using TestHelpers::QueueExecutor;

class CountingExecutor final : public Core::Threads::IMainThreadExecutor {
public:
    void post(std::function<void()>) override { ++posts; }
    std::atomic<int> posts{0};
};

// Events keep coming from a worker while tear-down unregisters the palette and destroys the
// executor: after Unregister nothing reaches the executor (counted while it still lives), so
// destroying it is safe.
TEST(QVPaletteEvents, eventsAfterUnregisterAreDroppedWhileTheExecutorGoesAway) {
    auto executor = std::make_unique<CountingExecutor>();
    QVPalette::SetExecutor(executor.get());
    std::atomic<bool> stop{false};
    std::atomic<int> emitted{0};
    std::thread worker([&] {
        while (!stop) {
            QVPalette::EmitEvent("syncStateChanged", "{}");
            ++emitted;
        }
    });
    const auto emitMore = [&emitted] {
        const int before = emitted;
        while (emitted < before + 100) std::this_thread::yield();
    };
    emitMore();

    QVPalette::Unregister();
    const int postsAtUnregister = executor->posts;
    emitMore();
    const int postsAfterUnregister = executor->posts - postsAtUnregister;
    executor.reset();
    emitMore();
    stop = true;
    worker.join();
    EXPECT_GE(postsAtUnregister, 100);
    EXPECT_EQ(postsAfterUnregister, 0);
}

std::string eventScript(const std::string& nameJson, const std::string& payload) {
    return "if(window.QV&&window.QV.emit){window.QV.emit(" + nameJson + "," + payload + ");}";
}

class QVPaletteTest : public PaleteTest {
protected:
    const std::int32_t kRef = QVPalette::RefId();
};

// The routes are on the pane before the page object is published, the start route is loaded by
// construction and the opening route right after it.
TEST_F(QVPaletteTest, firstOpeningMountsPublishesAndLoadsTheStartRouteThenItsOwn) {
    installPage();
    int mounts = 0;
    QVPalette::SetMountHook([&](IBrowserPane& pane) {
        ++mounts;
        pane.registerEndpoint("ping", [](const nlohmann::json&) { return nlohmann::json{{"ok", true}}; });
    });
    ASSERT_FALSE(window(kRef).created);

    QVPalette::OpenAt("#/validare");

    const Host::UiWindow w = window(kRef);
    EXPECT_TRUE(w.created);
    EXPECT_TRUE(w.visible);
    EXPECT_EQ("Atribute Quorvia", w.title);
    EXPECT_EQ(340, w.width);
    EXPECT_EQ(520, w.height);
    const Host::UiItem browser = win().item(kRef, 1).value();
    EXPECT_EQ("browser", browser.kind);
    EXPECT_EQ((Host::Box{0, 0, 340, 520}), browser.rect);
    EXPECT_EQ(1, mounts);
    EXPECT_EQ(R"({"ok":true})", win().callJs(kRef, 1, "QV", "ping", "").value_or("<none>"));
    EXPECT_EQ(2u, win().pageLoads(kRef, 1));
    EXPECT_EQ(base() + "?surface=attributes#/validare", url(kRef));
    ASSERT_NE(nullptr, QVPalette::Instance());
    EXPECT_EQ("spa", QVPalette::Instance()->PageMode());
    EXPECT_EQ(base(), QVPalette::Instance()->PageBase());
    EXPECT_EQ(url(kRef), QVPalette::Instance()->CurrentPageUrl());
    EXPECT_EQ(0, base().find("file:////"));
    EXPECT_NE(std::string::npos, base().find("/Add%20on%20%C8%99/ui/index.html"));
}

TEST_F(QVPaletteTest, laterOpeningNavigatesTheLoadedPageAndRecordsTheAddress) {
    installPage();
    QVPalette::OpenAt("#/home");
    (void)win().show(kRef, false);

    QVPalette::OpenAt("#/validare");

    EXPECT_TRUE(window(kRef).visible);
    EXPECT_EQ(2u, win().pageLoads(kRef, 1)) << "no reload";
    EXPECT_EQ(std::vector<std::string>{R"(window.location.hash = "#/validare";)"}, scripts(kRef));
    EXPECT_EQ(base() + "?surface=attributes#/validare", QVPalette::Instance()->CurrentPageUrl());
}

// A route is put into the script as a JSON string, never as code.
TEST_F(QVPaletteTest, navigationScriptEscapesTheRoute) {
    EXPECT_EQ(R"(window.location.hash = "#/x\";alert(1);//";)", QVPalette::HashNavigationScript("#/x\";alert(1);//"));
    EXPECT_EQ("window.location.hash = \"#/spune?deschide=clas\xC4\x83\";",
              QVPalette::HashNavigationScript("#/spune?deschide=clas\xC4\x83"));
}

TEST_F(QVPaletteTest, withoutTheWebApplicationShowsTheFallbackPageAndIgnoresNavigationAndEvents) {
    QVPalette::OpenAt("#/validare");

    QVPalette* paleta = QVPalette::Instance();
    ASSERT_NE(nullptr, paleta);
    EXPECT_EQ("embedded", paleta->PageMode());
    EXPECT_EQ("", paleta->PageBase());
    EXPECT_EQ("", paleta->CurrentPageUrl());
    EXPECT_TRUE(window(kRef).visible);
    EXPECT_EQ("", url(kRef));
    const std::string html = win().html(kRef, 1).value_or("");
    // Self-contained and silent: nothing fetched, no endpoint called, no event function.
    for (const char* absent : {"src=", "href=", "http", "<script", "QV", "emit"})
        EXPECT_EQ(std::string::npos, html.find(absent)) << absent;
    // Romanian letters with the comma below (U+0219, U+021B), as UTF-8.
    for (const char* present : {"Documenta\xC8\x9Bii de urbanism \xC3\xAEn Archicad \xC2\xB7 PUG / PUZ / PUD",
                                "Porne\xC8\x99te un plan", "Add-on \xC3\xAEnc\xC4\x83rcat",
                                "\xC2\xB7 panoul de lucru sose\xC8\x99te \xC3\xAEn versiunea urm\xC4\x83toare (M1)"})
        EXPECT_NE(std::string::npos, html.find(present)) << present;

    QVPalette::OpenAt("#/harta");
    QVPalette::EmitBareEvent("projectChanged");
    EXPECT_TRUE(scripts(kRef).empty());
    EXPECT_EQ("", paleta->CurrentPageUrl());
}

TEST_F(QVPaletteTest, eventsReachTheLoadedPageAsTheirScripts) {
    installPage();
    QVPalette::EmitBareEvent("projectChanged");  // before the palette exists: lost
    QVPalette::OpenAt("#/home");
    (void)win().show(kRef, false);              // hidden: the page is still there
    ASSERT_TRUE(scripts(kRef).empty());

    struct Case {
        const char* name;
        std::string payload;
        std::optional<std::string> script;
    } cases[] = {
        {"syncStateChanged", "{}", eventScript(R"("syncStateChanged")", "{}")},
        {"validationProgress", R"({"running":true})", eventScript(R"("validationProgress")", R"({"running":true})")},
        {"traseu\"3d\\x", "[1,2]", eventScript(R"("traseu\"3d\\x")", "[1,2]")},
        {"z\xC3\xAEu", R"({"t":"\u0219"})", eventScript("\"z\xC3\xAEu\"", R"({"t":"\u0219"})")},
    };
    for (const Case& c : cases) {
        QVPalette::EmitEvent(c.name, c.payload);
        const std::vector<std::string> s = scripts(kRef);
        if (c.script) {
            ASSERT_FALSE(s.empty()) << c.name;
            EXPECT_EQ(*c.script, s.back()) << c.name;
        }
        EXPECT_EQ(c.script ? 1u : 0u, s.size()) << c.name << " " << c.payload;
        (void)win().loadUrl(kRef, 1, url(kRef));  // clears the recorded scripts
    }
}

TEST_F(QVPaletteTest, withAnExecutorEventsRunWhenTheMainThreadDrains) {
    installPage();
    QueueExecutor executor;
    QVPalette::SetExecutor(&executor);
    QVPalette::OpenAt("#/home");

    std::thread worker([] { QVPalette::EmitBareEvent("gisAuthChanged"); });
    worker.join();
    QVPalette::EmitBareEvent("projectChanged");
    EXPECT_TRUE(scripts(kRef).empty());
    ASSERT_EQ(2u, executor.pending());
    executor.drain();
    EXPECT_EQ((std::vector<std::string>{eventScript(R"("gisAuthChanged")", "{}"),
                                        eventScript(R"("projectChanged")", "{}")}),
              scripts(kRef));
}

// Without an executor only the main thread may touch the palette.
TEST_F(QVPaletteTest, withoutAnExecutorAWorkersEventIsDropped) {
    installPage();
    QVPalette::OpenAt("#/home");
    std::thread worker([] { QVPalette::EmitBareEvent("gisAuthChanged"); });
    worker.join();
    EXPECT_TRUE(scripts(kRef).empty());
}

TEST_F(QVPaletteTest, panelEventsHideOnCloseClaimTheContextMenuAndResizeTheBrowser) {
    installPage();
    QVPalette::OpenAt("#/home");

    EXPECT_TRUE(fire(kRef, "close").flag);
    EXPECT_FALSE(window(kRef).visible);
    EXPECT_TRUE(window(kRef).created) << "closing only hides";
    QVPalette::EmitBareEvent("projectChanged");
    EXPECT_EQ(1u, scripts(kRef).size()) << "the hidden page still gets events";

    EXPECT_TRUE(fire(kRef, "contextmenu").flag);

    (void)fire(kRef, "resize", "30,-20");
    EXPECT_EQ((Host::Box{0, 0, 370, 500}), win().item(kRef, 1)->rect);
    (void)fire(kRef, "resize", "nonsense");
    EXPECT_EQ((Host::Box{0, 0, 370, 500}), win().item(kRef, 1)->rect);
}

TEST_F(QVPaletteTest, controlMessagesFollowTheHostsHidingAndDisabledPeriods) {
    using namespace Host::PaletteMessage;
    // Before the window exists every message is answered and changes nothing.
    for (std::int32_t m : {Close, BeginHide, EndHide, BeginDisable, EndDisable, Open, IsVisible})
        EXPECT_FALSE(message(kRef, m).flag) << m;
    EXPECT_FALSE(window(kRef).created);

    installPage();
    QVPalette::OpenAt("#/home");
    EXPECT_TRUE(message(kRef, IsVisible).flag);
    (void)message(kRef, BeginDisable);
    EXPECT_FALSE(window(kRef).enabled);
    (void)message(kRef, EndDisable);
    EXPECT_TRUE(window(kRef).enabled);

    (void)message(kRef, BeginHide);
    EXPECT_FALSE(window(kRef).visible);
    (void)message(kRef, BeginDisable);  // not visible: left alone
    EXPECT_TRUE(window(kRef).enabled);
    (void)message(kRef, EndHide);
    EXPECT_TRUE(window(kRef).visible);

    // The main palette comes back after a hiding period even when the user had closed it.
    (void)fire(kRef, "close");
    (void)message(kRef, BeginHide);
    (void)message(kRef, EndHide);
    EXPECT_TRUE(window(kRef).visible);

    (void)message(kRef, Open);
    (void)message(kRef, Close);
    EXPECT_FALSE(window(kRef).visible);
    EXPECT_FALSE(message(kRef, IsVisible).flag);
}

// A refused creation must not escape into the menu handler that asked for the palette.
TEST_F(QVPaletteTest, aRefusedCreationLeavesNoPaletteAndALaterOpeningTriesAgain) {
    host->test().failAlways("windows.create", Host::kErrGeneral);
    QVPalette::OpenAt("#/home");
    EXPECT_EQ(nullptr, QVPalette::Instance());
    EXPECT_FALSE(window(kRef).created);

    host->test().clearFaults();
    QVPalette::OpenAt("#/home");
    EXPECT_NE(nullptr, QVPalette::Instance());
    EXPECT_TRUE(window(kRef).visible);
}

TEST_F(QVPaletteTest, unregisterDropsRegistrationAndWindowAndANewStartBuildsAgain) {
    installPage();
    int mounts = 0;
    QVPalette::SetMountHook([&](IBrowserPane&) { ++mounts; });
    QVPalette::OpenAt("#/home");

    QVPalette::Unregister();
    EXPECT_FALSE(win().window(kRef).has_value());

    ASSERT_EQ(Host::kOk, QVPalette::Register());
    EXPECT_FALSE(window(kRef).created);
    QVPalette::OpenAt("#/rlu");
    EXPECT_EQ(2, mounts);
    EXPECT_EQ(base() + "?surface=attributes#/rlu", url(kRef));
}

}  // namespace
}  // namespace QV::AcBridge

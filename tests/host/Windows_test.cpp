#include "api/Windows.hpp"

#include "HostFixture.hpp"

namespace QV::Host {
namespace {

using TestHelpers::codeOf;
using TestHelpers::HostTest;

class WindowsTest : public HostTest {
protected:
    std::vector<UiEvent> events;
    std::vector<std::int32_t> messages;
    std::int32_t ref = 0;

    void SetUp() override {
        const Guid g = *Guid::parse("01C1A34E-B7E0-4465-A20F-ECB2E21C3625");
        ref = refIdOf(g);
        UiWindow w;
        w.refId = ref;
        w.guid = g;
        w.title = "Quorvia";
        w.flags = 1015;
        w.width = 340;
        w.height = 520;
        UiItem browser;
        browser.id = 1;
        browser.kind = "browser";
        UiItem list;
        list.id = 2;
        list.kind = "popup";
        list.listItems = {"10 m", "25 m", "50 m"};
        UiItem off;
        off.id = 3;
        off.kind = "button";
        off.enabled = false;
        w.items = {browser, list, off};
        ASSERT_EQ(kOk, host.windows().registerWindow(
                           w,
                           [this](const UiEvent& e, UiReply& r) {
                               events.push_back(e);
                               if (e.kind == "tooltip") r.text = "Sfat";
                               return kOk;
                           },
                           [this](std::int32_t m, UiReply& r) {
                               messages.push_back(m);
                               if (m == PaletteMessage::IsVisible) r.flag = true;
                               return kOk;
                           }));
    }
};

TEST_F(WindowsTest, referenceIdIsTheSumOfTheGuidWords) {
    Guid g;
    for (int i = 0; i < 16; ++i) g.bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i == 0 || i == 4 ? 1 : 0);
    EXPECT_EQ(2, refIdOf(g));
    g.bytes.fill(0xFF);
    EXPECT_EQ(-4, refIdOf(g));  // four times 0xFFFFFFFF wraps around
}

TEST_F(WindowsTest, eventsChangeItemsAndReachTheHandler) {
    auto r = host.windows().fire({ref, 2, "change", "25 m"});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(1, host.windows().item(ref, 2)->selected);
    EXPECT_EQ("25 m", host.windows().item(ref, 2)->value);
    EXPECT_EQ("Sfat", host.windows().fire({ref, 2, "tooltip", ""})->text);
    EXPECT_EQ(kErrRefused, host.windows().fire({ref, 3, "click", ""}).error());  // a disabled button
    EXPECT_EQ(kErrBadIndex, host.windows().fire({ref, 9, "click", ""}).error());
    EXPECT_EQ(2u, events.size());
    EXPECT_EQ(kErrNameUsed, host.windows().registerWindow(*host.windows().window(ref), {}));
}

TEST_F(WindowsTest, paletteMessagesAreAnswered) {
    EXPECT_TRUE(host.windows().sendPaletteMessage(ref, PaletteMessage::IsVisible)->flag);
    ASSERT_TRUE(host.windows().sendPaletteMessage(ref, PaletteMessage::BeginHide).has_value());
    EXPECT_EQ((std::vector<std::int32_t>{7, 2}), messages);
    ASSERT_EQ(kOk, host.windows().unregisterWindow(ref));
    EXPECT_EQ(kErrBadIndex, host.windows().sendPaletteMessage(ref, 1).error());
}

// The Window menu as a user meets it: which palettes it lists, under which name, and what choosing
// one does, for owners that open on the "open" event, on the open message, or not at all.
TEST(WindowMenuTest, listsThePalettesRegisteredUnderATitleAndOpensThemThroughTheirOwner) {
    Host host;
    enum class Opens { OnEvent, OnMessage, Never };
    struct Palette {
        std::int32_t ref;
        const char* registered;     // the title given at registration
        const char* shown;          // the window's title once made; nullptr: never made before
        WindowType type;
        Opens opens;
    };
    const Palette palettes[] = {
        {11, "Atribute Quorvia", nullptr, WindowType::Palette, Opens::OnEvent},
        {12, "Unelte Quorvia", "", WindowType::Palette, Opens::OnMessage},       // a frame without a title
        {13, "", nullptr, WindowType::Palette, Opens::Never},                     // internal: never listed
        {14, "Pachetul de predare", nullptr, WindowType::Palette, Opens::OnMessage},
        {15, "Import fișier", "Import file", WindowType::Palette, Opens::OnMessage},  // titled anew in English
        {16, "Nimic", nullptr, WindowType::Palette, Opens::Never},
        {17, "Dialog", nullptr, WindowType::ModelessDialog, Opens::OnMessage},
    };
    std::vector<std::pair<std::int32_t, std::string>> heard;   // (window, "open #/home" or the message)
    for (const Palette& p : palettes) {
        UiWindow w;
        w.refId = p.ref;
        w.title = p.registered;
        w.type = p.type;
        const std::int32_t ref = p.ref;
        const Opens opens = p.opens;
        auto make = [&host, ref, title = std::string(p.registered)] {
            if (!host.windows().window(ref)->created) (void)host.windows().createWindow(ref, title, 100, 100, {});
            (void)host.windows().show(ref, true);
        };
        ASSERT_EQ(kOk, host.windows().registerWindow(
                           w,
                           [&heard, ref, opens, make](const UiEvent& e, UiReply& r) {
                               if (e.kind != "open") return kOk;
                               heard.emplace_back(ref, "open " + e.value);
                               if (opens == Opens::OnEvent) {
                                   make();
                                   r.flag = true;
                               }
                               return kOk;
                           },
                           [&heard, ref, opens, make](std::int32_t m, UiReply&) {
                               heard.emplace_back(ref, std::to_string(m));
                               if (opens == Opens::OnMessage && m == PaletteMessage::Open) make();
                               return kOk;
                           }));
        if (p.shown) {
            ASSERT_EQ(kOk, host.windows().createWindow(p.ref, p.shown, 100, 100, {}));
        }
    }

    auto listed = [&host] {
        std::vector<std::pair<std::int32_t, std::string>> out;
        for (const WindowMenuEntry& e : host.windows().windowMenu()) out.emplace_back(e.refId, e.title);
        return out;
    };
    const std::vector<std::pair<std::int32_t, std::string>> menu = {
        {11, "Atribute Quorvia"}, {12, "Unelte Quorvia"}, {14, "Pachetul de predare"}, {15, "Import file"}, {16, "Nimic"}};
    EXPECT_EQ(menu, listed());
    for (const WindowMenuEntry& e : host.windows().windowMenu()) {
        EXPECT_FALSE(e.visible) << e.title;
    }

    const struct {
        std::int32_t ref;
        Answer<bool> opened;
        std::vector<std::pair<std::int32_t, std::string>> heard;
    } choices[] = {
        // The page palette opens at its start page and gets no message.
        {11, true, {{11, "open #/home"}}},
        // The others are asked by the open message once they did not take the event.
        {12, true, {{12, "open #/home"}, {12, "6"}}},
        {14, true, {{14, "open #/home"}, {14, "6"}}},
        {15, true, {{15, "open #/home"}, {15, "6"}}},
        // An owner that does not answer leaves it shut, and the menu says so.
        {16, false, {{16, "open #/home"}, {16, "6"}}},
        // What the menu does not list, it does not open.
        {13, std::unexpected(kErrBadIndex), {}},
        {17, std::unexpected(kErrBadIndex), {}},
        {99, std::unexpected(kErrBadIndex), {}},
    };
    for (const auto& c : choices) {
        SCOPED_TRACE(c.ref);
        heard.clear();
        EXPECT_EQ(c.opened, host.windows().openFromWindowMenu(c.ref));
        EXPECT_EQ(c.heard, heard);
    }
    // The menu ticks what shows, still under the same names.
    EXPECT_EQ(menu, listed());
    std::vector<std::int32_t> ticked;
    for (const WindowMenuEntry& e : host.windows().windowMenu())
        if (e.visible) ticked.push_back(e.refId);
    EXPECT_EQ((std::vector<std::int32_t>{11, 12, 14, 15}), ticked);

    // While a modal dialog runs the menu opens nothing.
    (void)host.windows().show(14, false);
    auto dialog = host.windows().createModal("Predare cu derogare", 200, 100, {}, [&](const UiEvent& e, UiReply&) {
        if (e.kind == "opened") {
            heard.clear();
            EXPECT_EQ(kErrRefused, codeOf(host.windows().openFromWindowMenu(14)));
            EXPECT_TRUE(heard.empty());
            (void)host.windows().closeModal(*host.windows().openModals().rbegin(), ModalResult::Cancelled);
        }
        return kOk;
    });
    ASSERT_TRUE(dialog.has_value());
    ASSERT_TRUE(host.windows().runModal(*dialog).has_value());
    EXPECT_FALSE(host.windows().window(14)->visible);
}

TEST_F(WindowsTest, browserControlRecordsScriptsAndServesPublishedObjects) {
    ASSERT_EQ(kOk, host.windows().loadUrl(ref, 1, "file:///ui/index.html?surface=attributes#/home"));
    ASSERT_EQ(kOk, host.windows().registerJsObject(ref, 1, "QV",
                                                   {{"getHostTheme", [](const std::string& a) { return "{\"got\":" + a + "}"; }}}));
    EXPECT_EQ("{\"got\":{}}", *host.windows().callJs(ref, 1, "QV", "getHostTheme", "{}"));
    EXPECT_EQ(kErrBadName, host.windows().callJs(ref, 1, "QV", "nope", "{}").error());
    ASSERT_EQ(kOk, host.windows().executeScript(ref, 1, "window.location.hash = \"#/validare\";"));
    EXPECT_EQ((std::vector<std::string>{"window.location.hash = \"#/validare\";"}), host.windows().scripts(ref, 1));
    EXPECT_EQ(kErrBadIndex, host.windows().loadUrl(ref, 7, "x"));
}

TEST_F(WindowsTest, aWindowObjectComesAndGoesUnderItsRegistration) {
    ASSERT_EQ(kOk, host.windows().loadHtml(ref, 1, "<p>fallback</p>"));
    EXPECT_EQ("", *host.windows().url(ref, 1));
    EXPECT_EQ(1u, host.windows().pageLoads(ref, 1));
    ASSERT_EQ(kOk, host.windows().loadUrl(ref, 1, "file:///a/ui/index.html"));
    EXPECT_EQ("", *host.windows().html(ref, 1));
    EXPECT_EQ(2u, host.windows().pageLoads(ref, 1));

    UiItem canvas;
    canvas.id = 1;
    canvas.kind = "canvas";
    canvas.rect = {10, 2, 36, 28};
    ASSERT_EQ(kOk, host.windows().createWindow(ref, "Bula", 80, 26, {canvas}));
    ASSERT_EQ(kOk, host.windows().moveFrame(ref, 100, 200));
    EXPECT_EQ((Box{100, 200, 180, 226}), *host.windows().frameRect(ref));
    EXPECT_EQ((Box{110, 202, 136, 228}), *host.windows().itemScreenRect(ref, 1));

    // Showing activates a window unless it is marked no-activate.
    ASSERT_EQ(kOk, host.windows().show(ref, true));
    EXPECT_EQ(ref, host.windows().activeWindow());
    ASSERT_EQ(kOk, host.windows().activate(0));
    ASSERT_EQ(kOk, host.windows().setNoActivate(ref, true));
    ASSERT_EQ(kOk, host.windows().show(ref, true));
    EXPECT_EQ(0, host.windows().activeWindow());

    ASSERT_EQ(kOk, host.windows().destroyWindow(ref));
    EXPECT_FALSE(host.windows().window(ref)->created);
    EXPECT_FALSE(host.windows().url(ref, 1).has_value());   // the page went with the window
    EXPECT_EQ(kErrBadIndex, host.windows().createWindow(ref + 1, "x", 1, 1, {}));
}

TEST_F(WindowsTest, aCanvasPictureIsKeptNumberedAndGoesWithTheWindowObject) {
    using Png = std::vector<std::uint8_t>;
    EXPECT_EQ(kErrBadIndex, host.windows().itemPicture(ref, 1).error());
    EXPECT_EQ(0u, host.windows().pictureNumber(ref, 1));
    struct Case {
        std::int32_t window, item;
        Png png;
        Code code;
    } refused[] = {{ref + 1, 1, {1}, kErrBadIndex}, {ref, 9, {1}, kErrBadIndex}, {ref, 1, {}, kErrBadParameter}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(c.code, host.windows().setItemPicture(c.window, c.item, c.png));
    }
    EXPECT_EQ(0u, host.windows().pictureNumber(ref, 1));

    ASSERT_EQ(kOk, host.windows().setItemPicture(ref, 1, {1, 2}));
    const std::uint64_t first = host.windows().pictureNumber(ref, 1);
    EXPECT_GT(first, 0u);
    ASSERT_EQ(kOk, host.windows().setItemPicture(ref, 2, {9}));
    ASSERT_EQ(kOk, host.windows().setItemPicture(ref, 1, {3}));
    EXPECT_EQ(Png{3}, *host.windows().itemPicture(ref, 1));
    EXPECT_EQ(Png{9}, *host.windows().itemPicture(ref, 2));
    const std::uint64_t second = host.windows().pictureNumber(ref, 1);
    EXPECT_GT(second, first);

    // A window made anew starts without a picture; its first one is still a new number.
    ASSERT_EQ(kOk, host.windows().createWindow(ref, "Bula", 80, 26, host.windows().window(ref)->items));
    ASSERT_EQ(kOk, host.windows().destroyWindow(ref));
    EXPECT_EQ(kErrBadIndex, host.windows().itemPicture(ref, 1).error());
    EXPECT_EQ(0u, host.windows().pictureNumber(ref, 2));
    UiItem canvas;
    canvas.id = 1;
    canvas.kind = "canvas";
    ASSERT_EQ(kOk, host.windows().createWindow(ref, "Bula", 80, 26, {canvas}));
    ASSERT_EQ(kOk, host.windows().setItemPicture(ref, 1, {3}));
    EXPECT_GT(host.windows().pictureNumber(ref, 1), second);
    ASSERT_EQ(kOk, host.windows().unregisterWindow(ref));
    EXPECT_EQ(kErrBadIndex, host.windows().itemPicture(ref, 1).error());
}

TEST_F(WindowsTest, monitorsCursorAndContextMenus) {
    host.windows().setMonitors({Monitor{Box{0, 0, 1920, 1080}, Box{0, 0, 1920, 1040}},
                                Monitor{Box{1920, 0, 3840, 1080}, Box{1920, 0, 3840, 1080}}});
    EXPECT_EQ(1920, host.windows().monitorOf(Box{2000, 10, 2001, 11}).rect.xMin);
    EXPECT_EQ(0, host.windows().monitorOf(Box{1800, 10, 1950, 20}).rect.xMin);   // most of it on the first
    EXPECT_EQ(1920, host.windows().monitorOf(Box{5000, 10, 5000, 10}).rect.xMin);   // off screen: the nearest
    EXPECT_FALSE(host.windows().cursor().has_value());

    int ran = -1;
    std::vector<ContextMenuEntry> entries{{"Uneste", false, true, [&] { ran = 0; }},
                                          {"", true, true, {}},
                                          {"Taie", false, false, [&] { ran = 2; }}};
    ASSERT_EQ(kOk, host.windows().popUpContextMenu(ref, entries, {5, 5}));
    EXPECT_EQ((std::vector<std::string>{"Uneste", "-", "Taie"}), host.windows().lastContextMenu());
    EXPECT_EQ(-1, ran);                                    // nothing chosen
    host.windows().scriptContextMenuChoice(2);
    ASSERT_EQ(kOk, host.windows().popUpContextMenu(ref, entries, {5, 5}));
    EXPECT_EQ(-1, ran);                                    // a disabled entry does not run
    host.windows().scriptContextMenuChoice(0);
    ASSERT_EQ(kOk, host.windows().popUpContextMenu(ref, entries, {5, 5}));
    EXPECT_EQ(0, ran);
}

TEST_F(WindowsTest, menusRunTheirHandlerFromTheLoop) {
    std::vector<std::pair<std::int32_t, std::int32_t>> chosen;
    ASSERT_EQ(kOk, host.windows().registerMenu(32500, {"Quorvia", "Paleta Quorvia^E3"}, [&](std::int32_t r, std::int32_t i) {
        chosen.emplace_back(r, i);
        return kOk;
    }));
    ASSERT_EQ(kOk, host.windows().setMenuItemFlags(32500, 1, 2));
    EXPECT_EQ(2u, *host.windows().menuItemFlags(32500, 1));
    ASSERT_EQ(kOk, host.windows().setMenuItemText(32500, 1, "Quorvia palette"));
    EXPECT_EQ("Quorvia palette", *host.windows().menuItemText(32500, 1));
    ASSERT_EQ(kOk, host.windows().chooseMenuItem(32500, 1));
    EXPECT_TRUE(chosen.empty());
    host.loop().runPending();
    EXPECT_EQ((std::vector<std::pair<std::int32_t, std::int32_t>>{{32500, 1}}), chosen);
    EXPECT_EQ(kErrBadIndex, host.windows().chooseMenuItem(32500, 2));
}

TEST_F(WindowsTest, hostCommandsArePostedAndRunLater) {
    MenuEntry zoom{"Zoom In", false, {1, 2, 3}, true, false, {}};
    MenuEntry off{"Disabled", false, {4, 5, 6}, false, false, {}};
    host.windows().setHostMenus({HostMenu{"View", {MenuEntry{"Zoom", false, {}, true, false, {zoom}}, off}}});
    EXPECT_EQ("View", host.windows().command({1, 2, 3})->category);
    EXPECT_TRUE(*host.windows().postCommand({1, 2, 3}, 0));
    EXPECT_FALSE(*host.windows().postCommand({4, 5, 6}, 0));
    EXPECT_FALSE(*host.windows().postCommand({7, 7, 7}, 0));
    EXPECT_TRUE(host.windows().commandsRun().empty());
    host.loop().runPending();
    EXPECT_EQ(1u, host.windows().commandsRun().size());
}

}  // namespace
}  // namespace QV::Host

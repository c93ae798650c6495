#include "addon/PaletaToolbar.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "addon/Ferestre.hpp"
#include "addon/Gazda.hpp"
#include "addon/Palete.hpp"
#include "addon/ToolbarTinte.hpp"
#include "api/Host.hpp"
#include "core/Limba.hpp"

namespace QV::AcBridge {
namespace {

using Host::PaletteMessage::BeginDisable;
using Host::PaletteMessage::BeginHide;
using Host::PaletteMessage::Close;
using Host::PaletteMessage::EndDisable;
using Host::PaletteMessage::EndHide;
using Host::PaletteMessage::IsVisible;
using Host::PaletteMessage::Open;

std::string Pas(std::optional<double> pas) { return pas ? std::to_string(static_cast<int>(*pas)) : "-"; }

// A stand-in host with the toolbar registered and its menu item, and every tool recording its call.
class ToolbarTest : public ::testing::Test {
protected:
    std::unique_ptr<Host::Host> host = std::make_unique<Host::Host>();
    const std::int32_t ref = Addon::RefIdFereastra(Addon::Fereastra::QVToolbarPalette.guid);
    std::vector<std::string> calls;
    std::vector<IntrareSageata> flyout;

    void SetUp() override {
        Limba::Seteaza(Limba::kRomana);
        Addon::SeteazaGazda(host.get());
        ASSERT_EQ(Host::kOk, host->windows().registerMenu(32500, {"Quorvia", "Unelte Quorvia"}, {}));
        ASSERT_EQ(Host::kOk, QVToolbarPalette::Register());
        ToolbarTinte& t = TinteleToolbarului();
        auto record = [this](std::string name) { return [this, name] { calls.push_back(name); }; };
        t.parcela = record("parcela");
        t.inventarCoordonate = record("inventar");
        t.importFisier = [this](const std::filesystem::path& p) { calls.push_back("import:" + p.string()); };
        t.exportPaleta = record("export");
        t.cotaCoordonate = record("cota");
        t.caroiaj = [this](std::optional<double> pas) { calls.push_back("caroiaj:" + Pas(pas)); };
        t.zoneLinii = record("zoneLinii");
        t.operatiiZoneLinii = [this] { return flyout; };
        t.comandaZoneLinii = [this](std::optional<std::uint16_t> op) {
            calls.push_back("zl:" + (op ? std::to_string(*op) : std::string("-")));
        };
        t.semnare = record("semnare");
        t.spune = record("spune");
        t.ghid = record("ghid");
        t.traseu = record("traseu");
        t.randare = record("randare");
        t.asistent = record("asistent");
    }

    void TearDown() override {
        QVToolbarPalette::Unregister();
        TinteleToolbarului() = {};
        QVToolbarPalette::SetMark(false);
        QVToolbarPalette::SetStatus(0);
        QVToolbarPalette::SetItemsEnabled(true);
        Limba::Seteaza(Limba::kRomana);
        Addon::SeteazaGazda(nullptr);
    }

    Host::UiWindow window() { return host->windows().window(ref).value(); }
    std::uint32_t tick() { return host->windows().menuItemFlags(32500, 1).value_or(99); }

    std::int32_t itemWithIcon(const std::string& icon) {
        for (const Host::UiItem& it : window().items)
            if (it.kind != "separator" && it.value == icon) return it.id;
        ADD_FAILURE() << "no item with icon " << icon;
        return -1;
    }

    Host::Answer<Host::UiReply> fire(std::int32_t item, const char* kind, std::string value = {}) {
        return host->windows().fire(Host::UiEvent{ref, item, kind, std::move(value)});
    }
};

TEST_F(ToolbarTest, opensAsOneRowOfThirteenButtonsEndingAtFourHundred) {
    QVToolbarPalette::Open();
    const Host::UiWindow w = window();
    EXPECT_TRUE(w.created);
    EXPECT_TRUE(w.visible);
    EXPECT_EQ(2u, tick());
    EXPECT_EQ(401, w.width);
    EXPECT_EQ(28, w.height);

    struct Expected {
        const char* kind;
        const char* value;
        double left, right;
    };
    const Expected expected[] = {
        {"separator", "", 258, 259},         // before the classification button
        {"iconbutton", "32425", 1, 27},      {"iconbutton", "32427", 29, 55},   {"iconbutton", "32421", 57, 83},
        {"iconbutton", "32429", 85, 111},    {"iconbutton", "32420", 113, 139}, {"splitbutton", "32438", 141, 183},
        {"customsplit", "32445", 185, 227},  {"iconbutton", "32446", 229, 255}, {"iconbutton", "32432", 262, 288},
        {"iconbutton", "32441", 290, 316},   {"iconbutton", "32440", 318, 344}, {"iconbutton", "32443", 346, 372},
        {"iconbutton", "32444", 374, 400},
    };
    ASSERT_EQ(std::size(expected), w.items.size());
    for (std::size_t i = 0; i < w.items.size(); ++i) {
        SCOPED_TRACE(i);
        const Host::UiItem& it = w.items[i];
        EXPECT_EQ(expected[i].kind, it.kind);
        EXPECT_EQ(expected[i].value, it.value);
        EXPECT_EQ((Host::Box{expected[i].left, 1, expected[i].right, 27}), it.rect);
        EXPECT_TRUE(it.visible);
        EXPECT_TRUE(it.enabled);
    }
    const std::vector<std::string> steps = {"Automat (după scară)", "-", "25 m", "50 m", "100 m", "200 m", "500 m"};
    EXPECT_EQ(steps, w.items[6].listItems);
    EXPECT_TRUE(w.items[7].listItems.empty());   // the flyout is asked for when it opens
}

TEST_F(ToolbarTest, eachButtonStartsItsTool) {
    QVToolbarPalette::Open();
    struct Case {
        const char* icon;
        const char* call;
    };
    const Case cases[] = {
        {"32425", "parcela"},    {"32427", "inventar"},  {"32421", "import:"},  {"32429", "export"},
        {"32420", "cota"},       {"32438", "caroiaj:-"}, {"32445", "zoneLinii"}, {"32446", "semnare"},
        {"32432", "spune"},      {"32441", "ghid"},      {"32440", "traseu"},   {"32443", "randare"},
        {"32444", "asistent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        calls.clear();
        ASSERT_TRUE(fire(itemWithIcon(c.icon), "click").has_value());
        EXPECT_EQ(std::vector<std::string>{c.call}, calls);
    }

    calls.clear();
    ASSERT_TRUE(fire(1, "click").has_value());   // the separator belongs to no tool
    TinteleToolbarului() = {};                   // features not installed: the buttons do nothing
    for (const Case& c : cases) EXPECT_TRUE(fire(itemWithIcon(c.icon), "click").has_value());
    EXPECT_TRUE(calls.empty());
}

TEST_F(ToolbarTest, gridListChoiceRunsTheGridWithItsStepInEitherLanguage) {
    QVToolbarPalette::Open();
    const std::int32_t grid = itemWithIcon("32438");
    struct Case {
        int language;
        const char* text;
        const char* call;   // null: nothing runs
    };
    const Case cases[] = {
        {Limba::kRomana, "25 m", "caroiaj:25"},
        {Limba::kRomana, "500 m", "caroiaj:500"},
        {Limba::kEngleza, "Automatic (from the scale)", "caroiaj:0"},
        // Chosen from a list not yet relabelled after a language change.
        {Limba::kEngleza, "Automat (după scară)", "caroiaj:0"},
        {Limba::kRomana, "Automatic (from the scale)", "caroiaj:0"},
        {Limba::kRomana, "75 m", nullptr},
        {Limba::kRomana, "-", nullptr},
        {Limba::kRomana, "Alege din listă", nullptr},   // a list row of another button
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Limba::Seteaza(c.language);
        calls.clear();
        ASSERT_TRUE(fire(grid, "change", c.text).has_value());
        EXPECT_EQ(c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{}, calls);
        EXPECT_EQ("32438", host->windows().item(ref, grid)->value);   // the button keeps its icon
    }
}

TEST_F(ToolbarTest, relabelRefillsTheGridListOnlyForAnExistingToolbar) {
    Limba::Seteaza(Limba::kEngleza);
    QVToolbarPalette::RelabelMenus();
    EXPECT_FALSE(window().created);

    Limba::Seteaza(Limba::kRomana);
    QVToolbarPalette::Open();
    const std::int32_t grid = itemWithIcon("32438");
    Limba::Seteaza(Limba::kEngleza);
    EXPECT_EQ("Automat (după scară)", host->windows().item(ref, grid)->listItems.front());
    QVToolbarPalette::RelabelMenus();
    const std::vector<std::string> english = {"Automatic (from the scale)", "-", "25 m", "50 m",
                                              "100 m", "200 m", "500 m"};
    EXPECT_EQ(english, host->windows().item(ref, grid)->listItems);
}

TEST_F(ToolbarTest, processWideValuesNeverMakeTheWindowAndShowOnceItExists) {
    QVToolbarPalette::SetMark(true);
    QVToolbarPalette::SetStatus(2);
    QVToolbarPalette::SetItemsEnabled(false);
    EXPECT_FALSE(window().created);

    QVToolbarPalette::Open();
    EXPECT_GT(itemWithIcon("32442"), 0);   // the guide shows its mark from the start
    // Only state-dependent rows follow the enabled flag, and none is in this build.
    for (const Host::UiItem& it : window().items) EXPECT_TRUE(it.enabled) << it.value;

    QVToolbarPalette::SetMark(false);
    EXPECT_GT(itemWithIcon("32441"), 0);
}

TEST_F(ToolbarTest, hostMessagesFollowThePaletteProtocol) {
    struct Step {
        std::int32_t message;
        bool created, visible;
        std::uint32_t tick;
        bool enabled;
        bool answer;   // for the visibility query
    };
    const Step steps[] = {
        // Before the window exists only opening makes it.
        {Close, false, false, 0, true, false},
        {BeginHide, false, false, 0, true, false},
        {EndHide, false, false, 0, true, false},
        {BeginDisable, false, false, 0, true, false},
        {IsVisible, false, false, 0, true, false},
        {Open, true, true, 2, true, false},
        {IsVisible, true, true, 2, true, true},
        {BeginDisable, true, true, 2, false, false},
        {EndDisable, true, true, 2, true, false},
        {BeginHide, true, false, 0, true, false},
        {BeginDisable, true, false, 0, true, false},   // hidden: left alone
        {EndHide, true, true, 2, true, false},
        {Close, true, false, 0, true, false},
        {BeginHide, true, false, 0, true, false},
        {EndHide, true, true, 2, true, false},          // reopens a toolbar closed before the hiding period
        {99, true, true, 2, true, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.message);
        auto answer = host->windows().sendPaletteMessage(ref, s.message);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(s.answer, answer->flag);
        const Host::UiWindow w = window();
        EXPECT_EQ(s.created, w.created);
        EXPECT_EQ(s.visible, w.visible);
        EXPECT_EQ(s.tick, tick());
        EXPECT_EQ(s.enabled, w.enabled);
    }
}

TEST_F(ToolbarTest, openAndCloseChangeOnlyTheTickOfTheMenuItem) {
    ASSERT_EQ(Host::kOk, host->windows().setMenuItemFlags(32500, 1, 0x10));
    QVToolbarPalette::Open();
    EXPECT_EQ(0x12u, tick());
    QVToolbarPalette::Toggle();
    EXPECT_FALSE(window().visible);
    EXPECT_EQ(0x10u, tick());
    QVToolbarPalette::Toggle();
    EXPECT_TRUE(window().visible);
    EXPECT_EQ(0x12u, tick());
}

TEST_F(ToolbarTest, panelRequestsCloseHideAndAnswerTheHost) {
    QVToolbarPalette::Open();
    auto menu = fire(0, "contextmenu");
    ASSERT_TRUE(menu.has_value());
    EXPECT_TRUE(menu->flag);
    EXPECT_TRUE(window().visible);

    auto close = fire(0, "close");
    ASSERT_TRUE(close.has_value());
    EXPECT_TRUE(close->flag);
    EXPECT_TRUE(window().created);
    EXPECT_FALSE(window().visible);
    EXPECT_EQ(0u, tick());
}

TEST_F(ToolbarTest, tooltipsFollowTheInterfaceLanguage) {
    QVToolbarPalette::Open();
    struct Case {
        int language;
        const char* icon;   // null: the panel itself
        const char* text;
    };
    const Case cases[] = {
        {Limba::kRomana, "32425", "Adu parcela din Nimbara"},
        {Limba::kEngleza, "32425", "Bring a parcel from Nimbara"},
        {Limba::kRomana, "32445", "Zone și linii: combină, taie, coridoare și benzi de protecție"},
        {Limba::kEngleza, "32445", "Zones and lines to combine, cut, and draw corridors and protection strips"},
        {Limba::kEngleza, "32432", "Classify the drawn zone"},
        {Limba::kEngleza, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Limba::Seteaza(c.language);
        auto reply = fire(c.icon ? itemWithIcon(c.icon) : 0, "tooltip");
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(c.text, reply->text);
    }
}

TEST_F(ToolbarTest, flyoutShowsTheOperationsAndRunsOnlyChoosableOnes) {
    flyout = {
        {"Cu selecția de acum", true, true, false, std::nullopt},   // a heading, even when enabled
        {"Combină: L1 + L2", false, true, false, std::uint16_t{0}},
        {"Taie cu o linie", false, false, false, std::uint16_t{2}},
        {"Cer altă selecție", true, false, true, std::nullopt},
        {"Deschide paleta", false, true, true, std::nullopt},
    };
    QVToolbarPalette::Open();
    const std::int32_t zones = itemWithIcon("32445");
    const std::vector<std::string> shown = {"Cu selecția de acum", "Combină: L1 + L2", "Taie cu o linie", "-",
                                            "Cer altă selecție",   "-",               "Deschide paleta"};
    struct Case {
        std::int32_t choice;
        const char* call;   // null: nothing runs
    };
    const Case cases[] = {{1, "zl:0"}, {6, "zl:-"}, {0, nullptr}, {2, nullptr}, {3, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        calls.clear();
        host->windows().scriptContextMenuChoice(c.choice);
        ASSERT_TRUE(fire(zones, "openrequest").has_value());
        EXPECT_EQ(shown, host->windows().lastContextMenu());
        EXPECT_EQ(c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{}, calls);
    }
}

TEST_F(ToolbarTest, flyoutOpensOnlyOnTheZonesButtonAndOnlyWithItsController) {
    flyout = {{"Deschide paleta", false, true, false, std::nullopt}};
    QVToolbarPalette::Open();
    ASSERT_TRUE(fire(itemWithIcon("32438"), "openrequest").has_value());
    EXPECT_TRUE(host->windows().lastContextMenu().empty());
    TinteleToolbarului().operatiiZoneLinii = {};
    ASSERT_TRUE(fire(itemWithIcon("32445"), "openrequest").has_value());
    EXPECT_TRUE(host->windows().lastContextMenu().empty());
}

TEST_F(ToolbarTest, dockedToolbarIsFittedToItsButtons) {
    struct Case {
        double docked;   // the client width the dock gave it
        std::int32_t fitted;
    };
    const Case cases[] = {{300, 401}, {401, 401}, {450, 401}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.docked);
        ASSERT_EQ(Host::kOk, host->windows().setDocked(ref, true));
        ASSERT_EQ(Host::kOk, host->windows().moveFrame(ref, 700, 40));
        QVToolbarPalette::Open();
        ASSERT_EQ(Host::kOk, host->windows().setClientSize(ref, static_cast<std::int32_t>(c.docked), 30));
        QVToolbarPalette::Open();
        EXPECT_EQ(c.fitted, window().width);
        EXPECT_EQ(30, window().height);   // docked: the height stays the host's
    }
}

TEST_F(ToolbarTest, dockedFitRunsOncePerWantedWidthUntilReopened) {
    ASSERT_EQ(Host::kOk, host->windows().setDocked(ref, true));
    QVToolbarPalette::Open();
    ASSERT_EQ(Host::kOk, host->windows().setClientSize(ref, 300, 28));
    ASSERT_TRUE(fire(0, "resize", "-101,0").has_value());
    EXPECT_EQ(300, window().width);   // already fitted for this width: the dock's choice stays

    QVToolbarPalette::Open();
    EXPECT_EQ(401, window().width);

    // Undocked, a resize lays the row out again at its own size.
    ASSERT_EQ(Host::kOk, host->windows().setDocked(ref, false));
    ASSERT_EQ(Host::kOk, host->windows().setClientSize(ref, 250, 40));
    ASSERT_TRUE(fire(0, "resize", "-151,12").has_value());
    EXPECT_EQ(401, window().width);
    EXPECT_EQ(28, window().height);
}

TEST_F(ToolbarTest, routesOpenTheMainPalette) {
    ASSERT_EQ(Host::kOk, QVPalette::Register());
    ASSERT_EQ(Host::kOk, QVSurfacePalette::Register());
    const std::int32_t main = Addon::RefIdFereastra(Addon::Fereastra::QVPalette.guid);
    const std::int32_t surface = Addon::RefIdFereastra(Addon::Fereastra::QVSurfacePalette.guid);
    struct Case {
        const char* name;
        void (*run)();
        bool opens;
    };
    const Case cases[] = {
        {"tool row without a tool", [] { QVToolbarPalette::RunTool(16); }, true},
        {"list row with a route", [] { QVToolbarPalette::RunListEntry(8); }, true},
        {"row past the table", [] { QVToolbarPalette::RunTool(17); }, false},
        {"list row past the list", [] { QVToolbarPalette::RunListEntry(10); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)host->windows().show(main, false);
        c.run();
        EXPECT_EQ(c.opens, host->windows().window(main)->visible);
        EXPECT_FALSE(host->windows().window(surface)->visible);
    }
    QVPalette::Unregister();
    QVSurfacePalette::Unregister();
}

TEST_F(ToolbarTest, refusedWindowIsMadeAtTheNextUse) {
    host->test().failNth("windows.create", 1, Host::kErrRefused);
    QVToolbarPalette::Open();
    EXPECT_FALSE(window().created);
    EXPECT_EQ(0u, tick());
    auto visible = host->windows().sendPaletteMessage(ref, IsVisible);
    ASSERT_TRUE(visible.has_value());
    EXPECT_FALSE(visible->flag);

    QVToolbarPalette::Open();
    EXPECT_TRUE(window().visible);
    EXPECT_EQ(14u, window().items.size());

    // A new registration after tear-down gets a new window.
    QVToolbarPalette::Unregister();
    ASSERT_EQ(Host::kOk, QVToolbarPalette::Register());
    EXPECT_FALSE(window().created);
    QVToolbarPalette::Toggle();
    EXPECT_TRUE(window().visible);
    EXPECT_EQ(14u, window().items.size());
}

}  // namespace
}  // namespace QV::AcBridge

#include <string>
#include <vector>

#include "HostFixture.hpp"
#include "api/Windows.hpp"

namespace QV::Host {
namespace {

using TestHelpers::HostTest;

UiItem makeItem(std::int32_t id, std::string kind, std::string text = {}) {
    UiItem i;
    i.id = id;
    i.kind = std::move(kind);
    i.text = std::move(text);
    return i;
}

// A dialog like the add-on's date question: a field, a hint line, "Renunță" and "Pune data"
// (default), Escape registered as a hot key; "Pune data" accepts only a non-empty field.
class DialogsTest : public HostTest {
protected:
    std::vector<UiEvent> events;
    std::int32_t idleTicks = 0;
    std::int32_t dlg = 0;

    Windows& win() { return host.windows(); }

    std::int32_t makeDialog(bool idle = false) {
        std::vector<UiItem> items{makeItem(1, "text", "Data:"), makeItem(2, "edit"), makeItem(3, "text"),
                                  makeItem(4, "button", "Renunță"), makeItem(5, "button", "Pune data")};
        items[2].fontSize = kSmallFontSize;
        items[2].color = kGreyText;
        items[4].isDefault = true;
        auto id = win().createModal("Data aprobării", 400, 132, items, [this](const UiEvent& e, UiReply&) {
            events.push_back(e);
            if (e.kind == "opened") win().setFocus(e.window, 2, true);
            if (e.kind == "idle") ++idleTicks;
            if ((e.kind == "click" && e.item == 4) || e.kind == "hotkey") win().closeModal(e.window, ModalResult::Cancelled);
            if (e.kind == "click" && e.item == 5) {
                auto field = win().item(e.window, 2);
                if (field->value.empty()) {
                    UiItem hint = *win().item(e.window, 3);
                    hint.text = "Nu e o dată.";
                    win().setItem(e.window, hint);
                } else {
                    win().closeModal(e.window, ModalResult::Accepted);
                }
            }
            return kOk;
        });
        EXPECT_TRUE(id.has_value());
        EXPECT_EQ(1, *win().registerHotKey(*id, HotKey::Escape));
        if (idle) win().enableIdle(*id, true);
        dlg = *id;
        return *id;
    }

    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (const auto& e : events) out.push_back(e.kind);
        return out;
    }
};

TEST_F(DialogsTest, theNestedLoopEndsWithTheAnswerTheAddOnGives) {
    struct Case {
        const char* name;
        std::vector<ModalStep> script;
        ModalResult result;
        std::vector<std::string> seen;
    };
    const std::vector<Case> cases{
        {"accepted by the button", {ModalStep::type(2, "29.04.2024"), ModalStep::click(5)}, ModalResult::Accepted,
         {"opened", "change", "click"}},
        {"cancelled by the button", {ModalStep::click(4)}, ModalResult::Cancelled, {"opened", "click"}},
        {"Escape hot key", {ModalStep::key(HotKey::Escape)}, ModalResult::Cancelled, {"opened", "hotkey"}},
        {"Return presses the default button", {ModalStep::type(2, "x"), ModalStep::key(HotKey::Return)},
         ModalResult::Accepted, {"opened", "change", "click"}},
        {"a refused answer keeps it open", {ModalStep::click(5), ModalStep::type(2, "1.1.2000"), ModalStep::click(5)},
         ModalResult::Accepted, {"opened", "click", "change", "click"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        const std::int32_t id = makeDialog();
        win().scriptModal(c.script);
        auto r = win().runModal(id);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(c.result, *r);
        EXPECT_EQ(c.seen, kinds());
        EXPECT_TRUE(win().takeModalFaults().empty());
        EXPECT_TRUE(win().openModals().empty());
        EXPECT_FALSE(win().window(id)->visible);
        EXPECT_EQ(kOk, win().unregisterWindow(id));
    }
}

TEST_F(DialogsTest, idleTicksReachTheDialogAndPostedTasksRunInTheNestedLoop) {
    const std::int32_t id = makeDialog(true);
    int tasks = 0;
    win().scriptModal({ModalStep::inspect([&](std::int32_t) { host.loop().post([&] { ++tasks; }); }), ModalStep::idle(3),
                       ModalStep::inspect([&](std::int32_t ref) {
                           EXPECT_EQ(3, idleTicks);
                           EXPECT_EQ(1, tasks);
                           EXPECT_EQ(std::vector<std::int32_t>{ref}, win().openModals());
                       }),
                       ModalStep::click(4)});
    EXPECT_EQ(ModalResult::Cancelled, *win().runModal(id));
    EXPECT_EQ(3, idleTicks);
    // Without idle events enabled the ticks only run the loop.
    idleTicks = 0;
    events.clear();
    const std::int32_t quiet = makeDialog(false);
    win().scriptModal({ModalStep::idle(2), ModalStep::click(4)});
    EXPECT_EQ(ModalResult::Cancelled, *win().runModal(quiet));
    EXPECT_EQ(0, idleTicks);
}

TEST_F(DialogsTest, aDialogNobodyClosesIsCancelledAndReported) {
    const std::int32_t id = makeDialog();
    EXPECT_EQ(ModalResult::Cancelled, *win().runModal(id));   // no script at all
    win().scriptModal({ModalStep::click(99), ModalStep::key(HotKey::Enter)});
    win().setItem(id, [&] {
        UiItem b = *win().item(id, 5);
        b.enabled = false;
        return b;
    }());
    EXPECT_EQ(ModalResult::Cancelled, *win().runModal(id));
    const auto faults = win().takeModalFaults();
    ASSERT_EQ(4u, faults.size());
    EXPECT_NE(std::string::npos, faults[0].find("without a script"));
    EXPECT_NE(std::string::npos, faults[1].find("step 1 (click 99)"));
    EXPECT_NE(std::string::npos, faults[2].find("step 2 (key -4)"));   // a disabled default button takes no key
    EXPECT_NE(std::string::npos, faults[3].find("left open by its script"));
    // Steps left after the dialog closed are reported too.
    win().scriptModal({ModalStep::click(4), ModalStep::click(4)});
    EXPECT_EQ(ModalResult::Cancelled, *win().runModal(id));
    EXPECT_NE(std::string::npos, win().takeModalFaults().at(0).find("1 script steps left"));
}

TEST_F(DialogsTest, windowsBehindARunningDialogTakeNoEvents) {
    UiWindow palette;
    palette.refId = 77;
    palette.created = true;
    palette.items = {makeItem(1, "button", "Verifică")};
    int paletteClicks = 0;
    ASSERT_EQ(kOk, win().registerWindow(palette, [&](const UiEvent& e, UiReply&) {
        if (e.kind == "click") ++paletteClicks;
        return kOk;
    }));
    const std::int32_t id = makeDialog();
    win().scriptModal({ModalStep::inspect([&](std::int32_t ref) {
                           EXPECT_EQ(kErrRefused, win().fire({77, 1, "click", ""}).error());
                           EXPECT_EQ(kErrRefused, win().pressKey(77, HotKey::Return).error());
                           EXPECT_EQ(ref, win().activeWindow());
                       }),
                       ModalStep::click(4)});
    ASSERT_EQ(kOk, win().activate(77));
    EXPECT_EQ(ModalResult::Cancelled, *win().runModal(id));
    EXPECT_EQ(77, win().activeWindow());   // the window in front before comes back
    EXPECT_TRUE(win().fire({77, 1, "click", ""}).has_value());
    EXPECT_EQ(1, paletteClicks);
    EXPECT_EQ(kErrBadIndex, win().closeModal(id, ModalResult::Accepted));   // not running
    EXPECT_EQ(kErrBadIndex, win().runModal(77).error());                  // a palette is no dialog
}

TEST_F(DialogsTest, dialogsNestAndEachAnswersItsOwnResult) {
    const std::int32_t outer = makeDialog();
    const std::int32_t inner = makeDialog();
    std::optional<ModalResult> innerResult;
    win().scriptModal({ModalStep::inspect([&](std::int32_t) {
                           auto r = win().runModal(inner);
                           innerResult = *r;
                           EXPECT_EQ(std::vector<std::int32_t>{outer}, win().openModals());
                       }),
                       ModalStep::type(2, "d"), ModalStep::click(5)});
    win().scriptModal({ModalStep::key(HotKey::Escape)});
    EXPECT_EQ(ModalResult::Accepted, *win().runModal(outer));
    EXPECT_EQ(ModalResult::Cancelled, innerResult);
    EXPECT_TRUE(win().takeModalFaults().empty());
}

TEST_F(DialogsTest, theHostProgramWaitsForTheUserWithIdleEvents) {
    const std::int32_t id = makeDialog(true);
    int waits = 0;
    // The user answers through the loop, as the browser shell's requests arrive.
    win().setModalWaiter([&] {
        if (++waits == 3) host.loop().post([&] { win().fire({id, 4, "click", ""}); });
        return waits < 100;
    });
    EXPECT_EQ(ModalResult::Cancelled, *win().runModal(id));
    EXPECT_EQ(3, waits);
    EXPECT_GE(idleTicks, 2);
    EXPECT_TRUE(win().takeModalFaults().empty());
    // A waiter that gives up (the program stops) cancels the dialog.
    win().setModalWaiter([] { return false; });
    EXPECT_EQ(ModalResult::Cancelled, *win().runModal(id));
    EXPECT_TRUE(win().takeModalFaults().empty());
}

TEST_F(DialogsTest, theDumpShowsEveryControlWithItsStyleAndRows) {
    UiItem bold = makeItem(1, "text", "1 lucru oprește predarea.");
    bold.bold = true;
    UiItem grey = makeItem(2, "text", "Motivul...");
    grey.fontSize = kSmallFontSize;
    grey.color = kGreyText;
    grey.align = TextAlign::Right;
    UiItem reason = makeItem(3, "edit");
    reason.multiLine = true;
    reason.value = "rândul 1\nrândul 2";
    UiItem list = makeItem(4, "list");
    list.rect = Box{8, 100, 376, 190};   // 90 high: 5 rows of 18
    list.tabs = {{0, 44, TextAlign::Left, true, true}, {44, 352, TextAlign::Right, true, false}};
    list.listItems = {"12\tZona nu are regulament", "\tcontinuarea rândului"};
    UiItem off = makeItem(5, "button", "Predă cu derogare");
    off.enabled = false;
    off.isDefault = true;
    UiItem gone = makeItem(6, "text", "ascuns");
    gone.visible = false;
    const std::int32_t id = *win().createModal("Predare cu derogare", 520, 246, {bold, grey, reason, list, off, gone}, {});
    win().setFocus(id, 3);
    EXPECT_EQ(
        "window " + std::to_string(id) +
            " \"Predare cu derogare\" modal 520x246 focus 3\n"
            "  1 text \"1 lucru oprește predarea.\" bold\n"
            "  2 text \"Motivul...\" small #777777 right\n"
            "  3 edit \"\" = \"rândul 1\\nrândul 2\" multiline\n"
            "  4 list \"\" rows 2 shown 5 from 0 width 352 selected -1\n"
            "    columns 0-44 left truncate separator | 44-352 right truncate\n"
            "    0: 12 | Zona nu are regulament\n"
            "    1:  | continuarea rândului\n"
            "  5 button \"Predă cu derogare\" disabled default\n"
            "  6 text \"ascuns\" hidden\n",
        *win().dump(id));
    const std::string json = *win().dumpJson(id);
    EXPECT_NE(std::string::npos, json.find("\"rows\":[[\"12\",\"Zona nu are regulament\"],[\"\",\"continuarea rândului\"]]"));
    EXPECT_NE(std::string::npos, json.find("\"color\":\"#777777\""));
    EXPECT_EQ(kErrBadIndex, win().dump(12345).error());
}

TEST_F(DialogsTest, listsReportTheirRowWidthAndScrollPastTheShownRows) {
    UiItem list = makeItem(1, "list");
    list.rect = Box{0, 0, 368, 18 * 14 + 8};
    for (int i = 0; i < 20; ++i) list.listItems.push_back("rând " + std::to_string(i));
    UiItem narrow = makeItem(2, "list");
    narrow.rect = Box{0, 0, 40, 62};
    UiItem set = makeItem(3, "list");
    set.itemWidth = 500;
    const std::int32_t id = *win().createModal("Bilanțul teritorial", 544, 400, {list, narrow, set}, {});
    EXPECT_EQ(352, *win().listItemWidth(id, 1));
    EXPECT_EQ(24, *win().listItemWidth(id, 2));
    EXPECT_EQ(500, *win().listItemWidth(id, 3));
    EXPECT_EQ(14, *win().visibleRows(id, 1));
    EXPECT_EQ(3, *win().visibleRows(id, 2));
    struct Scroll {
        std::int32_t asked, shown;
    };
    for (const Scroll s : {Scroll{3, 3}, Scroll{6, 6}, Scroll{7, 6}, Scroll{-2, 0}}) {
        ASSERT_EQ(kOk, win().scrollList(id, 1, s.asked));
        EXPECT_EQ(s.shown, win().item(id, 1)->scroll) << s.asked;
    }
    ASSERT_EQ(kOk, win().scrollList(id, 2, 5));   // fewer rows than it shows
    EXPECT_EQ(0, win().item(id, 2)->scroll);
    // A row is chosen by its index, also among equal texts, and the owner hears a change.
    std::vector<UiEvent> seen;
    UiWindow p;
    p.refId = 9;
    p.created = true;
    UiItem dup = makeItem(1, "list");
    dup.listItems = {"", "a", ""};
    p.items = {dup};
    ASSERT_EQ(kOk, win().registerWindow(p, [&](const UiEvent& e, UiReply&) {
        seen.push_back(e);
        return kOk;
    }));
    ASSERT_TRUE(win().fire({9, 1, "select", "2"}).has_value());
    EXPECT_EQ(2, win().item(9, 1)->selected);
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ("change", seen[0].kind);
    for (const char* bad : {"3", "x", "-2", ""}) EXPECT_EQ(kErrBadParameter, win().fire({9, 1, "select", bad}).error()) << bad;
}

TEST_F(DialogsTest, radioGroupsKeepOneChoiceAndADisabledRadioKeepsItsOwn) {
    UiItem selection = makeItem(1, "radio", "Selecția");
    selection.group = 1;
    UiItem all = makeItem(2, "radio", "Tot planul");
    all.group = 1;
    all.checked = true;
    UiItem other = makeItem(3, "radio", "Alt grup");
    other.group = 2;
    other.checked = true;
    UiItem box = makeItem(4, "checkbox", "Sunt de acord");
    const std::int32_t id = *win().createModal("Export", 460, 246, {selection, all, other, box}, {});
    EXPECT_EQ(2, *win().radioChoice(id, 1));
    ASSERT_TRUE(win().fire({id, 1, "click", ""}).has_value());
    EXPECT_EQ(1, *win().radioChoice(id, 1));
    EXPECT_FALSE(win().item(id, 2)->checked);
    EXPECT_EQ(3, *win().radioChoice(id, 2));   // another group is left alone
    // Disabled while chosen: it stays chosen and takes no clicks.
    UiItem chosen = *win().item(id, 1);
    chosen.enabled = false;
    ASSERT_EQ(kOk, win().setItem(id, chosen));
    EXPECT_EQ(1, *win().radioChoice(id, 1));
    EXPECT_EQ(kErrRefused, win().fire({id, 1, "click", ""}).error());
    // The add-on choosing the other one moves the choice.
    UiItem whole = *win().item(id, 2);
    whole.checked = true;
    ASSERT_EQ(kOk, win().setItem(id, whole));
    EXPECT_EQ(2, *win().radioChoice(id, 1));
    EXPECT_FALSE(win().item(id, 1)->checked);
    // A check box toggles by clicks and takes a change's value.
    ASSERT_TRUE(win().fire({id, 4, "click", ""}).has_value());
    EXPECT_TRUE(win().item(id, 4)->checked);
    ASSERT_TRUE(win().fire({id, 4, "change", "0"}).has_value());
    EXPECT_FALSE(win().item(id, 4)->checked);
}

TEST_F(DialogsTest, itemsComeAndGoOnAMadeWindow) {
    const std::int32_t id = *win().createModal("Bilanțul teritorial", 544, 200, {makeItem(1, "button", "Închide")}, {});
    ASSERT_EQ(kOk, win().addItem(id, makeItem(10, "text", "nota 1")));
    ASSERT_EQ(kOk, win().addItem(id, makeItem(11, "text", "nota 2")));
    EXPECT_EQ(kErrNameUsed, win().addItem(id, makeItem(1, "text")));
    EXPECT_EQ(kErrNameUsed, win().addItem(id, makeItem(0, "text")));
    ASSERT_EQ(kOk, win().setFocus(id, 10, true));
    ASSERT_EQ(kOk, win().removeItem(id, 10));
    EXPECT_EQ(kErrBadIndex, win().item(id, 10).error());
    EXPECT_EQ(0, win().window(id)->focus);   // the focus went with it
    EXPECT_EQ(kErrBadIndex, win().removeItem(id, 10));
    EXPECT_EQ(kErrBadIndex, win().setFocus(id, 10));
    const auto items = win().window(id)->items;
    ASSERT_EQ(2u, items.size());
    EXPECT_EQ(11, items[1].id);
    // Not before the window is made.
    UiWindow bare;
    bare.refId = 5;
    ASSERT_EQ(kOk, win().registerWindow(bare, {}));
    EXPECT_EQ(kErrBadIndex, win().addItem(5, makeItem(1, "text")));
}

TEST_F(DialogsTest, activationAndHotKeysReachTheWindow) {
    UiWindow p;
    p.refId = 31;
    p.created = true;
    UiItem ok = makeItem(1, "button", "Pune data");
    ok.isDefault = true;
    p.items = {ok};
    std::vector<UiEvent> seen;
    ASSERT_EQ(kOk, win().registerWindow(p, [&](const UiEvent& e, UiReply&) {
        seen.push_back(e);
        return kOk;
    }));
    ASSERT_EQ(kOk, win().activate(31));
    ASSERT_EQ(kOk, win().activate(31));   // already in front: no second event
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ("activate", seen[0].kind);
    EXPECT_EQ(1, *win().registerHotKey(31, HotKey::Return));
    EXPECT_EQ(2, *win().registerHotKey(31, HotKey::Escape));
    // Hot keys off: Return falls to the default button, Escape to nothing.
    EXPECT_TRUE(*win().pressKey(31, HotKey::Return));
    EXPECT_FALSE(*win().pressKey(31, HotKey::Escape));
    ASSERT_EQ(kOk, win().enableHotKeys(31, true));
    EXPECT_TRUE(*win().pressKey(31, HotKey::Escape));
    EXPECT_TRUE(*win().pressKey(31, HotKey::Enter));   // not registered: the default button
    ASSERT_EQ(4u, seen.size());
    EXPECT_EQ("click", seen[1].kind);
    EXPECT_EQ("hotkey", seen[2].kind);
    EXPECT_EQ("2", seen[2].value);
    EXPECT_EQ("click", seen[3].kind);
    EXPECT_EQ(kErrBadIndex, win().pressKey(999, HotKey::Escape).error());
    // An unregistered key is no hot key any more; the other keeps its id.
    ASSERT_EQ(kOk, win().unregisterHotKey(31, 1));
    EXPECT_EQ(kErrBadIndex, win().unregisterHotKey(31, 1));
    EXPECT_EQ(kErrBadIndex, win().unregisterHotKey(31, 3));
    EXPECT_TRUE(*win().pressKey(31, HotKey::Return));   // the default button again
    EXPECT_EQ("click", seen.back().kind);
    EXPECT_TRUE(*win().pressKey(31, HotKey::Escape));
    EXPECT_EQ("2", seen.back().value);
    EXPECT_FALSE(*win().pressKey(31, 0));
}

TEST_F(DialogsTest, theCloseBoxCancelsADialogAfterItsHandlerSawIt) {
    const std::int32_t id = makeDialog();
    win().scriptModal({ModalStep::inspect([&](std::int32_t ref) { EXPECT_TRUE(win().fire({ref, 0, "close", ""}).has_value()); })});
    EXPECT_EQ(ModalResult::Cancelled, *win().runModal(id));
    EXPECT_EQ("close", events.back().kind);
    EXPECT_TRUE(win().takeModalFaults().empty());
    // A handler that answers the request itself keeps its answer.
    const std::int32_t own = *win().createModal("Bilanțul teritorial", 544, 200, {}, [this](const UiEvent& e, UiReply&) {
        if (e.kind == "close") win().closeModal(e.window, ModalResult::Accepted);
        return kOk;
    });
    win().scriptModal({ModalStep::inspect([&](std::int32_t ref) { win().fire({ref, 0, "close", ""}); })});
    EXPECT_EQ(ModalResult::Accepted, *win().runModal(own));
}

}  // namespace
}  // namespace QV::Host

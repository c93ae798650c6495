#include "acbridge/common/AcHostMenus.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acbridge/common/AcHostImpl.hpp"
#include "api/Host.hpp"

using namespace QV;
using AcBridge::IAcHost;
using AcBridge::detail::AcHostImpl;
using Core::ErrorCode;
using Key = std::array<std::int32_t, 3>;

namespace {

Host::MenuEntry item(std::string text, Key key, bool enabled = true, bool checked = false) {
    Host::MenuEntry e;
    e.text = std::move(text);
    e.command = key;
    e.enabled = enabled;
    e.checked = checked;
    return e;
}

Host::MenuEntry submenu(std::string text, std::vector<Host::MenuEntry> items) {
    Host::MenuEntry e;
    e.text = std::move(text);
    e.submenu = std::move(items);
    return e;
}

Host::MenuEntry separator() {
    Host::MenuEntry e;
    e.separator = true;
    return e;
}

// `levels` sub-menus "L1" … below the top menu, the last one holding `leaf`.
Host::MenuEntry nested(int levels, Host::MenuEntry leaf) {
    for (int level = levels; level >= 1; --level) leaf = submenu("L" + std::to_string(level), {std::move(leaf)});
    return leaf;
}

const Key kNew{15111, 0, 0};
const Key kPdf{2, 0x10, 0};
const Key kGrid{static_cast<std::int32_t>(0x80000001u), static_cast<std::int32_t>(0xDEADBEEFu), 7};
const Key kDisabled{3, 0, 0};
const Key kDeep3{4, 0, 0};
const Key kDeep8{5, 0, 0};
const Key kDeep9{6, 0, 0};
const Key kBadText{7, 0, 0};
const Key kHidden{99, static_cast<std::int32_t>(0xABCDEF01u), 0x7};
const Key kNoDescriptor{100, 0, 0};

// Menus: File (New, a separator, Export > PDF), View (the grid toggle, a disabled command,
// commands three, eight and nine sub-menus deep, one with a text that is not UTF-8) and Edit
// (New again). Besides the menus the host knows one hidden command and one without descriptor.
class HostMenusTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.windows().setHostMenus({
            {"File", {item("New", kNew), separator(), submenu("Export", {item("PDF", kPdf)})}},
            {"View",
             {item("Grid", kGrid, true, true), item("Disabled", kDisabled, false), nested(3, item("Deep3", kDeep3)),
              nested(8, item("Deep8", kDeep8)), nested(9, item("Deep9", kDeep9)), item("Bad \xC3(", kBadText)}},
            {"Edit", {item("New again", kNew)}},
        });
        Host::CommandDescriptor hidden{"Hidden tool", "Tools", "A tool of no menu", true, false, false};
        host.windows().setOtherCommands({{kHidden, hidden}, {kNoDescriptor, std::nullopt}});
        host.test().clearCalls();
    }
    std::size_t posts() { return host.test().count("windows.postCommand"); }

    Host::Host host;
    AcHostImpl impl{host};
};

TEST_F(HostMenusTest, listsTheCommandTableWithMenuPaths) {
    const auto commands = impl.listArchicadCommands();
    struct Expected {
        const char* id;
        const char* nume;
        const char* cale;
        bool activa, bifata, vizibila;
    };
    const Expected expected[] = {
        {"15111-0x00000000-0x00000000", "New", "File > New", true, false, true},
        {"2-0x00000010-0x00000000", "PDF", "File > Export > PDF", true, false, true},
        {"2147483649-0xdeadbeef-0x00000007", "Grid", "View > Grid", true, true, true},
        {"3-0x00000000-0x00000000", "Disabled", "View > Disabled", false, false, true},
        {"4-0x00000000-0x00000000", "Deep3", "View > L1 > L2 > L3 > Deep3", true, false, true},
        {"5-0x00000000-0x00000000", "Deep8", "View > L1 > L2 > L3 > L4 > L5 > L6 > L7 > L8 > Deep8", true, false,
         true},
        {"6-0x00000000-0x00000000", "Deep9", "", true, false, true},
        {"7-0x00000000-0x00000000", "", "View > ", true, false, true},
        {"99-0xabcdef01-0x00000007", "Hidden tool", "", true, false, false},
    };
    ASSERT_EQ(std::size(expected), commands.size());
    for (std::size_t i = 0; i < commands.size(); ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(expected[i].id, commands[i].id);
        EXPECT_EQ(expected[i].nume, commands[i].nume);
        EXPECT_EQ(expected[i].cale, commands[i].cale);
        EXPECT_EQ(expected[i].activa, commands[i].activa);
        EXPECT_EQ(expected[i].bifata, commands[i].bifata);
        EXPECT_EQ(expected[i].vizibila, commands[i].vizibila);
    }
    EXPECT_EQ("Tools", commands.back().categorie);
    EXPECT_EQ("A tool of no menu", commands.back().descriere);
    // Listing posts nothing.
    EXPECT_EQ(0u, posts());
}

TEST_F(HostMenusTest, anEmptyHostListsNothing) {
    Host::Host empty;
    AcHostImpl emptyImpl{empty};
    EXPECT_TRUE(emptyImpl.listArchicadCommands().empty());

    // Without menus a command still lists, with no path.
    empty.windows().setOtherCommands({{kHidden, Host::CommandDescriptor{"Hidden tool", "", "", true, false, true}}});
    const auto commands = emptyImpl.listArchicadCommands();
    ASSERT_EQ(1u, commands.size());
    EXPECT_EQ("", commands[0].cale);
}

TEST_F(HostMenusTest, menuWalkKeepsTheFirstPathAndStopsBelowEightLevels) {
    AcBridge::CaiComenzi paths;
    AcBridge::ParcurgeMeniul({item("A", kNew), submenu("S", {item("B", kNew), item("C", kPdf)})}, "M", paths, 0);
    EXPECT_EQ((AcBridge::CaiComenzi{{{15111, 0, 0}, "M > A"}, {{2, 0x10, 0}, "M > S > C"}}), paths);

    AcBridge::CaiComenzi deep;
    AcBridge::ParcurgeMeniul({item("X", kNew)}, "M", deep, 9);
    EXPECT_TRUE(deep.empty());
    AcBridge::ParcurgeMeniul({item("X", kNew)}, "M", deep, 8);
    EXPECT_EQ(1u, deep.size());
}

TEST_F(HostMenusTest, textIdsAreReadLeniently) {
    struct Case {
        const char* text;
        std::optional<AcBridge::CheieComanda> key;
    };
    const Case cases[] = {
        {"15111-0x00000000-0x00000000", AcBridge::CheieComanda{15111, 0, 0}},
        {"15111-0x0-0x0", AcBridge::CheieComanda{15111, 0, 0}},
        {"2-0x1A-0xff", AcBridge::CheieComanda{2, 0x1A, 0xFF}},
        {"2147483649-0xdeadbeef-0x00000007", AcBridge::CheieComanda{0x80000001u, 0xDEADBEEFu, 7}},
        {"4294967295-0xFFFFFFFF-0xffffffff", AcBridge::CheieComanda{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}},
        {"2-0x10-0x0 trailing", AcBridge::CheieComanda{2, 0x10, 0}},
        {"0-0x00000000-0x00000000", std::nullopt},   // all zero names no command
        {"4294967296-0x0-0x0", std::nullopt},        // wider than 32 bits
        {"1-0x100000000-0x0", std::nullopt},
        {"1-0X10-0x0", std::nullopt},                // the "0x" is literal
        {"1-0x-0x0", std::nullopt},
        {"1-0x10", std::nullopt},
        {"-1-0x0-0x0", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(c.key, AcBridge::CheieDinText(c.text)) << c.text;
}

TEST_F(HostMenusTest, startingACommand) {
    struct Case {
        const char* id;
        bool accepted;
        std::size_t posts;
    };
    const Case cases[] = {
        {"15111-0x00000000-0x00000000", true, 1},
        {"15111-0x0-0x0", true, 1},
        {"99-0xABCDEF01-0x7", true, 1},                // a command of no menu
        {"3-0x00000000-0x00000000", false, 1},         // disabled: the host refuses
        {"8-0x00000000-0x00000000", false, 1},         // unknown to the host
        {"100-0x00000000-0x00000000", false, 1},       // known without a descriptor
        {"0-0x00000000-0x00000000", false, 0},
        {"not an id", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        host.test().clearCalls();
        const auto result = impl.pornesteComandaArchicad(c.id);
        EXPECT_EQ(c.posts, posts());
        if (c.accepted) {
            EXPECT_TRUE(result.has_value());
            continue;
        }
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(ErrorCode::State, result.error().code);
        EXPECT_EQ(std::string("DG a refuzat comanda ") + c.id, result.error().message);
        EXPECT_EQ("AcHostImpl::pornesteComandaArchicad", result.error().where);
        EXPECT_FALSE(result.error().nativeCode.has_value());
    }
    // Accepted commands run later, from the host's event loop.
    host.loop().runPending();
    EXPECT_EQ((std::vector<Key>{kNew, kNew, kHidden}), host.windows().commandsRun());
}

TEST_F(HostMenusTest, everyListedIdNamesItsCommandAgain) {
    for (const auto& command : impl.listArchicadCommands()) {
        SCOPED_TRACE(command.id);
        EXPECT_EQ(command.bifata, AcBridge::ComandaBifata(host, command.id));
        host.test().clearCalls();
        EXPECT_EQ(command.activa, AcBridge::PosteazaComanda(host, command.id, 3));
        EXPECT_EQ(1u, posts());
    }
}

TEST_F(HostMenusTest, checkedStateAndPostingOfTextIds) {
    EXPECT_TRUE(AcBridge::ComandaBifata(host, "2147483649-0xDEADBEEF-0x7"));
    EXPECT_FALSE(AcBridge::ComandaBifata(host, "15111-0x0-0x0"));
    EXPECT_FALSE(AcBridge::ComandaBifata(host, "8-0x0-0x0"));
    EXPECT_FALSE(AcBridge::ComandaBifata(host, "100-0x0-0x0"));
    EXPECT_FALSE(AcBridge::ComandaBifata(host, "0-0x0-0x0"));

    host.test().clearCalls();
    EXPECT_TRUE(AcBridge::PosteazaComanda(host, "2-0x10-0x0", 42));
    EXPECT_FALSE(AcBridge::PosteazaComanda(host, "0-0x0-0x0", 42));
    EXPECT_FALSE(AcBridge::PosteazaComanda(host, "2-0x10", 42));
    const auto log = host.test().calls();
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ("2/42", log[0].detail);   // the parameter reaches the host
}

}  // namespace

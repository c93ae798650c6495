#include "api/Windows.hpp"

#include "HostFixture.hpp"

namespace QV::Host {
namespace {

using Key = std::array<std::int32_t, 3>;

MenuEntry command(std::string text, Key key) {
    MenuEntry e;
    e.text = std::move(text);
    e.command = key;
    return e;
}

TEST(CommandTable, menuCommandsComeFirstOnceEachThenTheOthers) {
    Host host;
    MenuEntry sub;
    sub.text = "Sub";
    sub.submenu = {command("B", {2, 0, 0}), command("A again", {1, 0, 0})};
    host.windows().setHostMenus({HostMenu{"M", {command("A", {1, 0, 0}), sub}}, HostMenu{"N", {command("C", {3, 0, 0})}}});
    host.windows().setOtherCommands({{{9, 0, 0}, CommandDescriptor{"Hidden", "", "", true, false, false}},
                                     {{2, 0, 0}, CommandDescriptor{"B elsewhere", "", "", true, false, true}},
                                     {{8, 0, 0}, std::nullopt}});
    const auto table = host.windows().commandTable();
    std::vector<Key> keys;
    for (const auto& e : table) keys.push_back(e.key);
    EXPECT_EQ((std::vector<Key>{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {9, 0, 0}, {8, 0, 0}}), keys);
    EXPECT_EQ("A", table[0].descriptor->text);
    EXPECT_EQ("M", table[0].descriptor->category);
    EXPECT_EQ("B", table[1].descriptor->text);   // the menu's entry wins over the other list
    EXPECT_FALSE(table[4].descriptor.has_value());

    // Commands outside the menus are found and posted like menu commands; one without a
    // descriptor is not found.
    ASSERT_TRUE(host.windows().command({9, 0, 0}).has_value());
    EXPECT_FALSE(host.windows().command({9, 0, 0})->visible);
    EXPECT_FALSE(host.windows().command({8, 0, 0}).has_value());
    EXPECT_TRUE(*host.windows().postCommand({9, 0, 0}, 0));
    EXPECT_FALSE(*host.windows().postCommand({8, 0, 0}, 0));
}

}  // namespace
}  // namespace QV::Host

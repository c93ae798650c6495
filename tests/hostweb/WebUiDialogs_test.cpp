// The add-on's modal dialogs through the user interface: the state carries the host's dump of
// their controls, and keys, rows and activation come back from the shell.

#include <future>

#include <nlohmann/json.hpp>

#include "WebUiFixture.hpp"

namespace QV::Host {
namespace {

using nlohmann::json;
using TestHelpers::WebUiTest;

class WebUiDialogsTest : public WebUiTest {
protected:
    std::vector<UiEvent> events;

    std::int32_t makeDialog() {
        UiItem note;
        note.id = 1;
        note.kind = "text";
        note.text = "Se pune pe limita planului.";
        note.fontSize = kSmallFontSize;
        note.color = kGreyText;
        UiItem rows;
        rows.id = 2;
        rows.kind = "list";
        rows.tabs = {{0, 44, TextAlign::Left, true, true}, {44, 336, TextAlign::Right, true, false}};
        rows.listItems = {"12\tZona", "\tcontinuare", "12\tZona"};
        auto id = host.windows().createModal("Data aprobării planului", 400, 132, {note, rows},
                                             [this](const UiEvent& e, UiReply&) {
                                                 events.push_back(e);
                                                 if (e.kind == "hotkey") host.windows().closeModal(e.window, ModalResult::Cancelled);
                                                 return kOk;
                                             });
        EXPECT_TRUE(id.has_value());
        host.windows().registerHotKey(*id, HotKey::Escape);
        return *id;
    }
};

TEST_F(WebUiDialogsTest, theStateCarriesTheDumpOfADialog) {
    const std::int32_t id = makeDialog();
    json state = json::parse(get("/" + secret + "/state").body, nullptr, false);
    const json* dialog = nullptr;
    for (const json& w : state["windows"])
        if (w["refId"] == id) dialog = &w;
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ("modal", (*dialog)["type"]);
    EXPECT_EQ("#777777", (*dialog)["items"][0]["color"]);
    EXPECT_EQ(4, (*dialog)["items"][0]["fontSize"]);
    EXPECT_EQ((json::array({json::array({"12", "Zona"}), json::array({"", "continuare"}), json::array({"12", "Zona"})})),
              (*dialog)["items"][1]["rows"]);
    EXPECT_EQ("right", (*dialog)["items"][1]["tabs"][1]["justify"]);
    // The palette's browser item still carries where its page is served.
    EXPECT_EQ(pane() + "index.html?surface=attributes#/home", state["windows"][0]["items"][0]["page"]);
}

TEST_F(WebUiDialogsTest, rowsKeysAndActivationComeBackFromTheShell) {
    const std::int32_t id = makeDialog();
    const std::string ref = std::to_string(id);
    struct Case {
        std::string target, body;
        int status;
        bool ok;
    } cases[] = {
        {"event", R"({"window":)" + ref + R"(,"item":2,"kind":"select","value":"2"})", 200, true},
        {"event", R"({"window":)" + ref + R"(,"item":2,"kind":"select","value":"3"})", 200, false},
        {"key", R"({"window":)" + ref + R"(,"key":-3})", 200, true},   // taken by nothing: ok, not taken
        {"key", R"({"window":)" + ref + R"(})", 400, false},
        {"key", R"({"window":)" + ref + R"(,"key":"-5"})", 400, false},
        {"key", R"({"window":)" + ref + R"(,"key":4294967296})", 400, false},
        {"key", R"({"window":1,"key":-5})", 200, false},
        {"activate/" + ref, "", 200, true},
        {"activate/424242", "", 404, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target + " " + c.body);
        HttpReply r = post("/" + secret + "/" + c.target, c.body);
        EXPECT_EQ(c.status, r.status) << r.body;
        if (c.status == 200) {
            EXPECT_EQ(c.ok, json::parse(r.body, nullptr, false).value("ok", !c.ok)) << r.body;
        }
    }
    EXPECT_EQ(2, host.windows().item(id, 2)->selected);   // the second "12 Zona", by its index
    ASSERT_FALSE(events.empty());
    EXPECT_EQ("change", events[0].kind);
    EXPECT_EQ("activate", events.back().kind);
}

TEST_F(WebUiDialogsTest, aRunningDialogWaitsForTheShellsKey) {
    const std::int32_t id = makeDialog();
    // The user presses Escape in the shell; only the dialog's own loop, on this thread, can
    // answer the request.
    const std::string press = request("POST", "/" + secret + "/key", R"({"window":)" + std::to_string(id) + R"(,"key":-5})");
    auto user = std::async(std::launch::async, [&] { return TestHelpers::roundTrip(port, press); });
    auto result = host.windows().runModal(id);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(ModalResult::Cancelled, *result);
    EXPECT_TRUE(host.windows().takeModalFaults().empty());   // closed by the user, not given up
    EXPECT_EQ(200, user.get().status);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ("opened", events[0].kind);
    EXPECT_EQ("hotkey", events.back().kind);
}

}  // namespace
}  // namespace QV::Host

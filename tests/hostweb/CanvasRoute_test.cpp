// A custom-drawn palette in the browser interface: its picture at its own address, its number in
// the state, and the pointer going back to the palette as mouse events.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "WebUiFixture.hpp"
#include "api/Drawing.hpp"

namespace QV::Host {
namespace {

using nlohmann::json;
using TestHelpers::HttpReply;

class CanvasRouteTest : public TestHelpers::WebUiTest {
protected:
    static constexpr std::int32_t kPalette = 77;
    static constexpr std::int32_t kCanvas = 1;
    std::vector<UiEvent> events;

    void SetUp() override {
        WebUiTest::SetUp();
        if (HasFatalFailure()) return;
        UiWindow w;
        w.refId = kPalette;
        w.title = "Traseu";
        UiItem canvas;
        canvas.id = kCanvas;
        canvas.kind = "canvas";
        canvas.rect = Box{0, 0, 30, 12};
        w.items.push_back(canvas);
        ASSERT_EQ(kOk, host.windows().registerWindow(w, [this](const UiEvent& e, UiReply& r) {
            events.push_back(e);
            r.flag = true;
            return kOk;
        }));
        ASSERT_EQ(kOk, host.windows().createWindow(kPalette, "Traseu", 30, 12, w.items));
    }

    std::string picture(std::int32_t ref = kPalette, const std::string& name = "1.png") const {
        return "/" + secret + "/canvas/" + std::to_string(ref) + "/" + name;
    }
    json canvasState() {
        json state = json::parse(get("/" + secret + "/state").body, nullptr, false);
        for (const auto& w : state["windows"])
            if (w["refId"] == kPalette) return w["items"][0];
        return nullptr;
    }
};

TEST_F(CanvasRouteTest, servesTheLastPictureByteForByteAndOnlyThat) {
    EXPECT_EQ(404, get(picture()).status) << "nothing painted yet";

    DrawingContext dc(30, 12);
    dc.fillRect(0, 0, 30, 12, {10, 0, 200, 255});
    const std::vector<std::uint8_t> png = dc.pngBytes();
    ASSERT_EQ(kOk, host.windows().setItemPicture(kPalette, kCanvas, png));
    HttpReply r = get(picture());
    ASSERT_EQ(200, r.status);
    EXPECT_TRUE(r.hasHeader("Content-Type: image/png")) << r.head;
    EXPECT_TRUE(r.hasHeader("Cache-Control: no-store")) << r.head;
    EXPECT_EQ(std::string(png.begin(), png.end()), r.body);
    EXPECT_EQ(200, get(picture() + "?n=5").status) << "the shell's cache breaker is ignored";

    struct Case {
        std::string target;
        int status;
    } cases[] = {
        {picture(kPalette, "2.png"), 404},  // no such item
        {picture(kPalette + 1), 404},
        {picture(kPalette, "01.png"), 404},
        {picture(kPalette, "1"), 404},
        {picture(kPalette, ".png"), 404},
        {picture(kPalette, "1.PNG"), 404},
        {picture(kPalette, "1.png/"), 404},
        {"/" + secret + "/canvas/x/1.png", 404},
        {"/" + secret + "/canvas/" + std::to_string(kPalette), 404},
        {"/canvas/" + std::to_string(kPalette) + "/1.png", 404},  // no secret
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(c.status, get(c.target).status);
    }
    EXPECT_EQ(405, post(picture(), "").status);
    EXPECT_EQ(403, send(request("GET", picture(), "", "Origin: http://evil.example\r\n")).status);

    // The picture goes with the window object.
    ASSERT_EQ(kOk, host.windows().destroyWindow(kPalette));
    EXPECT_EQ(404, get(picture()).status);
}

TEST_F(CanvasRouteTest, stateCarriesThePictureNumberOfACanvas) {
    json item = canvasState();
    EXPECT_EQ("canvas", item["kind"]);
    EXPECT_EQ(0, item["picture"]);
    ASSERT_EQ(kOk, host.windows().setItemPicture(kPalette, kCanvas, {1, 2, 3}));
    const json first = canvasState()["picture"];
    EXPECT_NE(0, first);
    ASSERT_EQ(kOk, host.windows().setItemPicture(kPalette, kCanvas, {1, 2, 3}));
    EXPECT_NE(first, canvasState()["picture"]) << "the same bytes painted again still count";
    json browser = json::parse(get("/" + secret + "/state").body, nullptr, false)["windows"][0]["items"][0];
    EXPECT_FALSE(browser.contains("picture")) << "only canvases have one";
}

TEST_F(CanvasRouteTest, pointerEventsReachThePalettesHandlerWithTheirValues) {
    struct Case {
        std::string kind;
        std::string value;
    } cases[] = {
        {"mousemove", "12,5"}, {"mousedown", "3,4,1"}, {"mouseup", "3,4,1"},
        {"mousedown", "29,11,2"}, {"mouseexit", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const json body = {{"window", kPalette}, {"item", kCanvas}, {"kind", c.kind}, {"value", c.value}};
        HttpReply r = post("/" + secret + "/event", body.dump());
        EXPECT_EQ(200, r.status) << r.body;
        EXPECT_EQ(true, json::parse(r.body, nullptr, false).value("ok", false)) << r.body;
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(kPalette, events.back().window);
        EXPECT_EQ(kCanvas, events.back().item);
        EXPECT_EQ(c.kind, events.back().kind);
        EXPECT_EQ(c.value, events.back().value);
    }
    EXPECT_EQ(std::size(cases), events.size());
    // Only the shell's vocabulary is let through: a page cannot make the host repaint or press keys.
    for (const char* kind : {"update", "hotkey", "tooltip"}) {
        const json body = {{"window", kPalette}, {"item", kCanvas}, {"kind", kind}, {"value", "1"}};
        EXPECT_EQ(400, post("/" + secret + "/event", body.dump()).status) << kind;
    }
    EXPECT_EQ(std::size(cases), events.size());
}

}  // namespace
}  // namespace QV::Host

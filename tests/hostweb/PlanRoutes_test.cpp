// The shell's floor plan over HTTP: the model as the shell draws it, edits through the host's own
// operations, the change feed and its event stream, alerts shown until answered, the Window menu.

#include <sys/socket.h>
#include <sys/time.h>

#include <future>

#include <nlohmann/json.hpp>

#include "WebUiFixture.hpp"

namespace QV::Host {
namespace {

using nlohmann::json;
using TestHelpers::HttpReply;
using TestHelpers::WebUiTest;

class PlanTest : public WebUiTest {
protected:
    void SetUp() override {
        WebUiTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(kOk, host.project().newProject());
        zones = layer("Zone");
        fixed = layer("Fix");
        ASSERT_EQ(kOk, host.undo().run("setup", [&]() -> Code {
            Attribute cat;
            cat.type = AttributeType::ZoneCategory;
            cat.name = "Locuințe";
            cat.body = ZoneCategoryData{"L1a", Colour{1.0, 0.5, 0.0}, ""};
            if (Code c = host.attributes().create(cat)) return c;
            category = cat.index;
            auto z = zone({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, zones);
            auto f = zone({{20, 0}, {30, 0}, {30, 10}, {20, 10}}, fixed);
            if (!z || !f) return kErrGeneral;
            parcel = *z;
            locked = *f;
            Element t;
            t.type = ElementType::Text;
            t.layer = zones;
            TextData text;
            text.anchor = {5, 5};
            text.content = "IE 1";
            t.body = text;
            return host.elements().create(t) ? kOk : kErrGeneral;
        }));
        Attribute fix = *host.attributes().get(AttributeType::Layer, fixed);
        fix.flags |= kLayerLocked;
        ASSERT_EQ(kOk, host.undo().run("lock", [&] { return host.attributes().modify(fix); }));
    }

    std::int32_t layer(const char* name) {
        Attribute a;
        a.type = AttributeType::Layer;
        a.name = name;
        EXPECT_EQ(kOk, host.undo().run("layer", [&] { return host.attributes().create(a); }));
        return a.index;
    }
    Answer<Guid> zone(std::vector<Coord> ring, std::int32_t onLayer) {
        auto e = host.elements().defaults(ElementType::Zone);
        if (!e) return std::unexpected(e.error());
        e->layer = onLayer;
        auto& d = std::get<ZoneData>(e->body);
        d.outline = Outline::fromRings({ring});
        d.category = category;
        return host.elements().create(*e);
    }
    std::string at(std::string_view path) const { return "/" + secret + "/" + std::string(path); }
    json getJson(std::string_view path) { return json::parse(get(at(path)).body, nullptr, false); }
    json postJson(std::string_view path, std::string_view body) { return json::parse(post(at(path), body).body, nullptr, false); }
    std::vector<Guid> selection() { return host.selection().get().value_or(std::vector<Guid>{}); }
    std::size_t zoneCount() { return host.elements().list(ElementType::Zone)->size(); }

    std::int32_t zones = 0, fixed = 0, category = 0;
    Guid parcel, locked;
};

TEST_F(PlanTest, modelHoldsEveryElementWithItsShapesAndStyle) {
    json m = getJson("plan/model");
    ASSERT_TRUE(m.is_object());
    ASSERT_EQ(3u, m["elements"].size());
    EXPECT_GT(m["revision"].get<std::uint64_t>(), 0u);
    json z;
    for (const auto& e : m["elements"])
        if (e["g"] == parcel.text()) z = e;
    ASSERT_TRUE(z.is_object());
    EXPECT_EQ("Zone", z["t"]);
    EXPECT_EQ(zones, z["l"]);
    // The fill comes from the zone's category; the ring as flat points, closed as stored.
    json area = z["p"][0];
    EXPECT_EQ("a", area["k"]);
    EXPECT_EQ("#ff8000", area["f"]);
    EXPECT_EQ((std::vector<double>{0, 0, 10, 0, 10, 10, 0, 10, 0, 0}), area["r"][0].get<std::vector<double>>());
    bool lockedListed = false;
    for (const auto& l : m["layers"])
        if (l["index"] == fixed) lockedListed = l["locked"].get<bool>() && !l["hidden"].get<bool>();
    EXPECT_TRUE(lockedListed);
    EXPECT_TRUE(m["document"]["modified"].get<bool>());
}

// A zone that wears its own fill is drawn with it, not with its category's colour: none for the
// empty fill, the fill pen's colour for a solid one, the background pen's under a hatch.
TEST_F(PlanTest, aZoneWithItsOwnFillIsDrawnWithIt) {
    struct Case {
        const char* what;
        bool own;
        std::int32_t fillType;  // the new project's fills: 1 empty, 2 solid, 3 a hatch
        std::int16_t pen, background;
        const char* fill;       // null: drawn without a fill
    };
    const Case cases[] = {
        {"the category's colour", false, 2, 16, 0, "#ff8000"},
        {"an empty own fill", true, 1, 16, 0, nullptr},
        {"a solid own fill", true, 2, 16, 0, "#404040"},
        {"a hatch with a background", true, 3, 16, 24, "#606060"},
        {"a hatch without a background", true, 3, 16, 0, "#404040"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto e = host.elements().get(parcel);
        ASSERT_TRUE(e.has_value());
        auto& z = std::get<ZoneData>(e->body);
        z.ownFill = c.own;
        z.fillType = c.fillType;
        z.fillPen = c.pen;
        z.fillBackgroundPen = c.background;
        ASSERT_EQ(kOk, host.undo().run("fill", [&] { return host.elements().change(*e); }));
        json area;
        const json model = getJson("plan/model");
        for (const auto& el : model["elements"])
            if (el["g"] == parcel.text()) area = el["p"][0];
        ASSERT_EQ("a", area["k"]);
        if (c.fill) EXPECT_EQ(c.fill, area["f"]);
        else EXPECT_FALSE(area.contains("f")) << area.dump();
    }
}

// A hotspot is a point: drawn as a cross, picked and moved like any element.
TEST_F(PlanTest, aHotspotIsAPointThatMovesWithTheSelection) {
    auto spot = host.elements().defaults(ElementType::Hotspot);
    ASSERT_TRUE(spot.has_value());
    spot->layer = zones;
    std::get<HotspotData>(spot->body).position = {12.5, -3};
    Guid g;
    ASSERT_EQ(kOk, host.undo().run("hotspot", [&]() -> Code {
        auto made = host.elements().create(*spot);
        if (!made) return made.error();
        g = *made;
        return kOk;
    }));
    const json model = getJson("plan/model");
    json shape;
    for (const auto& e : model["elements"])
        if (e["g"] == g.text()) shape = e["p"];
    ASSERT_EQ(1u, shape.size()) << model.dump();
    EXPECT_EQ("hs", shape[0]["k"]);
    EXPECT_EQ(12.5, shape[0]["x"].get<double>());
    EXPECT_EQ(-3, shape[0]["y"].get<double>());

    ASSERT_TRUE(postJson("plan/select", R"({"guids":[")" + g.text() + R"("],"add":false})")["ok"].get<bool>());
    ASSERT_TRUE(postJson("plan/move", R"({"dx":1,"dy":2})")["ok"].get<bool>());
    EXPECT_EQ(Coord(13.5, -1), std::get<HotspotData>(host.elements().get(g)->body).position);
}

TEST_F(PlanTest, editsGoThroughTheHostsOperations) {
    std::vector<ElementNotice> notices;
    ASSERT_EQ(kOk, host.notifications().catchNewElements({}, [&](const ElementNotice& n) {
        notices.push_back(n);
        return kOk;
    }));

    // Selecting: one, then another added; an element on a locked layer is refused.
    EXPECT_TRUE(postJson("plan/select", R"({"guids":[")" + parcel.text() + R"("],"add":false})")["ok"].get<bool>());
    EXPECT_EQ((std::vector<Guid>{parcel}), selection());
    json refused = postJson("plan/select", R"({"guids":[")" + locked.text() + R"("],"add":true})");
    EXPECT_FALSE(refused["ok"].get<bool>());
    EXPECT_NE(std::string::npos, refused["message"].get<std::string>().find("locked"));
    EXPECT_EQ((std::vector<Guid>{parcel}), selection());

    // A zone drawn clockwise: the host gets it counter-clockwise, in one named step.
    const std::size_t before = zoneCount();
    json made = postJson("plan/create", R"({"kind":"zone","layer":)" + std::to_string(zones) +
                                            R"(,"story":0,"points":[[40,0],[40,10],[50,10],[50,0]]})");
    ASSERT_TRUE(made["ok"].get<bool>()) << made.dump();
    const Guid drawn = *Guid::parse(made["guid"].get<std::string>());
    ASSERT_EQ(before + 1, zoneCount());
    EXPECT_EQ("Create zone", host.undo().undoNames().back());
    const Outline outline = std::get<ZoneData>(host.elements().get(drawn)->body).outline;
    EXPECT_GT(signedArea(outline.ring(0)), 0);
    host.loop().runPending();
    EXPECT_EQ(1, std::count_if(notices.begin(), notices.end(),
                               [&](const ElementNotice& n) { return n.note == ElementNote::New && n.guid == drawn; }));

    // Refusals change nothing: a bow-tie, and a polygon on the locked layer.
    const auto undoDepth = host.undo().undoNames().size();
    for (const std::string& body :
         {R"({"kind":"zone","layer":)" + std::to_string(zones) + R"(,"story":0,"points":[[0,0],[10,10],[10,0],[0,10]]})",
          R"({"kind":"zone","layer":)" + std::to_string(fixed) + R"(,"story":0,"points":[[0,0],[10,0],[10,10]]})"}) {
        SCOPED_TRACE(body);
        json r = postJson("plan/create", body);
        EXPECT_FALSE(r["ok"].get<bool>());
        EXPECT_FALSE(r["message"].get<std::string>().empty());
        EXPECT_EQ(before + 1, zoneCount());
        EXPECT_EQ(undoDepth, host.undo().undoNames().size());
    }

    // Move the new zone, delete it, undo twice: back where it was drawn.
    ASSERT_TRUE(postJson("plan/select", R"({"guids":[")" + drawn.text() + R"("],"add":false})")["ok"].get<bool>());
    ASSERT_TRUE(postJson("plan/move", R"({"dx":5,"dy":-2.5})")["ok"].get<bool>());
    const Coord movedCorner{outline.coords[1].x + 5, outline.coords[1].y - 2.5};
    EXPECT_EQ(movedCorner, std::get<ZoneData>(host.elements().get(drawn)->body).outline.coords[1]);
    ASSERT_TRUE(postJson("plan/delete", "{}")["ok"].get<bool>());
    EXPECT_FALSE(host.elements().exists(drawn));
    ASSERT_TRUE(postJson("plan/undo", "")["ok"].get<bool>());
    ASSERT_TRUE(postJson("plan/undo", "")["ok"].get<bool>());
    EXPECT_EQ(outline, std::get<ZoneData>(host.elements().get(drawn)->body).outline);
    ASSERT_TRUE(postJson("plan/redo", "")["ok"].get<bool>());
    EXPECT_TRUE(host.elements().exists(drawn));

    // A polyline keeps the points as clicked.
    json line = postJson("plan/create", R"({"kind":"polyline","layer":)" + std::to_string(zones) +
                                            R"(,"story":0,"points":[[0,0],[3,4],[6,0]]})");
    ASSERT_TRUE(line["ok"].get<bool>());
    auto pl = host.elements().get(*Guid::parse(line["guid"].get<std::string>()));
    EXPECT_EQ(ElementType::PolyLine, pl->type);
    EXPECT_EQ(Coord(3, 4), std::get<PolylineData>(pl->body).outline.coords[2]);
}

TEST_F(PlanTest, badEditRequestsAreRefusedByName) {
    struct Case {
        const char* method;
        const char* path;
        std::string body;
        int status;
    } cases[] = {
        {"POST", "plan/select", R"({"guids":[],"add":false,"x":1})", 400},
        {"POST", "plan/select", R"({"guids":["nu"],"add":false})", 400},
        {"POST", "plan/select", R"({"guids":[],"add":"da"})", 400},
        {"POST", "plan/move", R"({"dx":1})", 400},
        {"POST", "plan/move", R"({"dx":"1","dy":2})", 400},
        {"POST", "plan/create", R"({"kind":"wall","layer":1,"story":0,"points":[]})", 400},
        {"POST", "plan/create", R"({"kind":"zone","layer":1,"story":0,"points":[[0]]})", 400},
        {"POST", "plan/create", R"({"kind":"zone","layer":1.5,"story":0,"points":[]})", 400},
        {"POST", "plan/create", "nu e json", 400},
        {"GET", "plan/delete", "", 405},
        {"POST", "plan/model", "", 405},
        {"GET", "plan/nimic", "", 404},
        {"GET", "feed?since=1", "", 400},
        {"GET", "feed?since=x&state=0&doc=0", "", 400},
        {"POST", "alert/1", R"({"button":1})", 404},
        {"GET", "shell/../secret.txt", "", 404},
        {"GET", "icon/32425", "", 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.body);
        HttpReply r = send(request(c.method, at(c.path), c.body));
        EXPECT_EQ(c.status, r.status) << r.body;
    }
    // Nothing selected: the edits say so and change nothing.
    for (const char* what : {"plan/delete", "plan/move"}) {
        json r = postJson(what, std::string(what) == "plan/move" ? R"({"dx":1,"dy":1})" : "{}");
        EXPECT_EQ("kErrNothingSelected", r["code"]) << what;
    }
    EXPECT_EQ(3u, host.elements().list()->size());
}

// File > Quit: while the project has unsaved changes the request must bring the user's answer
// from the shell's question; "save" saves first, and a save that fails keeps the program. A
// program told not to ask quits at once.
TEST_F(PlanTest, quitWithUnsavedChangesWaitsForTheUsersAnswer) {
    int quits = 0;
    const auto hooks = [&](bool ask) { server->setProgramHooks([&] { ++quits; }, [] { return false; }, ask); };
    hooks(true);
    ::QV::Test::TempDir where;
    const std::filesystem::path file = where.path() / "p" / "p.qvp";
    std::filesystem::create_directories(file.parent_path());
    ASSERT_EQ(kOk, host.project().saveAs(file));
    const auto change = [&] {
        ASSERT_TRUE(postJson("plan/select", R"({"guids":[")" + parcel.text() + R"("],"add":false})")["ok"].get<bool>());
        ASSERT_TRUE(postJson("plan/move", R"({"dx":1,"dy":0})")["ok"].get<bool>());
        ASSERT_TRUE(host.project().modified());
    };

    // Nothing unsaved: no question.
    EXPECT_TRUE(postJson("plan/quit", "{}")["ok"].get<bool>());
    EXPECT_EQ(1, quits);

    change();
    for (const char* body : {"[]", "nu", R"({"unsaved":"later"})", R"({"unsaved":true})", R"({"now":"discard"})"}) {
        SCOPED_TRACE(body);
        EXPECT_EQ(400, post(at("plan/quit"), body).status);
    }
    json asked = postJson("plan/quit", "{}");
    EXPECT_FALSE(asked["ok"].get<bool>());
    EXPECT_EQ("unsaved", asked["code"]);
    EXPECT_EQ(1, quits);

    // The folder gone: the save fails, says so, and the program stays with its changes.
    std::filesystem::remove_all(file.parent_path());
    json failed = postJson("plan/quit", R"({"unsaved":"save"})");
    EXPECT_FALSE(failed["ok"].get<bool>());
    EXPECT_TRUE(failed["message"].get<std::string>().starts_with("Save: ")) << failed.dump();
    EXPECT_EQ(1, quits);
    EXPECT_TRUE(host.project().modified());

    std::filesystem::create_directories(file.parent_path());
    EXPECT_TRUE(postJson("plan/quit", R"({"unsaved":"save"})")["ok"].get<bool>());
    EXPECT_EQ(2, quits);
    EXPECT_FALSE(host.project().modified());
    EXPECT_TRUE(std::filesystem::exists(file));

    change();
    EXPECT_TRUE(postJson("plan/quit", R"({"unsaved":"discard"})")["ok"].get<bool>());
    EXPECT_EQ(3, quits);
    EXPECT_TRUE(host.project().modified());

    hooks(false);
    EXPECT_TRUE(postJson("plan/quit", "{}")["ok"].get<bool>());
    EXPECT_EQ(4, quits);
}

TEST_F(PlanTest, feedSendsEachChangeOnce) {
    const std::uint64_t revision = getJson("plan/model")["revision"];
    HttpReply first = get(at("feed?since=" + std::to_string(revision) + "&state=0&doc=0"));
    json f = json::parse(first.body, nullptr, false);
    EXPECT_TRUE(f.contains("state"));
    EXPECT_TRUE(f.contains("document"));
    EXPECT_FALSE(f.contains("plan"));
    ASSERT_EQ(kOk, host.undo().run("move", [&] {
        auto moved = host.elements().move(std::vector<Guid>{parcel}, Coord{1, 0});
        return moved ? kOk : moved.error();
    }));
    json g = json::parse(get(at("feed?since=" + std::to_string(revision) + "&state=0&doc=0")).body, nullptr, false);
    ASSERT_TRUE(g.contains("plan"));
    ASSERT_EQ(1u, g["plan"]["changed"].size());
    EXPECT_EQ(parcel.text(), g["plan"]["changed"][0]["g"]);
    EXPECT_TRUE(g["document"]["modified"].get<bool>());
    EXPECT_EQ("move", g["document"]["undo"]);
}

// Reads from a socket until `marker` arrives or five seconds pass.
std::string readUntil(int fd, std::string_view marker) {
    timeval tv{0, 200000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (got.find(marker) == std::string::npos && std::chrono::steady_clock::now() < end) {
        char buf[4096];
        auto n = ::recv(fd, buf, sizeof buf, 0);
        if (n > 0) got.append(buf, static_cast<std::size_t>(n));
        if (n == 0) break;
    }
    return got;
}

TEST_F(PlanTest, eventStreamSendsTheChangesAsTheyHappen) {
    const std::uint64_t revision = getJson("plan/model")["revision"];
    const std::string target = at("events?since=" + std::to_string(revision) + "&state=0&doc=0");
    auto client = std::async(std::launch::async, [&] {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::string out;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            std::string req = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
            (void)::send(fd, req.data(), req.size(), MSG_NOSIGNAL);
            // The first event holds the windows and the document; a later one the edit.
            out = readUntil(fd, "\"state\"");
            out += "\n--\n" + readUntil(fd, "\"changed\"");
        }
        ::close(fd);
        return out;
    });
    bool moved = false;
    while (client.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
        host.loop().runPending();
        if (!moved && host.loop().pending() == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            host.loop().runPending();
            ASSERT_EQ(kOk, host.undo().run("move", [&] {
                auto m = host.elements().move(std::vector<Guid>{parcel}, Coord{0, 1});
                return m ? kOk : m.error();
            }));
            moved = true;
        }
    }
    const std::string got = client.get();
    EXPECT_NE(std::string::npos, got.find("Content-Type: text/event-stream")) << got;
    EXPECT_NE(std::string::npos, got.find("data: {")) << got;
    EXPECT_NE(std::string::npos, got.find(parcel.text())) << got;
}

TEST_F(PlanTest, anAlertWaitsInTheShellForItsButton) {
    auto user = std::async(std::launch::async, [&]() -> std::string {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            json f = json::parse(TestHelpers::roundTrip(port, request("GET", at("feed?since=0&state=0&doc=0"))).body, nullptr, false);
            if (f.is_object() && f["document"]["alerts"].size() == 1) {
                const auto& a = f["document"]["alerts"][0];
                const std::string id = std::to_string(a["id"].get<std::uint64_t>());
                // One button: any other number is refused and the alert stays.
                HttpReply wrong = TestHelpers::roundTrip(port, request("POST", at("alert/" + id), R"({"button":2})"));
                HttpReply right = TestHelpers::roundTrip(port, request("POST", at("alert/" + id), R"({"button":1})"));
                return a["heading"].get<std::string>() + "|" + a["text"].get<std::string>() + "|" + a["button"].get<std::string>() +
                       "|" + std::to_string(wrong.status) + "|" + std::to_string(right.status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return "no alert";
    });
    // On the main thread, as the add-on raises it: the loop runs on inside until the answer.
    EXPECT_EQ(1, host.ui().alert("Quorvia", "Interfața e acum în română.", "OK"));
    EXPECT_EQ("Quorvia|Interfața e acum în română.|OK|400|200", user.get());
    json after = getJson("feed?since=0&state=0&doc=0");
    EXPECT_TRUE(after["document"]["alerts"].empty());
}

TEST_F(PlanTest, windowMenuOpensARegisteredPaletteThroughItsOwner) {
    std::vector<std::int32_t> messages;
    UiWindow p;
    p.refId = 777;
    p.title = "Paleta Quorvia";
    ASSERT_EQ(kOk, host.windows().registerWindow(p, [](const UiEvent&, UiReply&) { return kOk; },
                                                 [&](std::int32_t m, UiReply&) {
                                                     messages.push_back(m);
                                                     return kOk;
                                                 }));
    json state = getJson("state");
    bool listed = false;
    for (const auto& x : state["palettes"])
        if (x["refId"] == 777) listed = x["title"] == "Paleta Quorvia" && !x["visible"].get<bool>();
    EXPECT_TRUE(listed) << state["palettes"].dump();
    // An owner that does not open on the "open" event gets the palette message.
    json reply = postJson("palette/777/open", "");
    EXPECT_TRUE(reply["ok"].get<bool>());
    EXPECT_FALSE(reply["opened"].get<bool>());
    EXPECT_EQ((std::vector<std::int32_t>{PaletteMessage::Open}), messages);
    EXPECT_EQ(404, post(at("palette/778/open"), "").status);

    // One that does opens at its start page, and no message follows.
    std::vector<std::string> routes;
    UiWindow q;
    q.refId = 778;
    q.title = "Atribute Quorvia";
    ASSERT_EQ(kOk, host.windows().registerWindow(q,
                                                 [&](const UiEvent& e, UiReply& answer) {
                                                     if (e.kind == "open") {
                                                         routes.push_back(e.value);
                                                         (void)host.windows().createWindow(778, "Atribute Quorvia", 340, 520, {});
                                                         (void)host.windows().show(778, true);
                                                         answer.flag = true;
                                                     }
                                                     return kOk;
                                                 },
                                                 [&](std::int32_t m, UiReply&) {
                                                     messages.push_back(m);
                                                     return kOk;
                                                 }));
    reply = postJson("palette/778/open", "");
    EXPECT_TRUE(reply["opened"].get<bool>()) << reply.dump();
    EXPECT_EQ((std::vector<std::string>{"#/home"}), routes);
    EXPECT_EQ(1u, messages.size());

    // A palette registered without a title is not in the menu and cannot be chosen.
    UiWindow hidden;
    hidden.refId = 779;
    ASSERT_EQ(kOk, host.windows().registerWindow(hidden, [](const UiEvent&, UiReply&) { return kOk; }));
    std::vector<std::int32_t> listedRefs;
    state = getJson("state");
    for (const auto& x : state["palettes"]) listedRefs.push_back(x["refId"]);
    EXPECT_NE(listedRefs.end(), std::find(listedRefs.begin(), listedRefs.end(), 778));
    EXPECT_EQ(listedRefs.end(), std::find(listedRefs.begin(), listedRefs.end(), 779)) << state["palettes"].dump();
    EXPECT_EQ(404, post(at("palette/779/open"), "").status);
}

TEST_F(PlanTest, tooltipIsTheOwnersAnswer) {
    UiWindow bar;
    bar.refId = 555;
    UiItem b;
    b.id = 3;
    b.kind = "iconbutton";
    b.value = "32425";
    bar.items.push_back(b);
    ASSERT_EQ(kOk, host.windows().registerWindow(bar, [](const UiEvent& e, UiReply& r) {
        if (e.kind == "tooltip" && e.item == 3) r.text = "Adu parcela din Nimbara";
        return kOk;
    }));
    ASSERT_EQ(kOk, host.windows().createWindow(555, "Bara", 300, 28, bar.items));
    EXPECT_EQ("Adu parcela din Nimbara", getJson("tooltip/555/3")["text"]);
    EXPECT_EQ(404, get(at("tooltip/555/4")).status);

    // The icon of the button as the add-on supplies it beside its library, with its media type.
    std::filesystem::create_directories(dir / "resources" / "icons");
    ::QV::Test::writeFile(dir / "resources" / "icons" / "32425.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    host.setAddOnPath(dir / "libquorvia.so");
    HttpReply icon = get(at("icon/32425"));
    EXPECT_EQ(200, icon.status);
    EXPECT_TRUE(icon.hasHeader("Content-Type: image/svg+xml")) << icon.head;
    EXPECT_EQ("<svg xmlns=\"http://www.w3.org/2000/svg\"/>", icon.body);
    EXPECT_EQ(404, get(at("icon/32426")).status);
    EXPECT_EQ(404, get(at("icon/032425")).status);
}

TEST_F(PlanTest, aModalDialogIsMarkedForTheShell) {
    UiWindow d;
    d.refId = 556;
    d.type = WindowType::ModalDialog;
    ASSERT_EQ(kOk, host.windows().registerWindow(d, [](const UiEvent&, UiReply&) { return kOk; }));
    ASSERT_EQ(kOk, host.windows().createWindow(556, "Întrebare", 300, 120, {}));
    std::string type;
    const json state = getJson("state");
    for (const auto& w : state["windows"])
        if (w["refId"] == 556) type = w["type"];
    EXPECT_EQ("modal", type);
}

}  // namespace
}  // namespace QV::Host

// The host's folder and file choosers in the shell: shown through the document feed while the
// host waits, the folders they show listed by name and kind (only while one is open, only for an
// absolute path), answered with a path that must fit the chooser, or cancelled.

#include <filesystem>
#include <future>

#include <nlohmann/json.hpp>

#include "WebUiFixture.hpp"

namespace QV::Host {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using TestHelpers::HttpReply;
using TestHelpers::WebUiTest;

class ChooserTest : public WebUiTest {
protected:
    void SetUp() override {
        WebUiTest::SetUp();
        if (HasFatalFailure()) return;
        home = dir / "acasa";
        fs::create_directories(home / "Planuri" / "vechi");
        fs::create_directories(home / "arhiva");
        fs::create_directories(home / ".ascuns");
        ::QV::Test::writeFile(home / "Planuri" / "zone.gpkg", "x");
        ::QV::Test::writeFile(home / "Planuri" / "Desen.DXF", "x");
        ::QV::Test::writeFile(home / "Planuri" / "note.txt", "x");
        fs::create_directory_symlink(home / "arhiva", home / "Planuri" / "legat");
        fs::create_symlink(home / "nicaieri", home / "Planuri" / "rupt");
    }

    std::string at(std::string_view path) const { return "/" + secret + "/" + std::string(path); }
    // From a client thread while the main thread waits in a chooser.
    HttpReply call(std::string_view method, std::string_view path, std::string_view body = "") const {
        return TestHelpers::roundTrip(port, request(method, at(path), body));
    }
    json feedChoosers() const { return choosersIn(call("GET", "feed?since=0&state=0&doc=0")); }
    static json choosersIn(const HttpReply& feed) {
        json f = json::parse(feed.body, nullptr, false);
        return f.is_object() ? f["document"]["choosers"] : json();
    }
    // The open chooser as the shell reads it, once it shows.
    json waitForChooser() const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            json c = feedChoosers();
            if (c.is_array() && c.size() == 1) return c[0];
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Nothing shows: the server stops, so that the waiting chooser gives up as a cancel.
        server->stop();
        return json();
    }
    static std::string listPath(const fs::path& p) { return "chooser/list?path=" + percent(p.string()); }
    static std::string percent(const std::string& s) {
        std::string out;
        static constexpr char digits[] = "0123456789ABCDEF";
        for (unsigned char c : s) {
            if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') out.push_back(static_cast<char>(c));
            else out += {'%', digits[c >> 4], digits[c & 0xF]};
        }
        return out;
    }

    fs::path home;
};

TEST_F(ChooserTest, listingAnswersOnlyWhileAChooserIsOpen) {
    ::QV::Test::ScopedEnv env("HOME", home.string());
    EXPECT_EQ(409, get(at(listPath(home))).status);
    EXPECT_EQ(405, post(at("chooser/list?path=/"), "").status);
    EXPECT_EQ(405, get(at("chooser/1")).status);
    EXPECT_EQ(404, post(at("chooser/1"), R"({"cancel":true})").status);
    EXPECT_EQ(404, get(at("chooser")).status);
    // Without the run's secret nothing is listed, whatever is open.
    EXPECT_EQ(404, get("/" + listPath(home)).status);
}

TEST_F(ChooserTest, fileChooserListsFoldersAndTakesAFileThatFits) {
    ::QV::Test::ScopedEnv env("HOME", home.string());
    const std::vector<FileFilter> filters{{"Planuri si parcele (*.gpkg, *.dxf)", "gpkg;dxf", 0}, {"GeoPackage (*.gpkg)", "gpkg", 0}};
    auto user = std::async(std::launch::async, [&]() -> std::string {
        json c = waitForChooser();
        if (!c.is_object()) return "no chooser";
        EXPECT_EQ("file", c["kind"]);
        EXPECT_EQ("Import", c["title"]);
        const json wantFilters = json::parse(R"J([{"description":"Planuri si parcele (*.gpkg, *.dxf)","extensions":["gpkg","dxf"]},
                                                   {"description":"GeoPackage (*.gpkg)","extensions":["gpkg"]}])J");
        EXPECT_EQ(wantFilters, c["filters"]);
        EXPECT_EQ(home.string(), c["start"]);  // the user's home folder before any choice

        // The folder: sub-folders first (a link to a folder is one), then files, each by name;
        // a link to nothing is left out; the path comes back plainly written.
        HttpReply listed = call("GET", listPath(home / "Planuri" / "vechi" / ".." / "") );
        EXPECT_EQ(200, listed.status) << listed.body;
        json l = json::parse(listed.body, nullptr, false);
        EXPECT_EQ((home / "Planuri").string(), l["path"]);
        const json wantEntries = json::parse(R"([{"name":"legat","kind":"folder"},{"name":"vechi","kind":"folder"},
                                                 {"name":"Desen.DXF","kind":"file"},{"name":"note.txt","kind":"file"},
                                                 {"name":"zone.gpkg","kind":"file"}])");
        EXPECT_EQ(wantEntries, l["entries"]);
        EXPECT_EQ(false, l["truncated"]);
        json root = json::parse(call("GET", "chooser/list?path=%2F").body, nullptr, false);
        EXPECT_EQ("/", root["path"]);
        EXPECT_FALSE(root["entries"].empty());

        struct Case {
            std::string query;
            int status;
        } refused[] = {
            {"chooser/list?path=acasa", 400},                                  // relative
            {"chooser/list?path=", 400},
            {"chooser/list", 400},
            {"chooser/list?cale=%2F", 400},
            {"chooser/list?path=%2F&x=1", 400},
            {"chooser/list?path=%2Ftmp%00x", 400},
            {listPath(home / "nu-exista"), 404},
            {listPath(home / "Planuri" / "zone.gpkg"), 404},                   // a file is not a folder
        };
        for (const Case& r : refused) EXPECT_EQ(r.status, call("GET", r.query).status) << r.query;

        // Answers that do not fit leave the chooser open and say why; malformed ones are refused.
        const std::string id = std::to_string(c["id"].get<std::uint64_t>());
        struct Reply {
            std::string body;
            int status;
        } answers[] = {
            {R"({"path":"Planuri/zone.gpkg"})", 200},
            {R"({"path":")" + (home / "Planuri").string() + R"("})", 200},  // a folder
            {R"({"path":")" + (home / "lipsa.gpkg").string() + R"("})", 200},
            {R"({"path":1})", 400},
            {R"({"cancel":false})", 400},
            {R"({"path":"/a","cancel":true})", 400},
            {"nu e json", 400},
        };
        for (const Reply& a : answers) {
            HttpReply r = call("POST", "chooser/" + id, a.body);
            EXPECT_EQ(a.status, r.status) << a.body;
            if (r.status == 200) {
                EXPECT_EQ(false, json::parse(r.body, nullptr, false)["ok"]) << a.body;
            }
        }
        EXPECT_EQ(1u, feedChoosers().size());
        HttpReply chosen = call("POST", "chooser/" + id, R"({"path":")" + (home / "Planuri" / "." / "zone.gpkg").string() + R"("})");
        EXPECT_EQ(200, chosen.status);
        EXPECT_EQ(true, json::parse(chosen.body, nullptr, false)["ok"]) << chosen.body;
        return "chosen";
    });
    // On the main thread, as the add-on asks: the loop runs on inside until the answer.
    auto picked = host.ui().pickFile("Import", filters);
    EXPECT_EQ("chosen", user.get());
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ((home / "Planuri" / "zone.gpkg").string(), *picked);
    EXPECT_TRUE(choosersIn(get(at("feed?since=0&state=0&doc=0"))).empty());
    EXPECT_EQ(409, get(at(listPath(home))).status);
}

TEST_F(ChooserTest, folderChooserOpensAtTheLastChoiceAndCancels) {
    ::QV::Test::ScopedEnv env("HOME", home.string());
    host.test().scriptFilePick((home / "Planuri" / "zone.gpkg").string());
    ASSERT_TRUE(host.ui().pickFile("", {}).has_value());  // scripted: no window, but a last folder
    auto user = std::async(std::launch::async, [&]() -> std::string {
        json c = waitForChooser();
        if (!c.is_object()) return "no chooser";
        const std::string id = std::to_string(c["id"].get<std::uint64_t>());
        // A file does not answer a folder chooser.
        json file = json::parse(call("POST", "chooser/" + id, R"({"path":")" + (home / "Planuri" / "zone.gpkg").string() + R"("})").body,
                                nullptr, false);
        HttpReply cancel = call("POST", "chooser/" + id, R"({"cancel":true})");
        return c["kind"].get<std::string>() + "|" + c["start"].get<std::string>() + "|" + c["filters"].dump() + "|" +
               (file.is_object() && file.value("ok", true) ? "true" : "false") + "|" + std::to_string(cancel.status) + "|" + id;
    });
    auto picked = host.ui().pickFolder("");
    const std::string seen = user.get();
    EXPECT_EQ("folder|" + (home / "Planuri").string() + "|[]|false|200|", seen.substr(0, seen.rfind('|') + 1));
    // Answered once: the chooser is gone.
    EXPECT_EQ(404, post(at("chooser/" + seen.substr(seen.rfind('|') + 1)), R"({"cancel":true})").status);
    ASSERT_FALSE(picked.has_value());
    EXPECT_EQ(kErrCancelled, picked.error());
}

}  // namespace
}  // namespace QV::Host

#include "api/AddOnModule.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "api/Host.hpp"
#include "support/TestSupport.hpp"

namespace QV::Host {
namespace {

namespace fs = std::filesystem;

using ::QV::Test::buildDir;

class AddOnModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The build makes the library before this program (tests/CMakeLists.txt): missing, it fails.
        ASSERT_FALSE(buildDir().empty()) << "no build tree: set QV_BINARY_DIR";
        library = buildDir() / "src" / "addon" / "libquorvia.so";
        ASSERT_TRUE(fs::exists(library)) << library << " is not built";
    }

    ::QV::Test::TempDir data;
    ::QV::Test::ScopedEnv root{"QV_DATA_ROOT", data.path().string()};
    Host host;
    fs::path library;
};

TEST_F(AddOnModuleTest, entriesInOrderRegisterMenusAndWindowsAndFreeDataLeavesNoWindow) {
    AddOnModule addOn(host);
    ASSERT_EQ(kOk, addOn.open(library)) << addOn.loaderMessage();
    EXPECT_EQ(0x1E0001u, addOn.exports().apiVersion);
    EXPECT_EQ(30000, addOn.exports().recordEnd);
    EXPECT_EQ(fs::absolute(library), host.addOnPath());

    ASSERT_EQ(2, addOn.checkEnvironment());
    EXPECT_EQ("Quorvia", addOn.name());
    ASSERT_EQ(kOk, addOn.registerInterface());
    EXPECT_EQ(7u, host.windows().menus().size());
    ASSERT_EQ(kOk, addOn.initialize());
    EXPECT_EQ(18u, host.windows().windows().size());
    EXPECT_TRUE(host.loop().hasCommand("Quorvia", "AsistentCine"));
    host.loop().runPending();

    ASSERT_EQ(kOk, addOn.freeData());
    EXPECT_TRUE(host.windows().windows().empty());

    addOn.unload();
    EXPECT_FALSE(addOn.isOpen());
    EXPECT_TRUE(host.windows().menus().empty());
    EXPECT_TRUE(host.loop().commands().empty());
    EXPECT_TRUE(host.loop().wakeServices().empty());
    EXPECT_FALSE(host.addOnPath().has_value());
}

// A second load in the same process starts from nothing: the host holds no handler of the first
// load (under AddressSanitizer a stale one would be caught when the loop, a menu or a palette
// route calls it), and after unloading the palette routes are refused, not run.
TEST_F(AddOnModuleTest, twoLoadCyclesInOneProcess) {
    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        AddOnModule addOn(host);
        ASSERT_EQ(kOk, addOn.open(library)) << addOn.loaderMessage();
        ASSERT_EQ(kOk, addOn.start());
        ASSERT_EQ(kOk, host.windows().chooseMenuItem(32500, 1));
        host.loop().runPending();
        auto answer = host.loop().executeCommand("Quorvia", "AsistentCine", "{}");
        ASSERT_TRUE(answer.has_value());
        EXPECT_NE(std::string::npos, answer->find("\"proces\""));
        // A command of the application the delegate built for this load.
        auto window = host.loop().executeCommand("Quorvia", "SemnareStare", "{}");
        ASSERT_TRUE(window.has_value());
        EXPECT_NE(std::string::npos, window->find("E_UNAVAILABLE"));
        // The toolbar this load made answers the host's hiding period.
        const std::int32_t toolbar = refIdOf(*Guid::parse("142598a0-a851-43bd-aaf3-90d44235db2e"));
        ASSERT_TRUE(host.windows().sendPaletteMessage(toolbar, 2).has_value());
        EXPECT_FALSE(host.windows().window(toolbar)->visible);
        ASSERT_TRUE(host.windows().sendPaletteMessage(toolbar, 3).has_value());
        EXPECT_TRUE(host.windows().window(toolbar)->visible);
        // A route of the toolbar palette answers from this load's code: its first button's
        // tooltip, then a click that runs the button's tool.
        const auto items = host.windows().window(toolbar)->items;
        const auto button =
            std::find_if(items.begin(), items.end(), [](const UiItem& it) { return it.value == "32425"; });
        ASSERT_NE(button, items.end());
        const UiEvent tooltip{toolbar, button->id, "tooltip", {}};
        auto tip = host.windows().fire(tooltip);
        ASSERT_TRUE(tip.has_value());
        EXPECT_EQ("Adu parcela din Nimbara", tip->text);
        EXPECT_TRUE(host.windows().fire(UiEvent{toolbar, button->id, "click", {}}).has_value());
        host.loop().runPending();
        // The main palette, opened as the host's test hook opens it: its routes run this load's
        // router, which reaches this load's application.
        const std::int32_t palette = refIdOf(*Guid::parse("01c1a34e-b7e0-4465-a20f-ecb2e21c3625"));
        auto opened = host.windows().fire(UiEvent{palette, 0, "open", "#/home"});
        ASSERT_TRUE(opened.has_value());
        EXPECT_TRUE(opened->flag);
        host.loop().runPending();
        auto theme = host.windows().callJs(palette, 1, "QV", "getHostTheme", "{}");
        ASSERT_TRUE(theme.has_value());
        EXPECT_EQ(R"({"data":{"mode":"light"},"ok":true})", *theme);
        auto anchor = host.windows().callJs(palette, 1, "QV", "getComplianceAnchor", "{}");
        ASSERT_TRUE(anchor.has_value());
        EXPECT_NE(std::string::npos, anchor->find(R"("ok":true)")) << *anchor;
        auto info = host.windows().callJs(palette, 1, "QV", "getProjectInfo", "{}");
        ASSERT_TRUE(info.has_value());
        EXPECT_NE(std::string::npos, info->find(R"("version":"0.5.41")")) << *info;
        host.loop().runPending();
        addOn.unload();
        EXPECT_FALSE(host.windows().window(toolbar).has_value());
        auto afterUnload = host.windows().fire(tooltip);
        ASSERT_FALSE(afterUnload.has_value());
        EXPECT_EQ(kErrBadIndex, afterUnload.error());
        // A wake-up asked for after unload finds no handler; the loop runs nothing of the add-on.
        EXPECT_EQ(kErrBadName, host.loop().requestWake("QVEL", 1, 0));
        host.loop().runPending();
    }
}

TEST_F(AddOnModuleTest, openRefusesFilesThatAreNotAnAddOn) {
    ::QV::Test::writeFile(data.path() / "not-a-library.so", "plain text");
    struct Case {
        const char* name;
        fs::path file;
        Code expected;
    };
    const Case cases[] = {
        {"missing file", data.path() / "missing.so", kErrFileIo},
        {"not a library", data.path() / "not-a-library.so", kErrFileIo},
        {"a library without the binding", buildDir() / "host" / "libqvhost.so", kErrMissingFunction},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddOnModule addOn(host);
        EXPECT_EQ(c.expected, addOn.open(c.file));
        EXPECT_FALSE(addOn.isOpen());
        EXPECT_FALSE(addOn.loaderMessage().empty());
        EXPECT_FALSE(host.addOnPath().has_value());
    }
}

class HostProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(buildDir().empty()) << "no build tree: set QV_BINARY_DIR";
        program = buildDir() / "host" / "app" / "quorvia-host";
        ASSERT_TRUE(fs::exists(program)) << program << " is not built";
    }
    int run(const std::string& arguments, std::string* out) {
        return ::QV::Test::runCommand("QV_DATA_ROOT='" + data.path().string() + "' '" + program.string() + "' " + arguments +
                                    " 2>&1",
                                out);
    }
    ::QV::Test::TempDir data;
    fs::path program;
};

TEST_F(HostProgramTest, helpListsTheOptions) {
    std::string out;
    EXPECT_EQ(0, run("--help", &out));
    EXPECT_NE(std::string::npos, out.find("Usage: quorvia-host"));
    EXPECT_NE(std::string::npos, out.find("--help"));
}

TEST_F(HostProgramTest, badArgumentsExitWithTwoAndAMessage) {
    ::QV::Test::writeFile(data.path() / "broken.qvp", "not a project");
    struct Case {
        const char* arguments;
        const char* message;
    };
    const Case cases[] = {
        {"--frobnicate", "unknown option '--frobnicate'"},
        {"a.qvp b.qvp", "too many arguments"},
        {"missing.qvp", "cannot read the project file"},
        {"''", "the project path is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        std::string out;
        EXPECT_EQ(2, run(c.arguments, &out));
        EXPECT_NE(std::string::npos, out.find(c.message)) << out;
    }
    std::string out;
    EXPECT_EQ(2, run("'" + (data.path() / "broken.qvp").string() + "'", &out));
    EXPECT_NE(std::string::npos, out.find("cannot open the project")) << out;
    // A project that is not there gets no lock file beside it.
    EXPECT_EQ(2, run("'" + (data.path() / "gone.qvp").string() + "'", &out));
    EXPECT_FALSE(fs::exists(data.path() / "gone.qvp.lock"));
}

// The demo on an empty data root: the add-on adopts every element that carries an identity into
// the working store, with one "create" row each in the journal; after a save, a second start finds
// the store in step and journals nothing.
TEST_F(HostProgramTest, theDemoIsSyncedOnceAndASecondStartAddsNoJournalRow) {
    if (::QV::Test::runCommand("command -v sqlite3 >/dev/null") != 0) FAIL() << "sqlite3 is a set-up fault";
    const auto session = [&](const std::string& hooks, const fs::path& root = {}, const std::string& arguments = "") {
        std::string out;
        const std::string cmd = "(sleep 5; " + hooks + "sleep 2) | QV_HOST_TEST_HOOKS=1 QV_DATA_ROOT='" +
                                (root.empty() ? data.path() : root).string() + "' timeout -s TERM 10 '" +
                                program.string() + "' --no-save-prompt " + arguments + " 2>&1";
        ::QV::Test::runCommand(cmd, &out);
        return out;
    };
    const auto query = [&](const fs::path& file, const std::string& sql) {
        std::string out;
        EXPECT_EQ(0, ::QV::Test::runCommand("sqlite3 '" + file.string() + "' \"" + sql + "\"", &out)) << sql;
        return out;
    };
    const std::string first = session("echo save; ");
    EXPECT_NE(std::string::npos, first.find("hook: save")) << first;
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(data.path() / "Quorvia" / "projects")) folders.push_back(entry.path());
    ASSERT_EQ(1u, folders.size()) << first;
    const fs::path journal = folders[0] / "journal.sqlite";
    const fs::path store = folders[0] / "work.gpkg";
    EXPECT_EQ("create|Adopt|4\n", query(journal, "SELECT kind, cause, count(*) FROM qv_history GROUP BY kind, cause"));
    EXPECT_EQ("4\n", query(store, "SELECT count(*) FROM qv_features WHERE state='active'"));
    EXPECT_EQ("ok\n", query(journal, "PRAGMA integrity_check"));
    EXPECT_EQ("ok\n", query(store, "PRAGMA integrity_check"));

    const std::string second = session("");
    EXPECT_EQ("4\n", query(journal, "SELECT count(*) FROM qv_history")) << second;
    EXPECT_EQ("4\n", query(store, "SELECT count(*) FROM qv_features WHERE state='active'"));

    // The save put the journal into the project file: opened on an empty data root, the project
    // gets its rows back, ahead of what its fresh store adds.
    ::QV::Test::TempDir elsewhere;
    const fs::path copy = elsewhere.path() / "copy.qvp";
    fs::copy_file(data.path() / "Quorvia" / "demo.qvp", copy);
    const std::string third = session("", elsewhere.path() / "root", "'" + copy.string() + "'");
    const fs::path restored = elsewhere.path() / "root" / "Quorvia" / "projects" / folders[0].filename() / "journal.sqlite";
    ASSERT_TRUE(fs::exists(restored)) << third;
    const std::string rows = "SELECT seq, uuid, gen, kind, hex(new_blob), author, ts, cause FROM qv_history WHERE seq <= 4";
    EXPECT_EQ(query(journal, rows), query(restored, rows));
    EXPECT_EQ("8\n", query(restored, "SELECT count(*) FROM qv_history"));

    // A row whose element went while the add-on was away (here: a feature linked to an element the
    // project never had) is orphaned by the repair that follows the open; nothing else is written.
    const std::string ghost = "0badf00d-0000-4000-8000-000000000001";
    query(store, "INSERT INTO qv_features (feature_uuid, layer_id, origin, geom, attrs, attr_hash, content_hash, qv_gen)"
                 " SELECT '" + ghost + "', layer_id, origin, geom, attrs, attr_hash, content_hash, qv_gen"
                 " FROM qv_features WHERE state='active' LIMIT 1;"
                 " INSERT INTO qv_link (ac_guid, feature_uuid, ud_generation, last_flush_gen)"
                 " VALUES ('00000000-0000-0000-0000-0000000000aa', '" + ghost + "', 1, 1)");
    ASSERT_EQ("active\n", query(store, "SELECT state FROM qv_features WHERE feature_uuid='" + ghost + "'"));
    const std::string fourth = session("");
    EXPECT_EQ("orphaned\n", query(store, "SELECT state FROM qv_features WHERE feature_uuid='" + ghost + "'")) << fourth;
    EXPECT_EQ("orphan|" + ghost + "\n", query(journal, "SELECT kind, uuid FROM qv_history WHERE seq > 4")) << fourth;
    EXPECT_EQ("4\n", query(store, "SELECT count(*) FROM qv_features WHERE state='active'"));
}

// The demo on a data root whose user pack folder holds its own copy of the demo pack: the project
// is pinned, when it opens, to the shipped pack's id, "quorvia-demo-puz", read back from the saved
// project file with Python's CBOR reader.
TEST_F(HostProgramTest, theDemoOpensPinnedToTheDemoPack) {
    if (::QV::Test::runCommand("command -v sqlite3 >/dev/null") != 0) FAIL() << "sqlite3 is a set-up fault";
    const std::string python = ::QV::Test::systemPython();
    if (python.empty() || ::QV::Test::runCommand(python + " -c 'import cbor2' 2>/dev/null") != 0)
        FAIL() << "python3-cbor2 is a set-up fault";
    const fs::path shadow = buildDir() / "src" / "rules" / "packs" / "negative" / "shadow-b" / "quorvia-demo-puz";
    ASSERT_TRUE(fs::is_directory(shadow)) << shadow;
    fs::create_directories(data.path() / "Quorvia" / "rulepacks");
    fs::copy(shadow, data.path() / "Quorvia" / "rulepacks" / "quorvia-demo-puz", fs::copy_options::recursive);

    std::string out;
    ::QV::Test::runCommand("(sleep 5; echo save; sleep 2) | QV_HOST_TEST_HOOKS=1 QV_DATA_ROOT='" + data.path().string() +
                               "' timeout -s TERM 10 '" + program.string() + "' --no-save-prompt 2>&1",
                           &out);
    ASSERT_NE(std::string::npos, out.find("hook: save")) << out;
    std::string pins;
    ASSERT_EQ(0, ::QV::Test::runCommand(
                     "sqlite3 '" + (data.path() / "Quorvia" / "demo.qvp").string() +
                         "' \"SELECT hex(content) FROM addon_objects WHERE name = 'Quorvia.Project'\" | " + python + " -c "
                         "'import sys, cbor2; m = cbor2.loads(bytes.fromhex(sys.stdin.read().strip())); "
                         "print(m[\"rulepackId\"], m[\"schemaPackageId\"])'",
                     &pins))
        << pins;
    EXPECT_EQ("quorvia-demo-puz quorvia-demo-puz\n", pins);
}

}  // namespace
}  // namespace QV::Host

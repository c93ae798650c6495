// Quitting quorvia-host as its user does, on the demo project: without unsaved changes Ctrl-C quits
// at once; with them the first Ctrl-C only says so and a second quits without saving; the shell's
// File > Quit saves or leaves the changes as the user answers; SIGTERM, and any quit of a program
// started with --no-save-prompt, ends it at once and says what was left. The demo keeps one
// working store from run to run, also when an older run left its file without an identity.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "hostserver/ServerClient.hpp"
#include "load/HostProgram.hpp"
#include "support/TestSupport.hpp"

namespace QV::Host {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::QV::Test::Load::HostProgram;

constexpr const char* kNotice = "the project has unsaved changes";
constexpr const char* kLeft = "quitting without saving the unsaved changes";
constexpr const char* kLayer = "Borne topografice";

class HostQuitTest : public ::testing::Test {
protected:
    ::QV::Test::TempDir data;

    fs::path projects() const { return data.path() / "Quorvia" / "projects"; }
    std::size_t projectFolders() const {
        std::error_code ec;
        std::size_t n = 0;
        for (auto it = fs::directory_iterator(projects(), ec); !ec && it != fs::directory_iterator(); it.increment(ec)) ++n;
        return n;
    }
    // Waits, as long as the program runs, for the add-on to open the project's working store:
    // until `stores` folders hold one.
    static bool storeOpened(HostProgram& host, const fs::path& projects, std::size_t stores = 1) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end && host.running()) {
            std::error_code ec;
            std::size_t n = 0;
            for (auto it = fs::directory_iterator(projects, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
                n += fs::exists(it->path() / "work.gpkg") ? 1 : 0;
            if (n >= stores) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // A request of the shell's page.
    static TestHelpers::HttpReply web(HostProgram& host, const std::string& method, const std::string& path,
                                      const std::string& body = "") {
        const std::string bytes = method + " /" + host.secret() + "/" + path + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                                  std::to_string(host.webPort()) + "\r\nContent-Type: text/plain;charset=UTF-8\r\n" +
                                  "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        return TestHelpers::roundTrip(host.webPort(), bytes);
    }
    // The document and the layer kLayer as the shell sees them: {modified, locked}.
    static std::pair<bool, bool> seen(HostProgram& host) {
        const json model = json::parse(web(host, "GET", "plan/model").body, nullptr, false);
        EXPECT_TRUE(model.is_object());
        bool locked = false;
        if (model.is_object())
            for (const json& layer : model["layers"])
                if (layer["name"] == kLayer) locked = layer["locked"].get<bool>();
        return {model.is_object() && model["document"]["modified"].get<bool>(), locked};
    }
    // A change that is an undo step of the host's own: the layer kLayer locked.
    static void change(HostProgram& host) {
        ASSERT_TRUE(host.hook(std::string("lock-layer ") + kLayer)) << host.problem();
        ASSERT_EQ((std::pair{true, true}), seen(host));
    }
    // A new start on the same data root: what it shows of kLayer; the program quits at once.
    bool lockedAfterRestart() {
        HostProgram again(data.path(), {}, {}, true);
        EXPECT_EQ("", again.problem());
        const auto [modified, locked] = seen(again);
        EXPECT_FALSE(modified);
        EXPECT_EQ(0, again.interrupt());
        EXPECT_EQ(std::string::npos, again.output().find(kNotice)) << again.output();
        return locked;
    }
};

TEST_F(HostQuitTest, theFirstCtrlCWithUnsavedChangesWarnsAndTheSecondQuitsWithoutSaving) {
    HostProgram host(data.path(), {}, {}, true);
    ASSERT_EQ("", host.problem());
    ASSERT_NO_FATAL_FAILURE(change(host));
    host.signal(SIGINT);
    ASSERT_TRUE(host.printed(kNotice)) << host.problem();
    EXPECT_NE(std::string::npos, host.output().find("Ctrl+S")) << host.output();
    // Still serving and still with its change.
    EXPECT_TRUE(host.hook("notices")) << host.problem();
    EXPECT_EQ((std::pair{true, true}), seen(host));
    host.signal(SIGINT);
    EXPECT_EQ(0, host.exitStatus());
    EXPECT_NE(std::string::npos, host.output().find(kLeft)) << host.output();
    EXPECT_FALSE(lockedAfterRestart());
    EXPECT_EQ(1u, projectFolders());
}

// A save after the notice ends the warning: a later change is warned about again before the
// second Ctrl-C quits; what was saved stays.
TEST_F(HostQuitTest, aSaveAfterTheNoticeStartsTheQuestionAfresh) {
    HostProgram host(data.path(), {}, {}, true);
    ASSERT_EQ("", host.problem());
    ASSERT_NO_FATAL_FAILURE(change(host));
    host.signal(SIGINT);
    ASSERT_TRUE(host.printed(kNotice)) << host.problem();
    ASSERT_NE(std::string::npos, web(host, "POST", "plan/save", "{}").body.find("\"ok\":true"));
    ASSERT_TRUE(host.hook("lock-layer QV · ZFPropusa")) << host.problem();
    host.signal(SIGINT);
    ASSERT_TRUE(host.printed(kNotice, 2)) << host.problem();
    EXPECT_TRUE(host.running());
    host.signal(SIGINT);
    EXPECT_EQ(0, host.exitStatus());
    EXPECT_TRUE(lockedAfterRestart());
}

// File > Quit in the shell: the host first answers that there are unsaved changes and keeps
// running; then the user's answer decides.
TEST_F(HostQuitTest, theShellsQuitSavesOrLeavesTheChangesAsAnswered) {
    struct Case {
        const char* answer;
        bool kept;
    };
    for (const Case& c : {Case{"discard", false}, Case{"save", true}}) {
        SCOPED_TRACE(c.answer);
        HostProgram host(data.path(), {}, {}, true);
        ASSERT_EQ("", host.problem());
        ASSERT_NO_FATAL_FAILURE(change(host));
        const auto askedReply = web(host, "POST", "plan/quit", "{}");
        const json asked = json::parse(askedReply.body, nullptr, false);
        ASSERT_FALSE(asked.is_discarded()) << askedReply.status << " [" << askedReply.body << "]";
        EXPECT_EQ("unsaved", asked.value("code", "")) << asked.dump();
        EXPECT_TRUE(host.hook("notices")) << host.problem();
        const auto answeredReply = web(host, "POST", "plan/quit", std::string(R"({"unsaved":")") + c.answer + "\"}");
        const json answered = json::parse(answeredReply.body, nullptr, false);
        ASSERT_FALSE(answered.is_discarded()) << answeredReply.status << " [" << answeredReply.body << "]";
        EXPECT_TRUE(answered.value("ok", false)) << answered.dump();
        EXPECT_EQ(0, host.exitStatus());
        EXPECT_EQ(!c.kept, host.output().find(kLeft) != std::string::npos) << host.output();
        EXPECT_EQ(c.kept, lockedAfterRestart());
        EXPECT_EQ(1u, projectFolders());
        if (c.kept) break;  // the saved lock would make the next case's change no change
    }
}

// Ending the program at once: SIGTERM (a service manager must be able to end it) and Ctrl-C of
// a program started with --no-save-prompt. Both say that changes were left; nothing is saved.
TEST_F(HostQuitTest, terminationAndTheNoPromptOptionQuitAtOnceLeavingTheChanges) {
    struct Case {
        int signal;
        bool savePrompt;
        const char* said;
    };
    const Case cases[] = {
        {SIGTERM, true, "terminated; the unsaved changes of the project were not saved"},
        {SIGINT, false, kLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        HostProgram host(data.path(), {}, {}, c.savePrompt);
        ASSERT_EQ("", host.problem());
        ASSERT_NO_FATAL_FAILURE(change(host));
        host.signal(c.signal);
        EXPECT_EQ(0, host.exitStatus());
        EXPECT_NE(std::string::npos, host.output().find(c.said)) << host.output();
        EXPECT_EQ(std::string::npos, host.output().find(kNotice)) << host.output();
        EXPECT_FALSE(lockedAfterRestart());
    }
}

// Two runs as ./scripts/run.sh makes them, each ended with Ctrl-C: the demo was saved with the
// identity the add-on gave it, so nothing is unsaved and both meet one working store. A demo file
// an older run left without that identity gets one more store once, then keeps it.
TEST_F(HostQuitTest, runsOfTheDemoMeetOneWorkingStore) {
    if (::QV::Test::runCommand("command -v sqlite3 >/dev/null") != 0) FAIL() << "sqlite3 is a set-up fault";
    const std::string demo = (data.path() / "Quorvia" / "demo.qvp").string();
    const auto identity = [&] {
        std::string out;
        EXPECT_EQ(0, ::QV::Test::runCommand("sqlite3 '" + demo + "' \"SELECT hex(content) FROM addon_objects WHERE name = "
                                            "'Quorvia.Project'\"", &out));
        return out;
    };
    const auto run = [&](std::size_t stores) {
        HostProgram host(data.path(), {}, {}, true);
        ASSERT_EQ("", host.problem());
        ASSERT_TRUE(storeOpened(host, projects(), stores)) << host.output();
        EXPECT_EQ(0, host.interrupt());
        EXPECT_EQ(std::string::npos, host.output().find(kNotice)) << host.output();
    };
    ASSERT_NO_FATAL_FAILURE(run(1));
    const std::string first = identity();
    EXPECT_NE("", first);
    ASSERT_NO_FATAL_FAILURE(run(1));
    EXPECT_EQ(first, identity());
    EXPECT_EQ(1u, projectFolders());

    ASSERT_EQ(0, ::QV::Test::runCommand("sqlite3 '" + demo + "' \"DELETE FROM addon_objects WHERE name = 'Quorvia.Project'\""));
    ASSERT_NO_FATAL_FAILURE(run(2));
    const std::string second = identity();
    EXPECT_NE("", second);
    EXPECT_NE(first, second);
    ASSERT_NO_FATAL_FAILURE(run(2));
    EXPECT_EQ(second, identity());
    EXPECT_EQ(2u, projectFolders());
}

// A project of the user's that had no identity yet gets one from the add-on when it opens, with a
// working store of its own: that is a change of the project, so quitting asks about it instead of
// leaving the store to be orphaned without a word.
TEST_F(HostQuitTest, anIdentityGivenOnOpeningIsAnUnsavedChange) {
    if (::QV::Test::runCommand("command -v sqlite3 >/dev/null") != 0) FAIL() << "sqlite3 is a set-up fault";
    {
        HostProgram demo(data.path(), {}, {}, true);
        ASSERT_EQ("", demo.problem());
        ASSERT_TRUE(storeOpened(demo, projects())) << demo.output();
        ASSERT_EQ(0, demo.interrupt());
    }
    const fs::path mine = data.path() / "mine.qvp";
    fs::copy_file(data.path() / "Quorvia" / "demo.qvp", mine);
    ASSERT_EQ(0, ::QV::Test::runCommand("sqlite3 '" + mine.string() + "' \"DELETE FROM addon_objects WHERE name = 'Quorvia.Project'\""));
    HostProgram host(data.path(), {}, mine, true);
    ASSERT_EQ("", host.problem());
    ASSERT_TRUE(storeOpened(host, projects(), 2)) << host.output();
    EXPECT_TRUE(seen(host).first);
    host.signal(SIGINT);
    ASSERT_TRUE(host.printed(kNotice)) << host.problem();
    ASSERT_NE(std::string::npos, web(host, "POST", "plan/save", "{}").body.find("\"ok\":true"));
    EXPECT_EQ(0, host.interrupt());
    const std::size_t folders = projectFolders();
    HostProgram again(data.path(), {}, mine, true);
    ASSERT_EQ("", again.problem());
    EXPECT_FALSE(seen(again).first);
    EXPECT_EQ(0, again.interrupt());
    EXPECT_EQ(folders, projectFolders());
}

}  // namespace
}  // namespace QV::Host

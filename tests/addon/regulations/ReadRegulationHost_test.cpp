// "ReadRegulation" as an outside client meets it: quorvia-host opens a project whose file holds
// regulation row objects (one of them damaged), and curl asks the host's JSON command interface
// on the loopback; jq checks the answer.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "acbridge/common/detail/AddOnObjectStoreImpl.hpp"
#include "api/Host.hpp"
#include "store/RegulationRow.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::Test::ReadRegulationHost {
namespace {

namespace fs = std::filesystem;

Store::RegulationRow hostRow(std::string cod, bool detailed, const char* uuid) {
    Store::RegulationRow r;
    r.featureUuid = *Core::Uuid::parse(uuid);
    r.cod = std::move(cod);
    r.detailed = detailed;
    r.pot = 40;
    r.cut = 1.2;
    r.attrs.set(detailed ? "Cod_SZF_ZRS_D" : "Cod_ZF_ZRS", r.cod);
    return r;
}

class ReadRegulationHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        program = buildDir() / "host" / "app" / "quorvia-host";
        library = buildDir() / "src" / "addon" / "libquorvia.so";
        ASSERT_TRUE(!buildDir().empty() && fs::exists(program) && fs::exists(library))
            << "quorvia-host or libquorvia.so is not built under " << buildDir();
    }
    void TearDown() override {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    // A stand-in project file holding the given objects.
    void makeProject(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& objects) {
        Host::Host host;
        ASSERT_EQ(Host::kOk, host.project().newProject());
        AcBridge::detail::AddOnObjectStoreImpl store{host};
        for (const auto& [name, bytes] : objects) ASSERT_TRUE(store.write(name, bytes)) << name;
        ASSERT_EQ(Host::kOk, host.project().saveAs(project));
    }

    // Starts quorvia-host on the project and answers the port of its JSON command interface.
    int startHost() {
        std::vector<std::string> env = {"QV_DATA_ROOT=" + data.path().string(), "QV_ADDON_PATH=" + library.string(),
                                        "HOME=" + data.path().string(), "PATH=/usr/bin:/bin"};
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        std::string path = program.string(), file = project.string();
        std::string noPrompt = "--no-save-prompt";
        char* argv[] = {path.data(), noPrompt.data(), file.data(), nullptr};
        const int r = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (r != 0) return 0;
        const std::regex served(R"(JSON commands: http://127\.0\.0\.1:(\d+)/)");
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            std::smatch m;
            const std::string text = fs::exists(log) ? readText(log) : std::string();
            if (std::regex_search(text, m, served)) return std::stoi(m[1]);
            if (::waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = 0;
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 0;
    }

    // POSTs the add-on command with curl and runs jq's filter over the answer; jq -e's exit code.
    int askAndCheck(int port, const std::string& filter, std::string* answer,
                    const std::string& command = "ReadRegulation", const std::string& parameters = "{}") {
        writeFile(data.path() / "request.json",
                  R"({"command":"API.ExecuteAddOnCommand","parameters":{"addOnCommandId":)"
                  R"({"commandNamespace":"Quorvia","commandName":")" +
                      command + R"("},"addOnCommandParameters":)" + parameters + "}}");
        writeFile(data.path() / "filter.jq", filter);
        const std::string body = (data.path() / "answer.json").string();
        if (runCommand("curl -sS -o '" + body + "' -H 'Content-Type: application/json' --data-binary @'" +
                       (data.path() / "request.json").string() + "' http://127.0.0.1:" + std::to_string(port) + "/",
                       answer) != 0)
            return -1;
        *answer = readText(body);
        return runCommand("jq -e -f '" + (data.path() / "filter.jq").string() + "' '" + body + "'");
    }

    TempDir data;
    fs::path program, library;
    fs::path project = data.path() / "plan.qvp";
    fs::path log = data.path() / "host.log";
    pid_t pid = 0;
};

TEST_F(ReadRegulationHostTest, answersTheReadableRowsAndNamesTheDamagedObject) {
    const auto zf10 = hostRow("ZF10", false, "0b7f3c1e-2a44-4c1b-9d2e-1f0a6b5c4d3e");
    const auto l1a = hostRow("L1a", true, "5a9e8d7c-6b5a-4f3e-8d2c-1b0a9f8e7d6c");
    std::vector<std::uint8_t> damaged = Store::RegulationRow::toCbor(hostRow("ZF11", false, "11111111-2222-4333-8444-555555555555"));
    damaged.resize(damaged.size() / 2);  // cut in the middle: no longer a CBOR map
    makeProject({{Store::RegulationRow::objectId(zf10), Store::RegulationRow::toCbor(zf10)},
                 {Store::RegulationRow::objectId(l1a), Store::RegulationRow::toCbor(l1a)},
                 {"Quorvia.RLU.ZF11", damaged}});
    const int port = startHost();
    ASSERT_GT(port, 0) << readText(log);

    QV_NEEDS(missingProgram("curl"));
    QV_NEEDS(missingProgram("jq"));
    std::string answer;
    const int checked = askAndCheck(port, R"(
        .succeeded == true
        and .result.addOnCommandResponse.ok == false
        and .result.addOnCommandResponse.error.code == "E_READ_FAILED"
        and (.result.addOnCommandResponse.error.message | contains("\"Quorvia.RLU.ZF11\""))
        and .result.addOnCommandResponse.data.schemaVersion == 1
        and (.result.addOnCommandResponse.data.rlu | map(.cod)) == ["ZF10"]
        and .result.addOnCommandResponse.data.rlu[0].attrs == {"Cod_ZF_ZRS": "ZF10"}
        and .result.addOnCommandResponse.data.rlu[0].pot == 40 and .result.addOnCommandResponse.data.rlu[0].cut == 1.2
        and (.result.addOnCommandResponse.data.rlud | map([.cod, .detailed])) == [["L1a", true]]
    )", &answer);
    EXPECT_EQ(0, checked) << answer;

    // The project check names the damaged object beside the rows it could read.
    EXPECT_EQ(0, askAndCheck(port, R"(
        .result.addOnCommandResponse.ok == true
        and (.result.addOnCommandResponse.data.errors.hg525 | contains("\"Quorvia.RLU.ZF11\""))
        and (.result.addOnCommandResponse.data.regulation.rlu | map(.cod)) == ["ZF10"]
        and (.result.addOnCommandResponse.data.regulation.rlud | map(.cod)) == ["L1a"]
        and .result.addOnCommandResponse.data.identity.schemaVersion == null
        and (.result.addOnCommandResponse.data | has("zones") | not)
    )", &answer, "ReadProjectChecks", R"({"sources":["hg525"]})")) << answer;
}

TEST_F(ReadRegulationHostTest, aProjectWithoutRowsAnswersTwoEmptyLists) {
    makeProject({});
    const int port = startHost();
    ASSERT_GT(port, 0) << readText(log);

    QV_NEEDS(missingProgram("curl"));
    QV_NEEDS(missingProgram("jq"));
    std::string answer;
    EXPECT_EQ(0, askAndCheck(port, R"(
        .result.addOnCommandResponse.ok == true and .result.addOnCommandResponse.data.rlu == [] and .result.addOnCommandResponse.data.rlud == []
        and (.result.addOnCommandResponse.data | has("projectGuid") and has("rulepackId"))
    )", &answer)) << answer;
}

// quorvia-host opens a project whose Quorvia object does not read (0xFF where the pins lie): the
// project check says so instead of asking for a rule pack, and no working store is opened on a guess.
TEST_F(ReadRegulationHostTest, anUnreadableProjectObjectIsSaidToBeUnreadable) {
    {
        Host::Host host;
        ASSERT_EQ(Host::kOk, host.project().newProject());
        AcBridge::detail::AddOnObjectStoreImpl store{host};
        ASSERT_TRUE(store.writeUnique("Quorvia.Project", std::vector<std::uint8_t>(48, 0xFF)));
        ASSERT_EQ(Host::kOk, host.project().saveAs(project));
    }
    const int port = startHost();
    ASSERT_GT(port, 0) << readText(log);

    QV_NEEDS(missingProgram("curl"));
    QV_NEEDS(missingProgram("jq"));
    std::string answer;
    EXPECT_EQ(0, askAndCheck(port, R"(
        .succeeded == true
        and .result.addOnCommandResponse.ok == false
        and .result.addOnCommandResponse.error.code == "E_PROJECT_UNREADABLE"
        and (.result.addOnCommandResponse.error.message | startswith("Datele Quorvia ale proiectului nu se pot citi"))
    )", &answer, "ReadProjectChecks", R"({"sources":["mdlpa"]})")) << answer;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(data.path(), ec); !ec && it != fs::recursive_directory_iterator(); ++it)
        EXPECT_NE("work.gpkg", it->path().filename().string()) << "a store was opened: " << it->path();
}

}  // namespace
}  // namespace QV::Test::ReadRegulationHost

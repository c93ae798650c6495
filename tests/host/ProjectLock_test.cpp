// One quorvia-host per project file: a second one refuses while the first runs, and a host that
// was killed leaves nothing behind that stops the next.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/TestSupport.hpp"

extern char** environ;

namespace QV::Host {
namespace {

namespace fs = std::filesystem;
using ::QV::Test::buildDir;

class ProjectLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        program = buildDir() / "host" / "app" / "quorvia-host";
        library = buildDir() / "src" / "addon" / "libquorvia.so";
        // The build makes both before this test program (tests/CMakeLists.txt).
        ASSERT_TRUE(!buildDir().empty() && fs::exists(program) && fs::exists(library))
            << "quorvia-host or libquorvia.so is not built under " << buildDir();
    }
    void TearDown() override {
        for (pid_t pid : running) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    // Starts the host on the demo project of the test's data root, its output to `log`.
    pid_t start(const fs::path& log) {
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
        std::string path = program.string();
        std::string noPrompt = "--no-save-prompt";
        char* argv[] = {path.data(), noPrompt.data(), nullptr};
        pid_t pid = 0;
        const int r = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(0, r);
        running.push_back(pid);
        return pid;
    }

    // Waits until the host serves its user interface; false when it ended or took too long.
    bool serving(pid_t pid, const fs::path& log) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            if (fs::exists(log) && ::QV::Test::readText(log).find("user interface: ") != std::string::npos) return true;
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                std::erase(running, pid);
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // Waits for the process to end and answers its exit code (-1 when a signal ended it).
    int wait(pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        std::erase(running, pid);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    ::QV::Test::TempDir data;
    fs::path program;
    fs::path library;
    std::vector<pid_t> running;
};

TEST_F(ProjectLockTest, aSecondHostOnTheSameProjectRefusesUntilTheFirstIsGone) {
    const pid_t first = start(data / "first.log");
    ASSERT_TRUE(serving(first, data / "first.log")) << ::QV::Test::readText(data / "first.log");

    const pid_t second = start(data / "second.log");
    EXPECT_EQ(2, wait(second));
    const std::string refused = ::QV::Test::readText(data / "second.log");
    EXPECT_NE(std::string::npos, refused.find("is already open in another quorvia-host")) << refused;
    EXPECT_NE(std::string::npos, refused.find("demo.qvp")) << refused;

    // Killed without a chance to clean up: the system drops its lock.
    ::kill(first, SIGKILL);
    EXPECT_EQ(-1, wait(first));
    const pid_t third = start(data / "third.log");
    ASSERT_TRUE(serving(third, data / "third.log")) << ::QV::Test::readText(data / "third.log");
    ::kill(third, SIGTERM);
    EXPECT_EQ(0, wait(third));
}

}  // namespace
}  // namespace QV::Host

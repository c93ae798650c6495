// quorvia-host with nothing to do sleeps: its CPU time over two idle seconds stays near zero, and
// what comes then (a test hook on standard input, a command for the main thread, SIGTERM) is
// taken up at once.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/TestSupport.hpp"

namespace QV::Host {
namespace {

namespace fs = std::filesystem;
using ::QV::Test::buildDir;

// The process's user and system CPU time in seconds (/proc/PID/stat), nullopt when it is gone.
std::optional<double> cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The name in parentheses may hold spaces; the fields after it are plain. utime and stime are
    // the 14th and 15th fields, the 12th and 13th after the name.
    const auto close = text.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    double ticks = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i)
        if (i >= 12) ticks += std::stod(field);
    if (!fields) return std::nullopt;
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// One HTTP/1.1 POST on a new loopback connection; the whole answer, empty on failure.
std::string postJson(std::uint16_t port, const std::string& body) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        const std::string request = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: "
                                    "application/json\r\nContent-Length: " +
                                    std::to_string(body.size()) + "\r\n\r\n" + body;
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
            char chunk[4096];
            for (ssize_t n; (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0;) answer.append(chunk, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return answer;
}

class HostIdleTest : public ::testing::Test {
protected:
    void SetUp() override {
        program = buildDir() / "host" / "app" / "quorvia-host";
        library = buildDir() / "src" / "addon" / "libquorvia.so";
        // The build makes both before this test program (tests/CMakeLists.txt).
        ASSERT_TRUE(!buildDir().empty() && fs::exists(program) && fs::exists(library))
            << "quorvia-host or libquorvia.so is not built under " << buildDir();
    }
    void TearDown() override {
        if (hooks >= 0) ::close(hooks);
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    // Starts the host on the demo project of the test's data root with its test hooks on, fed
    // through a pipe that stays open, and its output in `log`.
    void start() {
        std::vector<std::string> env = {"QV_DATA_ROOT=" + data.path().string(), "QV_ADDON_PATH=" + library.string(),
                                        "HOME=" + data.path().string(), "PATH=/usr/bin:/bin", "QV_HOST_TEST_HOOKS=1"};
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        int in[2];
        ASSERT_EQ(0, ::pipe2(in, O_CLOEXEC));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        std::string path = program.string();
        char* argv[] = {path.data(), nullptr};
        const int r = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        hooks = in[1];
        ASSERT_EQ(0, r);
    }

    // Waits until the output matches `pattern`; false when the host ended or took too long.
    bool waitForOutput(const std::string& pattern, std::smatch* match = nullptr) {
        const std::regex re(pattern);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            text = fs::exists(log) ? ::QV::Test::readText(log) : std::string();
            std::smatch m;
            if (std::regex_search(text, m, re)) {
                if (match) *match = m;
                return true;
            }
            if (::waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = 0;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    ::QV::Test::TempDir data;
    fs::path program, library;
    fs::path log = data / "host.log";
    pid_t pid = 0;
    int hooks = -1;
    std::string text;
};

TEST_F(HostIdleTest, anIdleHostSleepsAndWakesForHooksCommandsAndSignals) {
    ASSERT_NO_FATAL_FAILURE(start());
    std::smatch m;
    ASSERT_TRUE(waitForOutput(R"(JSON commands: http://127\.0\.0\.1:(\d+)/)", &m)) << text;
    const auto port = static_cast<std::uint16_t>(std::stoi(m[1]));
    ASSERT_TRUE(waitForOutput("user interface: ")) << text;
    // A first hook answered: the start-up's work is behind the loop.
    ASSERT_EQ(8, ::write(hooks, "notices\n", 8));
    ASSERT_TRUE(waitForOutput("hook: notices\n")) << text;

    // Two idle seconds, watched through a descriptor of the process: it must not end meanwhile.
    const int watch = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    ASSERT_GE(watch, 0) << "pidfd_open";
    const auto before = cpuSeconds(pid);
    ASSERT_TRUE(before);
    pollfd ended{watch, POLLIN, 0};
    const int r = ::poll(&ended, 1, 2000);
    const auto after = cpuSeconds(pid);
    ::close(watch);
    ASSERT_EQ(0, r) << "the host ended while idle:\n" << text;
    ASSERT_TRUE(after);
    // Far below a busy loop, and below a loop that polls every few milliseconds too; generous
    // for a loaded machine.
    EXPECT_LT(*after - *before, 0.1) << "CPU seconds used in two idle seconds";

    // Standard input, a command that needs the main thread, and a signal each end the sleep.
    ASSERT_EQ(8, ::write(hooks, "notices\n", 8));
    ASSERT_TRUE(waitForOutput("hook: notices\n(.|\n)*hook: notices\n")) << text;
    const std::string listed = postJson(port, R"({"command":"API.GetAllElements"})");
    EXPECT_NE(std::string::npos, listed.find(R"("succeeded":true)")) << listed;
    EXPECT_NE(std::string::npos, listed.find(R"("elementId")")) << listed;

    ASSERT_EQ(0, ::kill(pid, SIGTERM));
    int status = 0;
    ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
    pid = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(std::string::npos, ::QV::Test::readText(log).find("stopping")) << ::QV::Test::readText(log);
}

}  // namespace
}  // namespace QV::Host

#pragma once
// quorvia-host run as a user runs it, with the add-on of the build tree, on a data root of the
// test's own: its standard output and error go to a file, its test hooks are fed through a pipe.
// It quits without asking about unsaved changes ("--no-save-prompt", as every program that drives
// it does), unless the test is about that question.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/TestSupport.hpp"

namespace QV::Test::Load {

class HostProgram {
public:
    // `extraEnv`: more "NAME=value" entries for the program's environment; without `project` the
    // program opens its demo project. `savePrompt`: quitting asks about unsaved changes.
    explicit HostProgram(const std::filesystem::path& dataRoot, std::vector<std::string> extraEnv = {},
                         const std::filesystem::path& project = {}, bool savePrompt = false)
        : output_(dataRoot / "host-output.txt") {
        const auto program = buildDir() / "host" / "app" / "quorvia-host";
        const auto library = buildDir() / "src" / "addon" / "libquorvia.so";
        if (buildDir().empty() || !std::filesystem::exists(program) || !std::filesystem::exists(library)) {
            problem_ = "quorvia-host or libquorvia.so is not built under " + buildDir().string();
            return;
        }
        std::vector<std::string> env = {"QV_DATA_ROOT=" + dataRoot.string(), "QV_ADDON_PATH=" + library.string(),
                                        "HOME=" + dataRoot.string(), "PATH=/usr/bin:/bin", "QV_HOST_TEST_HOOKS=1"};
        for (auto& e : extraEnv) env.push_back(std::move(e));
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        int in[2];
        if (::pipe2(in, O_CLOEXEC) != 0) {
            problem_ = "no pipe";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        std::string path = program.string(), file = project.string(), noPrompt = "--no-save-prompt";
        std::vector<char*> argv = {path.data()};
        if (!savePrompt) argv.push_back(noPrompt.data());
        if (!project.empty()) argv.push_back(file.data());
        argv.push_back(nullptr);
        const int r = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        hooks_ = in[1];
        if (r != 0) {
            pid_ = 0;
            problem_ = "cannot start " + path;
            return;
        }
        std::smatch m;
        if (!waitFor(std::regex(R"(JSON commands: http://127\.0\.0\.1:(\d+)/)"), &m)) return;
        jsonPort_ = static_cast<std::uint16_t>(std::stoi(m[1]));
        if (!waitFor(std::regex(R"(user interface: http://127\.0\.0\.1:(\d+)/([0-9a-f]{32})/)"), &m)) return;
        webPort_ = static_cast<std::uint16_t>(std::stoi(m[1]));
        secret_ = m[2];
    }

    ~HostProgram() {
        if (hooks_ >= 0) ::close(hooks_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    HostProgram(const HostProgram&) = delete;
    HostProgram& operator=(const HostProgram&) = delete;

    // Empty when the program runs and serves both interfaces, else what went wrong.
    const std::string& problem() const { return problem_; }
    std::uint16_t jsonPort() const { return jsonPort_; }
    std::uint16_t webPort() const { return webPort_; }
    const std::string& secret() const { return secret_; }
    pid_t pid() const { return pid_; }
    std::string output() const { return std::filesystem::exists(output_) ? readText(output_) : std::string(); }

    // Runs a test hook and waits for the program to confirm it.
    bool hook(const std::string& line) {
        const std::string text = line + "\n";
        if (::write(hooks_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return false;
        std::string escaped;
        for (char c : line) {
            if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) escaped.push_back('\\');
            escaped.push_back(c);
        }
        return waitFor(std::regex("hook: " + escaped + "\n"));
    }

    // A field of /proc/<pid>/status in kiB ("VmHWM", "VmRSS"); -1 when it cannot be read.
    long statusKiB(const std::string& field) const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(in, line))
            if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
        return -1;
    }

    // Ends the program as Ctrl+C does; its exit status (-1 when it had to be killed or crashed).
    int interrupt() {
        if (pid_ <= 0) return -1;
        ::kill(pid_, SIGINT);
        return exitStatus();
    }

    bool running() {
        if (pid_ > 0 && ::waitpid(pid_, &status_, WNOHANG) == pid_) pid_ = 0;
        return pid_ > 0;
    }
    void signal(int number) {
        if (pid_ > 0) ::kill(pid_, number);
    }
    // Waits up to 30 s for the program to end: its exit status, -1 when it crashed or still runs.
    int exitStatus() {
        for (int i = 0; i < 600 && running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (pid_ > 0) return -1;
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }
    // Waits until the output holds `text` `times` times; false when the program ended first or
    // took too long (then `problem()` says which).
    bool printed(const std::string& text, std::size_t times = 1) {
        std::string escaped;
        for (char c : text) {
            if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) escaped.push_back('\\');
            escaped.push_back(c);
        }
        std::string pattern = escaped;
        for (std::size_t i = 1; i < times; ++i) pattern += "[\\s\\S]*" + escaped;
        return waitFor(std::regex(pattern));
    }

private:
    bool waitFor(const std::regex& pattern, std::smatch* match = nullptr) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until) {
            const bool ended = !running();  // before reading, so that its last words are read
            text_ = output();
            std::smatch m;
            if (std::regex_search(text_, m, pattern)) {
                if (match) *match = m;
                return true;
            }
            if (ended) {
                problem_ = "quorvia-host ended early:\n" + text_;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        problem_ = "quorvia-host did not answer in time:\n" + text_;
        return false;
    }

    std::filesystem::path output_;
    pid_t pid_ = 0;
    int status_ = 0;
    int hooks_ = -1;
    std::uint16_t jsonPort_ = 0, webPort_ = 0;
    std::string secret_;
    std::string text_;
    std::string problem_;
};

}  // namespace QV::Test::Load

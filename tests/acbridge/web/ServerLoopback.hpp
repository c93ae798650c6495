#pragma once
// A loopback HTTP(S) server for transport and client tests: tests/acbridge/web/server_http.py (or
// another script of the same protocol) run by Debian's Python, its port read from its first line,
// every request it received read back from its log. Header-only, so that several test programs
// can start one.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "addon/net/Http.hpp"
#include "support/TestSupport.hpp"

extern char** environ;

namespace QV::Test {

class ServerLoopback {
public:
    // `script` relative to the source tree; `extra` are further arguments (--cert, --key …).
    ServerLoopback(const std::filesystem::path& log, std::vector<std::string> extra = {},
                   const std::string& script = "tests/acbridge/web/server_http.py")
        : log_(log) {
        const std::string python = systemPython();
        if (python.empty()) return;
        std::vector<std::string> args = {python, (sourceDir() / script).string(), "--log", log.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int fd[2];
        if (::pipe2(fd, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fd[1], 1);
        if (posix_spawn(&pid_, python.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fd[1]);
        std::string line;
        char c;
        while (pid_ > 0 && ::read(fd[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(fd[0]);
        if (!line.empty()) port_ = std::stoi(line);
    }
    ~ServerLoopback() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    ServerLoopback(const ServerLoopback&) = delete;
    ServerLoopback& operator=(const ServerLoopback&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:PORT" (or https), without a trailing slash.
    std::string base(const char* scheme = "http", const char* host = "127.0.0.1") const {
        return std::string(scheme) + "://" + host + ":" + std::to_string(port_);
    }
    // Every request logged so far, in the order received.
    std::vector<nlohmann::json> requests() const {
        std::vector<nlohmann::json> out;
        const std::string text = readText(log_);
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) break;
            out.push_back(nlohmann::json::parse(text.substr(start, end - start)));
            start = end + 1;
        }
        return out;
    }

private:
    std::filesystem::path log_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// A header's value from a logged request ("" when absent), and how many times it came.
inline std::string loggedHeader(const nlohmann::json& request, const std::string& name, int* count = nullptr) {
    std::string value;
    int n = 0;
    for (const auto& h : request["headers"]) {
        std::string k = h[0].get<std::string>();
        if (k.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < k.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(k[i])) != std::tolower(static_cast<unsigned char>(name[i]))) same = false;
        if (same && n++ == 0) value = h[1].get<std::string>();
    }
    if (count) *count = n;
    return value;
}

// The headers a client chose, in the order the server received them: without those the transport
// adds of itself (Host, User-Agent, Accept-Encoding, Content-Length).
inline std::vector<Core::Net::HttpHeader> headersSent(const nlohmann::json& request) {
    std::vector<Core::Net::HttpHeader> out;
    for (const auto& h : request["headers"]) {
        const std::string k = h[0];
        if (k == "Host" || k == "User-Agent" || k == "Accept-Encoding" || k == "Content-Length") continue;
        out.push_back({k, h[1]});
    }
    return out;
}

// A self-signed certificate for "localhost" and 127.0.0.1 made by openssl in `dir`: cert.pem and
// key.pem. False when openssl failed.
inline bool makeCertificate(const std::filesystem::path& dir) {
    const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost"
                            " -addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout '" +
                            (dir / "key.pem").string() + "' -out '" + (dir / "cert.pem").string() + "' 2>/dev/null";
    return runCommand(cmd) == 0;
}

}  // namespace QV::Test

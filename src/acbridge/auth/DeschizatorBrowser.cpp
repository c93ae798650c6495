#include "acbridge/auth/DeschizatorBrowser.hpp"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace QV::AcBridge {

std::filesystem::path CautaInPath(std::string_view nume) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!rest.empty()) {
        const std::size_t doua = rest.find(':');
        const std::string_view dosar = rest.substr(0, doua);
        rest = doua == std::string_view::npos ? std::string_view() : rest.substr(doua + 1);
        // A relative entry ("." or empty) would run whatever lies in the current folder.
        if (dosar.empty() || dosar.front() != '/') continue;
        std::filesystem::path candidat = std::filesystem::path(dosar) / nume;
        if (::access(candidat.c_str(), X_OK) == 0) return candidat;
    }
    return {};
}

XdgOpen::XdgOpen() : program_(CautaInPath("xdg-open")) {}

XdgOpen::XdgOpen(std::filesystem::path program) : program_(std::move(program)) {}

XdgOpen::~XdgOpen() { culegeCopiii(); }

std::string XdgOpen::unavailableReason() {
    if (program_.empty()) return "xdg-open lipsește, deci browserul nu se poate deschide pentru autentificare";
    if (::access(program_.c_str(), X_OK) != 0) return program_.string() + " nu se poate rula";
    return {};
}

void XdgOpen::culegeCopiii() {
    std::erase_if(copii_, [](pid_t pid) {
        int stare = 0;
        return ::waitpid(pid, &stare, WNOHANG) != 0;
    });
}

Core::Status XdgOpen::deschide(const std::string& adresa) {
    culegeCopiii();
    if (std::string motiv = unavailableReason(); !motiv.empty()) {
        return Core::fail(Core::ErrorCode::State, motiv, "XdgOpen::deschide");
    }
    // Anything else might be read as an option or a local file.
    if (!adresa.starts_with("https://") && !adresa.starts_with("http://")) {
        return Core::fail(Core::ErrorCode::BadArgument, "adresa de deschis nu este http sau https", "XdgOpen::deschide");
    }
    posix_spawn_file_actions_t actiuni;
    posix_spawn_file_actions_init(&actiuni);
    posix_spawn_file_actions_addopen(&actiuni, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actiuni, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actiuni, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = program_.string();
    std::string argument = adresa;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int r = ::posix_spawn(&pid, program.c_str(), &actiuni, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actiuni);
    if (r != 0) {
        return Core::fail(Core::ErrorCode::Io, "browserul nu pornește: " + std::string(std::strerror(r)),
                          "XdgOpen::deschide");
    }
    // xdg-open hands the address on and ends at once, or fails at once when there is no browser;
    // a browser that keeps it waiting is left running and collected later.
    const auto pana = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < pana) {
        int stare = 0;
        const pid_t gata = ::waitpid(pid, &stare, WNOHANG);
        if (gata == pid) {
            if (WIFEXITED(stare) && WEXITSTATUS(stare) == 0) return {};
            return Core::fail(Core::ErrorCode::Io,
                              "browserul nu pornește: xdg-open a ieșit cu codul " +
                                      std::to_string(WIFEXITED(stare) ? WEXITSTATUS(stare) : -1),
                              "XdgOpen::deschide");
        }
        if (gata < 0) return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    copii_.push_back(pid);
    return {};
}

}  // namespace QV::AcBridge

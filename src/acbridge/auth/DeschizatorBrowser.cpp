#include "acbridge/auth/DeschizatorBrowser.hpp"

#include <chrono>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "acbridge/common/PornesteProgram.hpp"

namespace QV::AcBridge {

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
    auto pornit = PornesteProgram(program_, {adresa}, {.intrariIesiriLaNull = true});
    if (!pornit) {
        return Core::fail(Core::ErrorCode::Io, "browserul nu pornește: " + pornit.error().message, "XdgOpen::deschide");
    }
    const pid_t pid = *pornit;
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

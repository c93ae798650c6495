#include "addon/dialogs/DeschideInBrowser.hpp"

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "acbridge/common/PornesteProgram.hpp"
#include "core/Log.hpp"

namespace QV::AcBridge {

namespace {

constexpr std::string_view kLogDeschide = "DeschideInBrowser";

std::mutex gDeschideMutex;
DeschizatorSistem gDeschizator;
// Openers already started and not yet reaped: xdg-open may outlive the call (it can run the
// browser in the foreground), so its exit is collected on a later call instead of waiting here.
std::vector<pid_t> gCopiiNeculesi;

void culegeCopiii() {
    std::erase_if(gCopiiNeculesi, [](pid_t pid) {
        const pid_t r = ::waitpid(pid, nullptr, WNOHANG);
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

void deschideCuXdgOpen(const std::string& tinta) {
    culegeCopiii();
    const std::filesystem::path program = CautaInPath("xdg-open");
    if (program.empty()) {
        Log::warn(kLogDeschide, "xdg-open was not found on PATH");
        return;
    }
    auto pornit = PornesteProgram(program, {tinta});
    if (!pornit) {
        Log::warn(kLogDeschide, "xdg-open could not be started: " + pornit.error().message);
        return;
    }
    gCopiiNeculesi.push_back(*pornit);
}

bool incepeCuHttps(std::string_view text) {
    constexpr std::string_view kSchema = "https://";
    if (text.size() <= kSchema.size()) return false;
    for (std::size_t i = 0; i < kSchema.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != kSchema[i]) return false;
    return true;
}

bool esteDosarAbsolutExistent(std::string_view text) {
    const std::filesystem::path cale{std::string(text)};
    std::error_code ec;
    return cale.is_absolute() && std::filesystem::is_directory(cale, ec);
}

// What the log may say about a refused text: its scheme at most, never the whole text (an address
// can carry a token).
std::string descriereRefuz(std::string_view text) {
    const auto colon = text.find(':');
    if (colon != std::string_view::npos && colon > 0 && colon <= 16 &&
        std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon),
                    [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; }))
        return "refused an address of the scheme \"" + std::string(text.substr(0, colon)) + "\"";
    if (!text.empty() && text.front() == '-') return "refused a text beginning with \"-\"";
    return "refused a text that is neither an https address nor an existing absolute folder";
}

}  // namespace

DeschizatorSistem PuneDeschizatorul(DeschizatorSistem deschizator) {
    const std::lock_guard lock(gDeschideMutex);
    return std::exchange(gDeschizator, std::move(deschizator));
}

bool SePoateDeschide(std::string_view adresa) {
    return !adresa.empty() && adresa.front() != '-' && (incepeCuHttps(adresa) || esteDosarAbsolutExistent(adresa));
}

void DeschideInBrowser(std::string_view adresa) {
    if (adresa.empty()) return;
    if (!SePoateDeschide(adresa)) {
        Log::warn(kLogDeschide, descriereRefuz(adresa));
        return;
    }
    const std::string tinta(adresa);
    DeschizatorSistem deschizator;
    {
        const std::lock_guard lock(gDeschideMutex);
        deschizator = gDeschizator;
        if (!deschizator) {
            deschideCuXdgOpen(tinta);
            return;
        }
    }
    deschizator(tinta);
}

}  // namespace QV::AcBridge

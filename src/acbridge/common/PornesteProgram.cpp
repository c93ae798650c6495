#include "acbridge/common/PornesteProgram.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern char** environ;

namespace QV::AcBridge {

Core::Result<pid_t> PornesteProgram(const std::filesystem::path& program, const std::vector<std::string>& argumente,
                                    const OptiuniPornire& optiuni) {
    posix_spawn_file_actions_t actiuni;
    if (const int r = ::posix_spawn_file_actions_init(&actiuni); r != 0)
        return Core::fail(Core::ErrorCode::Io, std::strerror(r), "PornesteProgram");
    if (optiuni.intrariIesiriLaNull) {
        ::posix_spawn_file_actions_addopen(&actiuni, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        ::posix_spawn_file_actions_addopen(&actiuni, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_addopen(&actiuni, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    ::posix_spawn_file_actions_addclosefrom_np(&actiuni, 3);

    std::string cale = program.string();
    std::vector<std::string> copii = argumente;
    std::vector<char*> argv;
    argv.reserve(copii.size() + 2);
    argv.push_back(cale.data());
    for (std::string& a : copii) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int r = ::posix_spawn(&pid, cale.c_str(), &actiuni, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actiuni);
    if (r != 0) return Core::fail(Core::ErrorCode::Io, std::strerror(r), "PornesteProgram");
    return pid;
}

std::filesystem::path CautaInPath(std::string_view nume) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!rest.empty()) {
        const std::size_t doua = rest.find(':');
        const std::string_view dosar = rest.substr(0, doua);
        rest = doua == std::string_view::npos ? std::string_view() : rest.substr(doua + 1);
        if (dosar.empty() || dosar.front() != '/') continue;
        std::filesystem::path candidat = std::filesystem::path(dosar) / nume;
        if (::access(candidat.c_str(), X_OK) == 0) return candidat;
    }
    return {};
}

}  // namespace QV::AcBridge

#pragma once
// Starting a helper program of the system (the browser opener) directly, with an argument vector
// and never through a shell. The child gets none of the host's descriptors beyond 0, 1 and 2: a
// browser it starts may live long after the call, and must not keep the host's sockets, project
// files or locks open.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/Error.hpp"

namespace QV::AcBridge {

struct OptiuniPornire {
    // Standard input, output and error on /dev/null instead of the host's own.
    bool intrariIesiriLaNull = false;
};

// Starts `program` (an absolute path; argv[0] is that path) with `argumente` after it. Every
// descriptor from 3 up is closed in the child. Answers the child's process id, which the caller
// reaps; a failure to start answers the system's reason.
Core::Result<pid_t> PornesteProgram(const std::filesystem::path& program, const std::vector<std::string>& argumente,
                                    const OptiuniPornire& optiuni = {});

// The program of that name in the absolute folders of PATH; empty when none is executable. A
// relative entry ("." or an empty one) is skipped: it would run whatever lies in the current folder.
std::filesystem::path CautaInPath(std::string_view nume);

}  // namespace QV::AcBridge

#include "import/ImportBenchSupport.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace QV::Bench {

namespace {
struct Scratch {
    std::filesystem::path path;
    Scratch() {
        path = std::filesystem::temp_directory_path() / ("qv-bench-import-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};
}  // namespace

const std::filesystem::path& scratch() {
    static Scratch s;
    return s.path;
}

void makeFixture(const std::string& script, const std::string& arguments) {
    const std::string command = "/usr/bin/python3 '" + std::string(QV_SOURCE_DIR) + "/tests/fixtures/import/" + script + "' '" +
                                scratch().string() + "' " + arguments;
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "fixture failed: %s\n", command.c_str());
        std::abort();
    }
}

double timedCommand(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "baseline failed: %s\n", command.c_str());
        std::abort();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace QV::Bench

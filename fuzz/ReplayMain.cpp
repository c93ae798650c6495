// Runs a fuzz target over files and folders of inputs once, without libFuzzer: the normal builds
// (and the AddressSanitizer build) replay each target's committed corpus this way, so a fixed
// finding cannot come back unnoticed. Exits non-zero when an input is missing or unreadable; a
// fault in the target ends the process as it would under libFuzzer.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "FuzzSupport.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

bool replay(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    std::size_t inputs = 0;
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg = argv[i];
        std::error_code ec;
        if (std::filesystem::is_directory(arg, ec)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(arg, ec))
                if (entry.is_regular_file()) files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            if (files.empty()) {
                std::fprintf(stderr, "replay: no inputs in %s\n", arg.c_str());
                status = 1;
            }
            for (const auto& f : files) {
                if (!replay(f)) {
                    std::fprintf(stderr, "replay: cannot read %s\n", f.c_str());
                    status = 1;
                }
                ++inputs;
            }
        } else if (!replay(arg)) {
            std::fprintf(stderr, "replay: cannot read %s\n", arg.c_str());
            status = 1;
        } else {
            ++inputs;
        }
    }
    std::printf("replayed %zu inputs\n", inputs);
    std::error_code ignored;
    std::filesystem::remove_all(QV::Fuzz::scratchDir(), ignored);
    return status;
}

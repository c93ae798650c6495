#pragma once
// Hermetic test helpers: every data, settings and log path points into a folder made here.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace QV::Test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Sets (or, with nullopt, unsets) an environment variable and restores it on destruction.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

std::vector<unsigned char> readFile(const std::filesystem::path& p);
std::string readText(const std::filesystem::path& p);
void writeFile(const std::filesystem::path& p, const std::string& bytes);

// The source tree (for fixtures under tests/fixtures).
std::filesystem::path sourceDir();
// The build tree: $QV_BINARY_DIR, else the folder above the one this test program lies in
// (<build>/tests/<program>); empty when neither is known.
std::filesystem::path buildDir();

// Runs a shell command, returns its exit status and fills `out` with its standard output.
int runCommand(const std::string& command, std::string* out = nullptr);

// Debian's own Python (the cross-check modules such as cbor2 and shapely are installed for it),
// or an empty text when it is missing.
std::string systemPython();

std::string hex(const std::vector<unsigned char>& bytes);

}  // namespace QV::Test

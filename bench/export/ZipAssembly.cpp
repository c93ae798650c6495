// Packing a deliverable of 100 MiB of documents that barely compress (as scanned PDFs do): our
// assembler against Python's zipfile writing the same files with deflate at level 9, timed in the
// same run. Python times only its own writing, so its start-up is not counted.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "export/Deliverable.hpp"
#include "export/ZipAssembler.hpp"

namespace {

namespace fs = std::filesystem;
using QV::Core::Export::ExportStage;

constexpr std::size_t kDocuments = 4;
constexpr std::size_t kDocumentBytes = std::size_t{25} << 20;  // 4 × 25 MiB = 100 MiB

struct Scratch {
    fs::path dir;
    Scratch() {
        dir = fs::temp_directory_path() / ("qv-bench-zip-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

ExportStage stageDocuments(const fs::path& dir) {
    ExportStage stage;
    stage.archiveRootName = "CJ_CLUJ_NAPOCA_54975_PUZ_20250307";
    for (const auto& f : QV::Core::Export::Deliverable::folderNames()) stage.subfolders.push_back(f);
    std::mt19937_64 rng(7);
    std::string bytes(kDocumentBytes, '\0');
    for (std::size_t d = 0; d < kDocuments; ++d) {
        for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
            const std::uint64_t v = rng();
            std::memcpy(bytes.data() + i, &v, 8);
        }
        bytes.replace(0, 9, "%PDF-1.7\n");
        const fs::path file = dir / ("doc" + std::to_string(d) + ".pdf");
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        stage.stagedFiles.push_back({fs::path("3_Piese_desenate") / file.filename(), file, bytes.size()});
    }
    return stage;
}

// Seconds Python's zipfile takes for the same entries at level 9; negative when it could not run.
double pythonSeconds(const ExportStage& stage, const fs::path& archive) {
    std::string script =
        "import sys, time, zipfile\n"
        "t = time.perf_counter()\n"
        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:\n"
        "    for name, src in zip(sys.argv[2::2], sys.argv[3::2]):\n"
        "        z.write(src, name)\n"
        "print(time.perf_counter() - t)\n";
    const fs::path py = archive.parent_path() / "baseline.py";
    std::ofstream(py) << script;
    std::string command = "/usr/bin/python3 '" + py.string() + "' '" + archive.string() + "'";
    for (const auto& f : stage.stagedFiles)
        command += " '" + stage.archiveRootName + "/" + f.relativePath.generic_string() + "' '" + f.sourcePath.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    char line[64] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    if (::pclose(pipe) != 0 || !read) return -1;
    return std::stod(line);
}

void BM_ZipAssembly100MiBOfPdfs(benchmark::State& state) {
    Scratch scratch;
    const ExportStage stage = stageDocuments(scratch.dir);
    const nlohmann::json tree = QV::Core::Export::Deliverable::folderTreeJson();
    double ours = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto written = QV::Core::Export::ZipAssembler{}.assemble(stage, tree, scratch.dir / "ours.zip", {});
        ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!written) state.SkipWithError(written.error().message.c_str());
    }
    const double python = pythonSeconds(stage, scratch.dir / "python.zip");
    if (python <= 0) {
        state.SkipWithError("Python's zipfile baseline did not run (python3)");
        return;
    }
    state.counters["python_zipfile_s"] = python;
    state.counters["x_python_zipfile"] = ours / python;
    state.SetBytesProcessed(static_cast<std::int64_t>(kDocuments * kDocumentBytes));
}

}  // namespace

BENCHMARK(BM_ZipAssembly100MiBOfPdfs)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Loading and verifying a rule pack whose shared SIRUTA vocabularies have the size of the real
// ones (about 16,000 entries each, three of them), against reading and JSON-parsing the same
// files; "x_parse" gives the load's time as a multiple of the plain parse. The pack is signed and
// carries a digest list for every payload, so the load does the whole verification.

#include <benchmark/benchmark.h>
#include <sodium.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Digest.hpp"
#include "rules/RulePackLoader.hpp"
#include "rules/RulePackVerifier.hpp"

namespace {

using namespace QV;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSirutaEntries = 16'000;

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Pack {
    fs::path root;
    fs::path dir;
    Rules::VerifyOptions trust;
    std::vector<fs::path> files;  // every file the load reads

    Pack() {
        root = fs::temp_directory_path() / ("qv-bench-pack-" + std::to_string(::getpid()));
        dir = root / "packs" / "demo";
        if (sodium_init() < 0) std::abort();
        std::array<std::uint8_t, 64> secret{};
        crypto_sign_keypair(trust.trustedKey.data(), secret.data());

        // Three SIRUTA-sized shared vocabularies.
        for (const char* name : {"siruta", "siruta_uat", "siruta_ierarhie"}) {
            nlohmann::json v = nlohmann::json::array();
            for (int i = 0; i < kSirutaEntries; ++i)
                v.push_back({{"definitie", std::to_string(1000 + i * 9)},
                             {"definite_lung", "Localitatea " + std::to_string(i) + " Ţară"},
                             {"definitie_alternativa", std::to_string(i % 42)}});
            write(root / "_shared" / "vocab" / (std::string(name) + ".json"), v.dump(2));
        }
        // A dozen small code lists and sixty rules of the pack's own.
        std::string digests;
        auto payload = [&](const std::string& name, const std::string& text) {
            write(dir / name, text);
            digests += Core::toHex(Core::sha256(std::string_view(text))) + "  " + name + "\n";
        };
        for (int f = 0; f < 12; ++f) {
            nlohmann::json v = nlohmann::json::array();
            for (int i = 0; i < 20; ++i) v.push_back({{"definitie", "C" + std::to_string(i)}, {"definite_lung", "Cod"}});
            payload("vocab/lista" + std::to_string(f) + ".json", v.dump(2));
        }
        nlohmann::json rules = nlohmann::json::array();
        for (int i = 0; i < 60; ++i)
            rules.push_back({{"numar_regula", std::to_string(i)}, {"tip_regula_id", 16 + i % 40}, {"tip_alerta_id", 1},
                             {"valoare_regula", "Cod_ZF, Tip_ZF"}, {"formula_regula", "ZFPropusa"},
                             {"descriere", "Regula " + std::to_string(i)}, {"pass_alerta", "ok"}});
        payload("reguli_date_gpkg.json", rules.dump(2));

        nlohmann::json manifest = {{"packFormatVersion", 1}, {"packId", "bench"},    {"planType", "PUZ"},
                                   {"validatorLine", "kit"}, {"kitVersion", "3.1.0"}, {"engineCompatRange", ">=0.5 <1"}};
        const std::string canonical = Rules::RulePackVerifier::canonicalManifest(manifest.dump());
        std::array<std::uint8_t, 64> sig{};
        crypto_sign_detached(sig.data(), nullptr, reinterpret_cast<const std::uint8_t*>(canonical.data()),
                             canonical.size(), secret.data());
        manifest["signature"] = Core::base64Encode(sig);
        payload("manifest.json", manifest.dump(2));
        write(dir / "manifest.sha256", digests);

        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    }
    ~Pack() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

const Pack& pack() {
    static const Pack p;
    return p;
}

std::size_t loadPack() {
    auto loaded = Rules::RulePackLoader::load(pack().dir, pack().trust, {});
    if (!loaded) std::abort();
    return (*loaded)->vocabularies().size();
}

std::size_t parseFiles() {
    std::size_t n = 0;
    for (const fs::path& file : pack().files) {
        const nlohmann::json value = nlohmann::json::parse(read(file), nullptr, false);
        if (value.is_discarded()) std::abort();
        n += value.size();
    }
    return n;
}

double gLoadSeconds = 0;
double gParseSeconds = 0;

template <class Work>
void timeIt(benchmark::State& state, Work work, double& secondsPerCall) {
    pack();
    const auto start = Clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(work());
    secondsPerCall = std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(state.iterations());
}

void BM_LoadAndVerifyPack(benchmark::State& state) { timeIt(state, loadPack, gLoadSeconds); }
BENCHMARK(BM_LoadAndVerifyPack)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ReadAndParseSameFiles(benchmark::State& state) { timeIt(state, parseFiles, gParseSeconds); }
BENCHMARK(BM_ReadAndParseSameFiles)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The two above as one figure: the load's time per call as a multiple of the plain parse's.
void BM_LoadToParseRatio(benchmark::State& state) {
    if (gLoadSeconds <= 0 || gParseSeconds <= 0) {
        state.SkipWithError("run together with BM_LoadAndVerifyPack and BM_ReadAndParseSameFiles");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(gLoadSeconds);
    state.counters["x_parse"] = gLoadSeconds / gParseSeconds;
    state.counters["load_ms"] = gLoadSeconds * 1000;
    state.counters["parse_ms"] = gParseSeconds * 1000;
}
BENCHMARK(BM_LoadToParseRatio)->Iterations(1);

}  // namespace

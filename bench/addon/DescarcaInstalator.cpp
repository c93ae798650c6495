// A 200 MB installer downloaded from a loopback HTTP server into the update folder, checked for
// size and SHA-256 on the way (downloadInstaller through the libcurl transport), against the
// shell's `curl -o` followed by `sha256sum` of the same file from the same server, measured in
// the same run. The ratio is what the streamed check and the flow's file handling cost on top of
// a plain download and a separate hash.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "acbridge/web/CurlHttpClient.hpp"
#include "addon/update/Instalator.hpp"
#include "core/Digest.hpp"

extern char** environ;

using namespace QV;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMarimeInstalator = 200'000'000;
constexpr const char* kNumeInstalator = "Quorvia-Setup-9.9.9.exe";

int portLiber() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    return ntohs(a.sin_port);
}

bool raspunde(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// The installer file and Python's http.server serving its folder, for the whole run.
struct ServerInstalator {
    fs::path radacina;
    fs::path servit;
    std::string url;
    Core::GisApi::DirectDownload plan;
    pid_t pid = -1;

    ServerInstalator() {
        radacina = fs::temp_directory_path() / ("qv-bench-instalator-" + std::to_string(::getpid()));
        servit = radacina / "servit";
        fs::create_directories(servit);
        std::string date(kMarimeInstalator, '\0');
        std::uint32_t x = 2463534242u;
        for (char& c : date) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = static_cast<char>(x);
        }
        std::ofstream(servit / kNumeInstalator, std::ios::binary).write(date.data(), static_cast<std::streamsize>(date.size()));
        const Core::Sha256Digest d = Core::sha256(std::string_view(date));
        const int port = portLiber();
        url = "http://127.0.0.1:" + std::to_string(port) + "/" + kNumeInstalator;
        plan = {url, kNumeInstalator, Core::toHex(d), kMarimeInstalator, "9.9.9"};
        std::vector<std::string> args{"/usr/bin/python3", "-m", "http.server", "--bind", "127.0.0.1",
                                      "--directory", servit.string(), std::to_string(port)};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t f;
        posix_spawn_file_actions_init(&f);
        posix_spawn_file_actions_addopen(&f, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&f, 2, "/dev/null", O_WRONLY, 0);
        if (::posix_spawn(&pid, argv[0], &f, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&f);
        for (int i = 0; i < 200 && pid > 0 && !raspunde(port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ~ServerInstalator() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            int st = 0;
            ::waitpid(pid, &st, 0);
        }
        std::error_code ec;
        fs::remove_all(radacina, ec);
    }
};

ServerInstalator& server() {
    static ServerInstalator s;
    return s;
}

double gCurl = 0, gFlux = 0;

void BM_CurlSiSha256sum(benchmark::State& state) {
    ServerInstalator& s = server();
    const fs::path iesire = s.radacina / "curl.bin";
    const std::string comanda = "curl -s -o '" + iesire.string() + "' '" + s.url + "' && sha256sum '" + iesire.string() +
                                "' > /dev/null";
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const int rc = std::system(comanda.c_str());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (rc != 0) {
            state.SkipWithError("curl or sha256sum failed");
            return;
        }
        fs::remove(iesire);
    }
    gCurl = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CurlSiSha256sum)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DownloadInstaller(benchmark::State& state) {
    ServerInstalator& s = server();
    AcBridge::CurlHttpClient client;
    const fs::path dosar = s.radacina / "actualizare";
    double total = 0;
    for (auto _ : state) {
        std::error_code ec;
        fs::remove_all(dosar, ec);
        Core::GisApi::DownloadProgress progres;
        const auto t0 = std::chrono::steady_clock::now();
        const auto r = Core::GisApi::downloadInstaller(client, s.plan, dosar, progres);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (r.kind != Core::GisApi::DownloadResult::Ok || r.reused) {
            state.SkipWithError(("download failed: " + r.detail).c_str());
            return;
        }
    }
    gFlux = total / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMarimeInstalator));
}
BENCHMARK(BM_DownloadInstaller)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DownloadInstallerFataDeCurl(benchmark::State& state) {
    for (auto _ : state) {
    }
    state.counters["raport"] = gCurl > 0 ? gFlux / gCurl : 0;
}
BENCHMARK(BM_DownloadInstallerFataDeCurl)->Iterations(1);

}  // namespace

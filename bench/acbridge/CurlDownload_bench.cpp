// A 200 MB download through the HTTP transport into a file, against `curl -o` fetching the same
// file from the same loopback server in the same process run (the counter x_curl_o is the ratio).
// The server is Debian's Python serving the file with sendfile.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "acbridge/web/CurlHttpClient.hpp"

extern char** environ;

namespace QV::AcBridge {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kBytes = 200u * 1024u * 1024u;

constexpr const char* kServer = R"(
import os, sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
path = sys.argv[1]
class H(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *a): pass
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Length", str(os.path.getsize(path)))
        self.end_headers()
        self.wfile.flush()
        with open(path, "rb") as f:
            self.connection.sendfile(f)
class S(ThreadingHTTPServer):
    daemon_threads = True
    def handle_error(self, *a): pass
s = S(("127.0.0.1", 0), H)
print(s.server_address[1], flush=True)
s.serve_forever()
)";

pid_t spawn(std::vector<std::string> args, int out = -1) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, 1);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The file, the server and the folder, made once per process and removed at exit.
struct Setup {
    fs::path dir;
    pid_t server = -1;
    std::string url;

    Setup() {
        dir = fs::temp_directory_path() / ("qv-curl-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        {
            std::vector<char> block(1 << 20);
            std::mt19937_64 rng(42);
            for (auto& c : block) c = static_cast<char>(rng());
            std::FILE* f = std::fopen((dir / "data.bin").c_str(), "wb");
            if (!f) std::abort();
            for (std::size_t n = 0; n < kBytes; n += block.size()) {
                block[0] = static_cast<char>(n >> 20);  // no two megabytes alike
                std::fwrite(block.data(), 1, block.size(), f);
            }
            std::fclose(f);
        }
        int fd[2];
        if (::pipe2(fd, O_CLOEXEC) != 0) std::abort();
        server = spawn({"python3", "-c", kServer, (dir / "data.bin").string()}, fd[1]);
        ::close(fd[1]);
        std::string port;
        char c;
        while (server > 0 && ::read(fd[0], &c, 1) == 1 && c != '\n') port += c;
        ::close(fd[0]);
        if (port.empty()) std::abort();
        url = "http://127.0.0.1:" + port + "/data.bin";
    }
    ~Setup() {
        if (server > 0) {
            ::kill(server, SIGTERM);
            ::waitpid(server, nullptr, 0);
        }
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

double curlSeconds() {
    const fs::path out = setup().dir / "curl.out";
    const auto start = Clock::now();
    const pid_t pid = spawn({"curl", "-s", "-o", out.string(), setup().url});
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (fs::file_size(out) != kBytes) std::abort();
    fs::remove(out);
    return seconds;
}

double transportSeconds() {
    const fs::path out = setup().dir / "transport.out";
    const auto start = Clock::now();
    std::FILE* f = std::fopen(out.c_str(), "wb");
    if (!f) std::abort();
    CurlHttpClient client(CurlHttpClient::Optiuni{});
    const Core::Net::HttpResponse r = client.download(setup().url, {}, Core::Net::HttpDownloadSink{
        [f](const std::uint8_t* p, std::size_t n) { return std::fwrite(p, 1, n, f) == n; }});
    std::fclose(f);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!r.ok || r.status != 200 || fs::file_size(out) != kBytes) std::abort();
    fs::remove(out);
    return seconds;
}

// The baseline of the ratio: the best of three `curl -o` runs, measured once per process.
double baselineSeconds() {
    static const double best = [] {
        double b = 1e9;
        for (int i = 0; i < 3; ++i) b = std::min(b, curlSeconds());
        return b;
    }();
    return best;
}

void run(benchmark::State& state, double (*once)()) {
    double total = 0;
    for (auto _ : state) {
        const double seconds = once();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double perIteration = total / static_cast<double>(state.iterations());
    state.counters["x_curl_o"] = perIteration / baselineSeconds();
    state.counters["MB_per_s"] = static_cast<double>(kBytes) / (1024.0 * 1024.0) / perIteration;
}

void BM_CurlO200MB(benchmark::State& state) { run(state, curlSeconds); }
void BM_TransportDownload200MB(benchmark::State& state) { run(state, transportSeconds); }

BENCHMARK(BM_CurlO200MB)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransportDownload200MB)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace QV::AcBridge

// The film writer: 300 frames of 1920 × 1080 (BGRA, as captures come) into an MP4 through
// ScriitorVideoFfmpeg, against the ffmpeg program encoding the same raw frames with the same
// settings (libx264, High profile, preset veryfast, CRF 23, 30 frames a second) from a pipe, in
// the same run. "time_vs_ffmpeg" is our time over the program's.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "acbridge/web/ScriitorVideoFfmpeg.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kWidth = 1920;
constexpr std::int32_t kHeight = 1080;
constexpr int kFrames = 300;
constexpr int kDistinctFrames = 12;

// A camera moving over a textured ground: a gradient that shifts from frame to frame, with a
// little noise so the encoder has detail to spend bits on.
std::vector<QV::Core::Randare::ImagineBgra> makeFrames() {
    std::vector<QV::Core::Randare::ImagineBgra> frames;
    std::uint32_t state = 88172645u;
    for (int n = 0; n < kDistinctFrames; ++n) {
        QV::Core::Randare::ImagineBgra img{kWidth, kHeight,
                                           std::vector<std::uint8_t>(static_cast<std::size_t>(kWidth) * kHeight * 4)};
        for (std::int32_t y = 0; y < kHeight; ++y)
            for (std::int32_t x = 0; x < kWidth; ++x) {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                const auto noise = static_cast<std::uint8_t>(state & 0x0f);
                auto* p = &img.pixeli[(static_cast<std::size_t>(y) * kWidth + x) * 4];
                p[0] = static_cast<std::uint8_t>((x + n * 8) / 4 + noise);
                p[1] = static_cast<std::uint8_t>((y + n * 4) / 3 + noise);
                p[2] = static_cast<std::uint8_t>(((x ^ y) + n * 6) / 5 + noise);
                p[3] = 255;
            }
        frames.push_back(std::move(img));
    }
    return frames;
}

double oursSeconds(const std::vector<QV::Core::Randare::ImagineBgra>& frames, const fs::path& out, bool& ok) {
    const auto t0 = std::chrono::steady_clock::now();
    QV::AcBridge::ScriitorVideoFfmpeg writer;
    ok = ok && writer.deschide(out, kWidth, kHeight, 30).has_value();
    for (int i = 0; ok && i < kFrames; ++i) ok = writer.scrieCadrul(frames[i % kDistinctFrames], i).has_value();
    ok = ok && writer.inchide().has_value();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double ffmpegSeconds(const std::vector<QV::Core::Randare::ImagineBgra>& frames, const fs::path& out, bool& ok) {
    const std::string command = "ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt bgra -s " + std::to_string(kWidth) +
                                "x" + std::to_string(kHeight) +
                                " -r 30 -i pipe:0 -c:v libx264 -preset veryfast -crf 23 -profile:v high "
                                "-pix_fmt yuv420p '" + out.string() + "'";
    const auto t0 = std::chrono::steady_clock::now();
    FILE* pipe = ::popen(command.c_str(), "w");
    if (!pipe) return ok = false, 0;
    for (int i = 0; i < kFrames; ++i) {
        const auto& f = frames[i % kDistinctFrames].pixeli;
        if (std::fwrite(f.data(), 1, f.size(), pipe) != f.size()) ok = false;
    }
    ok = ::pclose(pipe) == 0 && ok;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_VideoEncode1080p(benchmark::State& state) {
    const auto frames = makeFrames();
    const fs::path dir = fs::temp_directory_path() / ("qv-bench-video-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    bool ok = true;
    double ffmpeg = 0, ours = 0;
    for (auto _ : state) {
        ffmpeg = ffmpegSeconds(frames, dir / "ffmpeg.mp4", ok);
        ours = oursSeconds(frames, dir / "ours.mp4", ok);
    }
    std::error_code ignored;
    const auto oursBytes = fs::file_size(dir / "ours.mp4", ignored);
    const auto ffmpegBytes = fs::file_size(dir / "ffmpeg.mp4", ignored);
    fs::remove_all(dir, ignored);
    if (!ok) return state.SkipWithError("a film failed (is ffmpeg installed?): the figures do not hold");
    state.counters["ffmpeg_fps"] = kFrames / ffmpeg;
    state.counters["fps"] = kFrames / ours;
    state.counters["time_vs_ffmpeg"] = ours / ffmpeg;
    state.counters["size_vs_ffmpeg"] = static_cast<double>(oursBytes) / static_cast<double>(ffmpegBytes);
}
BENCHMARK(BM_VideoEncode1080p)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

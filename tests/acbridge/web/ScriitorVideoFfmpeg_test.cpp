#include "acbridge/web/ScriitorVideoFfmpeg.hpp"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace {

using QV::AcBridge::ScriitorVideoFfmpeg;
using QV::Core::Randare::ImagineBgra;
namespace fs = std::filesystem;

// A moving diagonal gradient, different in every frame; `zgomot` adds noise that costs bits.
ImagineBgra cadruVideoDeTest(std::int32_t w, std::int32_t h, int n, bool zgomot = false) {
    ImagineBgra img{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
    std::uint32_t state = 2463534242u + static_cast<std::uint32_t>(n);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            auto* p = &img.pixeli[(static_cast<std::size_t>(y) * w + x) * 4];
            std::uint8_t extra = 0;
            if (zgomot) {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                extra = static_cast<std::uint8_t>(state & 0x3f);
            }
            p[0] = static_cast<std::uint8_t>(x + n * 3 + extra);
            p[1] = static_cast<std::uint8_t>(y * 2 + n + extra);
            p[2] = static_cast<std::uint8_t>((x + y) / 2 + extra);
            p[3] = 255;
        }
    return img;
}

std::string videoQuoted(const fs::path& p) { return "'" + p.string() + "'"; }

// ffprobe's key=value lines for the first video stream (and the container's bit rate).
std::map<std::string, std::string> videoProbe(const fs::path& film) {
    std::string out;
    QV::Test::runCommand("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                         "stream=codec_name,profile,width,height,nb_read_frames,r_frame_rate:format=bit_rate "
                         "-of default=noprint_wrappers=1 " + videoQuoted(film),
                         &out);
    std::map<std::string, std::string> values;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (const auto eq = line.find('='); eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    return values;
}

// What a full decode of the film says; empty when it decodes cleanly.
std::string videoDecodeErrors(const fs::path& film) {
    std::string out;
    const int status = QV::Test::runCommand("ffmpeg -nostdin -v error -i " + videoQuoted(film) + " -f null - 2>&1", &out);
    if (status != 0) out += "\n(exit " + std::to_string(status) + ")";
    return out;
}

TEST(ScriitorVideoFfmpeg, bitRateFollowsTheFrameAreaWithinItsBounds) {
    struct Case {
        std::int32_t w, h, fps, wanted;
        std::int64_t rate;
    };
    const Case cases[] = {
        {1920, 1080, 30, 0, 9'331'200},          {640, 360, 24, 0, 2'000'000},
        {3840, 2160, 60, 0, 20'000'000},         {1920, 1080, 30, 10'000'000, 12'000'000},
        {1920, 1080, 30, 5'000'000, 9'331'200},  {3840, 2160, 60, 30'000'000, 36'000'000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QV::AcBridge::DebitulFilmului(c.w, c.h, c.fps, c.wanted), c.rate) << c.w << "x" << c.h << "@" << c.fps;
}

TEST(ScriitorVideoFfmpeg, writesH264HighFilmsThatFfprobeReadsBack) {
    struct Case {
        std::int32_t w, h, fps, wanted, frames;
        const char* rate;
    };
    const Case cases[] = {
        {320, 240, 30, 0, 45, "30/1"},
        {64, 48, 24, 4'000'000, 10, "24/1"},
        {64, 48, 0, 0, 3, "1/1"},      // below 1: one frame a second
        {64, 48, 120, 0, 7, "60/1"},   // above 60: sixty
    };
    QV::Test::TempDir dir;
    for (const auto& c : cases) {
        const fs::path film = dir / ("film_" + std::to_string(c.w) + "_" + std::to_string(c.fps) + ".mp4");
        ScriitorVideoFfmpeg writer;
        writer.puneDebitul(c.wanted);
        ASSERT_TRUE(writer.deschide(film, c.w, c.h, c.fps));
        for (int i = 0; i < c.frames; ++i) {
            const auto r = writer.scrieCadrul(cadruVideoDeTest(c.w, c.h, i), i);
            ASSERT_TRUE(r) << r.error().message;
        }
        ASSERT_TRUE(writer.inchide());

        QV_NEEDS(QV::Test::missingProgram("ffprobe"));
        auto v = videoProbe(film);
        EXPECT_EQ(v["codec_name"], "h264") << film;
        EXPECT_EQ(v["profile"], "High") << film;
        EXPECT_EQ(v["width"], std::to_string(c.w));
        EXPECT_EQ(v["height"], std::to_string(c.h));
        EXPECT_EQ(v["nb_read_frames"], std::to_string(c.frames)) << film;
        EXPECT_EQ(v["r_frame_rate"], c.rate) << film;
        QV_NEEDS(QV::Test::missingProgram("ffmpeg"));
        EXPECT_EQ(videoDecodeErrors(film), "") << film;
    }
}

TEST(ScriitorVideoFfmpeg, framesTakeTheirPlaceByIndexGapsIncluded) {
    QV::Test::TempDir dir;
    const fs::path film = dir / "goluri.mp4";
    ScriitorVideoFfmpeg writer;
    ASSERT_TRUE(writer.deschide(film, 64, 48, 30));
    for (const std::int64_t index : {0, 1, 2, 10, 11})
        ASSERT_TRUE(writer.scrieCadrul(cadruVideoDeTest(64, 48, static_cast<int>(index)), index));
    ASSERT_TRUE(writer.inchide());

    QV_NEEDS(QV::Test::missingProgram("ffprobe"));
    std::string out;
    QV::Test::runCommand("ffprobe -v error -select_streams v:0 -show_entries frame=pts_time -of default=nw=1:nk=1 " + videoQuoted(film),
                         &out);
    EXPECT_EQ(out, "0.000000\n0.033333\n0.066667\n0.333333\n0.366667\n");
    QV_NEEDS(QV::Test::missingProgram("ffmpeg"));
    EXPECT_EQ(videoDecodeErrors(film), "");
}

TEST(ScriitorVideoFfmpeg, aWantedRateGivesAConstantBitRate) {
    QV::Test::TempDir dir;
    const fs::path film = dir / "debit.mp4";
    ScriitorVideoFfmpeg writer;
    writer.puneDebitul(3'000'000);  // 3.6 Mbit/s with the 20 % on top; the area alone gives the 2 Mbit/s floor
    ASSERT_TRUE(writer.deschide(film, 320, 240, 30));
    for (int i = 0; i < 90; ++i) ASSERT_TRUE(writer.scrieCadrul(cadruVideoDeTest(320, 240, i, true), i));
    ASSERT_TRUE(writer.inchide());

    QV_NEEDS(QV::Test::missingProgram("ffprobe"));
    const double rate = std::stod(videoProbe(film)["bit_rate"]);
    EXPECT_GT(rate, 3'600'000 * 0.8);
    EXPECT_LT(rate, 3'600'000 * 1.2);
}

TEST(ScriitorVideoFfmpeg, misuseFailsWithItsMessageAndKeepsTheFilmOpen) {
    QV::Test::TempDir dir;
    ScriitorVideoFfmpeg writer;
    auto expectFailure = [](const QV::Core::Status& r, const std::string& message, std::uint32_t hr) {
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message, message);
        EXPECT_EQ(r.error().code, QV::Core::ErrorCode::State);
        EXPECT_EQ(r.error().where, "AcBridge::ScriitorVideoFfmpeg");
        EXPECT_EQ(r.error().nativeCode, static_cast<std::int32_t>(hr));
    };
    const std::pair<std::int32_t, std::int32_t> badSizes[] = {{1921, 1080}, {0, 1080}, {1920, 0}, {-2, 2}, {64, 47}};
    for (const auto& [w, h] : badSizes) {
        expectFailure(writer.deschide(dir / "rau.mp4", w, h, 30), "mărimea filmului trebuie să fie pară (0x80070057)",
                      0x80070057u);
        EXPECT_FALSE(fs::exists(dir / "rau.mp4"));
    }
    expectFailure(writer.scrieCadrul(cadruVideoDeTest(64, 48, 0), 0), "filmul nu e deschis (0x8000FFFF)", 0x8000FFFFu);
    expectFailure(writer.inchide(), "filmul nu e deschis (0x8000FFFF)", 0x8000FFFFu);

    const fs::path film = dir / "film.mp4";
    ASSERT_TRUE(writer.deschide(film, 64, 48, 30));
    expectFailure(writer.deschide(dir / "altul.mp4", 64, 48, 30), "filmul e deja deschis (0x8000FFFF)", 0x8000FFFFu);
    ASSERT_TRUE(writer.scrieCadrul(cadruVideoDeTest(64, 48, 0), 0));
    expectFailure(writer.scrieCadrul(cadruVideoDeTest(66, 48, 1), 1), "cadrul are altă mărime decât filmul (0x80070057)",
                  0x80070057u);
    auto shortFrame = cadruVideoDeTest(64, 48, 1);
    shortFrame.pixeli.pop_back();
    expectFailure(writer.scrieCadrul(shortFrame, 1), "cadrul are altă mărime decât filmul (0x80070057)", 0x80070057u);
    ASSERT_TRUE(writer.scrieCadrul(cadruVideoDeTest(64, 48, 1), 1));
    ASSERT_TRUE(writer.scrieCadrul(cadruVideoDeTest(64, 48, 4), 4));
    expectFailure(writer.scrieCadrul(cadruVideoDeTest(64, 48, 3), 3), "cadrul 3 nu s-a scris (0x80070057)", 0x80070057u);
    expectFailure(writer.scrieCadrul(cadruVideoDeTest(64, 48, 4), 4), "cadrul 4 nu s-a scris (0x80070057)", 0x80070057u);
    ASSERT_TRUE(writer.scrieCadrul(cadruVideoDeTest(64, 48, 5), 5));
    ASSERT_TRUE(writer.inchide());
    expectFailure(writer.inchide(), "filmul nu e deschis (0x8000FFFF)", 0x8000FFFFu);

    QV_NEEDS(QV::Test::missingProgram("ffprobe"));
    EXPECT_EQ(videoProbe(film)["nb_read_frames"], "4");

    // Closed, the writer opens the next film.
    ASSERT_TRUE(writer.deschide(dir / "al-doilea.mp4", 64, 48, 30));
    ASSERT_TRUE(writer.scrieCadrul(cadruVideoDeTest(64, 48, 0), 0));
    ASSERT_TRUE(writer.inchide());
    EXPECT_EQ(videoProbe(dir / "al-doilea.mp4")["nb_read_frames"], "1");
}

TEST(ScriitorVideoFfmpeg, aFilmThatCannotBeCreatedLeavesNoFile) {
    QV::Test::TempDir dir;
    ScriitorVideoFfmpeg writer;
    const auto r = writer.deschide(dir / "lipsa" / "film.mp4", 64, 48, 30);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "codorul H.264 libx264 nu primeste filmul (0x80070003)");
    EXPECT_TRUE(fs::is_empty(dir.path()));
    // Still closed: a film on a good path opens.
    ASSERT_TRUE(writer.deschide(dir / "film.mp4", 64, 48, 30));
    ASSERT_TRUE(writer.inchide());
}

TEST(ScriitorVideoFfmpeg, aPathThatLooksLikeAProtocolIsStillAFile) {
    QV::Test::TempDir dir;
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    ScriitorVideoFfmpeg writer;
    const bool opened = static_cast<bool>(writer.deschide("pipe:1", 64, 48, 30));
    if (opened) {
        EXPECT_TRUE(writer.scrieCadrul(cadruVideoDeTest(64, 48, 0), 0));
        EXPECT_TRUE(writer.inchide());
    }
    fs::current_path(before);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(fs::exists(dir / "pipe:1"));
    const auto bytes = QV::Test::readFile(dir / "pipe:1");
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 8), "ftyp");
}

}  // namespace

#include "core/ImageSize.hpp"

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

using namespace QV::Core;

namespace {

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& b, std::uint32_t v) {
    b.push_back(std::uint8_t(v >> 8));
    b.push_back(std::uint8_t(v));
}

void put32(Bytes& b, std::uint32_t v) {
    put16(b, v >> 16);
    put16(b, v & 0xFFFF);
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes png(std::uint32_t w, std::uint32_t h, const char* firstChunk = "IHDR") {
    Bytes b{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    put32(b, 13);
    b.insert(b.end(), firstChunk, firstChunk + 4);
    put32(b, w);
    put32(b, h);
    b.insert(b.end(), {8, 2, 0, 0, 0, 0x90, 0x77, 0x53, 0xDE});  // depth, colour, …, CRC
    return b;
}

// A segment with its length field: the length counts itself and the payload.
Bytes segment(std::uint8_t marker, const Bytes& payload) {
    Bytes b{0xFF, marker};
    put16(b, std::uint32_t(payload.size() + 2));
    return b + payload;
}

Bytes frame(std::uint8_t marker, std::uint32_t w, std::uint32_t h) {
    Bytes p{8};
    put16(p, h);
    put16(p, w);
    p.insert(p.end(), {1, 1, 0x11, 0});
    return segment(marker, p);
}

const Bytes kSoi{0xFF, 0xD8};
const Bytes kEoi{0xFF, 0xD9};
const Bytes kApp0 = segment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
const Bytes kDqt = segment(0xDB, Bytes(65, 1));
const Bytes kDht = segment(0xC4, Bytes(29, 0));
const Bytes kScan = segment(0xDA, {1, 1, 0, 0, 0x3F, 0}) + Bytes{0x12, 0x34, 0xFF, 0x00, 0x56};

Bytes withLength(std::uint8_t marker, std::uint32_t length) {
    Bytes b{0xFF, marker};
    put16(b, length);
    return b;
}

}  // namespace

TEST(ImageSize, readsSizes) {
    // An Exif block often carries a thumbnail with its own frame header; it must be skipped.
    const Bytes exif = segment(0xE1, Bytes{'E', 'x', 'i', 'f', 0, 0} + kSoi + frame(0xC0, 16, 16) + kEoi);
    struct Case {
        const char* name;
        Bytes bytes;
        ImageSize size;
    } cases[] = {
        {"PNG", png(640, 480), {640, 480}},
        {"largest PNG", png(0x7FFFFFFF, 1), {0x7FFFFFFF, 1}},
        {"baseline JPEG after APP0, APP1 and DQT", kSoi + kApp0 + exif + kDqt + frame(0xC0, 640, 480) + kScan + kEoi,
         {640, 480}},
        {"progressive JPEG after DHT", kSoi + kApp0 + kDht + frame(0xC2, 1024, 768) + kScan + kEoi, {1024, 768}},
        {"lossless JPEG", kSoi + kApp0 + frame(0xC3, 3, 2) + kScan, {3, 2}},
        {"C8 and CC are not frames", kSoi + segment(0xC8, {1, 2}) + segment(0xCC, {1, 2}) + frame(0xCF, 7, 9),
         {7, 9}},
        {"fill bytes, stray data and a restart marker are stepped over",
         kSoi + Bytes{0x42, 0x17, 0xFF, 0xFF, 0xFF, 0xD3} + kApp0 + frame(0xC1, 65535, 65535), {65535, 65535}},
    };
    for (const auto& c : cases) {
        auto r = imageSizeFromBytes(c.bytes);
        ASSERT_TRUE(r.has_value()) << c.name << ": " << r.error().message;
        EXPECT_EQ(*r, c.size) << c.name;
    }
}

TEST(ImageSize, refusesMalformedInput) {
    const Bytes signature15 = Bytes{0x89, 'P', 'N', 'G'} + Bytes(11, 0);
    const Bytes padding(16, 0);
    const Bytes png5 = png(5, 5);
    struct Case {
        const char* name;
        Bytes bytes;
        ErrorCode code;
        const char* message;
    } cases[] = {
        {"empty", {}, ErrorCode::Parse, "Fisierul e prea scurt ca sa fie o imagine."},
        {"15 bytes of PNG", signature15, ErrorCode::Parse, "Fisierul e prea scurt ca sa fie o imagine."},
        {"16 bytes of PNG", signature15 + Bytes{0}, ErrorCode::Parse, "Fisierul PNG e prea scurt: nu are antetul IHDR."},
        {"23 bytes of PNG", Bytes(png5.begin(), png5.begin() + 23), ErrorCode::Parse,
         "Fisierul PNG e prea scurt: nu are antetul IHDR."},
        {"GIF", Bytes{'G', 'I', 'F', '8', '9', 'a'} + padding, ErrorCode::Invalid,
         "Format necunoscut: masuram doar JPEG si PNG."},
        {"BMP", Bytes{'B', 'M'} + padding, ErrorCode::Invalid, "Format necunoscut: masuram doar JPEG si PNG."},
        {"PNG without IHDR first", png(5, 5, "gAMA"), ErrorCode::Parse, "Fisierul PNG nu are IHDR la inceput."},
        {"PNG of width 0", png(0, 5), ErrorCode::Parse, "Fisierul PNG spune ca are marimea zero."},
        {"PNG of height 0", png(5, 0), ErrorCode::Parse, "Fisierul PNG spune ca are marimea zero."},
        {"PNG width with the top bit set", png(0x80000000u, 5), ErrorCode::Parse,
         "Fisierul PNG spune ca are marimea zero."},
        {"JPEG without a frame", kSoi + kApp0 + kScan + kEoi, ErrorCode::Parse,
         "Fisierul JPEG nu are cadru (SOF), deci nu are marime."},
        {"JPEG segment of length 0", kSoi + withLength(0xE0, 0) + padding, ErrorCode::Parse,
         "Fisierul JPEG are un segment invalid."},
        {"JPEG segment of length 1", kSoi + kApp0 + withLength(0xE1, 1) + padding, ErrorCode::Parse,
         "Fisierul JPEG are un segment invalid."},
        {"JPEG segment running past the end", kSoi + withLength(0xE0, 0xFFFF) + frame(0xC0, 5, 5), ErrorCode::Parse,
         "Fisierul JPEG nu are cadru (SOF), deci nu are marime."},
        {"JPEG frame header cut short", kSoi + kApp0 + Bytes{0xFF, 0xC0, 0, 17, 8, 0, 5, 0}, ErrorCode::Parse,
         "Fisierul JPEG nu are cadru (SOF), deci nu are marime."},
        {"JPEG of width 0", kSoi + kApp0 + frame(0xC0, 0, 5), ErrorCode::Parse,
         "Fisierul JPEG spune ca are marimea zero."},
        {"JPEG of height 0", kSoi + kApp0 + frame(0xC2, 5, 0), ErrorCode::Parse,
         "Fisierul JPEG spune ca are marimea zero."},
    };
    for (const auto& c : cases) {
        auto r = imageSizeFromBytes(c.bytes);
        ASSERT_FALSE(r.has_value()) << c.name;
        EXPECT_EQ(r.error(), Error(c.code, c.message, "imageSizeFromBytes")) << c.name;
    }
}

// Every cut of a real-looking file ends in the size or in one of the reader's errors, never in a
// read past the end (the sanitizer build checks the latter).
TEST(ImageSize, everyTruncationIsHandled) {
    const Bytes files[] = {
        png(300, 200),
        kSoi + kApp0 + kDqt + kDht + frame(0xC2, 300, 200) + kScan + kEoi,
    };
    for (const auto& file : files) {
        for (std::size_t n = 0; n <= file.size(); ++n) {
            const Bytes cut(file.begin(), file.begin() + std::ptrdiff_t(n));
            auto r = imageSizeFromBytes(cut);
            if (r.has_value()) {
                EXPECT_EQ(*r, (ImageSize{300, 200})) << n;
            } else {
                EXPECT_EQ(r.error().where, "imageSizeFromBytes") << n;
            }
        }
    }
}

TEST(ImageSize, distortion) {
    struct Case {
        ImageSize size;
        double boxWidth, boxHeight;
        double percent;
        const char* shown;  // the percent as the warning writes it
    } cases[] = {
        {{1000, 500}, 100, 50, 0, "0,0"},
        {{1000, 500}, 100, 45, 100.0 / 9, "11,1"},
        {{1000, 500}, 90, 50, 100.0 / 9, "11,1"},
        // 6.25 % is exact in binary: 62.5 tenths round away from zero.
        {{16, 16}, 17, 16, 6.25, "6,3"},
        {{400, 400}, 401, 400, 0.25, "0,2"},  // 401/400 - 1 falls just below 0.0025
        {{3, 1}, 300, 200, 100, "100,0"},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(imageDistortionPercent(c.size, c.boxWidth, c.boxHeight), c.percent, 1e-9);
        EXPECT_EQ(imageDistortionWarning(c.size, c.boxWidth, c.boxHeight),
                  "Imaginea (" + std::to_string(c.size.width) + "x" + std::to_string(c.size.height) +
                      " px) ar iesi turtita cu " + c.shown + "%: masuratorile ar fi gresite.");
    }
    EXPECT_EQ(imageDistortionWarning({1000, 500}, 100, 45),
              "Imaginea (1000x500 px) ar iesi turtita cu 11,1%: masuratorile ar fi gresite.");
    struct Degenerate {
        ImageSize size;
        double boxWidth, boxHeight;
    } degenerate[] = {{{0, 5}, 1, 1}, {{5, -1}, 1, 1}, {{5, 5}, 0, 1}, {{5, 5}, 1, -2}, {{5, 5}, NAN, 1}};
    for (const auto& c : degenerate) EXPECT_EQ(imageDistortionPercent(c.size, c.boxWidth, c.boxHeight), 0);
    // An absurd box still gives a text, not an overflowed integer.
    EXPECT_NE(imageDistortionWarning({1, 1}, 1e300, 1e-300).find("ar iesi turtita cu "), std::string::npos);
}

// GDAL writes the images; its sizes must be ours.
TEST(ImageSize, matchesGdalWrittenFiles) {
    const auto python = QV::Test::systemPython();
    QV_NEEDS(::QV::Test::missingPython("osgeo.gdal"));
    QV::Test::TempDir dir;
    QV::Test::writeFile(dir / "make.py",
                        "import sys\n"
                        "from osgeo import gdal\n"
                        "mem = gdal.GetDriverByName('MEM').Create('', 37, 23, 3)\n"
                        "for name, driver, opts in [('a.png', 'PNG', []), ('b.jpg', 'JPEG', []),\n"
                        "                           ('c.jpg', 'JPEG', ['PROGRESSIVE=ON'])]:\n"
                        "    gdal.GetDriverByName(driver).CreateCopy(sys.argv[1] + '/' + name, mem, options=opts)\n"
                        "    d = gdal.Open(sys.argv[1] + '/' + name)\n"
                        "    print(name, d.RasterXSize, d.RasterYSize)\n");
    std::string out;
    ASSERT_EQ(QV::Test::runCommand("cd " + dir.path().string() + " && " + python + " make.py . 2>/dev/null", &out),
              0);
    std::istringstream in(out);
    std::string name;
    int w = 0, h = 0, files = 0;
    while (in >> name >> w >> h) {
        ++files;
        const auto bytes = QV::Test::readFile(dir / name);
        auto r = imageSizeFromBytes(bytes);
        ASSERT_TRUE(r.has_value()) << name << ": " << r.error().message;
        EXPECT_EQ(*r, (ImageSize{w, h})) << name;
    }
    EXPECT_EQ(files, 3);
}

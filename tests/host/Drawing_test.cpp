#include "api/Drawing.hpp"

#include <gtest/gtest.h>

#include "support/TestSupport.hpp"

namespace QV::Host {
namespace {

// The font caches live for the whole process; they go at its end so that leak checks stay clean.
class FontCaches : public ::testing::Environment {
public:
    void TearDown() override { DrawingContext::releaseFontCaches(); }
};
const auto* const kFontCaches = ::testing::AddGlobalTestEnvironment(new FontCaches);

TEST(HostDrawing, drawsAndWritesAPng) {
    QV::Test::TempDir dir;
    DrawingContext dc(120, 40);
    dc.fillRect(0, 0, 120, 40, {255, 255, 255, 255});
    dc.fillRect(10, 10, 30, 30, {200, 0, 0, 255});
    dc.setForeColour({0, 0, 255, 255});
    dc.setLineWidth(2);
    dc.moveTo(0, 38);
    dc.lineTo(120, 38);
    dc.polygon({{60, 5}, {80, 5}, {80, 25}, {60, 25}}, {0, 0, 0, 255}, {255, 255, 255, 255}, {60, 0}, {80, 0});
    dc.drawText("Quorvia ș", 12, true, 85, 20, {0, 0, 0, 255});
    const Rgba red = dc.pixel(20, 20);
    EXPECT_EQ(200, red.r);
    EXPECT_EQ(0, red.g);
    EXPECT_EQ(255, dc.pixel(5, 38).b);
    EXPECT_LT(dc.pixel(61, 15).r, dc.pixel(79, 15).r);  // the gradient runs dark to light
    const auto file = dir / "scene.png";
    ASSERT_EQ(kOk, dc.writePng(file));
    const auto bytes = QV::Test::readFile(file);
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(120, (bytes[16] << 24) | (bytes[17] << 16) | (bytes[18] << 8) | bytes[19]);
    EXPECT_EQ((std::vector<std::string>{"fillRect", "fillRect", "line", "polygon", "text Quorvia ș"}), dc.recorded());

    // The written picture can be drawn into another context.
    DrawingContext other(240, 80);
    EXPECT_EQ(kOk, other.drawPng(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), 0, 0, 2));
    EXPECT_EQ(200, other.pixel(40, 40).r);
    EXPECT_EQ(kErrBadParameter, other.drawPng({1, 2, 3}, 0, 0));
}

TEST(HostDrawing, pngBytesAreThePictureTheFileWouldHold) {
    QV::Test::TempDir dir;
    DrawingContext dc(30, 12);
    dc.fillRect(0, 0, 30, 12, {0, 128, 0, 255});
    const std::vector<std::uint8_t> bytes = dc.pngBytes();
    ASSERT_EQ(kOk, dc.writePng(dir / "p.png"));
    const auto file = QV::Test::readFile(dir / "p.png");
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.end()), bytes);
    DrawingContext other(30, 12);
    ASSERT_EQ(kOk, other.drawPng(bytes, 0, 0));
    EXPECT_EQ(128, other.pixel(29, 11).g);
}

TEST(HostDrawing, textIsMeasuredAndClipped) {
    DrawingContext dc(100, 20);
    const TextSize small = dc.measureText("Quorvia", 10, false);
    const TextSize big = dc.measureText("Quorvia", 20, false);
    EXPECT_GT(small.width, 10);
    EXPECT_NEAR(2 * small.width, big.width, small.width * 0.2);
    EXPECT_GT(dc.measureText("Quorvia", 10, true).width, small.width * 0.99);
    dc.saveClip();
    dc.clipToRect(0, 0, 10, 20);
    dc.fillRect(0, 0, 100, 20, {0, 255, 0, 255});
    dc.restoreClip();
    EXPECT_EQ(255, dc.pixel(5, 5).g);
    EXPECT_EQ(0, dc.pixel(50, 5).a);
}

}  // namespace
}  // namespace QV::Host

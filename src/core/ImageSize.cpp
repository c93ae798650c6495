#include "core/ImageSize.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace QV::Core {

namespace {

constexpr const char* kWhere = "imageSizeFromBytes";

std::unexpected<Error> parseError(const char* message) { return fail(ErrorCode::Parse, message, kWhere); }

std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 |
           std::uint32_t(b[at + 3]);
}

std::uint32_t be16(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t(b[at]) << 8 | std::uint32_t(b[at + 1]);
}

bool isStartOfFrame(std::uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

}  // namespace

Result<ImageSize> imageSizeFromBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() <= 15) return parseError("Fisierul e prea scurt ca sa fie o imagine.");
    if (bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G') return imageSizeFromPng(bytes);
    if (bytes[0] == 0xFF && bytes[1] == 0xD8) return imageSizeFromJpeg(bytes);
    return fail(ErrorCode::Invalid, "Format necunoscut: masuram doar JPEG si PNG.", kWhere);
}

Result<ImageSize> imageSizeFromPng(std::span<const std::uint8_t> bytes) {
    if (bytes.size() <= 23) return parseError("Fisierul PNG e prea scurt: nu are antetul IHDR.");
    if (bytes[12] != 'I' || bytes[13] != 'H' || bytes[14] != 'D' || bytes[15] != 'R')
        return parseError("Fisierul PNG nu are IHDR la inceput.");
    const std::uint32_t w = be32(bytes, 16);
    const std::uint32_t h = be32(bytes, 20);
    if (w == 0 || h == 0 || w >= 0x80000000u || h >= 0x80000000u)
        return parseError("Fisierul PNG spune ca are marimea zero.");
    return ImageSize{std::int32_t(w), std::int32_t(h)};
}

Result<ImageSize> imageSizeFromJpeg(std::span<const std::uint8_t> bytes) {
    const std::size_t n = bytes.size();
    // The walk does not skip entropy-coded data: the frame header comes before the scan.
    for (std::size_t at = 2; n > 5 && at + 3 < n;) {
        if (bytes[at] != 0xFF || bytes[at + 1] == 0xFF) {
            ++at;  // fill bytes and stray data
            continue;
        }
        const std::uint8_t marker = bytes[at + 1];
        if (marker >= 0xD0 && marker <= 0xD9) {  // restart markers, start and end of image
            at += 2;
            continue;
        }
        const std::uint32_t length = be16(bytes, at + 2);
        if (length < 2) return parseError("Fisierul JPEG are un segment invalid.");
        if (isStartOfFrame(marker)) {
            if (at + 9 >= n) break;
            const std::uint32_t h = be16(bytes, at + 5);
            const std::uint32_t w = be16(bytes, at + 7);
            if (w == 0 || h == 0) return parseError("Fisierul JPEG spune ca are marimea zero.");
            return ImageSize{std::int32_t(w), std::int32_t(h)};
        }
        at += std::size_t(length) + 2;
    }
    return parseError("Fisierul JPEG nu are cadru (SOF), deci nu are marime.");
}

double imageDistortionPercent(ImageSize size, double boxWidth, double boxHeight) {
    if (size.width <= 0 || size.height <= 0 || !(boxWidth > 0) || !(boxHeight > 0)) return 0;
    const double sx = boxWidth / size.width;
    const double sy = boxHeight / size.height;
    const double m = std::min(sx, sy);
    if (!(m > 0)) return 0;
    return (std::max(sx, sy) / m - 1) * 100;
}

std::string imageDistortionWarning(ImageSize size, double boxWidth, double boxHeight) {
    const double tenths = std::round(imageDistortionPercent(size, boxWidth, boxHeight) * 10);
    // Kept in doubles: an absurd box must not overflow an integer conversion.
    const double whole = std::trunc(tenths / 10);
    const double rest = std::fabs(tenths - whole * 10);
    char percent[512];
    std::snprintf(percent, sizeof percent, "%.0f,%.0f", whole, rest);
    return "Imaginea (" + std::to_string(size.width) + "x" + std::to_string(size.height) +
           " px) ar iesi turtita cu " + percent + "%: masuratorile ar fi gresite.";
}

}  // namespace QV::Core

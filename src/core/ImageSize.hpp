#pragma once
// Width and height of a PNG or JPEG image read from its header bytes alone, and how much an image
// would be stretched in a destination box (a distorted orthophoto gives wrong measurements).

#include <cstdint>
#include <span>
#include <string>

#include "core/Error.hpp"

namespace QV::Core {

struct ImageSize {
    std::int32_t width = 0;   // pixels, > 0 when returned
    std::int32_t height = 0;
    friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

// Every reader stays inside the given bytes; malformed input is an error with `where`
// "imageSizeFromBytes" (code Invalid for an unknown format, Parse otherwise).
Result<ImageSize> imageSizeFromBytes(std::span<const std::uint8_t> bytes);
Result<ImageSize> imageSizeFromPng(std::span<const std::uint8_t> bytes);
Result<ImageSize> imageSizeFromJpeg(std::span<const std::uint8_t> bytes);

// By how many percent the image would be stretched more along one axis than the other in a box
// of boxWidth × boxHeight model units; 0 when any size is not positive.
double imageDistortionPercent(ImageSize size, double boxWidth, double boxHeight);
// The warning shown for that distortion: pixel size and percent with one decimal and a comma.
std::string imageDistortionWarning(ImageSize size, double boxWidth, double boxHeight);

}  // namespace QV::Core

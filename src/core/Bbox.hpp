#pragma once
// An axis-aligned box in Stereo 70 plan metres (x east, y north).

namespace QV::Core::Map {

struct Bbox {
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
    friend bool operator==(const Bbox&, const Bbox&) = default;
};

}  // namespace QV::Core::Map

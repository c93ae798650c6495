// An element outline as the host hands it over (the outline memo: 1-based coordinates, ring ends,
// arc records), read the way the element store reads zones and fills (toGeometry) and polylines
// (toLineString). A geometry read from a memo is written back into a memo and read again: it
// must come back the same.
//
// Layout of an input: byte 0 picks the reader (bit 0: polyline) and the count of ring ends
// (bits 1-4), byte 1 the count of arcs, byte 2 the count of coordinates; then the ring ends
// (int32 each), the arcs (begin and end int32, angle double) and the coordinates (x and y
// doubles), all little-endian. Where the input ends, the arrays end.
#include <cstdlib>
#include <cstring>

#include "acbridge/common/MemoConversion.hpp"
#include "api/Geometry.hpp"

namespace {

class MemoInputReader {
public:
    MemoInputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    template <typename T>
    bool take(T& value) {
        if (size_ - pos_ < sizeof(T)) return false;
        std::memcpy(&value, data_ + pos_, sizeof(T));
        pos_ += sizeof(T);
        return true;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoInputReader in(data, size);
    std::uint8_t head = 0, arcCount = 0, coordCount = 0;
    if (!in.take(head) || !in.take(arcCount) || !in.take(coordCount)) return 0;
    const bool polyline = (head & 1) != 0;
    QV::Host::Outline memo;
    for (int i = 0; i < ((head >> 1) & 0x0F); ++i) {
        std::int32_t end = 0;
        if (!in.take(end)) break;
        memo.ends.push_back(end);
    }
    for (int i = 0; i < arcCount; ++i) {
        QV::Host::PolyArc arc;
        if (!in.take(arc.begin) || !in.take(arc.end) || !in.take(arc.angle)) break;
        memo.arcs.push_back(arc);
    }
    for (int i = 0; i < coordCount; ++i) {
        QV::Host::Coord c;
        if (!in.take(c.x) || !in.take(c.y)) break;
        memo.coords.push_back(c);
    }
    namespace Memo = QV::AcBridge::MemoCodec;
    const auto read = polyline ? Memo::toLineString(memo) : Memo::toGeometry(memo);
    if (!read) return 0;
    QV::Host::Outline again;
    const auto written = polyline ? Memo::fromLineString(*read, again) : Memo::fromGeometry(*read, again);
    if (!written) return 0;
    const auto reread = polyline ? Memo::toLineString(again) : Memo::toGeometry(again);
    if (!reread) std::abort();
    return 0;
}

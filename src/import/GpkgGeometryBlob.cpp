#include "import/GpkgGeometryBlob.hpp"

namespace QV::Core::Import {

namespace {
Core::Result<GpkgGeometryView> refuse(const char* message) {
    return Core::fail(Core::ErrorCode::Parse, message, "parseGpkgGeometryBlob");
}
}  // namespace

Core::Result<GpkgGeometryView> parseGpkgGeometryBlob(std::span<const std::uint8_t> blob) {
    constexpr std::size_t kFixedHeader = 8;
    if (blob.size() < kFixedHeader) return refuse("blob shorter than GPKG header");
    if (blob[0] != 'G' || blob[1] != 'P') return refuse("bad GPKG magic");

    const std::uint8_t flags = blob[3];
    const unsigned indicator = (flags >> 1) & 0x07u;
    std::size_t envelope = 0;
    switch (indicator) {
        case 0: envelope = 0; break;
        case 1: envelope = 32; break;
        case 2:
        case 3: envelope = 48; break;
        case 4: envelope = 64; break;
        default: return refuse("reserved GPKG envelope indicator");
    }
    const std::size_t header = kFixedHeader + envelope;
    if (blob.size() <= header) return refuse("blob carries no WKB after header");

    std::uint32_t raw = 0;
    if ((flags & 0x01u) != 0)
        raw = std::uint32_t(blob[4]) | std::uint32_t(blob[5]) << 8 | std::uint32_t(blob[6]) << 16 |
              std::uint32_t(blob[7]) << 24;
    else
        raw = std::uint32_t(blob[7]) | std::uint32_t(blob[6]) << 8 | std::uint32_t(blob[5]) << 16 |
              std::uint32_t(blob[4]) << 24;

    GpkgGeometryView view;
    view.srsId = static_cast<std::int32_t>(raw);
    view.wkb = blob.subspan(header);
    return view;
}

}  // namespace QV::Core::Import

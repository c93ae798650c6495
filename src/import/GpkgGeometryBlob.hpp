#pragma once
// The header of a GeoPackage geometry blob ("GP", version, flags, SRS id, optional envelope),
// as the working store writes it and as GeoPackage files hold it. Only the header is read here;
// the WKB after it goes to parseWkb.

#include <cstdint>
#include <span>

#include "core/Error.hpp"

namespace QV::Core::Import {

struct GpkgGeometryView {
    std::span<const std::uint8_t> wkb;  // inside the caller's blob: valid while the blob is
    std::int32_t srsId = 0;
};

// Checks the magic and the envelope indicator, skips the envelope without reading it and answers
// the WKB bytes with the SRS id (byte order from flags bit 0). Failures: code 7 (Parse), context
// "parseGpkgGeometryBlob". The empty-geometry and extended-type flags are not looked at.
Core::Result<GpkgGeometryView> parseGpkgGeometryBlob(std::span<const std::uint8_t> blob);

}  // namespace QV::Core::Import

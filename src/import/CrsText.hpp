#pragma once
// Reading an EPSG code out of a CRS text, and the import's verdict on that CRS.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/Error.hpp"

namespace QV::Core::Geom {

// What an import does with a layer's CRS: keep it (Stereo 70), reproject it, or have one assigned.
enum class CrsVerdict : std::int32_t {
    Accept = 0,     // EPSG:3844
    Reproject = 1,  // another EPSG code
    Assign = 2,     // no EPSG code can be read
};

struct CrsRef {
    CrsVerdict verdict = CrsVerdict::Assign;
    std::string text;  // the CRS text, white space trimmed at both ends
    friend bool operator==(const CrsRef&, const CrsRef&) = default;
};

// "EPSG:3844" and its loose spellings (any letter case, blanks anywhere, zero or more colons):
// the code when it fits a signed 32-bit integer. URNs, WKT and PROJ strings give nothing.
std::optional<std::int32_t> parseEpsgCode(std::string_view text);

// Always holds a value; the result form matches the callers that chain it with fallible steps.
Result<CrsRef> crsFromText(std::string_view text);

}  // namespace QV::Core::Geom

#pragma once
// The add-on's Stereo 70 grid library part: found by name in the loaded libraries, and written
// into the project's embedded library when it is missing. The part computes its crosses itself
// from its origin and the sheet scale, so one placed object covers the whole rectangle.

#include <cstdint>
#include <string_view>

namespace QV::Host {
class Host;
struct LibraryPart;
}  // namespace QV::Host

namespace QV::AcBridge {

inline constexpr std::string_view kNumePiesaCaroiaj = "Quorvia Caroiaj 2";
// Never written any more; objects placed from it are still grids.
inline constexpr std::string_view kNumePiesaCaroiajVeche = "Quorvia Caroiaj";
// The host's built-in object part that the grid part derives from.
inline constexpr std::int32_t kPiesaParinteCaroiaj = 120;

// Clears the record and searches the loaded libraries for the grid part; the host's code, and on
// 0 the record carries the part's index.
std::int32_t PiesaCaroiaj(Host::Host& host, Host::LibraryPart& record);
// Writes the grid part into the embedded library; the host's code (0 on success).
std::int32_t AsiguraPiesaCaroiaj(Host::Host& host);

}  // namespace QV::AcBridge

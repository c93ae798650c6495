#pragma once
// The records a shared project file carries (one CBOR map each): whatever decodes must encode,
// and that encoding must decode to a record that encodes to the same bytes again. Bytes, not
// records, are compared, so a NaN coordinate or a key the writer leaves out (the locality's unit
// without its SIRUTA code) does not count as a difference.
#include <cstdint>
#include <cstdlib>
#include <span>

namespace QV::Fuzz {

template <class Record>
int recordRoundTrip(const std::uint8_t* data, std::size_t size) {
    const auto decoded = Record::fromCbor(std::span<const std::uint8_t>(data, size));
    if (!decoded) return 0;
    const auto bytes = Record::toCbor(*decoded);
    const auto again = Record::fromCbor(bytes);
    if (!again) std::abort();  // the writer wrote what its own reader refuses
    if (Record::toCbor(*again) != bytes) std::abort();
    return 0;
}

}  // namespace QV::Fuzz

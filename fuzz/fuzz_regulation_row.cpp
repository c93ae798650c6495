// One row of the plan's regulation ("Quorvia.RLU.<cod>", "Quorvia.RLUD.<cod>") as a project file
// shared in Teamwork hands it back: its attributes as JSON text inside the CBOR map included.
#include "RecordRoundTrip.hpp"
#include "store/RegulationRow.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return QV::Fuzz::recordRoundTrip<QV::Store::RegulationRow>(data, size);
}

// The project's pins ("Quorvia.Project": template, rule pack, validator, locality and the
// platform link) as a project file shared in Teamwork hands them back: any bytes another copy of
// the add-on, or anything else, left in the named add-on object.
#include "RecordRoundTrip.hpp"
#include "store/ProjectRecords.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return QV::Fuzz::recordRoundTrip<QV::Core::Model::ProjectPins>(data, size);
}

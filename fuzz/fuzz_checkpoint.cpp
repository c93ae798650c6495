// The journal checkpoint the host project carries ("Quorvia.Journal"), as the add-on restores it
// when a project opens: Journal::restore on an open journal of the same project. Segments are
// protected by digests that random bytes never match, so the segment decoder (a CBOR array of row
// maps) is fed directly as well.
//
// Input layout: byte 0 picks the door (even: restore the rest; odd: decode the rest as one
// segment's rows), the rest is the payload.
#include <cstdlib>

#include "FuzzSupport.hpp"
#include "core/Uuid.hpp"
#include "store/Journal.hpp"

namespace {

QV::Store::Journal& journal() {
    static QV::Store::Journal j;
    return j;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("QV_DATA_ROOT", QV::Fuzz::scratchDir().c_str(), 1);
    auto& j = journal();
    if (!j.open(QV::Fuzz::scratchDir() / "journal.sqlite")) std::abort();
    // The project of the seed corpus: its checkpoints belong here.
    auto guid = QV::Core::Uuid::parse("5b0c1d2e-3f40-4a51-8b62-7c8d9eaf0b1c");
    if (!guid || !j.setProjectGuid(*guid)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> payload(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        (void)journal().restore(payload);
    } else {
        (void)QV::Store::Journal::decodeRows(payload, "fuzz");
    }
    return 0;
}

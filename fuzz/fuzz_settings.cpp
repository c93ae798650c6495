// The user's preferences file (setari.json in the data root), as any editor may have left it:
// every getter reads it, and a setter rewrites it keeping what it does not own.
#include <cstdlib>

#include "FuzzSupport.hpp"
#include "core/Dosare.hpp"
#include "core/Setari.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("QV_DATA_ROOT", QV::Fuzz::scratchDir().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QV::Fuzz::writeFile(QV::Dosare::Setari(), {data, size});
    (void)QV::Setari::LimbaSalvata();
    (void)QV::Setari::ModulGhidului();
    (void)QV::Setari::GhidTraseu();
    (void)QV::Setari::CitesteRandare();
    // A rewrite that succeeded is read back.
    if (QV::Setari::ScrieGhidTraseu() && !QV::Setari::GhidTraseu()) std::abort();
    return 0;
}

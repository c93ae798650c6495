// A GeoPackage chosen for import: the input written as a file and read through the import source
// (scanned, then every layer it names read), the way the import pipeline does.
#include "FuzzSupport.hpp"
#include "ImportSourceWalk.hpp"
#include "import/GpkgImportSource.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = QV::Fuzz::scratchDir() / "import.gpkg";
    QV::Fuzz::writeFile(file, {data, size});
    QV::Core::Import::GpkgImportSource source(file);
    QV::Fuzz::walkImportSource(source);
    return 0;
}

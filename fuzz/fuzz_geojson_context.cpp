// A saved context payload of the GIS service (GeoJSON) read as an import source: scanned, then
// every layer it names read, the way the import pipeline does.
#include "FuzzSupport.hpp"
#include "ImportSourceWalk.hpp"
#include "import/GeoJsonContextSource.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = QV::Fuzz::scratchDir() / "context.geojson";
    QV::Fuzz::writeFile(file, {data, size});
    QV::Core::Import::GeoJsonContextSource source(file);
    QV::Fuzz::walkImportSource(source);
    return 0;
}

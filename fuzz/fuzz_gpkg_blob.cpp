// A geometry blob as the working store and GeoPackage sources hold it: the GeoPackage header, then
// WKB, read the way the store's feature cursor reads it.
#include "import/GpkgGeometryBlob.hpp"
#include "import/WkbReader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto view = QV::Core::Import::parseGpkgGeometryBlob({data, size});
    if (view) (void)QV::Core::Import::parseWkb(view->wkb);
    // Bare WKB too, as other sources hand it over.
    (void)QV::Core::Import::parseWkb({data, size});
    return 0;
}

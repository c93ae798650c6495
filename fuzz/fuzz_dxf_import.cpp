// A DXF drawing chosen for import: the input written as a file and read through the import source
// (converted into its temporary GeoPackage, scanned, every layer read). Parcel outlines are on
// "PARCELE" and their labels on "NR_CAD"; a drawing without outlines there falls back to the
// layer with the most.
#include "FuzzSupport.hpp"
#include "ImportSourceWalk.hpp"
#include "import/DxfImportSource.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = QV::Fuzz::scratchDir() / "import.dxf";
    QV::Fuzz::writeFile(file, {data, size});
    QV::Core::Import::DxfImportSettings settings;
    settings.parcelLayer = "PARCELE";
    settings.labelLayers = {"NR_CAD"};
    settings.outputLayer = "parcele";
    settings.idField = "nr_cadastral";
    settings.autoParcelLayer = true;
    QV::Core::Import::DxfImportSource source(file, settings);
    QV::Fuzz::walkImportSource(source);
    return 0;
}

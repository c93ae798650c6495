// A saved context payload of the GIS service (GeoJSON) read as an import source: scanned, then
// every layer it names read, the way the import pipeline does.
#include "FuzzSupport.hpp"
#include "import/GeoJsonContextSource.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = QV::Fuzz::scratchDir() / "context.geojson";
    QV::Fuzz::writeFile(file, {data, size});
    QV::Core::Import::GeoJsonContextSource source(file);
    auto layers = source.scan();
    if (layers) {
        for (const auto& layer : *layers) {
            QV::Core::Import::LayerMapping mapping;
            mapping.sourceLayer = layer.name;
            mapping.targetLayer = "ZFPropusa";
            for (const auto& column : layer.columns) {
                QV::Core::Import::ColumnMapping c;
                c.sourceColumn = column.name;
                c.targetColumn = column.name;
                mapping.columns.push_back(c);
            }
            (void)source.readLayer(mapping);
        }
    }
    (void)source.diagnostics();
    return 0;
}

#pragma once
// Parcel outlines of a DXF drawing, labelled with the cadastral texts that lie inside them,
// read as an import source through a temporary GeoPackage.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "import/GpkgImportSource.hpp"

namespace QV::Core::Import {

struct DxfImportSettings {
    std::int32_t epsg = 3844;            // the CRS the drawing's coordinates are declared in
    std::string parcelLayer;             // drawing layer of the parcel outlines
    std::vector<std::string> labelLayers;  // drawing layers whose texts label parcels
    std::string outputLayer;             // layer written into the GeoPackage
    std::string idField;                 // its text field that receives a parcel's label
    bool autoParcelLayer = false;        // no outline on parcelLayer: take the layer with the most
};

struct DxfConversion {
    std::string autoParcelLayer;  // the layer read instead of parcelLayer; empty when it was used
};

class DxfToGpkgConverter {
public:
    // Reads the drawing's "entities" layer twice (count outlines, gather parcels and labels),
    // matches each label to the first unlabelled parcel that contains its anchor, and writes one
    // Polygon feature per parcel into a new GeoPackage at `gpkg`. Only texts label parcels: a
    // hatch on a label layer carries its pattern name in "Text" and is passed over.
    static Result<DxfConversion> convert(const std::filesystem::path& dxf, const std::filesystem::path& gpkg,
                                         const DxfImportSettings& settings);
};

// Converts at most once, on the first scan or readLayer, into "qv-dxf-import-<uuid>.gpkg" in the
// system's temporary folder, removed again when the source is destroyed (or when the conversion
// fails). One thread at a time.
class DxfImportSource final : public IImportSource {
public:
    DxfImportSource(std::filesystem::path dxf, DxfImportSettings settings)
        : dxf_(std::move(dxf)), settings_(std::move(settings)) {}
    ~DxfImportSource() override;
    DxfImportSource(const DxfImportSource&) = delete;
    DxfImportSource& operator=(const DxfImportSource&) = delete;

    Result<std::vector<SourceLayerInfo>> scan() override;
    Result<std::vector<Model::Feature>> readLayer(const LayerMapping& mapping) override;
    // "auto-parcel-layer" when the conversion read another layer than the configured one.
    std::vector<SourceNotice> diagnostics() override;

    const std::filesystem::path& temporaryFile() const { return gpkg_; }

private:
    Status ensureConverted();

    std::filesystem::path dxf_;
    DxfImportSettings settings_;
    std::filesystem::path gpkg_;
    std::unique_ptr<GpkgImportSource> inner_;
    DxfConversion conversion_;
};

}  // namespace QV::Core::Import

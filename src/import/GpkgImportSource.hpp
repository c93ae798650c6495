#pragma once
// A GeoPackage file read as an import source.

#include <filesystem>

#include "import/ImportSource.hpp"

namespace QV::Core::Import {

// Holds only the path: each scan and readLayer opens the file anew (GPKG driver only, local
// regular files only) and closes it before returning. Features get random UUIDs; a feature
// without geometry gets an empty Polygon-kind geometry. Never any notices.
class GpkgImportSource final : public IImportSource {
public:
    explicit GpkgImportSource(std::filesystem::path path) : path_(std::move(path)) {}

    Result<std::vector<SourceLayerInfo>> scan() override;
    Result<std::vector<Model::Feature>> readLayer(const LayerMapping& mapping) override;
    std::vector<SourceNotice> diagnostics() override { return {}; }

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace QV::Core::Import

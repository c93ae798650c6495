#pragma once
// A GeoJSON FeatureCollection read as an import source: a saved context payload of the GIS
// service (Stereo 70, features tagged with their context layer in properties.layer) as well as
// a file as GIS programs write it (RFC 7946: WGS 84, no tags). Each distinct layer tag is one
// source layer and the untagged features form one layer named after the file; features get a
// UUID derived from their id.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Uuid.hpp"
#include "import/ImportSource.hpp"

namespace QV::Core::Import {

// SHA-256 of "quorvia:context:" + id, first 16 bytes, version nibble 5 and the RFC 4122 variant:
// the same id gives the same UUID in every project. An empty id gives a random UUID.
Uuid contextUuid(std::string_view id);

// The file's coordinate system: its "metadata.crs" (the service's payloads name "EPSG:3844"), else
// the GeoJSON "crs" member's name; a file naming one keeps it and the import reprojects from it.
// A file naming none reports no system when the user chose one (`chosenCrs`, any text that is not
// blank), so that the import assigns the chosen one, as it does for a GeoPackage layer without a
// system; with none chosen it is WGS 84 ("EPSG:4326"), as RFC 7946 has it, and is refused when a
// position lies outside longitude -180 to 180 or latitude -90 to 90. Errors are in the interface
// language and say what the user can do.
class GeoJsonContextSource final : public IImportSource {
public:
    explicit GeoJsonContextSource(std::filesystem::path path, std::string_view chosenCrs = {});
    ~GeoJsonContextSource() override;
    GeoJsonContextSource(const GeoJsonContextSource&) = delete;
    GeoJsonContextSource& operator=(const GeoJsonContextSource&) = delete;

    Result<std::vector<SourceLayerInfo>> scan() override;
    Result<std::vector<Model::Feature>> readLayer(const LayerMapping& mapping) override;
    // Reads the payload first when that has not happened yet (a failure of it is ignored).
    std::vector<SourceNotice> diagnostics() override;

private:
    struct Document;  // the parsed payload: nlohmann stays out of this header
    Status load();

    std::filesystem::path path_;
    bool systemChosen_ = false;  // the user gave a system, a code or not
    std::string sourceCrs_;  // the file's own system as each layer reports it; empty: none named
    bool loaded_ = false;
    std::unique_ptr<Document> document_;
    std::vector<std::pair<std::string, std::vector<std::size_t>>> groups_;
    std::vector<SourceNotice> notices_;
};

}  // namespace QV::Core::Import

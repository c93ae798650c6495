#pragma once
// A saved context payload of the GIS service (a GeoJSON FeatureCollection in Stereo 70 whose
// features carry their context layer in properties.layer) read as an import source. Each
// distinct layer tag is one source layer; features get a UUID derived from their payload id.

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
// the GeoJSON "crs" member's name. With no system chosen by the user, only a payload naming
// "EPSG:3844" is read. With one chosen (an EPSG code, `chosenCrs`), a file naming its own system
// keeps it (the import reprojects from it) and a file naming none reports no system, so that the
// import assigns the chosen one, as it does for a GeoPackage layer without a system.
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
    std::string chosenCrs_;  // "EPSG:<code>", or empty when the user chose none
    std::string sourceCrs_;  // the file's own system as each layer reports it; empty: none named
    bool loaded_ = false;
    std::unique_ptr<Document> document_;
    std::vector<std::pair<std::string, std::vector<std::size_t>>> groups_;
    std::vector<SourceNotice> notices_;
};

}  // namespace QV::Core::Import

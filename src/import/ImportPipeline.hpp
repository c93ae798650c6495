#pragma once
// The stateless core of every file import: inspection with a proposed mapping onto the template,
// and the mapped read (reproject to Stereo 70, clean, hash, snap). It never writes the store.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Error.hpp"
#include "core/ReprojectFn.hpp"
#include "core/VertexSnapping.hpp"
#include "import/CrsText.hpp"
#include "import/ImportSource.hpp"
#include "store/SchemaModel.hpp"
#include "store/Threads.hpp"

namespace QV::Core::Import {

enum class GeometryFamily : std::int32_t { None = 0, Point = 1, Line = 2, Polygon = 3, Other = 4 };

// An aspatial layer carries Assign with an empty text; its verdict is never acted on.
struct LayerCrs {
    std::string layer;
    Geom::CrsRef crs;
    bool aspatial = false;
    friend bool operator==(const LayerCrs&, const LayerCrs&) = default;
};

struct ImportInspection {
    std::vector<SourceLayerInfo> layers;
    std::vector<LayerMapping> mappings;
    std::vector<LayerCrs> crs;  // one per inventory layer, same order
};

// The CRS every feature ends in.
inline constexpr std::string_view kStereo70 = "EPSG:3844";
// Consecutive vertices this close (metres) collapse while reading.
inline constexpr double kMergeTolerance = 1e-9;
// Vertices this close (metres), in one feature or across features, are snapped together.
inline constexpr double kSnapTolerance = 1e-5;

class ImportPipeline {
public:
    // scan + proposeMapping against the template + the CRS verdict of every layer.
    static Result<ImportInspection> inspect(IImportSource& source, const Model::SchemaModel& schema);
    // scan + identityMapping + the CRS verdicts.
    static Result<ImportInspection> inspect(IImportSource& source);

    // Every spatial layer (family not None) onto itself, columns onto themselves, confidence 1.0.
    static std::vector<LayerMapping> identityMapping(const std::vector<SourceLayerInfo>& layers);
    // One entry per inventory layer: the template layer of the same name (ASCII case folded) when
    // the geometry families agree and neither is Other, with the columns that match by name;
    // otherwise an empty target.
    static std::vector<LayerMapping> proposeMapping(const std::vector<SourceLayerInfo>& layers,
                                                    const Model::SchemaModel& schema);
    static LayerCrs resolveLayerCrs(const SourceLayerInfo& layer);
    static std::vector<LayerCrs> resolveAllLayerCrs(const std::vector<SourceLayerInfo>& layers);
    static GeometryFamily geometryFamily(std::string_view geometryTypeName);

    // Reads every mapped layer in order, reprojecting spatial layers of another EPSG code to
    // Stereo 70 with `reproject`, merging near-repeated vertices, turning "None" texts into nulls,
    // hashing, and finally snapping all geometries together. `assignedCrs` is the CRS the user
    // assigned: it stands for every spatial layer whose own CRS names no EPSG code (a text that
    // names none itself leaves such layers refused). The cancel token is read once per entry.
    static Result<std::vector<Model::Feature>> readMapped(IImportSource& source, const std::vector<LayerMapping>& mappings,
                                                          const Geom::ReprojectFn& reproject,
                                                          const Threads::CancelToken& cancel,
                                                          Geom::SnapReport* snapReport = nullptr,
                                                          std::string_view assignedCrs = {});
};

}  // namespace QV::Core::Import

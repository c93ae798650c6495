#include "import/ImportPipeline.hpp"

#include <cctype>
#include <utility>

#include "core/NoneToNull.hpp"
#include "core/VertexMerging.hpp"
#include "core/geos/GeosContext.hpp"
#include "store/FeatureHash.hpp"

namespace QV::Core::Import {

namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

Result<ImportInspection> inspectWith(IImportSource& source, const Model::SchemaModel* schema) {
    auto layers = source.scan();
    if (!layers) return fail(std::move(layers.error()));
    ImportInspection out;
    out.mappings = schema ? ImportPipeline::proposeMapping(*layers, *schema) : ImportPipeline::identityMapping(*layers);
    out.crs = ImportPipeline::resolveAllLayerCrs(*layers);
    out.layers = std::move(*layers);
    return out;
}

}  // namespace

GeometryFamily ImportPipeline::geometryFamily(std::string_view name) {
    std::string s;
    for (char c : name)
        if (!std::isspace(static_cast<unsigned char>(c))) s += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (s.empty() || s == "NONE") return GeometryFamily::None;
    const auto has = [&](const char* word) { return s.find(word) != std::string::npos; };
    if (has("CURVE") || has("SURFACE")) return GeometryFamily::Other;
    if (has("POLYGON")) return GeometryFamily::Polygon;
    if (has("POINT")) return GeometryFamily::Point;
    if (has("LINE")) return GeometryFamily::Line;
    return GeometryFamily::Other;
}

LayerCrs ImportPipeline::resolveLayerCrs(const SourceLayerInfo& layer) {
    if (layer.geometryTypeName.empty() || layer.geometryTypeName == "None")
        return LayerCrs{layer.name, Geom::CrsRef{Geom::CrsVerdict::Assign, {}}, true};
    return LayerCrs{layer.name, *Geom::crsFromText(layer.sourceAuthority), false};
}

std::vector<LayerCrs> ImportPipeline::resolveAllLayerCrs(const std::vector<SourceLayerInfo>& layers) {
    std::vector<LayerCrs> out;
    out.reserve(layers.size());
    for (const auto& l : layers) out.push_back(resolveLayerCrs(l));
    return out;
}

std::vector<LayerMapping> ImportPipeline::identityMapping(const std::vector<SourceLayerInfo>& layers) {
    std::vector<LayerMapping> out;
    for (const auto& l : layers) {
        if (l.geometryTypeName.empty() || geometryFamily(l.geometryTypeName) == GeometryFamily::None) continue;
        LayerMapping m{l.name, l.name, 1.0, {}};
        for (const auto& c : l.columns) m.columns.push_back({c.name, c.name, 1.0});
        out.push_back(std::move(m));
    }
    return out;
}

std::vector<LayerMapping> ImportPipeline::proposeMapping(const std::vector<SourceLayerInfo>& layers,
                                                         const Model::SchemaModel& schema) {
    std::vector<LayerMapping> out;
    out.reserve(layers.size());
    for (const auto& l : layers) {
        LayerMapping m{l.name, {}, 0.0, {}};
        if (const auto* target = schema.findLayer(l.name)) {
            const auto source = geometryFamily(l.geometryTypeName);
            const auto templ = geometryFamily(target->geometryType);
            if (source != GeometryFamily::Other && templ != GeometryFamily::Other && source == templ) {
                m.targetLayer = target->name;
                m.confidence = 1.0;
                for (const auto& c : l.columns)
                    for (const auto& t : target->columns)
                        if (equalsIgnoringAsciiCase(c.name, t.name)) {
                            m.columns.push_back({c.name, t.name, 1.0});
                            break;
                        }
            }
        }
        out.push_back(std::move(m));
    }
    return out;
}

Result<ImportInspection> ImportPipeline::inspect(IImportSource& source, const Model::SchemaModel& schema) {
    return inspectWith(source, &schema);
}

Result<ImportInspection> ImportPipeline::inspect(IImportSource& source) { return inspectWith(source, nullptr); }

Result<std::vector<Model::Feature>> ImportPipeline::readMapped(IImportSource& source,
                                                               const std::vector<LayerMapping>& mappings,
                                                               const Geom::ReprojectFn& reproject,
                                                               const Threads::CancelToken& cancel,
                                                               Geom::SnapReport* snapReport,
                                                               std::string_view assignedCrs) {
    static constexpr const char* kWhere = "ImportPipeline::readMapped";
    auto inventory = source.scan();
    if (!inventory) return fail(std::move(inventory.error()));
    const Geom::CrsRef assigned = *Geom::crsFromText(assignedCrs);

    std::vector<Model::Feature> features;
    for (const auto& entry : mappings) {
        if (cancel.isCancelled()) return fail(ErrorCode::Cancelled, "import cancelled", kWhere);
        if (entry.targetLayer.empty()) continue;
        const SourceLayerInfo* layer = nullptr;
        for (const auto& l : *inventory)
            if (l.name == entry.sourceLayer) {
                layer = &l;
                break;
            }
        if (!layer) return fail(ErrorCode::Invalid, "mapped source layer not in inventory: " + entry.sourceLayer, kWhere);

        LayerCrs crs = resolveLayerCrs(*layer);
        if (!crs.aspatial && crs.crs.verdict == Geom::CrsVerdict::Assign) crs.crs = assigned;
        if (!crs.aspatial && crs.crs.verdict == Geom::CrsVerdict::Assign)
            return fail(ErrorCode::Invalid,
                        "source layer has an unresolved CRS (assign one before import): " + entry.sourceLayer, kWhere);
        const bool reprojectLayer = !crs.aspatial && crs.crs.verdict == Geom::CrsVerdict::Reproject;
        // The code in the form PROJ reads: a loose spelling ("epsg 4326") names it just as well.
        std::string from = crs.crs.text;
        if (const auto code = Geom::parseEpsgCode(from)) from = "EPSG:" + std::to_string(*code);

        auto read = source.readLayer(entry);
        if (!read) return fail(std::move(read.error()));
        features.reserve(features.size() + read->size());
        for (auto& f : *read) {
            Geom::Geometry geometry = std::move(f.geometry);
            if (reprojectLayer) {
                if (!reproject) return fail(ErrorCode::State, "no reprojection installed", kWhere);
                if (auto moved = reproject(geometry, from, kStereo70); !moved) return fail(std::move(moved.error()));
            }
            geometry = Geom::mergeCloseVertices(geometry, kMergeTolerance);
            Model::AttributeMap attributes = Model::noneToNull(f.attributes);
            auto hash = Store::FeatureHash::compute(geometry, attributes, f.layer);
            features.emplace_back(f.uuid, std::move(f.layer), std::move(geometry), std::move(attributes), f.generation, hash);
        }
    }

    // The geometries are lent to the snapping step and taken back, changed or not.
    std::vector<Geom::Geometry> geometries;
    geometries.reserve(features.size());
    for (auto& f : features) geometries.push_back(std::move(f.geometry));
    GeosContext geos;
    Geom::SnapReport report = Geom::snapVertices(geometries, &geos, kSnapTolerance);
    for (std::size_t i = 0; i < features.size(); ++i) features[i].geometry = std::move(geometries[i]);
    for (std::uint64_t index : report.changedIndices) {
        auto& f = features[index];
        f.contentHash = Store::FeatureHash::compute(f.geometry, f.attributes, f.layer);
    }
    if (snapReport) *snapReport = std::move(report);
    return features;
}

}  // namespace QV::Core::Import

// Inspection and the mapping dialogue with the import palette.

#include "addon/import/ImportService.hpp"

#include <nlohmann/json.hpp>

#include "site/SiteContext.hpp"

namespace QV::Addon::Svc {

using Core::ErrorCode;
using Core::Import::ImportPipeline;
using nlohmann::json;

namespace {

std::string textOf(const json& object, const char* key) {
    const auto it = object.find(key);
    return (it != object.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

double confidenceOf(const json& object) {
    const auto it = object.find("confidence");
    return (it != object.end() && it->is_number()) ? it->get<double>() : 1.0;
}

}  // namespace

Core::Result<Core::Import::ImportInspection> ImportService::openSource(const std::filesystem::path& path,
                                                                       std::string_view sourceCrs, bool context) {
    if (auto checked = checkSourcePath(path); !checked) return std::unexpected(std::move(checked.error()));
    std::unique_ptr<Core::Import::IImportSource> source = sourceFactory_ ? sourceFactory_(path, sourceCrs) : nullptr;
    if (!source) return std::unexpected(error(ErrorCode::State, "import source factory returned null"));
    if (context) return ImportPipeline::inspect(*source);
    auto schema = templateSchema();
    if (!schema) return std::unexpected(std::move(schema.error()));
    return ImportPipeline::inspect(*source, *schema);
}

json ImportService::mappingJson(const Core::Import::ImportInspection& inspection, std::string_view path) {
    json layers = json::array();
    for (const auto& m : inspection.mappings) {
        json columns = json::array();
        for (const auto& c : m.columns)
            columns.push_back({{"source", c.sourceColumn}, {"target", c.targetColumn}, {"confidence", c.confidence}});
        layers.push_back({{"source", m.sourceLayer},
                          {"targetLayer", m.targetLayer},
                          {"action", m.targetLayer.empty() ? "skip" : "materialize"},
                          {"confidence", m.confidence},
                          {"columnMap", std::move(columns)}});
    }
    return {{"specVersion", 1}, {"inventoryId", std::string(path)}, {"layers", std::move(layers)}};
}

json ImportService::inventoryJson(const Core::Import::ImportInspection& inspection, std::string_view path) {
    json layers = json::array();
    for (std::size_t i = 0; i < inspection.layers.size(); ++i) {
        const auto& l = inspection.layers[i];
        json columns = json::array();
        for (const auto& c : l.columns) columns.push_back({{"name", c.name}, {"ogrType", c.ogrType}});
        const Core::Import::LayerCrs* crs =
            (i < inspection.crs.size() && inspection.crs[i].layer == l.name) ? &inspection.crs[i] : nullptr;
        const bool aspatial = crs ? crs->aspatial : (l.geometryTypeName.empty() || l.geometryTypeName == "None");
        json crsJson = nullptr;
        if (crs && !aspatial)
            crsJson = {{"verdict", verdictName(static_cast<std::int32_t>(crs->crs.verdict))}, {"sourceAuthority", crs->crs.text}};
        layers.push_back({{"name", l.name},
                          {"geometryTypeName", l.geometryTypeName},
                          {"featureCount", l.featureCount},
                          {"columns", std::move(columns)},
                          {"aspatial", aspatial},
                          {"crs", std::move(crsJson)}});
    }
    return {{"inventory", {{"inventoryId", std::string(path)}, {"path", std::string(path)}, {"layers", std::move(layers)}}},
            {"mapping", mappingJson(inspection, path)}};
}

std::pair<std::optional<double>, bool> ImportService::parseRadius(const json& request) {
    if (!request.is_object()) return {std::nullopt, false};
    const auto it = request.find("razaM");
    if (it == request.end() || it->is_null()) return {std::nullopt, false};
    if (it->is_number()) {
        const double r = it->get<double>();
        if (Site::MarjaValida(r)) return {r, false};
    }
    return {std::nullopt, true};
}

ImportRequest ImportService::parseMappingSpec(const json& request) {
    ImportRequest out;
    if (!request.is_object()) return out;
    std::tie(out.radius, out.radiusInvalid) = parseRadius(request);
    out.path = std::filesystem::path(textOf(request, "path"));
    out.sourceCrs = textOf(request, "sourceCrs");
    if (auto c = request.find("context"); c != request.end() && c->is_boolean()) out.context = c->get<bool>();
    if (auto c = request.find("cadastralLabels"); c != request.end() && c->is_boolean()) out.cadastralLabels = c->get<bool>();
    const auto spec = request.find("mappingSpec");
    if (spec == request.end() || !spec->is_object()) return out;
    const auto layers = spec->find("layers");
    if (layers == spec->end() || !layers->is_array()) return out;
    std::vector<Core::Import::LayerMapping> taken;
    for (const auto& entry : *layers) {
        if (!entry.is_object()) continue;
        const std::string action = textOf(entry, "action");
        if (!action.empty() && action != "materialize") continue;
        Core::Import::LayerMapping m{textOf(entry, "source"), textOf(entry, "targetLayer"), confidenceOf(entry), {}};
        if (m.sourceLayer.empty() || m.targetLayer.empty()) continue;
        if (auto columns = entry.find("columnMap"); columns != entry.end() && columns->is_array())
            for (const auto& c : *columns) {
                if (!c.is_object()) continue;
                Core::Import::ColumnMapping cm{textOf(c, "source"), textOf(c, "target"), confidenceOf(c)};
                if (!cm.sourceColumn.empty() && !cm.targetColumn.empty()) m.columns.push_back(std::move(cm));
            }
        taken.push_back(std::move(m));
    }
    out.layers = std::move(taken);
    return out;
}

}  // namespace QV::Addon::Svc

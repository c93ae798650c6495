// The report of an import run and its outcome warnings.

#include "addon/import/ImportService.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace QV::Addon::Svc {

using Core::Import::ImportReport;
using Core::Import::ImportWarning;
using Core::Import::LayerImportReport;

namespace {

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

std::string printed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

LayerImportReport& layerEntry(ImportReport& report, const std::string& layer) {
    for (auto& l : report.layers)
        if (l.schemaLayerId == layer) return l;
    report.layers.push_back(LayerImportReport{layer, 0, 0, 0, 0, 0, 0, {}});
    return report.layers.back();
}

void addWarning(LayerImportReport& layer, const std::string& code, const std::string& sample) {
    for (auto& w : layer.warnings)
        if (w.code == code) {
            ++w.count;
            return;
        }
    layer.warnings.push_back({code, 1, sample});
}

ImportReport ImportService::buildReport(const std::string& fileName, const std::string& timestamp,
                                        const ImportOutcome& totals, const MaterializeStats& stats,
                                        const std::vector<Core::Model::Feature>& features,
                                        const Core::Geom::SnapReport& snap) {
    ImportReport r;
    r.specVersion = 1;
    r.source = fileName;
    r.generatedAt = timestamp;
    r.featuresRead = totals.featuresRead;
    r.created = totals.created;
    r.aspatialObjects = totals.aspatialObjects;
    r.aspatialMirrored = totals.aspatialMirrored;
    r.skipped = totals.skipped;
    r.failed = totals.failed;
    r.newFeatures = totals.newFeatures;
    r.updatedFeatures = totals.updatedFeatures;
    r.unchangedFeatures = totals.unchangedFeatures;
    for (const auto& c : stats.perLayer) {
        auto& l = layerEntry(r, c.layer);
        l.created = c.created;
        l.aspatialObjects = c.aspatialObjects;
        l.skipped = c.skipped;
        l.failed = c.failed;
    }
    for (const auto& f : features) {
        auto& l = layerEntry(r, f.layer);
        ++l.read;
        if (f.geometry.isEmpty()) ++l.mirrored;
    }
    for (const auto& f : stats.failures) {
        const char* code = !f.geometryKind.empty() ? "failed-create"
                           : f.code == Core::ErrorCode::Conflict ? "dup-code-refused"
                                                                 : "failed-write";
        // The failed operation and the host's or store's own code go with the message.
        std::string text = f.message;
        if (!f.where.empty() || f.nativeCode) {
            text += " (" + f.where;
            if (f.nativeCode) text += (f.where.empty() ? "" : ", ") + std::string("cod ") + std::to_string(*f.nativeCode);
            text += ")";
        }
        addWarning(layerEntry(r, f.layer), code, text);
    }
    for (const auto& h : stats.holesDropped)
        addWarning(layerEntry(r, h.layer), "gaura-scoasa", printed("%f", h.area) + " mp: " + h.text);
    if (!snap.changedIndices.empty()) {
        const std::string sample =
            "varfuri mai apropiate de 0,01 mm (ArchiCAD le socoteste un punct), lipite in acelasi punct in toate "
            "trasaturile; cel mult " +
            printed("%.1e", snap.largestShift) + " m";
        for (const auto index : snap.changedIndices)
            if (index < features.size()) addWarning(layerEntry(r, features[index].layer), "varfuri-lipite", sample);
    }
    for (const auto& s : stats.spikeFixes)
        addWarning(layerEntry(r, s.layer), "tepi-scosi",
                   std::to_string(s.vertices) +
                       " varfuri scoase sau mutate ca ArchiCAD sa primeasca zona (pliuri mai inguste de 0,005 mm, varfuri "
                       "mai apropiate de 0,01 mm, un varf dus la 0,005 mm de latura pe care o atingea)");
    for (auto& l : r.layers)
        if (l.skipped > 0) l.warnings.push_back({"skipped-no-code", l.skipped, l.schemaLayerId});
    return r;
}

std::optional<ImportWarning> ImportService::missingCodeColumns(const std::vector<Core::Import::SourceLayerInfo>& inventory,
                                                               const std::vector<Core::Import::LayerMapping>& mappings,
                                                               const Core::Model::SchemaModel& schema) {
    std::uint64_t count = 0;
    std::string sample;
    for (const auto& m : mappings) {
        if (m.targetLayer.empty()) continue;
        const auto* target = schema.findLayer(m.targetLayer);
        const auto source = std::find_if(inventory.begin(), inventory.end(), [&](const auto& l) { return l.name == m.sourceLayer; });
        if (!target || source == inventory.end()) continue;
        for (const auto& column : target->columns) {
            if (column.name.size() < 3 || !equalsIgnoringAsciiCase(column.name.substr(0, 3), "cod")) continue;
            const bool present = std::any_of(source->columns.begin(), source->columns.end(),
                                             [&](const auto& c) { return equalsIgnoringAsciiCase(c.name, column.name); });
            if (present) continue;
            if (count == 0) sample = column.name + " (" + target->name + ")";
            ++count;
        }
    }
    if (count == 0) return std::nullopt;
    return ImportWarning{"coloana-lipsa", count, sample};
}

std::uint64_t ImportService::farFromPlanKm(const std::vector<Core::Model::Feature>& features, std::pair<double, double> anchor) {
    bool any = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (const auto& f : features) {
        if (f.geometry.isEmpty()) continue;
        for (const auto& part : f.geometry.parts())
            for (const auto& ring : part)
                for (const auto& p : ring) {
                    if (!any) {
                        minX = maxX = p.x;
                        minY = maxY = p.y;
                        any = true;
                    }
                    minX = std::min(minX, p.x);
                    maxX = std::max(maxX, p.x);
                    minY = std::min(minY, p.y);
                    maxY = std::max(maxY, p.y);
                }
    }
    if (!any) return 0;
    const double dx = std::max({minX - anchor.first, 0.0, anchor.first - maxX});
    const double dy = std::max({minY - anchor.second, 0.0, anchor.second - maxY});
    const double distance = std::hypot(dx, dy);
    if (distance <= 100000) return 0;
    return static_cast<std::uint64_t>(std::llround(distance / 1000));
}

}  // namespace QV::Addon::Svc

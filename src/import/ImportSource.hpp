#pragma once
// The one interface through which every imported file is read: its inventory of layers, the
// features of one layer translated by a layer mapping, and the notices gathered while reading.

#include <cstdint>
#include <string>
#include <vector>

#include "core/Error.hpp"
#include "store/Feature.hpp"

namespace QV::Core::Import {

struct SourceColumn {
    std::string name;
    std::string ogrType;  // OGR's field type name: "Integer", "Integer64", "Real", "String", "Date" ...
    friend bool operator==(const SourceColumn&, const SourceColumn&) = default;
};

struct SourceLayerInfo {
    std::string name;
    std::string geometryTypeName;  // as OGR names it: "Polygon", "Multi Polygon", "None" ...
    std::string sourceAuthority;   // "EPSG:3844"; empty without a reference system or code
    std::int64_t featureCount = 0;
    std::vector<SourceColumn> columns;
    friend bool operator==(const SourceLayerInfo&, const SourceLayerInfo&) = default;
};

// At most one per code: a repeat raises the count and keeps the first message.
struct SourceNotice {
    std::string code;
    std::uint64_t count = 0;
    std::string message;
    friend bool operator==(const SourceNotice&, const SourceNotice&) = default;
};

struct ColumnMapping {
    std::string sourceColumn;
    std::string targetColumn;
    double confidence = 0.0;
    friend bool operator==(const ColumnMapping&, const ColumnMapping&) = default;
};

// An empty targetLayer means the source layer is not imported.
struct LayerMapping {
    std::string sourceLayer;
    std::string targetLayer;
    double confidence = 0.0;
    std::vector<ColumnMapping> columns;
    friend bool operator==(const LayerMapping&, const LayerMapping&) = default;
};

// Adds a notice under its code, or counts a repeat of it; first-occurrence order is kept.
void addNotice(std::vector<SourceNotice>& notices, const std::string& code, const std::string& message);

// One file on disk. Features come in the file's own coordinates with generation 0 and a zero
// content hash, keyed by the mapping's target layer and target columns. One thread at a time.
class IImportSource {
public:
    virtual ~IImportSource() = default;
    virtual Result<std::vector<SourceLayerInfo>> scan() = 0;
    virtual Result<std::vector<Model::Feature>> readLayer(const LayerMapping& mapping) = 0;
    virtual std::vector<SourceNotice> diagnostics() = 0;
};

}  // namespace QV::Core::Import

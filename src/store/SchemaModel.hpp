#pragma once
// The layers of a rule pack's template GeoPackage, as the template schema reader finds them
// (store/SchemaFromGpkg.hpp). Built once per template read and shared read-only, so any thread
// may read it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QV::Core::Model {

struct SchemaColumn {
    std::string name;
    std::string typeName;  // "String", "Integer", "Real", "Date", "DateTime" or "Binary"
    std::int32_t width = 0;    // not filled by the template reader
    std::string description;   // not filled by the template reader
};

struct SchemaLayer {
    std::string name;          // the template's casing, e.g. "ZonaReglementareSuplimentara"
    std::string geometryType;  // as the template declares it; empty for an attribute-only table
    std::string description;   // not filled by the template reader
    std::vector<SchemaColumn> columns;
};

class SchemaModel {
public:
    SchemaModel() = default;
    SchemaModel(std::vector<SchemaLayer> layers, std::string description)
        : layers_(std::move(layers)), description_(std::move(description)) {}

    // The first layer whose name equals `name` with ASCII capitals folded to small letters on both
    // sides (other bytes compare as they are); null when none does.
    const SchemaLayer* findLayer(std::string_view name) const;

    std::span<const SchemaLayer> layers() const { return layers_; }
    const std::string& description() const { return description_; }

private:
    std::vector<SchemaLayer> layers_;
    std::string description_;
};

}  // namespace QV::Core::Model

#pragma once
// Attributes: project-wide resources addressed by type and a 1-based index. Deleting one leaves
// its index unused; new attributes never reuse an index.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "api/Geometry.hpp"
#include "api/Guid.hpp"
#include "api/Values.hpp"

namespace QV::Host {

enum class AttributeType : std::int16_t {
    Layer = 1,
    Line = 2,
    Fill = 3,
    Composite = 4,
    Surface = 5,
    LayerCombination = 6,
    ZoneCategory = 7,
    Profile = 8,
    PenTable = 9,
    MEPSystem = 10,
    OperationProfile = 11,
    BuildingMaterial = 12,
};
inline constexpr int kAttributeTypeCount = 12;
const char* attributeTypeName(AttributeType type);  // "Layer", "ZoneCategory" …

// Attribute flags. Layers: hidden, locked, wireframe.
inline constexpr std::uint16_t kLayerHidden = 0x1;
inline constexpr std::uint16_t kLayerLocked = 0x2;
inline constexpr std::uint16_t kLayerWireframe = 0x10;

struct LayerData {
    std::int32_t intersectionGroup = 1;
    friend bool operator==(const LayerData&, const LayerData&) = default;
};

// A line type item: a dash (length, gap) or a symbol segment (kind 7, from begin to end).
struct LineItem {
    std::int32_t kind = 0;
    double dash = 0, gap = 0;
    Coord begin, end;
    friend bool operator==(const LineItem&, const LineItem&) = default;
};

struct LineTypeData {
    std::int32_t kind = 0;              // 0 solid, 1 dashed, 2 symbol
    std::int32_t headerFlags = 0;
    double scale = 1;
    double period = 0;
    double height = 0;
    std::vector<LineItem> items;
    friend bool operator==(const LineTypeData&, const LineTypeData&) = default;
};

struct HatchLine {
    double spacing = 0;
    double direction = 0;               // radians
    double offsetX = 0, offsetY = 0, offsetAlong = 0;
    std::int32_t partCount = 0;
    std::int32_t firstPart = 0;
    friend bool operator==(const HatchLine&, const HatchLine&) = default;
};

struct FillData {
    std::int32_t kind = 0;              // 0 vector, 2 solid, 3 empty
    std::int32_t headerFlags = 0;
    std::array<std::uint8_t, 8> bitmap{};
    double spacingX = 1, spacingY = 1;
    double angle = 0;
    std::vector<HatchLine> lines;
    std::vector<double> parts;
    friend bool operator==(const FillData&, const FillData&) = default;
};

struct ZoneCategoryData {
    std::string code;                   // up to 256 characters
    Colour colour;
    std::string stamp;                  // the stamp's library part name
    friend bool operator==(const ZoneCategoryData&, const ZoneCategoryData&) = default;
};

struct SurfaceData {
    std::int32_t materialType = 0;
    std::int32_t ambient = 80, diffuse = 60, specular = 0, transparency = 0, shine = 0, emission = 0;
    Colour colour;
    friend bool operator==(const SurfaceData&, const SurfaceData&) = default;
};

struct Pen {
    Colour colour;
    double width = 0.18;                // millimetres
    friend bool operator==(const Pen&, const Pen&) = default;
};

struct PenTableData {
    std::vector<Pen> pens;              // pens[i] is pen i + 1 (up to 255)
    friend bool operator==(const PenTableData&, const PenTableData&) = default;
};

struct LayerStatus {
    std::uint16_t flags = 0;            // kLayerHidden, kLayerLocked, kLayerWireframe
    std::int32_t intersectionGroup = 1;
    friend bool operator==(const LayerStatus&, const LayerStatus&) = default;
};

struct LayerCombinationData {
    std::map<std::int32_t, LayerStatus> status;   // by layer index; absent layers are hidden
    friend bool operator==(const LayerCombinationData&, const LayerCombinationData&) = default;
};

using AttributeBody = std::variant<std::monostate, LayerData, LineTypeData, FillData, ZoneCategoryData, SurfaceData,
                                   PenTableData, LayerCombinationData>;
std::size_t attributeBodyIndexFor(AttributeType type);
AttributeBody defaultAttributeBody(AttributeType type);

struct Attribute {
    AttributeType type = AttributeType::Layer;
    std::int32_t index = 0;             // 1-based, given by the host on creation
    Guid guid;
    std::string name;
    std::uint16_t flags = 0;
    std::vector<std::string> folder;    // folder path, outermost first; empty: the root
    bool builtIn = false;               // the host's own: cannot be deleted
    AttributeBody body;
    friend bool operator==(const Attribute&, const Attribute&) = default;
};

// A folder of attributes of one type: its path from the root, outermost name first.
struct AttributeFolder {
    AttributeType type = AttributeType::Layer;
    std::vector<std::string> path;
    friend bool operator==(const AttributeFolder&, const AttributeFolder&) = default;
};

struct FolderContent {
    std::vector<std::vector<std::string>> subfolders;   // full paths
    std::vector<Guid> attributes;                       // index order
};

}  // namespace QV::Host

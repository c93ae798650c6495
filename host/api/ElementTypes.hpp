#pragma once
// Elements of the model: a common header (GUID, type, layer, story), a type-specific body, the
// add-on's user data, property values and classification.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "api/Geometry.hpp"
#include "api/Guid.hpp"
#include "api/Values.hpp"

namespace QV::Host {

// Element type identifiers, numbered as the add-on's element type table numbers them.
enum class ElementType : std::int16_t {
    None = 0,
    Wall = 1,
    Column = 2,
    Beam = 3,
    Window = 4,
    Door = 5,
    Object = 6,
    Lamp = 7,
    Slab = 8,
    Roof = 9,
    Mesh = 10,
    Dimension = 11,
    RadialDimension = 12,
    LevelDimension = 13,
    AngleDimension = 14,
    Text = 15,
    Label = 16,
    Zone = 17,
    Hatch = 18,
    Line = 19,
    PolyLine = 20,
    Arc = 21,
    Circle = 22,
    Spline = 23,
    Hotspot = 24,
    Drawing = 30,
    Picture = 31,
    CurtainWall = 37,
    Shell = 43,
    Skylight = 44,
    Morph = 45,
    Stair = 47,
    Railing = 51,
};

// The English name of a type ("Zone"), or "" for a value the stand-in does not model.
const char* elementTypeName(ElementType type);

struct ZoneData {
    Outline outline;
    std::int32_t category = 0;          // zone category attribute index
    std::string name;                   // up to 255 characters
    std::string number;                 // up to 31 characters
    bool manual = true;
    std::int16_t contourPen = 1;
    std::int32_t contourLineType = 1;
    bool ownFill = false;
    std::int32_t fillType = 0;
    std::int16_t fillPen = 1;
    std::int16_t fillBackgroundPen = 0;
    std::int32_t followsContourLineType = 0;
    double auxReal = 0;                 // a setting the add-on writes without reading it
    Coord stampPosition;
    double height = 3;
    std::vector<LibParam> params;       // the stamp's additional parameters
    friend bool operator==(const ZoneData&, const ZoneData&) = default;
};

struct HatchData {
    Outline outline;
    bool showArea = true;
    std::int32_t auxSetting = 0;
    std::int32_t ownFlags = 0;          // 2 own foreground colour, 16 own fill type
    Colour foreground;
    std::int32_t fillType = 0;
    std::int16_t fillPen = 1;
    std::int16_t backgroundPen = 0;
    friend bool operator==(const HatchData&, const HatchData&) = default;
};

struct PolylineData {
    Outline outline;                    // one open ring; keeps vertex and edge ids
    std::int16_t pen = 1;
    std::int16_t penAux = 0;
    std::int32_t lineType = 1;
    double width = 0;
    friend bool operator==(const PolylineData&, const PolylineData&) = default;
};

struct LineData {
    Coord begin, end;
    std::int16_t pen = 1;
    std::int32_t lineType = 1;
    friend bool operator==(const LineData&, const LineData&) = default;
};

// Arcs, circles and ellipses (ratio ≠ 1).
struct ArcData {
    Coord centre;
    double radius = 1;
    double beginAngle = 0;
    double endAngle = 0;
    bool whole = false;
    double ratio = 1;
    std::int16_t pen = 1;
    friend bool operator==(const ArcData&, const ArcData&) = default;
};

// Objects, lamps, windows, doors and skylights: placed library parts.
struct ObjectData {
    std::int32_t libPart = 0;           // library part index, 0 = none
    Coord position;
    double angle = 0;
    double xRatio = 1, yRatio = 1;
    double a = 1, b = 1;
    bool mirrored = false;
    double homeStoryOffset = 0;
    std::vector<LibParam> params;
    friend bool operator==(const ObjectData&, const ObjectData&) = default;
};

struct TextData {
    Coord anchor;
    std::int32_t justification = 1;
    std::int32_t auxSetting = 0;
    std::int16_t auxShort = 0;
    double size = 2.5;                  // millimetres on paper
    bool fixedSize = true;
    std::int16_t pen = 1;
    double angle = 0;
    std::string content;
    friend bool operator==(const TextData&, const TextData&) = default;
};

struct LevelPoint {
    Coord3 point;
    std::int32_t vertex = 0;
    friend bool operator==(const LevelPoint&, const LevelPoint&) = default;
};

struct MeshData {
    Outline outline;
    std::vector<double> heights;        // one per outline coordinate entry (entry 0 included)
    std::vector<LevelPoint> levelPoints;
    std::vector<std::int32_t> levelEnds;
    std::int16_t contourPen = 1;
    std::int16_t sectionPen = 1;
    bool overrideSurface = false;
    std::int32_t surface = 0;
    std::int16_t ridges = 0;            // 1 and 2 are the two smoothing modes the add-on uses
    friend bool operator==(const MeshData&, const MeshData&) = default;
};

struct PictureData {
    Box box;
    bool flag = false;
    std::int32_t storageFormat = 4;     // 5 PNG, 4 other
    std::string mimeType;
    std::string name;
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const PictureData&, const PictureData&) = default;
};

// Walls and beams: a reference line with a thickness.
struct WallData {
    Coord begin, end;
    double thickness = 0.3;
    friend bool operator==(const WallData&, const WallData&) = default;
};

// Slabs, roofs, shells, columns, morphs, stairs, railings, curtain walls, splines: a plan outline
// (closed unless `open`) with a thickness.
struct ShapeData {
    Outline outline;
    double thickness = 0.3;
    bool open = false;
    friend bool operator==(const ShapeData&, const ShapeData&) = default;
};

struct DimensionData {
    std::vector<Coord> points;
    std::string text;
    friend bool operator==(const DimensionData&, const DimensionData&) = default;
};

// A drawing placed on a layout: the view it shows and how.
struct DrawingData {
    std::string name;                   // up to 256 bytes
    Coord position;                     // metres on the layout
    double scale = 1;
    std::int32_t linkKind = 0;          // 1 and 2 refer to views
    Guid linkedView;
    friend bool operator==(const DrawingData&, const DrawingData&) = default;
};

// A hotspot: a snap point drawn as a small cross.
struct HotspotData {
    Coord position;
    std::int16_t pen = 1;
    friend bool operator==(const HotspotData&, const HotspotData&) = default;
};

using ElementBody = std::variant<std::monostate, ZoneData, HatchData, PolylineData, LineData, ArcData, ObjectData,
                                 TextData, MeshData, PictureData, WallData, ShapeData, DimensionData, DrawingData,
                                 HotspotData>;

// The body alternative (its index in ElementBody) that a type carries; 0 for a type not modelled.
std::size_t bodyIndexFor(ElementType type);
// A body of the right alternative with its defaults.
ElementBody defaultBody(ElementType type);

// The add-on's bytes on an element with the version it gave them.
struct UserData {
    std::uint16_t version = 0;
    std::uint16_t platform = 0x5757;
    std::uint32_t flags = 0;
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const UserData&, const UserData&) = default;
};

struct Element {
    Guid guid;
    ElementType type = ElementType::None;
    std::int16_t variation = 0;
    std::int32_t layer = 1;             // layer attribute index
    std::int16_t story = 0;             // story index
    std::int32_t database = 0;          // 0: the model; else the layout a drawing is placed on
    double level = 0;                   // bottom, metres above the story
    double height = 0;                  // 3D extent; 0 for 2D elements
    std::int32_t drawOrder = 0;         // higher is drawn on top
    std::string idText;                 // the element ID the user sees; the host does not check it
    Guid group;                         // nil: in no group
    std::vector<Guid> links;            // elements linked from this one
    std::optional<UserData> userData;
    std::map<Guid, PropertyValue> properties;    // by property definition
    std::map<Guid, Guid> classification;         // classification system → item
    ElementBody body;
    friend bool operator==(const Element&, const Element&) = default;
};

// One 2D drawing primitive of an element's plan shape.
enum class PrimitiveKind : std::int16_t { Hotspot = 1, Line = 2, Arc = 3, Text = 4, Polyline = 5, Polygon = 7, HatchBegin = 12, HatchEnd = 13 };

struct Primitive2D {
    PrimitiveKind kind = PrimitiveKind::Line;
    std::int16_t pen = 1;
    Coord begin, end;                   // line
    Coord centre;                       // arc
    double radius = 0, beginAngle = 0, endAngle = 0, ratio = 1;
    bool whole = false;
    Coord anchor;                       // text, hotspot
    std::string text;
    double size = 0;
    Outline outline;                    // polyline (open) and polygon (closed)
};

// The outline of a body that has one (zone, hatch, polyline, mesh, shape), else nullptr.
const Outline* outlineOf(const ElementBody& body);
Outline* outlineOf(ElementBody& body);

}  // namespace QV::Host

#pragma once
// Project-wide records beside elements and attributes: properties, classification, stories,
// geo-location, add-on objects, groups and the project settings.

#include <cstdint>
#include <string>
#include <vector>

#include "api/Geometry.hpp"
#include "api/Guid.hpp"
#include "api/Values.hpp"

namespace QV::Host {

struct PropertyGroup {
    Guid guid;
    std::string name;
    std::string description;
    bool builtIn = false;
    friend bool operator==(const PropertyGroup&, const PropertyGroup&) = default;
};

enum class CollectionType : std::uint8_t { Single = 0, List = 1, SingleEnum = 2, MultiEnum = 3 };
enum class MeasureType : std::uint8_t { Default = 0, Length = 1, Area = 2, Volume = 3, Angle = 4 };

struct EnumOption {
    Value key;
    std::string display;
    friend bool operator==(const EnumOption&, const EnumOption&) = default;
};

struct PropertyDefinition {
    Guid guid;
    Guid group;
    std::string name;
    std::string description;
    CollectionType collection = CollectionType::Single;
    ValueType valueType = ValueType::String;
    MeasureType measure = MeasureType::Default;
    PropertyValue defaultValue;
    std::vector<Guid> availability;     // classification items; empty: no element has it
    std::vector<EnumOption> options;
    bool editable = true;
    bool builtIn = false;
    friend bool operator==(const PropertyDefinition&, const PropertyDefinition&) = default;
};

struct ClassificationSystem {
    Guid guid;
    std::string name;
    std::string description;
    std::string source;
    std::string editionVersion;
    std::string editionDate;            // "YYYY-MM-DD"
    friend bool operator==(const ClassificationSystem&, const ClassificationSystem&) = default;
};

struct ClassificationItem {
    Guid guid;
    Guid system;
    Guid parent;                        // nil: top level
    std::string id;                     // the item's code text
    std::string name;
    std::string description;
    double order = 0;                   // sibling order
    friend bool operator==(const ClassificationItem&, const ClassificationItem&) = default;
};

struct Story {
    std::int16_t index = 0;
    std::string name;
    double level = 0;
    friend bool operator==(const Story&, const Story&) = default;
};

struct GeoLocation {
    // Project location.
    double longitude = 0, latitude = 0, altitude = 0, north = 0;
    // Survey point: map position and position in the project.
    double eastings = 0, northings = 0, elevation = 0;
    Coord3 projectPosition;
    bool surveyPointLocked = true;
    // Geo-referencing parameters.
    std::string crsName;
    std::string geodeticDatum;
    std::string mapProjection;
    double xAxisAbscissa = 1, xAxisOrdinate = 0, scale = 1;
    friend bool operator==(const GeoLocation&, const GeoLocation&) = default;
};

struct AddOnObject {
    Guid id;
    std::string name;
    bool unique = false;
    std::vector<std::uint8_t> content;
    friend bool operator==(const AddOnObject&, const AddOnObject&) = default;
};

struct Group {
    Guid guid;
    Guid parent;
    std::vector<Guid> members;
    friend bool operator==(const Group&, const Group&) = default;
};

struct ProjectSettings {
    std::string name = "Untitled";
    double drawingScale = 100;
    std::int16_t currentStory = 0;
    std::int32_t currentPenTable = 0;        // pen table attribute index, 0: none
    std::int32_t currentLayerCombination = 0;
    std::int32_t workingUnits = 0;
    std::int32_t currentDatabase = 1;
    Guid activeOverrides;                    // the graphic override combination in use, nil: none
    friend bool operator==(const ProjectSettings&, const ProjectSettings&) = default;
};

}  // namespace QV::Host

namespace QV::Host {

// A library part as stored: its sections (four-character code → bytes, in written order) and
// parameters. GDL in the sections is kept, never run.
struct LibSection {
    std::string code;                   // "CTXT", "1DSC", "2DSC", "3DSC", "VLSC", "PARD" …
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const LibSection&, const LibSection&) = default;
};

struct LibraryPart {
    std::int32_t index = 0;             // 1-based
    std::string unId;                   // "{main}-{revision}"
    std::string parentUnId;
    std::string name;
    std::int32_t partType = 4;          // 4 object
    bool placeable = true;
    bool isTemplate = false;
    bool embedded = true;               // in the project's embedded library
    std::string location;
    std::vector<LibSection> sections;
    std::vector<LibParam> params;
    friend bool operator==(const LibraryPart&, const LibraryPart&) = default;
};

}  // namespace QV::Host

#pragma once
// The one road to the host for the model elements that carry planning features: they are
// created, read, changed, reserved, tagged and removed here, on the add-on's own layers ("QV · …")
// and on the read-only context layers ("QV context · …"). Only detail::ElementStoreImpl talks to
// the host itself. Every call runs on the main thread inside an undo step opened by the caller.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "acbridge/common/AcGuid.hpp"
#include "core/AttributeMap.hpp"
#include "core/Error.hpp"
#include "core/Geometry.hpp"
#include "core/UserData.hpp"

namespace QV::AcBridge {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct SurfaceSpec {
    std::string name;
    Rgb colour;
};

// How an imported context element is drawn.
struct ContextRender {
    using Rgb = AcBridge::Rgb;
    std::optional<Rgb> colour;
    bool dashed = false;   // a context polyline takes the project's first dashed line type
    double width = 0;      // copied into a context polyline when greater than 0
};

struct ElementSpec {
    std::string schemaLayer;
    Core::Geom::Geometry geometry;       // model metres
    Core::Model::AttributeMap attributes;
    std::optional<Core::UserData> userData;
    bool context = false;
    bool contextAsZone = false;
    bool contextFilled = false;
    bool colourFromPen = false;
    std::optional<ContextRender> render;
    std::int16_t pen = 0;                 // used only when greater than 0
    std::string style;                    // symbology style key; empty for none
    std::optional<std::string> layerName; // exact layer name, no prefix added
    std::optional<std::string> zoneCategory;
    bool lineTool = false;
    bool noIdentity = false;
    std::optional<std::string> text;
    std::optional<double> textSize;       // host text unit, default 8.1
    std::optional<double> textHeight;     // model metres, converted with the drawing scale
};

struct ZoneCategorySpec {
    std::string name;
    Rgb colour;
};

// Absent members stay as they are.
struct ElementChange {
    std::optional<Core::Geom::Geometry> geometry;
    std::optional<Core::Model::AttributeMap> attributes;  // always refused
    std::optional<Core::UserData> userData;
    std::optional<std::string> zoneNumber;
    std::optional<std::string> zoneName;
    std::optional<Rgb> fillColour;
    std::optional<ZoneCategorySpec> zoneCategory;
    std::optional<std::int16_t> pen;
    std::optional<std::string> style;
    std::optional<std::string> targetLayer;  // an add-on layer name without "QV · "
};

struct ElementRecord {
    AcGuid guid;
    std::string layer;  // without its "QV context · " or "QV · " prefix
    Core::Geom::Geometry geometry;
    Core::Model::AttributeMap attributes;
    std::optional<Core::UserData> userData;
    bool context = false;
    bool contextZone = false;
};

// One ring the last create left out so that the host would take the polygon.
struct DroppedRing {
    std::uint64_t part = 0;
    std::uint64_t ring = 0;  // 0 is the outline, holes from 1
    double area = 0;
    double shortestEdge = 0;
    std::string reason;
    friend bool operator==(const DroppedRing&, const DroppedRing&) = default;
};

struct Point3 {
    double x = 0, y = 0, z = 0;
    friend bool operator==(const Point3&, const Point3&) = default;
};

struct MeshSpec {
    std::string name;
    std::vector<Point3> boundary;
    std::vector<std::vector<Point3>> levelLines;
    std::optional<Core::UserData> userData;
    std::optional<SurfaceSpec> surface;
};

struct PictureSpec {
    std::string name;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // destination box, model metres
    std::vector<std::uint8_t> bytes;        // the PNG or JPEG file
    std::string mimeType;
    std::string title;
    bool flag = false;
    std::optional<Core::UserData> userData;
};

struct ZonaSiCategoria {
    AcGuid guid;
    std::string strat;
    std::string numar;
    std::string categorie;  // empty when the category is not among the project's
};

struct HeldElement {
    AcGuid guid;
    std::string holder;  // empty when the holder is unknown
};

struct ReserveReport {
    std::vector<AcGuid> reserved;
    std::vector<HeldElement> held;
    bool offline = false;
};

struct FormeElement {
    std::string tip;
    bool suprafata = false;
    std::vector<Core::Geom::Geometry> forme;
};

class IElementStore {
public:
    virtual ~IElementStore() = default;

    virtual std::vector<AcGuid> ownElements() = 0;
    virtual std::vector<AcGuid> ownShapes() = 0;
    virtual std::vector<AcGuid> contextElements() = 0;
    virtual Core::Result<ElementRecord> read(const AcGuid& guid) = 0;
    virtual Core::Result<AcGuid> create(const ElementSpec& spec) = 0;
    virtual std::vector<DroppedRing> lastDroppedRings() const = 0;
    virtual std::uint64_t lastCreateFixCount() const = 0;
    virtual Core::Result<AcGuid> createMesh(const MeshSpec& spec) = 0;
    virtual Core::Result<AcGuid> createPicture(const PictureSpec& spec) = 0;
    virtual Core::Status reserveForEdit(const std::vector<AcGuid>& guids) = 0;
    virtual Core::Result<ReserveReport> reserveEach(const std::vector<AcGuid>& guids) = 0;
    virtual Core::Status releaseReserved(const std::vector<AcGuid>& guids) = 0;
    virtual Core::Status change(const AcGuid& guid, const ElementChange& change) = 0;
    virtual Core::Status remove(const std::vector<AcGuid>& guids) = 0;
    virtual bool exists(const AcGuid& guid) = 0;
    virtual Core::Status elevateAll(double dz) = 0;
    virtual Core::Result<Core::UserData> userData(const AcGuid& guid) = 0;
    virtual Core::Status setUserData(const AcGuid& guid, const Core::UserData& record) = 0;
    virtual Core::Status linkParts(const std::vector<AcGuid>& guids) = 0;
    virtual Core::Status groupElements(const std::vector<AcGuid>& guids) = 0;
    virtual Core::Result<FormeElement> citesteForme(const AcGuid& guid) = 0;
    virtual Core::Result<std::vector<ZonaSiCategoria>> zoneleSiCategoriile() = 0;
    virtual std::vector<AcGuid> shapeCandidates() = 0;

protected:
    IElementStore() = default;
    IElementStore(const IElementStore&) = default;
    IElementStore& operator=(const IElementStore&) = default;
};

}  // namespace QV::AcBridge

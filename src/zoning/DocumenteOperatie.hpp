#pragma once
// The JSON documents a zone operation travels through: the selection summary (read here), the
// operation request (built here), the preview (read here, with its extent) and the apply result
// (judged here). Nothing here reports an error: unreadable documents give nothing or defaults.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// An operand keeps its GeoJSON geometry as a JSON value; only the few files that handle these
// documents include this header.
#include <nlohmann/json.hpp>

#include "core/Geometry.hpp"
#include "zoning/OperatiiZona.hpp"
#include "zoning/PresetariZrs.hpp"

namespace QV::Zone {

enum class FelOperand : std::uint8_t {
    Zone = 0,      // "zone": a feature of a zone layer
    Line = 1,      // "line": a feature of a line layer
    Context = 2,   // "context": a context parcel or patch
    Polyline = 3,  // "polyline": a plain drawn polyline of the host, not a feature
};

struct Operand {
    FelOperand kind = FelOperand::Zone;
    std::string featureUuid;  // empty when the operand is not a feature
    std::string layer;
    std::string code;
    nlohmann::json geometry;  // the summary's GeoJSON geometry, verbatim; null when absent
};

struct RezumatSelectie {
    std::vector<Operand> operands;
    Numaratori counts;
};

struct Poligon {
    std::vector<Core::Geom::Point> outer;
    std::vector<std::vector<Core::Geom::Point>> holes;
};

struct ElementDelta {
    std::string layer;
    std::string code;
    double areaM2 = 0;
    bool keepsIdentity = false;
    std::vector<Poligon> polygons;
};

struct Delta {
    std::vector<ElementDelta> items;
    std::int32_t removeCount = 0;
    bool noOp = false;
};

enum class Efect : std::uint8_t { CuEfect = 0, FaraEfect = 1, Nestiut = 2 };

struct Cadru {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    friend bool operator==(const Cadru&, const Cadru&) = default;
};

// A number member as int32, truncated toward zero; 0 when absent or not a number. Values beyond
// the int32 range are clamped to it (NaN reads 0).
std::int32_t NumarMembru(const nlohmann::json& valoare, std::string_view cheie);

std::optional<RezumatSelectie> CerereDinJson(const nlohmann::json& valoare);
// Pointers into `rezumat`, which must outlive the list.
std::vector<const Operand*> FiltreazaDupaFel(const RezumatSelectie& rezumat, const std::set<FelOperand>& feluri);

// The request of an operation, or none when the selection (or, for the ZRS operations, the ZRS
// request; for combineToNew, the new code) does not allow it.
std::optional<nlohmann::json> CerereOperatie(Operatie operatie, const RezumatSelectie& rezumat, const CerereZrs& zrs,
                                             const std::string& codNou, const DocumentPresetariZrs& document);
// The members shared by the corridorFromAxis (fromArea false) and bandFromArea requests.
nlohmann::json CerereCoridor(std::string_view numeOperatie, const CerereZrs& zrs, const DocumentPresetariZrs& document,
                             bool fromArea);

// The polygons of a GeoJSON Polygon or MultiPolygon; rings of fewer than three readable points
// are left out (an outer ring with its polygon).
std::vector<Poligon> GeometrieDinGeoJson(const nlohmann::json& geometrie);
std::optional<Delta> DeltaDinJson(const nlohmann::json& valoare);
// Over every point of every polygon of every item; none without a point.
std::optional<Cadru> CadrulSelectiei(const Delta& delta);
Efect RezultatFaraEfect(const nlohmann::json& valoare);

}  // namespace QV::Zone

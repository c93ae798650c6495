#pragma once
// The producers of derived relations. They only compute lists; the sync coordinator hands each
// list with its kinds to WorkingStore::recomputeDerivedRelations, which replaces the old derived
// rows of those kinds in one transaction. Producers never fail: a feature without a usable code
// or geometry, or a GEOS predicate that fails, simply yields no relation.
//
// Code joins link zones and supplementary regulation zones to the rows of the local urban
// regulation by their codes (exact, case-sensitive text). Spatial membership tells which zones,
// lines and points lie within the plan outline and within the intravilan limits, each container
// grown by 0.1 m so that a zone drawn on (or a hair across) the outline's boundary still counts.

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/Geometry.hpp"
#include "core/Uuid.hpp"
#include "core/geos/GeosContext.hpp"
#include "core/geos/GeosGeometry.hpp"
#include "store/ReadSnapshot.hpp"
#include "store/RelationRepo.hpp"

namespace QV::Store::DerivedRelations {

// How far a container is grown before the within test, in metres.
inline constexpr double kContainerBuffer = 0.1;

// A feature and its attributes (the `attrs` JSON object).
struct CodeRow {
    Core::Uuid uuid;
    JsonObjectPtr attributes;  // null reads as no attributes
};

struct CodeInputs {
    std::vector<CodeRow> zones;               // "ZFPropusa"
    std::vector<CodeRow> supplementaryZones;  // "ZonaReglementareSuplimentara"
    std::vector<CodeRow> rluRows;             // "RegulamentLocalUrbanism"
    std::vector<CodeRow> rludRows;            // "RegulamentLocalUrbanismDetaliat"
};

struct GeometryRow {
    Core::Uuid uuid;
    Core::Geom::Geometry geometry;
};

struct SpatialInputs {
    // "ZFExistenta", "ZFPropusa", "ZonaReglementareSuplimentara", "ReteleTehnicoEdilitare",
    // "CaiComunicatie", "ReglementariUrbanisticePunct"
    std::vector<GeometryRow> candidates;
    std::vector<GeometryRow> planOutlines;      // "PlanSpatial"
    std::vector<GeometryRow> intravilanLimits;  // "LimitaIntravilanExistenta", "LimitaIntravilanPropusa"
};

using CodeIndex = std::unordered_map<std::string, Core::Uuid>;
// GEOS geometries of one context; destroyed before the context.
using GeosRows = std::vector<std::pair<Core::Uuid, Core::GeosGeometry>>;

// "rlu_of_zone", "rlud_of_subzone", "rlu_of_zone" (supplementary zones), then "zrs_detail".
std::vector<Relation> codeJoins(const CodeInputs& inputs);

// All "within_plan" relations candidate by candidate, then all "within_intravilan" ones. Runs on
// a GEOS context of its own for the call, never a worker's.
std::vector<Relation> spatialRelations(const SpatialInputs& inputs);

// The member's text when the attributes are an object holding it as a JSON string (exactly, no
// trimming); empty otherwise.
std::string codeOf(const nlohmann::json& attributes, std::string_view column);

// Code → UUID of the first row in list order holding it; rows without a code are skipped.
CodeIndex indexByCode(const std::vector<CodeRow>& rows, std::string_view column);

// For each source row whose code is in the index, one derived relation to the indexed feature.
void joinOnCode(std::vector<Relation>& out, const std::vector<CodeRow>& sources, std::string_view column,
                const CodeIndex& index, std::string_view kind, std::string_view derivation);

// The rows as GEOS geometries; a row without geometry or that cannot be converted is left out.
GeosRows candidateGeometries(const Core::GeosContext& context, const std::vector<GeometryRow>& rows);
// The same, each grown by kContainerBuffer; a row that cannot be converted or grown is left out too.
GeosRows containerGeometries(const Core::GeosContext& context, const std::vector<GeometryRow>& rows);

// For each candidate, for each container (never a feature with itself): a derived relation when
// the candidate lies within the container. A failing test counts as false.
void withinPairs(std::vector<Relation>& out, const GeosRows& candidates, const GeosRows& containers,
                 std::string_view kind, std::string_view derivation);

}  // namespace QV::Store::DerivedRelations

#pragma once
// The records kept in the host project itself, one named add-on object each, so that they travel
// with the project file and are shared in Teamwork:
//   Core::Model::ProjectPins     "Quorvia.Project"
//   Core::Model::ComplianceAnchor "Quorvia.ComplianceAnchor"
//   Core::Model::UatAnchor       "Quorvia.UatAnchor"
//
// Each is one CBOR map with text keys in ascending byte order and "v" 1. Readers start from the
// empty record, take keys in any order (the last of a repeated key wins), skip unknown keys, do
// not test "v" beyond its type and ignore bytes after the map. A failure returns no record;
// errors of the CBOR reader come back unchanged (code 7, context "Cbor::Reader").

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/Error.hpp"
#include "core/Geometry.hpp"
#include "core/Uuid.hpp"

namespace QV::Core::Model {

inline constexpr std::string_view kProjectPinsObject = "Quorvia.Project";
inline constexpr std::string_view kComplianceAnchorObject = "Quorvia.ComplianceAnchor";
inline constexpr std::string_view kUatAnchorObject = "Quorvia.UatAnchor";

struct ProjectPins {
    Uuid projectGuid;  // all zero until the project is configured
    std::string schemaPackageId;
    std::string templateVersion;
    std::string templateUrl;
    std::string templateSha256;
    std::string rulepackId;
    std::string validatorLine;
    std::string validatorVersionPassed;
    std::string uatAnchorProvenance;
    std::vector<std::uint8_t> legaturaNimbara;  // the platform link, its own CBOR map; empty: none
    std::string localitateSiruta;               // empty: no locality (the unit and county are not kept)
    std::string localitateUat;
    std::string localitateJudet;

    ProjectPins() = default;

    // 10 pairs, plus "legaturaNimbara" when set, plus the three locality keys when
    // localitateSiruta is set.
    static std::vector<std::uint8_t> toCbor(const ProjectPins& pins);
    // "projectGuid" of other than 16 bytes: code 7 "projectGuid must be 16 bytes",
    // context "ProjectPins::fromCbor".
    static Result<ProjectPins> fromCbor(std::span<const std::uint8_t> bytes);

    friend bool operator==(const ProjectPins&, const ProjectPins&) = default;
};

struct ComplianceAnchor {
    std::string functiunePropusa;
    std::string codZf;
    std::string siruta;

    static std::vector<std::uint8_t> toCbor(const ComplianceAnchor& anchor);
    static Result<ComplianceAnchor> fromCbor(std::span<const std::uint8_t> bytes);

    friend bool operator==(const ComplianceAnchor&, const ComplianceAnchor&) = default;
};

// The administrative unit's boundary. The geometry is stored as [kind, parts] with parts, rings
// and [x, y] vertices as nested arrays; arcs are not stored.
struct UatAnchor {
    Geom::Geometry geometry{Geom::Kind::Polygon, {}};
    std::string siruta;
    std::string provenance;
    std::string fetchDate;

    static std::vector<std::uint8_t> toCbor(const UatAnchor& anchor);
    // Geometry failures are code 7 with context "UatAnchor::fromCbor".
    static Result<UatAnchor> fromCbor(std::span<const std::uint8_t> bytes);

    friend bool operator==(const UatAnchor&, const UatAnchor&) = default;
};

}  // namespace QV::Core::Model

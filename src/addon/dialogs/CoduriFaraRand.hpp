#pragma once
// The zone codes drawn in the plan for which the plan's regulation has no row of their level.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace QV::AcBridge {

struct CodFaraRand {
    // As written on the zone (not trimmed).
    std::string cod;
    // Of the detail level (subzones and detail zones).
    bool detaliat = false;
    // The zone's type; the reference plan (PUG) can fill a row only for a typed code.
    std::string tip;
    // The kind of zone ("Zonă funcțională" …).
    std::string tipZona;
    std::string featureUuid;

    bool operator==(const CodFaraRand&) const = default;
};

// Spaces and tabs dropped at both ends, a to z in capitals; nothing else changes.
std::string NormalizeazaCodul(std::string_view cod);

// From the data of "listRegulationRows" ("rlu" and "rlud" rows with "cod") and of "mapFeatures"
// (a feature collection whose "properties" hold "layer", "featureUuid" and the zone columns):
// each normalised code once per level, in the order of the features, then of the zone table.
std::vector<CodFaraRand> CoduriFaraRand(const nlohmann::json& randuri, const nlohmann::json& colectie);

}  // namespace QV::AcBridge

#pragma once
// Closing the thin gaps of one zoning layer by giving each gap to the zones that border it. An
// attempt succeeds or is refused as a whole; the driver leaves the gaps a refusal blames open and
// tries again until the closing succeeds or blames nothing new.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "addon/coverage/AnalizaAcoperirii.hpp"
#include "addon/coverage/Reparatii.hpp"
#include "core/Error.hpp"
#include "core/Geometry.hpp"

namespace QV::Repair {

struct InchidereRosturi {
    std::optional<Refuz> refuz;
    std::optional<std::uint64_t> rostul;      // the gap a "RostFaraVecin" refusal names
    std::vector<Core::Geom::Geometry> zoneNoi;
    std::vector<std::uint64_t> atinse;        // ascending
    double deplasareMaxima = 0;
    double deplasareMaximaInterior = 0;
    std::uint64_t bucatiAruncate = 0;
    std::vector<std::vector<std::uint64_t>> rosturiPeZona;
};

struct RosturiInchise {
    std::vector<Core::Geom::Geometry> zoneNoi;
    std::vector<std::uint64_t> atinse;
    std::uint64_t rosturi = 0;
    double ariaRosturilor = 0;
    double celMaiLat = 0;
    double deplasareMaxima = 0;
    double deplasareMaximaInterior = 0;
    std::uint64_t bucatiAruncate = 0;
    std::uint64_t rosturiDeschise = 0;
    double ariaDeschisa = 0;
    std::vector<Refuz> refuzuri;
    std::optional<Refuz> refuzFinal;
};

// Twice the distance from the centre of the piece's maximum inscribed circle to its boundary.
Core::Result<double> LatimeaBucatii(const Core::GeosContext& geos, const Bucata& bucata, double toleranta);

// Per zone position, the boundary length the piece shares with the listed zones (above 0 only).
std::map<std::uint64_t, double> LungimiComuneCuZonele(const Core::Geom::Geometry& bucata,
                                                      const std::vector<Core::Geom::Geometry>& zone,
                                                      const std::vector<std::uint64_t>& pozitii);

// The thin gaps bordering the zone, then the gaps already given to it, each once.
void RosturiLegateDeZona(const Analiza& analiza, std::uint64_t zona,
                         const std::vector<std::vector<std::uint64_t>>& rosturiPeZona,
                         std::vector<std::uint64_t>& out);

Core::Result<InchidereRosturi> InchideRosturile(const Core::GeosContext& geos,
                                                const std::vector<Core::Geom::Geometry>& zone,
                                                const Analiza& analiza, const std::vector<double>& latimi,
                                                const std::vector<bool>& excluse, double castigAsteptat,
                                                const ParametriAnaliza& parametri, const Toleranta& toleranta);

Core::Result<RosturiInchise> InchideRosturileDinMagazie(const Core::GeosContext& geos,
                                                        const std::vector<Core::Geom::Geometry>& zone,
                                                        const std::vector<Core::Geom::Geometry>& limita,
                                                        const ParametriAnaliza& parametri,
                                                        const Toleranta& toleranta);

}  // namespace QV::Repair

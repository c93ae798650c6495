#pragma once
// Small helpers of the site context that the import service uses: the bounds of the working
// radius, the remembered drawing rate (elements drawn per second, for time estimates) and the
// box of a GeoJSON feature.

#include <cstdint>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/Bbox.hpp"

namespace QV::Site {

// The working radius around the site, metres.
inline constexpr double kRazaMaxima = 200.0;
inline constexpr double kRazaImplicita = 50.0;
inline constexpr double kRitmImplicit = 230.0;

// 0 to 200 m, both ends included.
bool MarjaValida(double metri);

// The rate kept in "ritm-desen.txt" of the data root; 230 when missing or unreadable.
double CitesteRitmulDesenului();
// Writes it there; a failure is logged and otherwise ignored (the rate is only an estimate).
void ScrieRitmulDesenului(double ritm);
// The stored rate (230 when not positive) blended with the measured one: their mean when at least
// 500 elements were drawn in more than 0 seconds at 10 to 1000 per second, else the stored rate.
double AmestecaRitmul(double stocat, std::uint64_t elemente, double secunde);

// The last entry's value when it holds one, else 50.
double UltimulRitm(const std::vector<std::optional<double>>& valori);

// The box of the feature's "geometry" (every position of its coordinates, collections included);
// nothing when it has no readable position.
std::optional<Core::Map::Bbox> CutiaTrasaturii(const nlohmann::json& feature);

}  // namespace QV::Site

#pragma once
// Rules of the Stereo 70 cross grid: allowed steps, the step that follows the drawing scale, the
// caps on crosses and labels, the check of a requested step, and the two GDL scripts of the grid
// library part (which apply the same rules at every redraw, so the crosses re-space with the
// scale). Everything here is pure and answers 0 where no value applies.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/Bbox.hpp"

namespace QV::Core::Caroiaj {

inline constexpr std::int64_t kMaxCruci = 200000;
inline constexpr std::int64_t kMaxEtichete = 2500;

// 1 … 2000 m, ascending.
const std::vector<double>& PasiStandard();
// The steps a user may choose: 25, 50, 100, 200, 500 m.
const std::vector<double>& PasiMari();

// From the coordinate up to the next multiple of the step; 0 on a multiple (within 1e-9 m).
double DistantaPanaLaMultiplu(double coordonata, double pas);
// Crosses at multiples of the step inside the rectangle, both edges included. Saturates at the
// largest int64 instead of wrapping, so a rectangle far too large never passes a cap.
std::int64_t NumarCruci(const Map::Bbox& dreptunghi, double pas);
// The whole-metre rectangle around the boxes whose four values are finite.
std::optional<Map::Bbox> Cadru(const std::vector<Map::Bbox>& dreptunghiuri);
// The smallest standard step that leaves at least `cm` centimetres on the sheet.
double PasMinimDupaScara(double scara, double cm);
double PasDupaScara(double scara, double pasExplicit, double cm);
// The step, or the first larger user step that keeps the grid within the cross cap.
double PasPermis(const Map::Bbox& dreptunghi, double pas);
// Labels fall on crosses, are never denser than the scale's automatic crosses and stay within
// the label cap.
double PasEtichete(const Map::Bbox& dreptunghi, double pasCruci, double scara);
// The scale whose automatic step keeps the grid within the cross cap.
double ScaraPentruPlan(const Map::Bbox& dreptunghi, double scara);
// Checks the optional "step_m" argument: absent or null (no step), 0 (the step follows the
// scale) or one of the user steps. Otherwise false, with the message for the user.
bool PasDinArgumente(const nlohmann::json& argumente, std::optional<double>* pas, std::string* mesaj);

// The 2D script and the parameter script of the grid library part: ASCII, "\n" line ends.
std::string ScriptulObiectului();
std::string ScriptulValorilor();

}  // namespace QV::Core::Caroiaj

#pragma once
// Sizing of the GIS service's terrain and orthophoto requests from the frame the user drew, and
// the verdict on an orthophoto's coverage. Pure functions.
//
// A box text holds four numbers x0, y0, x1, y1 (Stereo 70 metres, corners in either order)
// separated by any run of commas and blanks; text after the fourth is ignored. A box text is
// unparsable when any of the four cannot be read. A negative margin counts as 0 everywhere.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace QV::Core::GisApi {

struct PlanTeren {
    std::string caseta;  // the box text to ask for
    std::int32_t marja = 0;
    std::int32_t pas = 0;
    friend bool operator==(const PlanTeren&, const PlanTeren&) = default;
};

// Coverage verdicts.
inline constexpr int kAcceptaOrtofoto = 0;
inline constexpr int kCereDinNou = 1;
inline constexpr int kRenunta = 2;

// Area with the margin all round, km²; 0 when unparsable.
double SuprafataKm2(std::string_view caseta, std::int32_t marja);
// The finest of 0.2, 0.25, 0.5, 1 m per pixel within 16,000,000 pixels; 1 when none fits, 0.2 when unparsable.
double PasOrtofoto(std::string_view caseta, std::int32_t marja);
// For a preview drawn `latimePixeli` wide: no finer than the drawing shows.
double PasPrivireOrtofoto(std::string_view caseta, double latimePixeli);
// The finest of 1, 2, 5 m within 40,000 grid nodes; 5 when none fits, 1 when unparsable.
std::int32_t PasTeren(std::string_view caseta, std::int32_t marja);
// The coarsest of 1, 2, 5 m that still gives 60 steps along the longer side; 1 otherwise.
std::int32_t PasUmbrire(std::string_view caseta);
// The box scaled about its centre to `limitaKm2` when larger, cut inward to whole metres.
std::string CasetaRedusa(double minX, double minY, double maxX, double maxY, double limitaKm2);
// The text unchanged unless its box is larger than the limit (then `CasetaRedusa`).
std::string CasetaInLimita(std::string_view caseta, double limitaKm2);
// The largest margin up to `marja` that keeps the area within the limit; a frame within 1 % over
// the limit is shrunk to it; none when larger.
std::optional<PlanTeren> PlanificaTeren(std::string_view caseta, std::int32_t marja, double limitaKm2);
// The refusal of a frame too large for terrain; empty when it can be planned (or is unparsable).
std::string TextLimitaTeren(std::string_view caseta, double limitaKm2);
// `procent` < 0: the service gave none.
int VerdictOrtofoto(double procent, std::string_view loturiNecitite, bool ultimaIncercare);
// The number at the start of a header value ("12,5%" is 12.5); -1 when there is none.
double NumarDinAntet(std::string_view valoare);

}  // namespace QV::Core::GisApi

#pragma once
// The vehicle-route objects in the host: the route library parts, writing a route's data into a
// part's parameter list, the obstacle faces for the height checks and the drawing counts.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "acbridge/common/IAcHost.hpp"
#include "route/DefinitiiObiect.hpp"
#include "route/Suprafete.hpp"

namespace QV::Host {
class Host;
struct LibParam;
}  // namespace QV::Host

namespace QV::AcBridge {

struct IAcHost::FeteDeSus {
    Traseu::Suprafete suprafete;   // faces that look up
    Traseu::Suprafete tavane;      // faces that look down
    double cotaNivel = 0;          // the current story's level
    std::int32_t ignorate = 0;     // GUIDs that gave no face
};

// The stored name of each kind's library part. Fixed: not the (language-dependent) object name.
inline constexpr std::string_view kNumePiesaTraseu0 = "Quorvia Traseu vehicul";
inline constexpr std::string_view kNumePiesaTraseu1 = "Vinzo Vehicle path";
inline constexpr std::string_view kStratulTraseelor = "QV trasee vehicule";

std::string_view NumePiesaTraseu(int kind);

// (library part index, kind) of the route parts the libraries hold, kind 0 first.
std::vector<std::pair<std::int32_t, int>> PieseleTraseului(Host::Host& host);
// Writes the kind's part (built-in scripts where a text is empty); a host code, 0 on success.
std::int32_t AsiguraPiesaTraseu(Host::Host& host, int kind, std::string_view script2D, std::string_view script3D);
Host::LibParam ParametruDinDefinitie(const Traseu::DefinitieParametru& definitie, int kind);
// Writes the object data into a parameter list; answers how many parameters it wrote.
std::int32_t ScrieParametriiTraseului(Host::Host& host, std::vector<Host::LibParam>& params,
                                      const IAcHost::TraseuObiect& data, int kind);
std::int32_t RanduriTablou(const IAcHost::TraseuObiect::Tabel& tabel);
std::int32_t PrimaHasuraPlina(Host::Host& host);
std::int32_t PrimulTipDeLinie(Host::Host& host, bool maiMulteElemente = false);
std::int32_t CreionulApropiat(Host::Host& host, double rosu, double verde, double albastru, double grosime);

// The obstacle word of a host element type; empty for an element that is no obstacle.
std::string_view TipulObstacolului(std::int16_t tipElement);
// Counts an element's plan drawing primitives into process-wide counters; the host's code.
std::int32_t NumaraForme(Host::Host& host, const AcGuid& guid);
// "poly=… line=… arc=… text=… alt=…" of the last count.
std::string RezumatForme();
std::int32_t VarfuriUltimeiNumarari();
std::int32_t TexteUltimeiNumarari();
// Adds the upward and downward faces of one element; answers how many it added.
std::int32_t FeteElementului(Host::Host& host, const AcGuid& guid, std::uint64_t index,
                             std::vector<Traseu::Triunghi>& sus, std::vector<Traseu::Triunghi>& jos);

}  // namespace QV::AcBridge

#pragma once
// Which official symbology row draws a network, road or supplementary-regulation feature: those
// layers carry a subtype or code, a stage (existing or proposed) and sometimes a detail (a voltage,
// a monument group, the protected network) instead of a key. Also the pen and style of the two
// intravilan limit layers. Pure logic over constant tables.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/AttributeMap.hpp"
#include "zoning/CoduriZone.hpp"
#include "zoning/Simbologie.hpp"

namespace QV::Simbologie {

// One recognised value of a layer's subtype or code attribute.
struct SubtipRetea {
    std::string_view strat;
    std::string_view coloana;    // the attribute holding the value
    std::string_view vocabular;  // the rule-pack vocabulary listing the attribute's values
    std::string_view valoare;
    std::int32_t fel = 0;        // 1 drawn by a symbology row, 2 the order gives no representation
    std::string_view cheie;      // kind 1 only
    std::string_view motiv;      // kind 2 only: why the feature keeps its layer's pen
    std::string_view coloanaDetaliu;
    std::uint64_t primulDetaliu = 0;
    std::uint64_t numarDetalii = 0;
};

// Every token of `text` must occur in the feature's detail attribute.
struct DetaliuSubtip {
    std::string_view text;
    std::string_view cheie;
};

struct RezultatSubtip {
    std::int32_t fel = 0;         // 0 nothing matched, 1 a row was chosen, 2 no representation
    const Rand* rand = nullptr;   // also null when a kind-1 key names no row
    bool propus = false;
    std::string_view subtip;      // the matched value
    std::string_view motiv;
};

// ASCII lowered, Romanian letters without diacritics (both comma and cedilla forms), every other
// non-ASCII character dropped, outer white space trimmed: user-typed vocabulary compares equal.
std::string CheieNormalizata(std::string_view text);
// Runs of letters or of digits of the normalised text: "LEA 400kV" is lea, 400, kv.
std::vector<std::string> SubtipuriRetea(std::string_view text);
bool PotrivireSubtip(const DetaliuSubtip& detaliu, const std::vector<std::string>& tokeni);
bool EsteStratCuSubtip(std::string_view strat);
std::span<const SubtipRetea> TabelSubtipuri();

// Attributes are looked up exactly first, then ignoring ASCII case; only text values count.
RezultatSubtip RandPentruObiect(std::string_view strat, const Core::Model::AttributeMap& atribute);
// The proposed style or pen when the feature is proposed and the row has one.
std::string_view NumeRezultat(const RezultatSubtip& rezultat);
std::int32_t CreionRezultat(const RezultatSubtip& rezultat);
// Only hatched areas get a fill of their own, named after the row's official name.
std::optional<Zonare::Umplere> UmplereDinStrat(std::string_view strat, const Core::Model::AttributeMap& atribute);
std::int32_t CreionLimitaIntravilan(std::string_view strat, const Core::Model::AttributeMap& atribute);
std::string_view NumeLimitaIntravilan(std::string_view strat, const Core::Model::AttributeMap& atribute);

}  // namespace QV::Simbologie

#pragma once
// The official zone vocabulary of the deliverable standard: functional zone codes ZF01 to ZF18 and
// their names, and the readings that turn a local reference-unit code or a free zone name into
// one of them. Pure functions over constant tables; none of them reports an error.

#include <optional>
#include <string>
#include <string_view>

#include "core/AttributeMap.hpp"
#include "zoning/Simbologie.hpp"

namespace QV::Zonare {

struct ZonaOficiala {
    std::string cod;        // the ZF code
    std::string denumire;   // its official name
    std::string categorie;  // a short label
    friend bool operator==(const ZonaOficiala&, const ZonaOficiala&) = default;
};

// The official fill of a zone: the name the element store gives the zone category it creates,
// and its colour.
struct Umplere {
    std::string nume;
    Simbologie::Rgb culoare;
    friend bool operator==(const Umplere&, const Umplere&) = default;
};

// "ZF" + two digits or "ZRS" + two digits, byte for byte; whether a table knows it is not asked.
bool EsteCodOficial(std::string_view text);
std::optional<std::string_view> DenumireOficialaZf(std::string_view codZf);
// Longest reference-unit prefix first, on the upper-cased text ("ISa" is ZF09, "Ia" ZF12).
std::optional<ZonaOficiala> DupaPrefixUtr(std::string_view codUtr);
// By ZF code only; codes no prefix names get their official name as category.
std::optional<ZonaOficiala> DinCodSauDenumire(std::string_view codZf);
// A local code such as "L1a", "ZCP_M2" or "ULi3"; official codes are never reinterpreted.
std::optional<ZonaOficiala> CodZfDinCodUtr(std::string_view codLocal);
// The first keyword of the fixed list found in the ASCII-lowered name.
std::optional<ZonaOficiala> CodZfDinCuvinte(std::string_view denumire);
// The code itself when official and drawn, else read from the local code, else from the name.
std::optional<std::string> RezolvaCodZf(std::string_view cod, std::string_view denumire);
// Only zones drawn as a solid fill have one: an outline or bands give nothing.
std::optional<Umplere> UmplereOficiala(std::string_view cod,
                                       std::optional<std::string_view> denumire = std::nullopt);
std::optional<Simbologie::Rgb> CuloareOficiala(std::string_view cod,
                                               std::optional<std::string_view> denumire = std::nullopt);
// The first non-empty text of "Tip_SZF", "Denumire", "Tip_ZF".
std::optional<std::string> DenumireDinAtribute(const Core::Model::AttributeMap& atribute);

}  // namespace QV::Zonare

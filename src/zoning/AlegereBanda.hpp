#pragma once
// The wording of the advice given when zone coverage is repaired: which of two overlapping zones
// keeps their common part, and which zone should take a strip that belongs to none.

#include <cstdint>
#include <string>

namespace QV::Zone {

struct CandidatBanda {
    std::string nume;              // shown to the user
    std::string codZf;
    std::string ultimaModificare;  // byte order is time order
};

struct AlegereBanda {
    std::int32_t ales = 0;   // 1 the first candidate, 2 the second, 0 neither
    std::int32_t motiv = 2;  // 0 the road's edge stays, 1 the candidate was not touched, 2 none
    std::string text;
};

std::string TextBandaDrum(const CandidatBanda& candidat, std::int32_t motiv);
AlegereBanda OptiuneBanda(std::int32_t ales, std::int32_t motiv, const CandidatBanda& candidat);
// A road zone (ZF06) keeps its edge; otherwise the zone changed longer ago; otherwise no advice.
AlegereBanda TextAlegeBanda(const CandidatBanda& a, const CandidatBanda& b);

}  // namespace QV::Zone

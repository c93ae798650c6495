#include "zoning/AlegereBanda.hpp"

namespace QV::Zone {

std::string TextBandaDrum(const CandidatBanda& candidat, std::int32_t motiv) {
    if (motiv == 0) return "Recomand " + candidat.nume + ": marginea drumului nu se mută.";
    if (motiv == 1) return "Recomand " + candidat.nume + ": n-ai atins-o.";
    return "Alege tu.";
}

AlegereBanda OptiuneBanda(std::int32_t ales, std::int32_t motiv, const CandidatBanda& candidat) {
    return AlegereBanda{ales, motiv, TextBandaDrum(candidat, motiv)};
}

AlegereBanda TextAlegeBanda(const CandidatBanda& a, const CandidatBanda& b) {
    const bool drumA = a.codZf == "ZF06";
    const bool drumB = b.codZf == "ZF06";
    if (drumA != drumB) return drumA ? OptiuneBanda(1, 0, a) : OptiuneBanda(2, 0, b);
    if (!a.ultimaModificare.empty() && !b.ultimaModificare.empty() && a.ultimaModificare != b.ultimaModificare)
        return a.ultimaModificare < b.ultimaModificare ? OptiuneBanda(1, 1, a) : OptiuneBanda(2, 1, b);
    return AlegereBanda{0, 2, "Alege tu."};
}

}  // namespace QV::Zone

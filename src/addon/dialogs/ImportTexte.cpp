#include "addon/dialogs/ImportTexte.hpp"

#include <algorithm>

#include "addon/dialogs/TexteComune.hpp"
#include "core/Limba.hpp"

namespace QV::AcBridge {

bool EsteDxf(std::string_view cale) {
    if (cale.size() < 4) return false;
    std::string coada(cale.substr(cale.size() - 4));
    for (char& c : coada)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return coada == ".dxf";
}

std::string NumarInLimba(std::int64_t n) {
    if (Limba::Curenta() == Limba::kEngleza) return Limba::Numar(static_cast<double>(n), 0);
    return std::to_string(n);
}

std::string TextObiecte(std::int64_t n) {
    if (Limba::Curenta() == Limba::kEngleza) return NumarInLimba(n) + (n == 1 ? " object" : " objects");
    if (n == 1) return "1 obiect";
    return std::to_string(n) + (n >= 20 ? " de obiecte" : " obiecte");
}

std::string RandStrat(const StratInventar& strat, bool dxf) {
    std::string out = strat.name + "  ·  ";
    if (strat.aspatial) {
        out += TextBilingv("", {"tabel, fără geometrie", "table, no geometry"});
    } else {
        out += TextObiecte(strat.featureCount);
        if (!strat.geometryTypeName.empty()) out += " (" + strat.geometryTypeName + ")";
    }
    out += "  →  ";
    if (dxf)
        out += TextBilingv("", {"context (parcele, pe poziția lor)", "context (parcels, in their position)"});
    else if (!strat.targetLayer.empty())
        out += strat.targetLayer;
    else
        out += TextBilingv("", {"nu se importă", "not imported"});
    return out;
}

std::string RezumatStraturi(const std::vector<StratInventar>& straturi, bool dxf) {
    const Bilingv kNimicDeAdus{"Fișierul nu are niciun strat pe care să-l putem aduce.", "The file has no layer we can bring in."};
    const Bilingv kGata{"Gata de adus.", "Ready to bring in."};
    if (straturi.empty()) return TextBilingv("", kNimicDeAdus);
    if (dxf) return TextBilingv("", kGata);
    const auto k = static_cast<std::int64_t>(
        std::count_if(straturi.begin(), straturi.end(), [](const StratInventar& s) { return s.targetLayer.empty(); }));
    if (k == 0) return TextBilingv("", kGata);
    if (k == static_cast<std::int64_t>(straturi.size())) return TextBilingv("", kNimicDeAdus);
    if (Limba::Curenta() == Limba::kEngleza)
        return "Ready to bring in. " + NumarInLimba(k) +
               (k == 1 ? " layer has nowhere to go and is not imported." : " layers have nowhere to go and are not imported.");
    return "Gata de adus. " + NumarInLimba(k) +
           (k == 1 ? " strat nu are unde intra și nu se importă." : " straturi nu au unde intra și nu se importă.");
}

}  // namespace QV::AcBridge

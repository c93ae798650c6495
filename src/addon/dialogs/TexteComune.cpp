#include "addon/dialogs/TexteComune.hpp"

#include <array>

#include <nlohmann/json.hpp>

#include "acbridge/common/CitesteData.hpp"
#include "core/Limba.hpp"
#include "core/NumberText.hpp"

namespace QV::AcBridge {

std::string TextBilingv(std::string_view prefix, const Bilingv& text) {
    std::string out(prefix);
    const char* ales = Limba::Curenta() == Limba::kEngleza ? text.en : text.ro;
    if (ales != nullptr) out += ales;
    return out;
}

nlohmann::json EroareJson(std::string_view code, std::string_view message) {
    return {{"ok", false}, {"error", {{"code", std::string(code)}, {"message", std::string(message)}}}};
}

std::string TaieSpatiile(std::string_view text) {
    constexpr std::string_view kAlbe = " \t\r\n";
    const auto inceput = text.find_first_not_of(kAlbe);
    if (inceput == std::string_view::npos) return {};
    const auto sfarsit = text.find_last_not_of(kAlbe);
    return std::string(text.substr(inceput, sfarsit - inceput + 1));
}

bool EsteStratRegulament(std::string_view strat) {
    return strat == "RegulamentLocalUrbanism" || strat == "RegulamentLocalUrbanismDetaliat";
}

PerecheSubstantiv EticheteStrat(std::string_view strat) {
    struct Rand {
        std::string_view strat;
        PerecheSubstantiv substantiv;
    };
    static constexpr std::array<Rand, 11> kRanduri{{
        {"ZFExistenta", {"zonă", "zone"}},
        {"ZFPropusa", {"zonă", "zone"}},
        {"ZonaReglementareSuplimentara", {"zonă de reguli suplimentare", "zone de reguli suplimentare"}},
        {"LimitaIntravilanPropusa", {"limită de intravilan", "limite de intravilan"}},
        {"LimitaIntravilanExistenta", {"limită de intravilan", "limite de intravilan"}},
        {"RegulamentLocalUrbanism", {"rând de regulament", "rânduri de regulament"}},
        {"RegulamentLocalUrbanismDetaliat", {"rând de regulament", "rânduri de regulament"}},
        {"CaiComunicatie", {"cale de comunicație", "căi de comunicație"}},
        {"ReteleTehnicoEdilitare", {"rețea tehnico-edilitară", "rețele tehnico-edilitare"}},
        {"ReglementariUrbanisticePunct", {"punct de reglementare", "puncte de reglementare"}},
        {"PlanSpatial", {"contur de plan", "contururi de plan"}},
    }};
    for (const auto& rand : kRanduri)
        if (rand.strat == strat) return rand.substantiv;
    return {"element", "elemente"};
}

std::string CuNumar(std::uint64_t n, const PerecheSubstantiv& substantiv) {
    return CuNumar(n, substantiv.singular, substantiv.plural);
}

std::string CitesteDataAprobarii(std::string_view stocata) {
    if (stocata.size() != 10 || stocata[4] != '-') return {};
    const auto data = CitesteData(stocata);
    if (!data) return {};
    // The normalised form is "YYYY-MM-DD".
    const std::string& d = *data;
    return d.substr(8, 2) + "." + d.substr(5, 2) + "." + d.substr(0, 4);
}

}  // namespace QV::AcBridge

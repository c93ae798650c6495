#include "addon/dialogs/CoduriFaraRand.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "acbridge/common/StraturiZone.hpp"

namespace QV::AcBridge {

namespace {

// The normalised, non-empty "cod" texts of the array under `nivel`.
std::vector<std::string> coduriDinLista(const nlohmann::json& randuri, const char* nivel) {
    std::vector<std::string> out;
    if (!randuri.is_object()) return out;
    const auto it = randuri.find(nivel);
    if (it == randuri.end() || !it->is_array()) return out;
    for (const auto& rand : *it) {
        std::string cod = NormalizeazaCodul(TextDinJson(rand, "cod"));
        if (!cod.empty()) out.push_back(std::move(cod));
    }
    return out;
}

bool areCodul(const std::vector<std::string>& coduri, const std::string& cod) {
    return std::find(coduri.begin(), coduri.end(), cod) != coduri.end();
}

}  // namespace

std::string NormalizeazaCodul(std::string_view cod) {
    const auto inceput = cod.find_first_not_of(" \t");
    if (inceput == std::string_view::npos) return {};
    std::string out(cod.substr(inceput, cod.find_last_not_of(" \t") - inceput + 1));
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::vector<CodFaraRand> CoduriFaraRand(const nlohmann::json& randuri, const nlohmann::json& colectie) {
    std::vector<CodFaraRand> out;
    if (!colectie.is_object()) return out;
    const auto features = colectie.find("features");
    if (features == colectie.end() || !features->is_array()) return out;
    const std::vector<std::string> rlu = coduriDinLista(randuri, "rlu");
    const std::vector<std::string> rlud = coduriDinLista(randuri, "rlud");
    std::vector<std::string> raportate[2];
    for (const auto& feature : *features) {
        if (!feature.is_object()) continue;
        const auto props = feature.find("properties");
        if (props == feature.end() || !props->is_object()) continue;
        const std::string strat = TextDinJson(*props, "layer");
        for (const StratZona& rand : StraturiZone()) {
            if (rand.strat != strat) continue;
            const std::string brut = TextDinJson(*props, rand.coloanaCod);
            const std::string cod = NormalizeazaCodul(brut);
            auto& deja = raportate[rand.detaliat ? 1 : 0];
            if (cod.empty() || areCodul(rand.detaliat ? rlud : rlu, cod) || areCodul(deja, cod)) continue;
            deja.push_back(cod);
            out.push_back({brut, rand.detaliat, TextDinJson(*props, rand.coloanaTip), std::string(rand.felZona),
                           TextDinJson(*props, "featureUuid")});
        }
    }
    return out;
}

}  // namespace QV::AcBridge

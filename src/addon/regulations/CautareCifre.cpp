#include "addon/regulations/CautareCifre.hpp"

#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

#include "acbridge/pane/EndpointPane.hpp"
#include "addon/dialogs/RaspunsuriComune.hpp"

namespace QV::AcBridge {

namespace {

using nlohmann::json;

// The figures are stored with a tiny error either way; a whole number just below stays whole.
constexpr double kPragIntreg = 0.000000001;

std::int64_t intregCifre(double v) { return static_cast<std::int64_t>(std::floor(v + kPragIntreg)); }

}  // namespace

void RezultatScriere::Noteaza(const std::string& cod, const json& raspuns) {
    if (RaspunsulEBun(raspuns)) {
        ++scrise;
        return;
    }
    esecuri.push_back({cod, MesajulErorii(raspuns), SubiectulErorii(raspuns)});
}

std::map<std::string, CifreUtr> CautareCifre::UtrPentruZone(const EndpointPane& pane,
                                                            const std::vector<CodFaraRand>& coduri) {
    std::map<std::string, CifreUtr> out;
    std::set<std::string> intrebate;
    for (const CodFaraRand& c : coduri) {
        if (c.featureUuid.empty() || c.tip.empty() || !intrebate.insert(c.featureUuid).second) continue;
        const json r = pane.call("utrPentruZona", json{{"featureUuid", c.featureUuid}});
        if (!RaspunsulEBun(r)) continue;
        if (std::optional<CifreUtr> utr = CitesteUtr(r.at("data"))) out.emplace(c.featureUuid, std::move(*utr));
    }
    return out;
}

json CautareCifre::AtributeleRandului(const CodFaraRand& cod, std::optional<double> pot, std::optional<double> cut,
                                      std::optional<double> inaltime) {
    json a = json::object();
    if (cod.tip.empty()) return a;
    a["Tip_zona"] = cod.tipZona;
    a[cod.detaliat ? "Tip_SZF_ZRS_D" : "Tip_ZF_ZRS"] = cod.tip;
    a[cod.detaliat ? "Desc_SZF_ZRS_D" : "Desc_ZF_ZRS"] = cod.tip;
    if (pot) a["POT"] = intregCifre(*pot);
    if (cut) a["CUT"] = *cut;
    if (cod.detaliat && inaltime) a["Clad_Hmax"] = intregCifre(*inaltime);
    return a;
}

RezultatScriere CautareCifre::ScrieInRegulament(const EndpointPane& pane, const std::vector<CodFaraRand>& coduri,
                                                const std::map<std::string, CifreUtr>& cifre) {
    RezultatScriere r;
    for (const CodFaraRand& c : coduri) {
        std::optional<double> pot, cut, inaltime;
        if (!c.featureUuid.empty()) {
            if (auto it = cifre.find(c.featureUuid); it != cifre.end()) {
                pot = it->second.pot;
                cut = it->second.cut;
                inaltime = it->second.hMax;
            }
        }
        json atribute = AtributeleRandului(c, pot, cut, inaltime);
        if (atribute.empty()) {
            ++r.sarite;
            r.coduriSarite.push_back(c.cod);
            continue;
        }
        if (!pot || !cut) ++r.faraCifre;
        r.Noteaza(c.cod, pane.call("createRegulationRow",
                                   json{{"cod", c.cod}, {"detailed", c.detaliat}, {"attrs", std::move(atribute)}}));
    }
    return r;
}

}  // namespace QV::AcBridge

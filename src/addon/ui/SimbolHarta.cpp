#include "addon/ui/SimbolHarta.hpp"

#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "core/AttributeMap.hpp"
#include "zoning/AtributeZonare.hpp"
#include "zoning/CoduriZone.hpp"
#include "zoning/HasuriSiLinii.hpp"
#include "zoning/PotrivireSimbologie.hpp"
#include "zoning/Simbologie.hpp"

namespace QV::Addon::Ui {

using nlohmann::json;

namespace {

std::string textSimbolHarta(const Core::Model::AttributeMap& atribute, std::string_view nume) {
    const Core::Model::AttributeValue* v = atribute.find(nume);
    const std::string* text = v ? std::get_if<std::string>(v) : nullptr;
    return text ? *text : std::string();
}

json culoareSauNull(const Simbologie::Rgb& c, bool are) {
    if (!are) return nullptr;
    return CuloareHex(c.r, c.g, c.b);
}

json culoareCreionSimbol(std::int32_t creion) {
    if (creion <= 0) return nullptr;
    for (const Simbologie::Creion& c : Simbologie::TabelCreioane().intrari)
        if (c.numar == creion) return CuloareHex(c.culoare.r, c.culoare.g, c.culoare.b);
    return nullptr;
}

json liniuteSimbol(std::string_view stil) {
    json out = json::array();
    if (auto tip = Simbologie::TipLinieDinStil(stil); tip && tip->fel == 1)
        for (const Simbologie::Liniuta& l : tip->liniute) out.push_back(json::array({l.lungime, l.pauza}));
    return out;
}

json simbolDinRand(const Simbologie::Rand& rand, std::string_view stil, std::int32_t creion) {
    json s = json::object();
    s["cheie"] = std::string(rand.cheie);
    s["denumire"] = std::string(rand.denumire);
    s["stil"] = std::string(stil);
    s["culoare"] = culoareSauNull(rand.culoare, rand.areCuloare);
    s["creion"] = creion;
    s["culoareCreion"] = culoareCreionSimbol(creion);
    s["liniute"] = liniuteSimbol(stil);
    return s;
}

// A zone is drawn by the row of its ZF code, read from the code column and, for a local code
// kept as the subzone code, from that; the housing variant comes from its name.
const Simbologie::Rand* randZonaHarta(const Core::Model::AttributeMap& atribute) {
    const std::optional<std::string> nume = Zonare::DenumireDinAtribute(atribute);
    const std::string_view numeVedere = nume ? std::string_view(*nume) : std::string_view();
    for (std::string_view coloana : {"Cod_ZF", "Cod_SZF", "zone:roomNoStr"}) {
        const std::string cod = textSimbolHarta(atribute, coloana);
        if (cod.empty()) continue;
        if (auto codZf = Zonare::RezolvaCodZf(cod, numeVedere))
            if (const Simbologie::Rand* r = Simbologie::Cauta(*codZf, numeVedere)) return r;
    }
    return nullptr;
}

}  // namespace

std::string CuloareHex(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "#";
    for (std::uint8_t c : {r, g, b}) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

json SimbolHarta(std::string_view strat, const Core::Model::AttributeMap& atribute) {
    if (Zonare::ColoanaCod(strat) == "Cod_ZF") {
        const Simbologie::Rand* r = randZonaHarta(atribute);
        if (!r) return nullptr;
        return simbolDinRand(*r, r->stil, r->creion);
    }
    if (Simbologie::EsteStratCuSubtip(strat)) {
        const Simbologie::RezultatSubtip r = Simbologie::RandPentruObiect(strat, atribute);
        if (r.fel != 1 || !r.rand) return nullptr;
        return simbolDinRand(*r.rand, Simbologie::NumeRezultat(r), Simbologie::CreionRezultat(r));
    }
    // The intravilan limits: the row of their official pen and line style (the pen alone is
    // shared with the central zone's outline).
    const std::int32_t creion = Simbologie::CreionLimitaIntravilan(strat, atribute);
    const std::string_view stil = Simbologie::NumeLimitaIntravilan(strat, atribute);
    if (creion <= 0 || stil.empty()) return nullptr;
    for (const Simbologie::Rand& r : Simbologie::Tabel())
        if (r.creion == creion && r.stil == stil) return simbolDinRand(r, stil, creion);
    return nullptr;
}

}  // namespace QV::Addon::Ui

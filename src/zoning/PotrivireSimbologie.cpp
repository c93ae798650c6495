#include "zoning/PotrivireSimbologie.hpp"

#include <variant>

#include "zoning/HasuriSiLinii.hpp"
#include "zoning/detail/TabelSubtipuri.hpp"

namespace QV::Simbologie {
namespace {

constexpr std::string_view kLimitaExistenta = "LimitaIntravilanExistenta";
constexpr std::string_view kLimitaPropusa = "LimitaIntravilanPropusa";
constexpr std::string_view kCheieLimitaExistenta = "limite/limita-teritoriului-intravilan-existent";
constexpr std::string_view kCheieLimitaPropusa = "limite/limita-teritoriului-intravilan-propus";

// The stage column of a layer; empty for a layer that has none or is not a subtype layer.
std::string_view coloanaStadiu(std::string_view strat) {
    if (strat == "ReteleTehnicoEdilitare") return "Stadiu_RTE";
    if (strat == "CaiComunicatie") return "Stadiu_CCom";
    return {};
}

const std::string* textAtribut(const Core::Model::AttributeMap& atribute, std::string_view nume) {
    const Core::Model::AttributeValue* v = atribute.findIgnoringCase(nume);
    return v ? std::get_if<std::string>(v) : nullptr;
}

// The ASCII letter a Romanian two-byte letter folds to, or 0.
char literaRomaneasca(unsigned char a, unsigned char b) {
    if (a == 0xC4 && (b == 0x82 || b == 0x83)) return 'a';                // Ă ă
    if (a == 0xC3 && (b == 0x82 || b == 0xA2)) return 'a';                // Â â
    if (a == 0xC3 && (b == 0x8E || b == 0xAE)) return 'i';                // Î î
    if (a == 0xC8 && (b == 0x98 || b == 0x99)) return 's';                // Ș ș
    if (a == 0xC5 && (b == 0x9E || b == 0x9F)) return 's';                // Ş ş
    if (a == 0xC8 && (b == 0x9A || b == 0x9B)) return 't';                // Ț ț
    if (a == 0xC5 && (b == 0xA2 || b == 0xA3)) return 't';                // Ţ ţ
    return 0;
}

bool esteContinuare(unsigned char c) { return (c & 0xC0) == 0x80; }

enum class Clasa { Alta, Litera, Cifra };

Clasa clasa(char c) {
    if (c >= 'a' && c <= 'z') return Clasa::Litera;
    if (c >= '0' && c <= '9') return Clasa::Cifra;
    return Clasa::Alta;
}

}  // namespace

std::string CheieNormalizata(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            s.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c));
            ++i;
            continue;
        }
        if (i + 1 < text.size()) {
            if (const char l = literaRomaneasca(c, static_cast<unsigned char>(text[i + 1]))) {
                s.push_back(l);
                i += 2;
                continue;
            }
        }
        // Any other character goes whole: its lead byte and the continuation bytes it announces
        // (fewer when the text is cut short); a stray continuation byte goes alone.
        std::size_t lungime = 1;
        if (c >= 0xC0 && c < 0xE0) lungime = 2;
        else if (c >= 0xE0 && c < 0xF0) lungime = 3;
        else if (c >= 0xF0 && c < 0xF8) lungime = 4;
        ++i;
        for (std::size_t k = 1; k < lungime && i < text.size() && esteContinuare(static_cast<unsigned char>(text[i])); ++k)
            ++i;
    }
    constexpr std::string_view kAlbe = " \t\n\r";
    const std::size_t a = s.find_first_not_of(kAlbe);
    if (a == std::string::npos) return {};
    const std::size_t b = s.find_last_not_of(kAlbe);
    return s.substr(a, b - a + 1);
}

std::vector<std::string> SubtipuriRetea(std::string_view text) {
    const std::string n = CheieNormalizata(text);
    std::vector<std::string> tokeni;
    std::string curent;
    Clasa clasaCurenta = Clasa::Alta;
    for (char c : n) {
        const Clasa k = clasa(c);
        if (k != clasaCurenta && !curent.empty()) {
            tokeni.push_back(std::move(curent));
            curent.clear();
        }
        if (k != Clasa::Alta) curent.push_back(c);
        clasaCurenta = k;
    }
    if (!curent.empty()) tokeni.push_back(std::move(curent));
    return tokeni;
}

bool PotrivireSubtip(const DetaliuSubtip& detaliu, const std::vector<std::string>& tokeni) {
    for (const std::string& cerut : SubtipuriRetea(detaliu.text)) {
        bool gasit = false;
        for (const std::string& t : tokeni)
            if (t == cerut) {
                gasit = true;
                break;
            }
        if (!gasit) return false;
    }
    return true;
}

bool EsteStratCuSubtip(std::string_view strat) {
    return strat == "ReteleTehnicoEdilitare" || strat == "CaiComunicatie" ||
           strat == "ZonaReglementareSuplimentara";
}

RezultatSubtip RandPentruObiect(std::string_view strat, const Core::Model::AttributeMap& atribute) {
    RezultatSubtip r;
    if (const std::string_view coloana = coloanaStadiu(strat); !coloana.empty())
        if (const std::string* stadiu = textAtribut(atribute, coloana))
            r.propus = CheieNormalizata(*stadiu) == "propus";

    const std::span<const DetaliuSubtip> detalii = detail::DetaliiSubtip();
    for (const SubtipRetea& rand : TabelSubtipuri()) {
        if (rand.strat != strat) continue;
        const std::string* valoare = textAtribut(atribute, rand.coloana);
        if (!valoare || valoare->empty()) continue;
        if (CheieNormalizata(*valoare) != CheieNormalizata(rand.valoare)) continue;

        r.subtip = rand.valoare;
        if (rand.numarDetalii > 0) {
            const std::string* detaliu = textAtribut(atribute, rand.coloanaDetaliu);
            const std::vector<std::string> tokeni = SubtipuriRetea(detaliu ? std::string_view(*detaliu) : "");
            for (std::uint64_t d = rand.primulDetaliu;
                 d < rand.primulDetaliu + rand.numarDetalii && d < detalii.size(); ++d) {
                if (PotrivireSubtip(detalii[d], tokeni)) {
                    r.fel = 1;
                    r.rand = CautaDupaCheie(detalii[d].cheie);
                    return r;
                }
            }
        }
        r.fel = rand.fel;
        if (rand.fel == 1) r.rand = CautaDupaCheie(rand.cheie);
        r.motiv = rand.motiv;
        return r;
    }
    return r;
}

std::string_view NumeRezultat(const RezultatSubtip& r) {
    if (r.fel != 1 || !r.rand) return {};
    if (r.propus && !r.rand->stilPropus.empty()) return r.rand->stilPropus;
    return r.rand->stil;
}

std::int32_t CreionRezultat(const RezultatSubtip& r) {
    if (r.fel != 1 || !r.rand) return 0;
    if (r.propus && r.rand->creionPropus != 0) return r.rand->creionPropus;
    return r.rand->creion;
}

std::optional<Zonare::Umplere> UmplereDinStrat(std::string_view strat, const Core::Model::AttributeMap& atribute) {
    if (!EsteStratCuSubtip(strat)) return std::nullopt;
    const RezultatSubtip r = RandPentruObiect(strat, atribute);
    if (r.fel != 1 || !r.rand || !r.rand->areCuloare) return std::nullopt;
    if (!HasuraDinStil(NumeRezultat(r))) return std::nullopt;
    return Zonare::Umplere{NumeCuPrefix(r.rand->denumire), r.rand->culoare};
}

std::int32_t CreionLimitaIntravilan(std::string_view strat, const Core::Model::AttributeMap& atribute) {
    if (strat == kLimitaExistenta) return CreionDupaCheie(kCheieLimitaExistenta);
    if (strat == kLimitaPropusa) return CreionDupaCheie(kCheieLimitaPropusa);
    if (EsteStratCuSubtip(strat)) return CreionRezultat(RandPentruObiect(strat, atribute));
    return 0;
}

std::string_view NumeLimitaIntravilan(std::string_view strat, const Core::Model::AttributeMap& atribute) {
    const Rand* limita = nullptr;
    if (strat == kLimitaExistenta) limita = CautaDupaCheie(kCheieLimitaExistenta);
    else if (strat == kLimitaPropusa) limita = CautaDupaCheie(kCheieLimitaPropusa);
    if (limita) return limita->stil;
    if (EsteStratCuSubtip(strat)) return NumeRezultat(RandPentruObiect(strat, atribute));
    return {};
}

}  // namespace QV::Simbologie

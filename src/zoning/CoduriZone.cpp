#include "zoning/CoduriZone.hpp"

#include <array>
#include <variant>

namespace QV::Zonare {
namespace {

struct ZonaZf {
    std::string_view cod;
    std::string_view denumire;
};

// The name of ZF11 really ends in a blank, and keeps it wherever it is used.
constexpr std::array<ZonaZf, 18> kZone{{
    {"ZF01", "Zonă aflată permanent sub ape"},
    {"ZF02", "Fond forestier"},
    {"ZF03", "Terenuri agricole"},
    {"ZF04", "Unități agrozootehnice"},
    {"ZF05", "Echipare tehnico-edilitară"},
    {"ZF06", "Căi de comunicație și transporturi"},
    {"ZF07", "Zonă centrală"},
    {"ZF08", "Zonă mixtă"},
    {"ZF09", "Zonă instituții publice"},
    {"ZF10", "Zonă comerț și servicii"},
    {"ZF11", "Zonă locuințe și funcțiuni complementare "},
    {"ZF12", "Zonă unități industriale și de depozitare"},
    {"ZF13", "Zonă gospodării comunale"},
    {"ZF14", "Zonă spații verzi, sport și agrement"},
    {"ZF15", "Zonă cu destinație specială"},
    {"ZF16", "Zonă exploatare resurse naturale"},
    {"ZF17", "Zonă terenuri neproductive"},
    {"ZF18", "Alte zone definite de specificul teritoriului"},
}};

struct PrefixUtr {
    std::string_view prefix;
    std::string_view codZf;
    std::string_view categorie;
};

// Two-letter prefixes before one-letter ones, so that "IS" wins over "I" and "CC" over "C".
constexpr std::array<PrefixUtr, 17> kPrefixe{{
    {"IS", "ZF09", "Instituții și servicii"},
    {"ID", "ZF12", "Industrie și depozitare"},
    {"CC", "ZF06", "Căi de comunicație"},
    {"CF", "ZF06", "Căi de comunicație"},
    {"GC", "ZF13", "Gospodărie comunală"},
    {"TE", "ZF05", "Tehnico-edilitar"},
    {"DS", "ZF15", "Destinație specială"},
    {"TN", "ZF17", "Terenuri neproductive"},
    {"AZ", "ZF04", "Agrozootehnic"},
    {"PD", "ZF02", "Fond forestier"},
    {"L", "ZF11", "Locuințe"},
    {"M", "ZF08", "Zonă mixtă"},
    {"C", "ZF07", "Zonă centrală"},
    {"I", "ZF12", "Industrie și depozitare"},
    {"A", "ZF03", "Agricol"},
    {"V", "ZF14", "Spații verzi"},
    {"H", "ZF01", "Ape"},
}};

struct CuvantCheie {
    std::string_view cuvant;
    std::string_view codZf;
};

// Tried in order: the first keyword found decides ("locuin" before "verde").
constexpr std::array<CuvantCheie, 28> kCuvinte{{
    {"gospod", "ZF13"},
    {"cimitir", "ZF13"},
    {"locuin", "ZF11"},
    {"locuir", "ZF11"},
    {"mixt", "ZF08"},
    {"institu", "ZF09"},
    {"industrial", "ZF12"},
    {"depozit", "ZF12"},
    {"economice cu caracter ter", "ZF10"},
    {"comer", "ZF10"},
    {"zooteh", "ZF04"},
    {"agro", "ZF04"},
    {"agricol", "ZF03"},
    {"arabil", "ZF03"},
    {"forestier", "ZF02"},
    {"silvic", "ZF02"},
    {"verde", "ZF14"},
    {"verzi", "ZF14"},
    {"parcuri", "ZF14"},
    {"agrement", "ZF14"},
    {"sportiv", "ZF14"},
    {"ecologic", "ZF14"},
    {"feroviar", "ZF06"},
    {"rutier", "ZF06"},
    {"circula", "ZF06"},
    {"edilitar", "ZF05"},
    {"special", "ZF15"},
    {"neproductiv", "ZF17"},
}};

bool esteCifra(char c) { return c >= '0' && c <= '9'; }
bool esteLiteraAscii(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string majuscule(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string minuscule(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

ZonaOficiala dinPrefix(const PrefixUtr& p) {
    return ZonaOficiala{std::string(p.codZf), std::string(DenumireOficialaZf(p.codZf).value_or("")),
                        std::string(p.categorie)};
}

// Steps 1 to 3 of the official fill; the row when the zone has a solid fill.
const Simbologie::Rand* randUmplere(std::string_view cod, std::optional<std::string_view> denumire) {
    const std::string_view nume = denumire.value_or(std::string_view{});
    const std::optional<std::string> codZf = RezolvaCodZf(cod, nume);
    if (!codZf) return nullptr;
    const Simbologie::Rand* r = Simbologie::Cauta(*codZf, nume);
    if (!r || !r->areCuloare || r->stil != "umplere") return nullptr;
    return r;
}

}  // namespace

bool EsteCodOficial(std::string_view t) {
    if (t.size() == 4) return t.starts_with("ZF") && esteCifra(t[2]) && esteCifra(t[3]);
    if (t.size() == 5) return t.starts_with("ZRS") && esteCifra(t[3]) && esteCifra(t[4]);
    return false;
}

std::optional<std::string_view> DenumireOficialaZf(std::string_view codZf) {
    for (const ZonaZf& z : kZone)
        if (z.cod == codZf) return z.denumire;
    return std::nullopt;
}

std::optional<ZonaOficiala> DupaPrefixUtr(std::string_view codUtr) {
    const std::string sus = majuscule(codUtr);
    for (const PrefixUtr& p : kPrefixe)
        if (std::string_view(sus).starts_with(p.prefix)) return dinPrefix(p);
    return std::nullopt;
}

std::optional<ZonaOficiala> DinCodSauDenumire(std::string_view codZf) {
    for (const PrefixUtr& p : kPrefixe)
        if (p.codZf == codZf) return dinPrefix(p);
    if (const auto denumire = DenumireOficialaZf(codZf))
        return ZonaOficiala{std::string(codZf), std::string(*denumire), std::string(*denumire)};
    return std::nullopt;
}

std::optional<ZonaOficiala> CodZfDinCodUtr(std::string_view cod) {
    if (cod.empty() || EsteCodOficial(cod)) return std::nullopt;
    if (cod.size() >= 5 && majuscule(cod.substr(0, 4)) == "ZCP_") cod.remove_prefix(4);
    std::size_t n = 0;
    while (n < cod.size() && esteLiteraAscii(cod[n])) ++n;
    const std::string_view litere = cod.substr(0, n);
    if (litere.empty()) return std::nullopt;
    if (auto z = DupaPrefixUtr(litere)) return z;
    // "U" marks a reference unit in some plans: "ULi3" is the housing unit "Li".
    if ((litere[0] == 'U' || litere[0] == 'u') && litere.size() >= 2)
        return DupaPrefixUtr(litere.substr(1));
    return std::nullopt;
}

std::optional<ZonaOficiala> CodZfDinCuvinte(std::string_view denumire) {
    if (denumire.empty()) return std::nullopt;
    // Bytes of 0x80 and above stay as they are: letters with diacritics keep their case.
    const std::string jos = minuscule(denumire);
    for (const CuvantCheie& k : kCuvinte)
        if (jos.find(k.cuvant) != std::string::npos) return DinCodSauDenumire(k.codZf);
    return std::nullopt;
}

std::optional<std::string> RezolvaCodZf(std::string_view cod, std::string_view denumire) {
    if (EsteCodOficial(cod) && Simbologie::Cauta(cod, {}) != nullptr) return std::string(cod);
    if (auto z = CodZfDinCodUtr(cod)) return std::move(z->cod);
    if (!denumire.empty())
        if (auto z = CodZfDinCuvinte(denumire)) return std::move(z->cod);
    return std::nullopt;
}

std::optional<Umplere> UmplereOficiala(std::string_view cod, std::optional<std::string_view> denumire) {
    const Simbologie::Rand* r = randUmplere(cod, denumire);
    if (!r) return std::nullopt;
    std::string nume(r->cod);
    if (!r->varianta.empty()) {
        nume += ' ';
        nume += r->varianta;
    }
    return Umplere{Simbologie::NumeCuPrefix(nume), r->culoare};
}

std::optional<Simbologie::Rgb> CuloareOficiala(std::string_view cod,
                                               std::optional<std::string_view> denumire) {
    const Simbologie::Rand* r = randUmplere(cod, denumire);
    if (!r) return std::nullopt;
    return r->culoare;
}

std::optional<std::string> DenumireDinAtribute(const Core::Model::AttributeMap& atribute) {
    for (std::string_view nume : {"Tip_SZF", "Denumire", "Tip_ZF"}) {
        const Core::Model::AttributeValue* v = atribute.find(nume);
        if (!v) continue;
        const auto* text = std::get_if<std::string>(v);
        if (text && !text->empty()) return *text;
    }
    return std::nullopt;
}

}  // namespace QV::Zonare

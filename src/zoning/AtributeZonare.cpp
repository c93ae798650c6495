#include "zoning/AtributeZonare.hpp"

#include <array>
#include <cstdio>
#include <set>
#include <variant>

#include "zoning/CoduriZone.hpp"

namespace QV::Zonare {
namespace {

using Core::Model::AttributeMap;
using Core::Model::AttributeValue;

constexpr std::string_view kZfPropusa = "ZFPropusa";
constexpr std::string_view kZfExistenta = "ZFExistenta";
constexpr std::string_view kZrs = "ZonaReglementareSuplimentara";
constexpr std::string_view kRuPunct = "ReglementariUrbanisticePunct";

constexpr std::array<std::string_view, 5> kSecundarePropusa{"Cod_SZF", "Tip_SZF", "HILUCS_N1",
                                                            "Data_aprob", "Data_exp"};
constexpr std::array<std::string_view, 4> kSecundareExistenta{"Cod_SZF", "Tip_SZF", "HILUCS_N1",
                                                              "Data_exp"};
constexpr std::array<std::string_view, 6> kSecundareZrs{"Cod_ZRS_D",         "Tip_ZRS_D",
                                                        "Sursa_ZRS",         "Detalii_sursa_ZRS",
                                                        "Data_aprob",        "Data_exp"};
constexpr std::array<std::string_view, 3> kSecundareRu{"ID_RU", "Tip_RU", "Detaliu_RU"};

bool esteStratZf(std::string_view strat) { return strat == kZfPropusa || strat == kZfExistenta; }

const std::string* text(const AttributeValue* v) { return v ? std::get_if<std::string>(v) : nullptr; }

bool areColoana(std::span<const std::string_view> coloane, std::string_view c) {
    for (std::string_view x : coloane)
        if (x == c) return true;
    return false;
}

bool esteBisect(int an) { return (an % 4 == 0 && an % 100 != 0) || an % 400 == 0; }

// The template's date columns take the text as it is, so a day that does not exist (31 February)
// would reach the deliverable: only days of the month's real length pass.
bool esteDataCalendaristica(std::string_view t) {
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return false;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (i != 4 && i != 7 && (t[i] < '0' || t[i] > '9')) return false;
    auto numar = [&](std::size_t de, std::size_t n) {
        int v = 0;
        for (std::size_t i = de; i < de + n; ++i) v = v * 10 + (t[i] - '0');
        return v;
    };
    const int an = numar(0, 4), luna = numar(5, 2), zi = numar(8, 2);
    if (luna < 1 || luna > 12 || zi < 1) return false;
    static constexpr std::array<int, 12> kZile{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int zileLuna = (luna == 2 && esteBisect(an)) ? 29 : kZile[static_cast<std::size_t>(luna - 1)];
    return zi <= zileLuna;
}

std::string_view fara(std::string_view t) {
    constexpr std::string_view kAlbe = " \t\r\n";
    const std::size_t a = t.find_first_not_of(kAlbe);
    if (a == std::string_view::npos) return {};
    const std::size_t b = t.find_last_not_of(kAlbe);
    return t.substr(a, b - a + 1);
}

}  // namespace

std::string_view ColoanaCod(std::string_view strat) {
    if (esteStratZf(strat)) return "Cod_ZF";
    if (strat == kZrs) return "Cod_ZRS";
    return {};
}

std::string_view ColoanaTip(std::string_view strat) {
    if (esteStratZf(strat)) return "Tip_ZF";
    if (strat == kZrs) return "Tip_ZRS";
    return {};
}

std::span<const std::string_view> ColoaneSecundare(std::string_view strat) {
    if (strat == kZfPropusa) return kSecundarePropusa;
    if (strat == kZfExistenta) return kSecundareExistenta;
    if (strat == kZrs) return kSecundareZrs;
    if (strat == kRuPunct) return kSecundareRu;
    return {};
}

std::string_view VocabularColoana(std::string_view strat, std::string_view coloana) {
    if (esteStratZf(strat) && coloana == "HILUCS_N1") return "hilucs1validare";
    if (strat == kRuPunct && coloana == "Tip_RU") return "tipru";
    if (esteStratZf(strat) && coloana == "Cod_ZF") return "zfzrsvalidare";
    if (strat == kZrs && coloana == "Cod_ZRS") return "zfzrsvalidare";
    return {};
}

std::string TextData(const AttributeValue* valoare) {
    if (!valoare) return {};
    if (const auto* t = std::get_if<std::string>(valoare)) return std::string(fara(*t));
    if (const auto* d = std::get_if<Core::Model::Date>(valoare)) {
        if (d->year <= 0) return {};
        char buf[48];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", static_cast<int>(d->year),
                      static_cast<int>(d->month), static_cast<int>(d->day));
        return buf;
    }
    return {};
}

void AtributRegulamentar(const RezolvitorCod& rezolvitorTip, std::string_view strat,
                         AttributeMap& tinta, std::string_view cod) {
    const std::string_view coloana = ColoanaTip(strat);
    if (coloana.empty() || !rezolvitorTip) return;
    if (std::optional<std::string> tip = rezolvitorTip(cod))
        tinta.set(std::string(coloana), std::move(*tip));
}

void SeteazaCod(std::string_view strat, std::string_view codZona, AttributeMap& tinta,
                const RezolvitorCod& rezolvitorTip, std::string_view codSuprascris,
                const RezolvitorCod& rezolvitorSubzona, std::string_view denumireZona) {
    const std::string_view coloanaCod = ColoanaCod(strat);
    if (coloanaCod.empty() || codZona.empty()) return;

    if (esteStratZf(strat) && !EsteCodOficial(codZona)) {
        tinta.set("Cod_SZF", std::string(codZona));

        std::optional<std::string> tipSubzona;
        if (rezolvitorSubzona) {
            tipSubzona = rezolvitorSubzona(codZona);
            if (tipSubzona && tipSubzona->empty()) tipSubzona.reset();
        }
        // A zone made without a name carries its layer's name (the host wants one): that is no
        // sub-zone type, so the type already in the map, or the code, stands instead.
        if (!tipSubzona && !denumireZona.empty() && denumireZona != codZona && denumireZona != strat)
            tipSubzona = std::string(denumireZona);
        if (!tipSubzona) {
            const std::string* curent = text(tinta.find("Tip_SZF"));
            if (curent && !curent->empty() && *curent != codZona) tipSubzona = *curent;
        }
        tinta.set("Tip_SZF", tipSubzona ? std::move(*tipSubzona) : std::string(codZona));

        if (!codSuprascris.empty() && EsteCodOficial(codSuprascris)) {
            tinta.set(std::string(coloanaCod), std::string(codSuprascris));
            AtributRegulamentar(rezolvitorTip, strat, tinta, codSuprascris);
        } else if (std::optional<ZonaOficiala> z = CodZfDinCodUtr(codZona)) {
            tinta.set(std::string(coloanaCod), z->cod);
            AtributRegulamentar(rezolvitorTip, strat, tinta, z->cod);
        }
        return;
    }

    tinta.set(std::string(coloanaCod), std::string(codZona));
    AtributRegulamentar(rezolvitorTip, strat, tinta, codZona);
}

void AplicaAtribute(std::string_view strat, AttributeMap& atribute, const RezolvitorCod& rezolvitorTip,
                    const RezolvitorCod& rezolvitorSubzona) {
    constexpr std::string_view kNumar = "zone:roomNoStr";
    constexpr std::string_view kNume = "zone:roomName";
    constexpr std::string_view kSuprascris = "zone:codZfOverride";

    const AttributeValue* numar = atribute.find(kNumar);
    const AttributeValue* nume = atribute.find(kNume);
    if (!numar && !nume) return;

    const std::string* suprascris = text(atribute.find(kSuprascris));
    const std::string* denumire = text(nume);
    const std::string* cod = text(numar);

    AttributeMap noua;
    for (const auto& [cheie, valoare] : atribute)
        if (cheie != kNumar && cheie != kNume && cheie != kSuprascris) noua.set(cheie, valoare);

    if (cod && !cod->empty())
        SeteazaCod(strat, *cod, noua, rezolvitorTip, suprascris ? std::string_view(*suprascris) : "",
                   rezolvitorSubzona, denumire ? std::string_view(*denumire) : "");
    atribute = std::move(noua);
}

AttributeMap CompleteazaAtribute(std::string_view strat, std::string_view codZf,
                                 const AttributeMap& curente, const AttributeMap* implicite,
                                 std::span<const AltObiect> alte) {
    AttributeMap rezultat;
    const std::span<const std::string_view> coloane = ColoaneSecundare(strat);

    for (std::string_view coloana : {std::string_view("Data_aprob"), std::string_view("Data_exp")}) {
        if (!areColoana(coloane, coloana) || !TextData(curente.find(coloana)).empty()) continue;
        std::set<std::string> date;
        for (const auto& [stratAlt, atributeAlt] : alte) {
            if (stratAlt != strat) continue;
            std::string t = TextData(atributeAlt.find(coloana));
            if (!t.empty()) date.insert(std::move(t));
        }
        std::string candidat;
        if (date.size() == 1)
            candidat = *date.begin();
        else if (date.empty() && implicite)
            candidat = TextData(implicite->find(coloana));
        if (esteDataCalendaristica(candidat)) rezultat.set(std::string(coloana), std::move(candidat));
    }

    if (areColoana(coloane, "HILUCS_N1") && !codZf.empty() &&
        TextData(curente.find("HILUCS_N1")).empty()) {
        std::set<std::string> clase;
        for (const auto& [stratAlt, atributeAlt] : alte) {
            if (!esteStratZf(stratAlt)) continue;
            const std::string* cod = text(atributeAlt.find("Cod_ZF"));
            if (!cod || *cod != codZf) continue;
            const std::string* clasa = text(atributeAlt.find("HILUCS_N1"));
            if (clasa && !clasa->empty()) clase.insert(*clasa);
        }
        if (clase.size() == 1) rezultat.set("HILUCS_N1", *clase.begin());
    }
    return rezultat;
}

}  // namespace QV::Zonare

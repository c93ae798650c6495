#include "acbridge/common/TeamworkAttributeSets.hpp"

#include <algorithm>
#include <array>

namespace QV::Teamwork {

namespace {

struct TipAtribut {
    std::string_view tip;
    std::string_view eticheta;
    std::string_view set;
};

constexpr std::array<TipAtribut, 12> kTipuri{{
    {"BuildingMaterial", "material de construcție", "BuildingMaterials"},
    {"Composite", "compozit", "Composites"},
    {"Fill", "hașură", "FillTypes"},
    {"Line", "tip de linie", "LineTypes"},
    {"PenTable", "set de creioane", "PenTables"},
    {"Profile", "profil", "Profiles"},
    {"Surface", "suprafață", "Surfaces"},
    {"ZoneCategory", "categorie de zonă", "ZoneCategories"},
    {"MEPSystem", "sistem MEP", "MEPSystems"},
    {"OperationProfile", "profil de funcționare", "OperationProfiles"},
    {"Layer", "strat", "LayerSettingsDialog"},
    {"LayerCombination", "combinație de straturi", "LayerSettingsDialog"},
}};

const TipAtribut* tipul(std::string_view tip) {
    for (const auto& t : kTipuri)
        if (t.tip == tip) return &t;
    return nullptr;
}

std::string setulText(std::string_view cheie) { return "Setul " + InGhilimele(EticheteSet(cheie)); }

std::string alaturate(const std::vector<std::string>& parti) {
    std::string out;
    for (const auto& p : parti) {
        if (!out.empty()) out += ' ';
        out += p;
    }
    return out;
}

bool isHexUpper(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

}  // namespace

const std::vector<std::pair<std::string, std::string>>& SeturiBlocabile() {
    static const std::vector<std::pair<std::string, std::string>> kSeturi{
        {"BuildingMaterials", "Materiale de construcție"},
        {"Composites", "Compozitele"},
        {"FillTypes", "Hașurile"},
        {"LineTypes", "Tipurile de linie"},
        {"PenTables", "Seturile de creioane"},
        {"Profiles", "Profilele"},
        {"Surfaces", "Suprafețele"},
        {"ZoneCategories", "Categoriile de zone"},
        {"MEPSystems", "Sistemele MEP"},
        {"OperationProfiles", "Profilele de funcționare"},
        {"LayerSettingsDialog", "Straturile"},
    };
    return kSeturi;
}

std::string EticheteSet(std::string_view cheie) {
    for (const auto& [nume, eticheta] : SeturiBlocabile())
        if (nume == cheie) return eticheta;
    return std::string(cheie);
}

std::string EticheteTip(std::string_view tip) {
    const TipAtribut* t = tipul(tip);
    return std::string(t ? t->eticheta : tip);
}

std::string SetulTipului(std::string_view tip) {
    const TipAtribut* t = tipul(tip);
    return t ? std::string(t->set) : std::string();
}

std::string InGhilimele(std::string_view text) { return "«" + std::string(text) + "»"; }

std::string CineARezervat(const std::vector<std::string>& nume) {
    std::vector<std::string_view> ramase;
    for (const auto& n : nume)
        if (!n.empty()) ramase.push_back(n);
    if (ramase.empty()) return "un coleg";
    std::string out(ramase[0]);
    for (std::size_t i = 1; i < ramase.size(); ++i) {
        out += i + 1 == ramase.size() ? " și de " : ", ";
        out += ramase[i];
    }
    return out;
}

std::string GuidNormalizat(std::string_view text) {
    std::string out;
    out.reserve(36);
    for (const char c : text) {
        // Only the space is dropped: a tab or a line break inside the text makes it no GUID.
        if (c == ' ' || c == '{' || c == '}') continue;
        if (out.size() == 36) return {};  // longer than a GUID: no need to read the rest
        out.push_back(c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    if (out.size() != 36) return {};
    for (std::size_t i = 0; i < out.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? out[i] != '-' : !isHexUpper(out[i])) return {};
    }
    return out;
}

std::vector<std::string> FaraMarcaj(const std::vector<StareSet>& stari) {
    std::vector<std::string> out;
    for (const auto& s : stari)
        if (s.stare == 0) out.push_back(s.cheie);
    return out;
}

std::vector<std::string> DinLista(const std::vector<std::string>& lista, const std::vector<std::string>& in) {
    std::vector<std::string> out;
    for (const auto& n : lista)
        if (std::find(in.begin(), in.end(), n) != in.end()) out.push_back(n);
    return out;
}

std::string MesajFaraDrept(std::string_view cheie) {
    return "Nu ai dreptul să rezervi setul " + InGhilimele(EticheteSet(cheie)) + ".";
}

std::string MesajRezervatDeAltul(const StareSet& stare) {
    return setulText(stare.cheie) + " e rezervat de " + CineARezervat(stare.cine) +
           ". Cere-i eliberarea, apoi reia.";
}

std::string MesajRezervari(const std::vector<StareSet>& stari) {
    if (stari.empty()) return {};
    for (const auto& s : stari)
        if (s.stare == 5) return {};
    for (const auto& s : stari)
        if (s.stare == 4) return "Serverul Teamwork nu răspunde. Nu am putut citi rezervările.";
    std::vector<std::string> parti;
    for (const auto& s : stari) {
        switch (s.stare) {
            case 0: parti.push_back(setulText(s.cheie) + " e liber."); break;
            case 2: parti.push_back(MesajRezervatDeAltul(s)); break;
            case 3: parti.push_back(MesajFaraDrept(s.cheie)); break;
            case 6: parti.push_back(setulText(s.cheie) + " nu e în acest proiect."); break;
            default: break;
        }
    }
    if (parti.empty()) return "Toate seturile de atribute sunt rezervate de tine.";
    return "Nu sunt rezervate de tine. " + alaturate(parti);
}

RaspunsRezervare MesajRezervare(std::vector<std::string> detinute, const std::vector<StareSet>& stari,
                                const std::vector<RezultatRezervare>& rezultate) {
    RaspunsRezervare r;
    bool serverulTace = false;
    for (const auto& s : stari) {
        if (s.stare == 5) {
            // Nothing can be refused where nothing is locked: what was gathered before goes.
            r.refuzuri.clear();
            r.detinute = std::move(detinute);
            r.mesaj = "Proiectul nu e Teamwork. Nu e nimic de rezervat.";
            r.toateAcordate = true;
            return r;
        }
        if (s.stare == 4) serverulTace = true;
        if (s.stare == 2) r.refuzuri.push_back(MesajRezervatDeAltul(s));
        if (s.stare == 3) r.refuzuri.push_back(MesajFaraDrept(s.cheie));
    }
    if (serverulTace) {
        r.detinute = std::move(detinute);
        r.mesaj = "Serverul Teamwork nu răspunde. Seturile de atribute nu s-au rezervat.";
        r.toateAcordate = false;
        return r;
    }
    for (const auto& rez : rezultate) {
        if (rez.rezervat) {
            if (std::find(detinute.begin(), detinute.end(), rez.cheie) == detinute.end()) detinute.push_back(rez.cheie);
            r.rezervate.push_back(rez.cheie);
        } else if (rez.faraDrept) {
            r.refuzuri.push_back(MesajFaraDrept(rez.cheie));
        } else {
            r.refuzuri.push_back(MesajRezervatDeAltul(StareSet{rez.cheie, 2, rez.cine}));
        }
    }
    r.detinute = std::move(detinute);
    r.toateAcordate = r.refuzuri.empty();
    if (r.refuzuri.empty()) {
        if (r.rezervate.empty()) {
            r.mesaj = "Toate seturile de atribute sunt rezervate de tine.";
        } else {
            const std::size_t n = r.rezervate.size();
            r.mesaj = "Am rezervat " + std::to_string(n) + (n == 1 ? " set de atribute." : " seturi de atribute.") +
                      " Le eliberez după trimitere.";
        }
    } else if (r.rezervate.empty()) {
        r.mesaj = alaturate(r.refuzuri);
    } else {
        r.mesaj = "Am rezervat cele libere. " + alaturate(r.refuzuri);
    }
    return r;
}

bool EsteMesajDeServer(std::string_view text) { return text.starts_with("Nu sunt") || text.starts_with("Serverul"); }

}  // namespace QV::Teamwork

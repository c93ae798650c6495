#include "addon/net/urcare/LucrariNimbara.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include <nlohmann/json.hpp>

#include "acbridge/common/StraturiZone.hpp"
#include "addon/net/urcare/LegaturaPlan.hpp"
#include "core/Limba.hpp"
#include "core/geos/GeosContext.hpp"
#include "core/geos/GeosGeometry.hpp"
#include "import/CoordTransformer.hpp"
#include "import/GeoJsonGeometry.hpp"

namespace QV::Core::Nimbara {

using nlohmann::json;

namespace {

enum class CrsParcela { Stereo70, Lonlat, Alta };

bool seTermina(std::string_view text, std::string_view coada) {
    return text.size() >= coada.size() && text.substr(text.size() - coada.size()) == coada;
}

// The "crs"."properties"."name" text a GeoJSON object declares, if any.
std::optional<std::string> crsDeclarat(const json& v) {
    if (!v.is_object()) return std::nullopt;
    const auto crs = v.find("crs");
    if (crs == v.end() || !crs->is_object()) return std::nullopt;
    const auto props = crs->find("properties");
    if (props == crs->end() || !props->is_object()) return std::nullopt;
    const auto name = props->find("name");
    if (name == props->end() || !name->is_string()) return std::nullopt;
    return name->get<std::string>();
}

// The levels the GeoJSON reader walks (a collection's first feature, a feature's geometry), each
// with `fa` applied; the innermost declaration is the one that holds.
template <class J, class F>
void pePeCale(J& v, F&& fa) {
    J* nivel = &v;
    while (nivel && nivel->is_object()) {
        fa(*nivel);
        const auto tip = nivel->find("type");
        if (tip == nivel->end() || !tip->is_string()) break;
        J* urmator = nullptr;
        if (*tip == "FeatureCollection") {
            const auto f = nivel->find("features");
            if (f != nivel->end() && f->is_array() && !f->empty()) urmator = &f->front();
        } else if (*tip == "Feature") {
            const auto g = nivel->find("geometry");
            if (g != nivel->end()) urmator = &*g;
        }
        nivel = urmator;
    }
}

CrsParcela crsParcela(const json& parcela) {
    std::optional<std::string> nume;
    pePeCale(parcela, [&](const json& nivel) {
        if (auto n = crsDeclarat(nivel)) nume = std::move(n);
    });
    if (!nume) return CrsParcela::Lonlat;  // GeoJSON's own default
    if (seTermina(*nume, "CRS84")) return CrsParcela::Lonlat;
    std::size_t start = nume->size();
    while (start > 0 && (*nume)[start - 1] >= '0' && (*nume)[start - 1] <= '9') --start;
    const std::string_view cod = std::string_view(*nume).substr(start);
    if (cod == "3844") return CrsParcela::Stereo70;
    if (cod == "4326") return CrsParcela::Lonlat;
    return CrsParcela::Alta;
}

}  // namespace

Result<std::vector<LucrareNimbara>> lucrariDinRaspuns(std::string_view corp, Geom::CoordTransformer& transformator) {
    const json v = json::parse(corp.begin(), corp.end(), nullptr, false);
    if (!v.is_array()) return fail(ErrorCode::Parse, "lucrarile nu sunt un tablou JSON", "Nimbara::lucrariDinRaspuns");
    std::vector<LucrareNimbara> lucrari;
    for (const json& item : v) {
        if (!item.is_object()) continue;
        LucrareNimbara l;
        l.id = AcBridge::TextDinJson(item, "id");
        if (l.id.empty()) continue;
        l.titlu = AcBridge::TextDinJson(item, "titlu");
        l.localitate = AcBridge::TextDinJson(item, "localitate");
        l.siruta = AcBridge::TextDinJson(item, "siruta");
        l.stare = AcBridge::TextDinJson(item, "stare");
        const auto parcele = item.find("parcele");
        if (parcele != item.end() && parcele->is_object()) {
            const auto features = parcele->find("features");
            if (features != parcele->end() && features->is_array()) {
                for (const json& f : *features) {
                    const CrsParcela crs = crsParcela(f);
                    if (crs == CrsParcela::Alta) continue;
                    // The reader refuses every declaration but Stereo 70; the system is settled here.
                    json faraCrs = f;
                    pePeCale(faraCrs, [](json& nivel) { nivel.erase("crs"); });
                    auto g = Import::parseGeoJsonLines(faraCrs);
                    if (!g) continue;
                    if (crs == CrsParcela::Lonlat)
                        if (auto t = transformator.transform(*g, "EPSG:4326", "EPSG:3844"); !t)
                            return std::unexpected(std::move(t.error()));
                    l.parcele.push_back(std::move(*g));
                }
            }
        }
        lucrari.push_back(std::move(l));
    }
    return lucrari;
}

bool LucrareIncheiata(const LucrareNimbara& lucrare) {
    return lucrare.stare == "completed" || lucrare.stare == "archived";
}

std::string PliazaText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c - 'A' + 'a');
            continue;
        }
        if (i + 1 < text.size() && (c == 0xC3 || c == 0xC4 || c == 0xC5 || c == 0xC8)) {
            const auto d = static_cast<unsigned char>(text[i + 1]);
            char litera = 0;
            if ((c == 0xC4 && (d == 0x82 || d == 0x83)) || (c == 0xC3 && (d == 0x82 || d == 0xA2))) litera = 'a';
            else if (c == 0xC3 && (d == 0x8E || d == 0xAE)) litera = 'i';
            else if ((c == 0xC8 && (d == 0x98 || d == 0x99)) || (c == 0xC5 && (d == 0x9E || d == 0x9F))) litera = 's';
            else if ((c == 0xC8 && (d == 0x9A || d == 0x9B)) || (c == 0xC5 && (d == 0xA2 || d == 0xA3))) litera = 't';
            if (litera) {
                out += litera;
                ++i;
                continue;
            }
        }
        out += static_cast<char>(c);
    }
    return out;
}

std::string TitluPliat(std::string_view text) {
    std::string p = PliazaText(text);
    const auto b = p.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    const auto e = p.find_last_not_of(' ');
    return p.substr(b, e - b + 1);
}

bool TitluriEgale(std::string_view a, std::string_view b) {
    const std::string pa = TitluPliat(a);
    return !pa.empty() && pa == TitluPliat(b);
}

std::vector<LucrareNimbara> FiltreazaLucrarile(const std::vector<LucrareNimbara>& lucrari, std::string_view cauta) {
    const std::string q = TitluPliat(cauta);
    if (q.empty()) return lucrari;
    std::vector<LucrareNimbara> gasite;
    for (const auto& l : lucrari)
        if (PliazaText(l.titlu).find(q) != std::string::npos) gasite.push_back(l);
    return gasite;
}

Result<ClasamentLucrari> ClaseazaLucrarile(const std::vector<LucrareNimbara>& lucrari, std::string_view siruta,
                                           const Geom::Geometry& zonaPlanului, const GeosContext& geos) {
    auto zona = GeosGeometry::fromGeometry(geos, zonaPlanului);
    if (!zona) return std::unexpected(std::move(zona.error()));

    struct Loc {
        const LucrareNimbara* lucrare;
        int fel;  // 0 overlapping, 1 same locality, 2 elsewhere
        double suprapunere;
    };
    std::vector<Loc> locuri;
    locuri.reserve(lucrari.size());
    for (const auto& l : lucrari) {
        Loc loc{&l, 2, 0.0};
        if (!siruta.empty() && l.siruta == siruta) {
            for (const auto& parcela : l.parcele) {
                auto g = GeosGeometry::fromGeometry(geos, parcela);
                if (!g) continue;
                const auto arie = g->area();
                if (!arie || !(*arie > 0)) continue;
                const auto comun = g->intersection(*zona);
                if (!comun) continue;
                const auto a = comun->area();
                if (a && *a >= 0.5 * *arie) loc.suprapunere += *a;
            }
            loc.fel = loc.suprapunere > 0 ? 0 : 1;
        }
        locuri.push_back(loc);
    }
    std::stable_sort(locuri.begin(), locuri.end(), [](const Loc& a, const Loc& b) {
        if (a.fel != b.fel) return a.fel < b.fel;
        const bool ia = LucrareIncheiata(*a.lucrare);
        const bool ib = LucrareIncheiata(*b.lucrare);
        if (ia != ib) return !ia;
        if (a.fel == 0 && a.suprapunere != b.suprapunere) return a.suprapunere > b.suprapunere;
        return a.lucrare->titlu < b.lucrare->titlu;
    });
    ClasamentLucrari c;
    for (const auto& loc : locuri) {
        c.ordine.push_back(loc.lucrare->id);
        if (loc.suprapunere > 0) c.suprapuneri[loc.lucrare->id] = loc.suprapunere;
    }
    if (!locuri.empty() && locuri.front().fel == 0 && !LucrareIncheiata(*locuri.front().lucrare))
        c.sugerata = locuri.front().lucrare->id;
    return c;
}

ListaLucrari OrdoneazaLucrarile(std::vector<LucrareNimbara> lucrari, const ClasamentLucrari& clasament,
                                std::string cont) {
    std::map<std::string, std::size_t> pozitii;
    for (const auto& id : clasament.ordine) pozitii.emplace(id, pozitii.size());
    const std::size_t dupaToate = pozitii.size();
    auto pozitia = [&](const LucrareNimbara& l) {
        const auto it = pozitii.find(l.id);
        return it == pozitii.end() ? dupaToate : it->second;
    };
    for (auto& l : lucrari) l.parcele.clear();
    std::stable_sort(lucrari.begin(), lucrari.end(), [&](const LucrareNimbara& a, const LucrareNimbara& b) {
        const std::size_t pa = pozitia(a);
        const std::size_t pb = pozitia(b);
        if (pa != pb) return pa < pb;
        return a.titlu < b.titlu;
    });
    return {std::move(cont), std::move(lucrari), clasament.sugerata};
}

std::optional<LucrareaAleasa> LucrareaAleasaDin(const LegaturaPlan& legatura, const std::optional<ListaLucrari>& lista) {
    if (!lista) return std::nullopt;
    auto gaseste = [&](const std::string& id) -> const LucrareNimbara* {
        for (const auto& l : lista->lucrari)
            if (l.id == id) return &l;
        return nullptr;
    };
    if (!lista->cont.empty()) {
        const auto it = legatura.lucrari.find(lista->cont);
        if (it != legatura.lucrari.end() && !it->second.empty()) {
            const LucrareNimbara* l = gaseste(it->second);
            return LucrareaAleasa{it->second, l ? l->titlu : std::string(), false, true, l == nullptr};
        }
    }
    if (lista->sugerata)
        if (const LucrareNimbara* l = gaseste(*lista->sugerata)) return LucrareaAleasa{l->id, l->titlu, true, false, false};
    return LucrareaAleasa{};
}

const std::vector<std::string>& ActiuniUrcare() {
    static const std::vector<std::string> actiuni = {"start",         "stop",          "choose_work",
                                                     "new_work",      "copy_continue", "copy_new_plan",
                                                     "copy_skip",     "deletions_remove", "deletions_keep"};
    return actiuni;
}

std::optional<ArgumenteUrcare> ArgumenteUnealtaUrcare(const json& argumente, std::string* mesaj) {
    const bool engleza = Limba::Curenta() == Limba::kEngleza;
    const std::string actiune = AcBridge::TextDinJson(argumente, "action");
    const auto& actiuni = ActiuniUrcare();
    const auto it = std::find(actiuni.begin(), actiuni.end(), actiune);
    if (it == actiuni.end()) {
        if (mesaj) {
            std::string m = engleza ? "action is one of " : "action e una din ";
            for (std::size_t i = 0; i < actiuni.size(); ++i) m += (i ? ", " : "") + actiuni[i];
            *mesaj = m + ".";
        }
        return std::nullopt;
    }
    ArgumenteUrcare a;
    a.actiune = static_cast<int>(it - actiuni.begin());
    if (actiune == "choose_work" || actiune == "new_work") {
        std::string work = AcBridge::TextDinJson(argumente, "work");
        const auto b = work.find_first_not_of(" \t\r\n");
        const auto e = work.find_last_not_of(" \t\r\n");
        if (b == std::string::npos) {
            if (mesaj) {
                if (actiune == "choose_work")
                    *mesaj = engleza ? "work is the title of the Nimbara job, as read_nimbara_upload shows it."
                                     : "work e titlul lucrării din Nimbara, cum îl arată read_nimbara_upload.";
                else
                    *mesaj = engleza ? "work is the title of the new Nimbara job." : "work e titlul lucrării noi din Nimbara.";
            }
            return std::nullopt;
        }
        a.work = work.substr(b, e - b + 1);
    }
    return a;
}

}  // namespace QV::Core::Nimbara

#include "route/DefinitiiObiect.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "core/Limba.hpp"

namespace QV::Traseu {

namespace {

struct Rand {
    const char* nume;
    int tip;
    double implicit;
    const char* ro;
    const char* en;
};

// The arrays, counts, texts and edit-data bookkeeping the scripts read; the planner never sees them.
constexpr Rand kFixe[] = {
    {"caro", 0, 0, "Anvelopa caroseriei (x, y, stare)", "Body envelope (x, y, state)"},
    {"caroP", 1, 0, "Anvelopa caroseriei: randuri per poligon", "Body envelope: rows per polygon"},
    {"marj", 0, 0, "Anvelopa cu distanta de siguranta", "Envelope with the safety margin"},
    {"marjP", 1, 0, "Anvelopa cu marja: randuri per poligon", "Envelope with margin: rows per polygon"},
    {"urme", 0, 0, "Urmele rotilor", "Wheel tracks"},
    {"urmeP", 1, 0, "Urmele rotilor: randuri per urma", "Wheel tracks: rows per track"},
    {"urmeC", 1, 0, "Urmele rotilor: 1 fata, 2 spate", "Wheel tracks: 1 front, 2 rear"},
    {"ctur", 0, 0, "Contururile vehiculului (5 randuri fiecare)", "Vehicle outlines (5 rows each)"},
    {"confl", 0, 0, "Portiunile in conflict", "Conflict areas"},
    {"conflP", 1, 0, "Portiunile in conflict: randuri per poligon", "Conflict areas: rows per polygon"},
    {"neat", 2, 0, "Punctele de neatins (x, y)", "Unreachable points (x, y)"},
    {"vp", 0, 0, "Vehiculul desenat: poligoane", "Drawn vehicle: polygons"},
    {"vpP", 1, 0, "Vehiculul desenat: randuri per poligon", "Drawn vehicle: rows per polygon"},
    {"vpC", 1, 0, "Vehiculul desenat: clasa poligonului", "Drawn vehicle: polygon class"},
    {"vl", 0, 0, "Vehiculul desenat: linii", "Drawn vehicle: lines"},
    {"vlP", 1, 0, "Vehiculul desenat: randuri per linie", "Drawn vehicle: rows per line"},
    {"vlC", 1, 0, "Vehiculul desenat: clasa liniei", "Drawn vehicle: line class"},
    {"axb", 0, 0, "Drumul barei", "Bumper path"},
    {"axbP", 1, 0, "Drumul barei: randuri per pas", "Bumper path: rows per step"},
    {"sg", 0, 0, "Sagetile de sens (4 randuri fiecare)", "Direction arrows (4 rows each)"},
    {"pct", 0, 0, "Punctele alese (x, y, numar)", "Chosen points (x, y, number)"},
    {"nPct", 6, 0, "Punctele alese: cate", "Chosen points: count"},
    {"rz", 4, 0, "Razele virajelor", "Turning radii"},
    {"nRz", 6, 0, "Razele virajelor: cate", "Turning radii: count"},
    {"rzV", 1, 0, "Razele virajelor: viteza maxima (km/h)", "Turning radii: maximum speed (km/h)"},
    {"vzC", 3, 0, "Curbele fara viraj: x, y, directia, viteza maxima", "Curves without a turn: x, y, direction, maximum speed"},
    {"nVzC", 6, 0, "Curbele fara viraj: cate", "Curves without a turn: count"},
    {"pz", 3, 0, "Pozele alese (x, y, directie, bracare)", "Chosen poses (x, y, heading, steering)"},
    {"nPz", 6, 0, "Pozele alese: cate", "Chosen poses: count"},
    {"l3", 0, 0, "Model 3D: profilul partilor (x, z, stare)", "3D model: part profiles (x, z, state)"},
    {"l3P", 1, 0, "Model 3D: randuri per parte", "3D model: rows per part"},
    {"l3W", 1, 0, "Model 3D: latimea partii", "3D model: part width"},
    {"l3M", 1, 0, "Model 3D: materialul partii", "3D model: part material"},
    {"rt3", 3, 0, "Model 3D: rotile (x, y, raza, latime)", "3D model: wheels (x, y, radius, width)"},
    {"nRt", 6, 0, "Model 3D: cate roti", "3D model: wheel count"},
    {"l3D", 1, 0, "Model 3D: decalajul lateral al partii", "3D model: part lateral offset"},
    {"l3B", 1, 0, "Model 3D: corpul partii", "3D model: part body"},
    {"cy3", 3, 0, "Model 3D: cilindri (x, y, z, raza)", "3D model: cylinders (x, y, z, radius)"},
    {"cy3W", 1, 0, "Model 3D: latimea cilindrului", "3D model: cylinder width"},
    {"cy3M", 1, 0, "Model 3D: materialul cilindrului", "3D model: cylinder material"},
    {"cy3B", 1, 0, "Model 3D: corpul cilindrului", "3D model: cylinder body"},
    {"nCy", 6, 0, "Model 3D: cati cilindri", "3D model: cylinder count"},
    {"ln3", 3, 0, "Model 3D: linii (x1, z1, x2, z2)", "3D model: lines (x1, z1, x2, z2)"},
    {"ln3Y", 1, 0, "Model 3D: fata liniei (y)", "3D model: line face (y)"},
    {"ln3B", 1, 0, "Model 3D: corpul liniei", "3D model: line body"},
    {"nLn", 6, 0, "Model 3D: cate linii", "3D model: line count"},
    {"rt3B", 1, 0, "Model 3D: corpul rotii", "3D model: wheel body"},
    {"pz2", 3, 0, "Pozele corpului 1 (x, y, directie, bracare)", "Poses of body 1 (x, y, heading, steering)"},
    {"pzZ", 0, 0, "Pozele alese: cota, inclinarea, atinge", "Chosen poses: elevation, pitch, touches"},
    {"nPzZ", 6, 0, "Pozele alese: cate cote", "Chosen poses: elevations count"},
    {"pz2Z", 0, 0, "Pozele corpului 1: cota, inclinarea, atinge", "Poses of body 1: elevation, pitch, touches"},
    {"pzA", 4, 0, "Locurile atinse: x, y, directie, cota, inclinare", "Touching places: x, y, heading, elevation, pitch"},
    {"nPzA", 6, 0, "Locurile atinse: cate", "Touching places: count"},
    {"pzA2", 4, 0, "Locurile atinse, corpul 1", "Touching places, body 1"},
    {"fsV", 0, 0, "Fasia anvelopei pe profil: varfuri (x, y, z)", "Envelope strip on the profile: vertices (x, y, z)"},
    {"fsT", 3, 0, "Fasia anvelopei pe profil: triunghiuri (3 varfuri, laturile de contur)",
     "Envelope strip on the profile: triangles (3 vertices, outline edges)"},
    {"nFsT", 6, 0, "Fasia anvelopei pe profil: cate triunghiuri", "Envelope strip on the profile: triangle count"},
    {"nCorp", 6, 1, "Corpuri (1 rigid, 2 articulat)", "Bodies (1 rigid, 2 articulated)"},
    {"etX", 7, 0, "Eticheta: x", "Label: x"},
    {"etY", 7, 0, "Eticheta: y", "Label: y"},
    {"etK", 6, 0, "Eticheta: starea randului 3", "Label: state of row 3"},
    {"et1", 5, 0, "Eticheta, randul 1", "Label, row 1"},
    {"et2", 5, 0, "Eticheta, randul 2", "Label, row 2"},
    {"et3", 5, 0, "Eticheta, randul 3", "Label, row 3"},
    {"lg1", 5, 0, "Legenda 1", "Legend 1"},
    {"lg2", 5, 0, "Legenda 2", "Legend 2"},
    {"lg3", 5, 0, "Legenda 3", "Legend 3"},
    {"lg4", 5, 0, "Legenda 4", "Legend 4"},
    {"lg5", 5, 0, "Legenda 5", "Legend 5"},
    {"nb", 6, 0, "Date Quorvia: numarul de bucati", "Vinzo data: number of chunks"},
    {"scv", 6, 0, "Date Quorvia: versiunea scriptului", "Vinzo data: script version"},
};

// The planner's display settings.
constexpr Rand kSetari[] = {
    {"v3d", 6, 2, "Vehicule 3D (secțiuni, fațade, 3D)", "3D vehicles (sections, elevations, 3D)"},
    {"aAnv3", 8, 1, "Anvelopa în 3D (fâșie pe sol)", "Envelope in 3D (strip on the ground)"},
    {"aVeh", 8, 1, "Vehicul desenat în plan", "Vehicle drawn in plan"},
    {"aNr", 8, 1, "Numerele punctelor alese", "Numbers of the chosen points"},
    {"aRz", 8, 1, "Razele virajelor", "Turning radii"},
    {"aVz", 8, 1, "Viteză maximă pe viraje", "Maximum speed on turns"},
    {"aCtr", 8, 0, "Contururi din 5 în 5 m", "Outlines every 5 m"},
    {"aEt", 8, 1, "Eticheta", "Label"},
    {"aLeg", 8, 1, "Legenda", "Legend"},
    {"umpl", 9, 0, "Umplerea anvelopei", "Envelope fill"},
    {"umplC", 9, 0, "Umplerea plină (vehicul, conflicte, legendă)", "Solid fill (vehicle, conflicts, legend)"},
    {"ltM", 10, 0, "Linia distanței de siguranță", "Safety margin line"},
    {"ltX", 10, 0, "Linia drumului barei", "Bumper path line"},
};

struct Creion {
    const char* nume;
    double r, g, b, w;
    const char* ro;
    const char* en;
};

constexpr Creion kCreioane[] = {
    {"pC", 0, 0, 0, 0.18, "Pana etichetei și a legendei", "Label and legend pen"},
    {"pA", 0.05, 0.45, 0.75, 0.35, "Pana anvelopei (contur)", "Envelope pen (outline)"},
    {"pAF", 0.79, 0.9, 1, 0, "Pana anvelopei (umplere)", "Envelope pen (fill)"},
    {"pM", 0.45, 0.5, 0.58, 0.13, "Pana distanței de siguranță", "Safety margin pen"},
    {"pU", 0.95, 0.42, 0.05, 0.25, "Pana urmelor (roțile din față)", "Wheel tracks pen (front wheels)"},
    {"pUs", 0.95, 0.42, 0.05, 0.13, "Pana urmelor (roțile din spate)", "Wheel tracks pen (rear wheels)"},
    {"pX", 0, 0, 0, 0.18, "Pana drumului barei și a numerelor", "Bumper path and numbers pen"},
    {"pV", 0, 0, 0, 0.25, "Pana vehiculului", "Vehicle pen"},
    {"pVF", 1, 1, 1, 0, "Pana vehiculului (fond)", "Vehicle pen (background)"},
    {"pVG", 0.72, 0.85, 1, 0, "Pana geamurilor", "Windows pen"},
    {"pVD", 0.91, 0.91, 0.91, 0, "Pana detaliilor", "Details pen"},
    {"pVS", 0.05, 0.45, 0.75, 0, "Pana săgeții de mers", "Travel arrow pen"},
    {"pVC", 0.42, 0.42, 0.42, 0.18, "Pana vehiculului doar contur", "Outline-only vehicle pen"},
    {"pVR", 0.78, 0.13, 0.12, 0, "Pana roșului (autospeciale)", "Red pen (emergency vehicles)"},
    {"pVI", 0.42, 0.42, 0.42, 0, "Pana închisă (plastic, șasiu)", "Dark pen (plastic, chassis)"},
    {"pVM", 0.6, 0.64, 0.69, 0, "Pana medie (tablă, butuci)", "Medium pen (sheet metal, hubs)"},
    {"pVL", 0.96, 0.92, 0.79, 0, "Pana farurilor", "Headlights pen"},
    {"pVO", 0.91, 0.64, 0.24, 0, "Pana semnalizării", "Indicators pen"},
    {"pVFin", 0, 0, 0, 0.13, "Pana liniilor fine", "Fine lines pen"},
    {"pVDes", 0.8, 0.82, 0.85, 0.18, "Pana liniilor deschise", "Light lines pen"},
    {"pR", 0.9, 0.1, 0.1, 0.35, "Pana conflictelor", "Conflicts pen"},
    {"pRF", 1, 0.72, 0.72, 0, "Pana conflictelor (umplere)", "Conflicts pen (fill)"},
    {"pK", 0.42, 0.42, 0.42, 0.13, "Pana razelor", "Radii pen"},
    {"pOK", 0, 0.55, 0.3, 0.18, "Pana \"fără conflicte\"", "\"No conflicts\" pen"},
    {"pF", 0.8, 0.8, 0.8, 0.1, "Pana contururilor din 5 în 5 m", "Pen of the outlines every 5 m"},
};

constexpr int kPiese = 64;

}  // namespace

std::string NumeDateEditare(unsigned i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "d%02u", i);
    return buf;
}

std::vector<DefinitieParametru> ListaParametriRo() {
    std::vector<DefinitieParametru> lista;
    lista.reserve(173);
    for (const auto& r : kFixe) lista.push_back({r.nume, r.ro, r.tip, r.implicit, false});
    for (unsigned i = 1; i <= kPiese; ++i)
        lista.push_back({NumeDateEditare(i), "Date Quorvia " + std::to_string(i), 5, 0, false});
    for (const auto& r : kSetari) lista.push_back({r.nume, r.ro, r.tip, r.implicit, true});
    for (const auto& c : kCreioane) lista.push_back({c.nume, c.ro, 11, 0, true});
    return lista;
}

std::vector<DefinitieParametru> ListaParametriEn() {
    std::vector<DefinitieParametru> lista = ParametriObiectRo();
    std::unordered_map<std::string_view, const char*> engleza;
    for (const auto& r : kFixe) engleza.emplace(r.nume, r.en);
    for (const auto& r : kSetari) engleza.emplace(r.nume, r.en);
    for (const auto& c : kCreioane) engleza.emplace(c.nume, c.en);
    for (auto& d : lista) {
        if (auto it = engleza.find(d.nume); it != engleza.end()) {
            d.descriere = it->second;
            continue;
        }
        for (unsigned i = 1; i <= kPiese; ++i)
            if (d.nume == NumeDateEditare(i)) d.descriere = "Vinzo data " + std::to_string(i);
    }
    return lista;
}

const std::vector<DefinitieParametru>& ParametriObiectRo() {
    static const std::vector<DefinitieParametru> lista = ListaParametriRo();
    return lista;
}

const std::vector<DefinitieParametru>& ParametriObiect(int varianta) {
    if (varianta == 1) {
        static const std::vector<DefinitieParametru> lista = ListaParametriEn();
        return lista;
    }
    return ParametriObiectRo();
}

const std::vector<CreionImplicit>& ValoriImpliciteParametri() {
    static const std::vector<CreionImplicit> lista = [] {
        std::vector<CreionImplicit> l;
        for (const auto& c : kCreioane) l.push_back({c.nume, c.r, c.g, c.b, c.w});
        return l;
    }();
    return lista;
}

std::string_view NumeObiect(int varianta) {
    if (varianta == 1) return "Vinzo vehicle path";
    return Limba::Curenta() == Limba::kEngleza ? "Quorvia vehicle path" : "Traseu vehicul Quorvia";
}

std::string DescriereObiect(int varianta) {
    if (varianta == 1)
        return "The path of a vehicle (truck, emergency vehicle), written by Vinzo: the swept envelope of the body, "
               "the safety margin, the wheel tracks, the vehicle drawn at the chosen points, the turning radii, the "
               "conflicts, and in 3D the vehicle and the envelope on the ground. Edit it from the Vinzo Vehicle path "
               "palette; the arrays and the data are not edited by hand.";
    return "Traseul unui vehicul (camion, autospeciala), scris de Quorvia"
           ": anvelopa caroseriei, distanta de siguranta, urmele rotilor, vehiculul desenat la punctele alese, razele "
           "virajelor, conflictele, iar in 3D vehiculul si anvelopa pe sol. Se editeaza din paleta Quorvia Traseu "
           "vehicul; tablourile si datele nu se editeaza de mana.";
}

std::string ScriptParametri(int varianta) {
    const bool en = varianta == 1;
    std::string s = en ? "! Vinzo: the arrays and the edit data are not edited by hand (Vinzo rewrites them).\n"
                       : "! Quorvia: tablourile si datele de editare nu se editeaza de mana (Quorvia le rescrie).\n";
    for (const auto& d : ParametriObiect(varianta))
        if (!d.vizibil) s += "hideparameter \"" + d.nume + "\"\n";
    s += en ? "values{2} \"v3d\", 0, \"None\", 1, \"Only at the end of the path\", 2, \"At every chosen point\"\n"
            : "values{2} \"v3d\", 0, \"Fara\", 1, \"Doar la capatul traseului\", 2, \"La fiecare punct ales\"\n";
    return s;
}

std::int32_t CreionulCelMaiApropiat(const std::vector<CreionGazda>& creioane, const CreionImplicit& tinta) {
    if (creioane.empty()) return 1;
    auto distanta = [&](const CreionGazda& c) {
        const double dr = tinta.rosu - c.rosu, dg = tinta.verde - c.verde, db = tinta.albastru - c.albastru;
        return dr * dr + dg * dg + db * db;
    };
    double d = distanta(creioane.front());
    for (const auto& c : creioane) d = std::min(d, distanta(c));
    if (!(tinta.grosime > 0)) {
        for (const auto& c : creioane)
            if (distanta(c) == d) return c.index;
        return 1;
    }
    const CreionGazda* ales = nullptr;
    for (const auto& c : creioane) {
        const double dc = distanta(c);
        if (!(dc <= d + 0.02)) continue;
        if (!ales) {
            ales = &c;
            continue;
        }
        const double wc = std::fabs(c.grosime - tinta.grosime), wa = std::fabs(ales->grosime - tinta.grosime);
        if (wc < wa - 1e-9)
            ales = &c;
        else if (std::fabs(wc - wa) <= 1e-9 && dc < distanta(*ales))
            ales = &c;
    }
    return ales ? ales->index : 1;
}

}  // namespace QV::Traseu

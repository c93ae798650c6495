#include "acbridge/network/StalpiTraseu.hpp"

#include <string_view>

#include "core/Fnv1a.hpp"

namespace QV::StalpiTraseu {

namespace {

Parametru simplu(std::string nume, std::string eticheta, std::int32_t tip, double implicit, bool intern = false) {
    Parametru p;
    p.nume = std::move(nume);
    p.eticheta = std::move(eticheta);
    p.tip = tip;
    p.implicit = implicit;
    p.intern = intern;
    return p;
}

Parametru lista(std::string nume, std::string eticheta, std::vector<double> primele, bool intern = false) {
    Parametru p = simplu(std::move(nume), std::move(eticheta), kListaLungimi, 0, intern);
    p.dimensiune = kSloturi;
    p.valori = std::move(primele);
    p.valori.resize(kSloturi, 0.0);
    return p;
}

std::vector<Parametru> construiesteLista() {
    return {
        simplu("ZZYZX", "Inaltime", kLungime, 24),
        simplu("t_geo", "Stalpul", kTitlu, 0),
        simplu("tipStalp", "Tipul stalpului", kIntreg, 0),
        simplu("Un", "Tensiunea nominala (kV)", kReal, 110),
        simplu("nNiv", "Niveluri de console (1-3)", kIntreg, 3),
        simplu("nCirc", "Circuite (1 o parte, 2 ambele)", kIntreg, 2),
        simplu("distNiv", "Distanta intre console", kLungime, 3.2),
        simplu("hVarf", "Varful pentru protectie", kLungime, 1.4),
        simplu("rBaza", "Raza la baza", kLungime, 0.42),
        simplu("rVarf", "Raza sus", kLungime, 0.16),
        simplu("lCons", "Lungimea consolei", kLungime, 2.6),
        simplu("t_iz", "Izolatoare", kTitlu, 0),
        simplu("arataIzol", "Izolatoare", kBoolean, 1),
        simplu("lungIzol", "Lungimea izolatorului", kLungime, 1.7),
        simplu("detaliu", "Izolatoare cu talere (detaliu)", kBoolean, 1),
        simplu("t_pl", "Plan", kTitlu, 0),
        simplu("penCont", "Creionul", kCreion, 1),
        simplu("simbMin", "Marimea minima pe hartie (mm)", kReal, 1.4),
        simplu("t_tr", "Traseul", kTitlu, 0),
        simplu("nNod", "Puncte de traseu", kIntreg, 6),
        lista("xn", "X puncte", {0, 55, 120, 182, 250, 310}),
        lista("yn", "Y puncte", {0, 12, -6, 30, 24, 58}),
        lista("xAdd", "Punct nou pe latura, X", {}, true),
        lista("yAdd", "Punct nou pe latura, Y", {}, true),
        simplu("xExt", "Punct nou la capat, X", kLungime, 0, true),
        simplu("yExt", "Punct nou la capat, Y", kLungime, 0, true),
        simplu("pasStalpi", "Pas intre stalpi (0 doar in puncte)", kLungime, 0),
        simplu("arataFire", "Conductoare", kBoolean, 1),
        simplu("sagPct", "Sageata (% din deschidere)", kReal, 2),
        simplu("rFir", "Raza conductorului", kLungime, 0.02),
        simplu("nsFir", "Bucati pe deschidere", kIntreg, 12),
        simplu("arataNr", "Numerele stalpilor in plan", kBoolean, 1),
        simplu("t_l", "Linia", kTitlu, 0),
        simplu("arataStalpi", "Stalpi (fara ei, o conducta sau un cablu in pamant)", kBoolean, 1),
        simplu("penLinie", "Creionul liniei", kCreion, 1),
        simplu("intrerupta", "Linie intrerupta (propus)", kBoolean, 0),
        simplu("literaCod", "Eticheta (0 fara, 1 LEA, 2 LES, 3 G, 4 T)", kIntreg, 0),
        simplu("t_z", "Zona de protectie", kTitlu, 0),
        simplu("arataZona", "Zona de siguranta (orientativa)", kBoolean, 1),
        simplu("alfaC", "Unghiul conductorului la vant maxim", kUnghi, 60),
        simplu("penZona", "Creionul zonei", kCreion, 3),
        simplu("ltZona", "Linia zonei", kTipLinie, 2),
        simplu("arataZ", "Latimea zonei in plan", kBoolean, 1),
        simplu("scv", "Versiunea scriptului", kIntreg, VersiuneaScriptului(), true),
    };
}

}  // namespace

const std::vector<Parametru>& ListaParametrilor() {
    static const std::vector<Parametru> lista = construiesteLista();
    return lista;
}

std::int32_t VersiuneaScriptului() {
    // Hashed afresh on each call (about 20 kB): cheap next to a placement, and never stale.
    std::string tot;
    tot.reserve(ScriptPrincipal().size() + ScriptPlan().size() + Script3D().size() + ScriptParametri().size() + 3);
    tot += ScriptPrincipal();
    tot += '\n';
    tot += ScriptPlan();
    tot += '\n';
    tot += Script3D();
    tot += '\n';
    tot += ScriptParametri();
    const std::uint32_t versiune = Core::fnv1a32(tot) & 0x7fffffffu;
    return versiune == 0 ? 1 : static_cast<std::int32_t>(versiune);
}

}  // namespace QV::StalpiTraseu

#include "core/Caroiaj.hpp"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace QV::Core::Caroiaj {

namespace {

constexpr double kSlack = 1e-9;
constexpr double kCmPeCruce = 10;  // every caller of the add-on asks 10 cm between crosses on paper
constexpr std::int64_t kSaturat = std::numeric_limits<std::int64_t>::max();

const std::vector<double>& ScariPlan() {
    static const std::vector<double> scari{50, 100, 200, 250, 500, 1000, 2000, 2500, 5000, 10000};
    return scari;
}

// Crosses along one axis, or kSaturat when there are more than an int64 can count.
std::int64_t cruciPeAxa(double minim, double maxim, double pas) {
    const double lungime = maxim - minim;
    const double primul = DistantaPanaLaMultiplu(minim, pas);
    if (!(lungime >= 0) || !(primul <= lungime)) return 0;
    const double intervale = std::floor((lungime - primul) / pas + kSlack);
    // 2^62: converting anything larger (or an infinity) to int64 would be undefined.
    if (!(intervale < 4611686018427387904.0)) return kSaturat;
    return std::int64_t(intervale) + 1;
}

std::string intreg(double v) { return std::to_string(std::llround(v)); }

}  // namespace

const std::vector<double>& PasiStandard() {
    static const std::vector<double> pasi{1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000};
    return pasi;
}

const std::vector<double>& PasiMari() {
    static const std::vector<double> pasi{25, 50, 100, 200, 500};
    return pasi;
}

double DistantaPanaLaMultiplu(double coordonata, double pas) {
    if (pas > 0 && std::isfinite(coordonata)) {
        const double d = std::ceil(coordonata / pas) * pas - coordonata;
        if (d < pas - kSlack) return d > 0 ? d : 0;
    }
    return 0;
}

std::int64_t NumarCruci(const Map::Bbox& r, double pas) {
    if (!(pas > 0)) return 0;
    const std::int64_t coloane = cruciPeAxa(r.minX, r.maxX, pas);
    const std::int64_t randuri = cruciPeAxa(r.minY, r.maxY, pas);
    if (coloane == 0 || randuri == 0) return 0;
    std::int64_t cruci = 0;
    if (__builtin_mul_overflow(coloane, randuri, &cruci)) return kSaturat;
    return cruci;
}

std::optional<Map::Bbox> Cadru(const std::vector<Map::Bbox>& dreptunghiuri) {
    std::optional<Map::Bbox> u;
    for (const auto& r : dreptunghiuri) {
        if (!std::isfinite(r.minX) || !std::isfinite(r.minY) || !std::isfinite(r.maxX) || !std::isfinite(r.maxY))
            continue;
        if (!u) {
            u = r;
            continue;
        }
        u->minX = std::min(u->minX, r.minX);
        u->minY = std::min(u->minY, r.minY);
        u->maxX = std::max(u->maxX, r.maxX);
        u->maxY = std::max(u->maxY, r.maxY);
    }
    if (!u) return std::nullopt;
    Map::Bbox c{std::floor(u->minX), std::floor(u->minY), std::ceil(u->maxX), std::ceil(u->maxY)};
    if (!(c.maxX > c.minX)) c.maxX = c.minX + 1;
    if (!(c.maxY > c.minY)) c.maxY = c.minY + 1;
    return c;
}

double PasMinimDupaScara(double scara, double cm) {
    if (!(scara > 0) || !(cm > 0) || !std::isfinite(scara) || !std::isfinite(cm)) return 0;
    const double cerut = cm / 100 * scara;
    for (double s : PasiStandard())
        if (cerut <= s) return s;
    return PasiStandard().back();
}

double PasDupaScara(double scara, double pasExplicit, double cm) {
    if (std::isfinite(pasExplicit) && pasExplicit > 0) return pasExplicit;
    return PasMinimDupaScara(scara, cm);
}

double PasPermis(const Map::Bbox& r, double pas) {
    if (!(pas > 0) || !std::isfinite(pas)) return 0;
    if (NumarCruci(r, pas) <= kMaxCruci) return pas;
    for (double t : PasiMari())
        if (t > pas && NumarCruci(r, t) <= kMaxCruci) return t;
    return 0;
}

double PasEtichete(const Map::Bbox& r, double pasCruci, double scara) {
    const double a = pasCruci;
    if (!(a > 0) || !std::isfinite(a)) return 0;
    const double minim = std::max(PasMinimDupaScara(scara, kCmPeCruce), a) - kSlack;
    if (a >= minim && NumarCruci(r, a) <= kMaxEtichete) return a;
    for (double t : PasiStandard()) {
        if (!(t > a) || !(t >= minim)) continue;
        if (std::fabs(t / a - std::floor(t / a + 0.5)) > 1e-6) continue;  // labels must fall on crosses
        if (NumarCruci(r, t) <= kMaxEtichete) return t;
    }
    return 0;
}

double ScaraPentruPlan(const Map::Bbox& r, double scara) {
    auto incape = [&](double k) {
        const double s = PasMinimDupaScara(k, kCmPeCruce);
        return s > 0 && NumarCruci(r, s) <= kMaxCruci;
    };
    if (scara > 0 && incape(scara)) return scara;
    for (double k : ScariPlan())
        if (scara < k && incape(k)) return k;
    return 0;
}

bool PasDinArgumente(const nlohmann::json& argumente, std::optional<double>* pas, std::string* mesaj) {
    if (pas) pas->reset();
    if (!argumente.is_object()) return true;
    const auto it = argumente.find("step_m");
    if (it == argumente.end() || it->is_null()) return true;
    if (it->is_number()) {
        const double v = it->get<double>();
        bool permis = v == 0;
        for (double t : PasiMari()) permis = permis || v == t;
        if (permis) {
            if (pas) *pas = v;
            return true;
        }
    }
    if (mesaj) {
        const auto& mari = PasiMari();
        std::string lista;
        for (std::size_t i = 0; i < mari.size(); ++i) {
            if (i > 0) lista += i + 1 == mari.size() ? " sau " : ", ";
            lista += intreg(mari[i]);
        }
        *mesaj = "Pasul caroiajului e " + lista +
                 " m, ca în săgeata butonului, ori 0 pentru pasul după scara planșei.";
    }
    return false;
}

std::string ScriptulObiectului() {
    const auto& pasi = PasiStandard();
    const std::string n = std::to_string(pasi.size());
    std::string s;
    auto linie = [&s](const std::string& text) { s += text + "\n"; };

    linie("! Quorvia: caroiaj de cruci la coordonate rotunde Stereo 70.");
    linie("! Pasul urmeaza scara plansei la fiecare redesenare: cel mai mic pas rotund");
    linie("! care lasa pe plansa cel putin pasCm centimetri intre cruci.");
    linie("! Un pasM ales de utilizator (mai mare ca 0) are intaietate fata de scara.");
    linie("! Cu coord = 1 scrie X=nord si Y=est langa cruci, in metri intregi (Stereo 70).");

    linie("dim trepte[" + n + "]");
    for (std::size_t i = 0; i < pasi.size(); ++i) linie("trepte[" + std::to_string(i + 1) + "] = " + intreg(pasi[i]));

    linie("pasCerut = pasCm / 100 * GLOB_SCALE");
    linie("pasAuto = trepte[" + n + "]");
    linie("gasit = 0");
    linie("for i = 1 to " + n);
    linie("\tif gasit = 0 and trepte[i] >= pasCerut then");
    linie("\t\tpasAuto = trepte[i]");
    linie("\t\tgasit = 1");
    linie("\tendif");
    linie("next i");
    linie("pas = pasAuto");
    linie("if pasM > 0 then pas = pasM");

    linie("! Etichetele costa cam de 26 de ori cat crucile. Pasul lor trebuie:");
    linie("! - sa cada pe cruci (multiplu intreg al pasului crucilor),");
    linie("! - sa nu fie mai des decat crucile automate ale scarii,");
    linie("! - sa tina numarul etichetelor sub plafonul lor.");
    linie("pasE = 0");
    linie("if coord = 1 and pas > 0 and A > 0 and B > 0 then");
    linie("\tminim = pas");
    linie("\tif pasAuto > minim then minim = pasAuto");
    linie("\tfor i = 0 to " + n);
    linie("\t\tif pasE = 0 then");
    linie("\t\t\tif i = 0 then");
    linie("\t\t\t\tt = pas");
    linie("\t\t\telse");
    linie("\t\t\t\tt = trepte[i]");
    linie("\t\t\tendif");
    linie("\t\t\tif t >= minim - 0.000001 and t >= pas then");
    linie("\t\t\t\tk = t / pas");
    linie("\t\t\t\tif abs(k - int(k + 0.5)) < 0.000001 then");
    linie("\t\t\t\t\txe = ceil(estOrig / t) * t - estOrig");
    linie("\t\t\t\t\tif xe >= t then xe = 0");
    linie("\t\t\t\t\tye = ceil(nordOrig / t) * t - nordOrig");
    linie("\t\t\t\t\tif ye >= t then ye = 0");
    linie("\t\t\t\t\tif xe <= A and ye <= B then");
    linie("\t\t\t\t\t\tif (int((A - xe) / t) + 1) * (int((B - ye) / t) + 1) <= " +
          std::to_string(kMaxEtichete) + " then pasE = t");
    linie("\t\t\t\t\tendif");
    linie("\t\t\t\tendif");
    linie("\t\t\tendif");
    linie("\t\tendif");
    linie("\tnext i");
    linie("endif");

    linie("brat = bratMm / 1000 * GLOB_SCALE");
    linie("dx = brat * 1.2");
    linie("define style \"qvCaroiajN\" \"Arial\", 1.8, 7, 0");
    linie("define style \"qvCaroiajE\" \"Arial\", 1.8, 1, 0");

    linie("if pas > 0 and A > 0 and B > 0 then");
    linie("\tx0 = ceil(estOrig / pas) * pas - estOrig");
    linie("\tif x0 >= pas then x0 = 0");
    linie("\ty0 = ceil(nordOrig / pas) * pas - nordOrig");
    linie("\tif y0 >= pas then y0 = 0");
    linie("\tnx = int((A - x0) / pas) + 1");
    linie("\tny = int((B - y0) / pas) + 1");
    linie("\t! Plafon de siguranta: peste " + std::to_string(kMaxCruci) + " de cruci nu se deseneaza niciuna.");
    linie("\tif x0 <= A and y0 <= B and nx * ny <= " + std::to_string(kMaxCruci) + " then");
    linie("\t\tx = x0");
    linie("\t\twhile x <= A + 0.001 do");
    linie("\t\t\ty = y0");
    linie("\t\t\twhile y <= B + 0.001 do");
    linie("\t\t\t\tline2 x - brat, y, x + brat, y");
    linie("\t\t\t\tline2 x, y - brat, x, y + brat");
    linie("\t\t\t\ty = y + pas");
    linie("\t\t\tendwhile");
    linie("\t\t\tx = x + pas");
    linie("\t\tendwhile");
    linie("\tendif");
    linie("endif");

    linie("! Coordonatele stau pe grila lor, o parte din cruci: X=nord si Y=est, in metri intregi.");
    linie("if pasE > 0 then");
    linie("\txe = ceil(estOrig / pasE) * pasE - estOrig");
    linie("\tif xe >= pasE then xe = 0");
    linie("\tye = ceil(nordOrig / pasE) * pasE - nordOrig");
    linie("\tif ye >= pasE then ye = 0");
    linie("\tx = xe");
    linie("\twhile x <= A + 0.001 do");
    linie("\t\ty = ye");
    linie("\t\twhile y <= B + 0.001 do");
    linie("\t\t\tset style \"qvCaroiajN\"");
    linie("\t\t\ttext2 x + dx, y + dx, \"X=\" + str(nordOrig + y, 1, 0)");
    linie("\t\t\tset style \"qvCaroiajE\"");
    linie("\t\t\ttext2 x + dx, y - dx, \"Y=\" + str(estOrig + x, 1, 0)");
    linie("\t\t\ty = y + pasE");
    linie("\t\tendwhile");
    linie("\t\tx = x + pasE");
    linie("\tendwhile");
    linie("endif");

    linie("hotspot2 0, 0");
    linie("hotspot2 A, 0");
    linie("hotspot2 A, B");
    linie("hotspot2 0, B");
    return s;
}

std::string ScriptulValorilor() {
    std::string pasM = "values{2} \"pasM\" 0, \"Automat (dupa scara plansei)\"";
    for (double v : PasiMari()) pasM += ", " + intreg(v) + ", \"" + intreg(v) + " m\"";
    return "! Quorvia: lista de valori a pasului ales (aceeasi ca in meniul butonului de pe banda).\n" + pasM +
           "\n" + "values{2} \"coord\" 0, \"Fara\", 1, \"X=nord si Y=est langa fiecare cruce\"\n";
}

}  // namespace QV::Core::Caroiaj

#include "core/InventarCoordonate.hpp"

#include <algorithm>
#include <cmath>
#include <charconv>

#include "core/Limba.hpp"

namespace QV::Core::InventarCoordonate {

namespace {

using Geom::Kind;
using Geom::Point;

std::string mesaj(const char* romana, const char* engleza) {
    return Limba::Curenta() == Limba::kEngleza ? engleza : romana;
}

Rezultat refuz(std::string text) {
    Rezultat r;
    r.mesaj = std::move(text);
    return r;
}

bool suprafata(Kind k) { return k == Kind::Polygon || k == Kind::MultiPolygon; }
bool linie(Kind k) { return k == Kind::LineString || k == Kind::MultiLineString; }

// Geom::length adds no closing edge, so a polygon ring stored without its closing point would
// count one side short and make every outline look longer than the geometry; the closing edge
// is added here (it is 0 for a ring that is already closed).
double lungimeaContururilor(const Geom::Geometry& g) {
    double total = Geom::length(g);
    if (!suprafata(g.kind())) return total;
    for (const auto& part : g.parts())
        for (const auto& ring : part)
            if (ring.size() >= 3)
                total += std::hypot(ring.front().x - ring.back().x, ring.front().y - ring.back().y);
    return total;
}

}  // namespace

double ArieSemnata(const std::vector<Point>& puncte) {
    const size_t n = puncte.size();
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const Point& a = puncte[i];
        const Point& b = puncte[(i + 1) % n];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2;
}

Contur ConturulCorpuluiMare(const Geom::Geometry& g) {
    Contur c;
    const Geom::Part* mare = nullptr;
    double arieMare = 0;
    for (const auto& part : g.parts()) {
        if (part.empty()) continue;
        double a = std::abs(ArieSemnata(part.front()));
        if (!mare || a > arieMare) {
            mare = &part;
            arieMare = a;
        }
    }
    if (!mare) return c;

    c.goluri = static_cast<std::uint32_t>(mare->size() - 1);
    c.arie = arieMare;
    for (size_t i = 1; i < mare->size(); ++i) c.arie -= std::abs(ArieSemnata((*mare)[i]));

    c.puncte = mare->front();
    if (c.puncte.size() >= 2) {
        const Point& first = c.puncte.front();
        const Point& last = c.puncte.back();
        if (std::abs(first.x - last.x) < 1e-9 && std::abs(first.y - last.y) < 1e-9) {
            c.inchis = true;
            c.puncte.pop_back();
        }
    }
    return c;
}

Rezultat Puncte(const Geom::Geometry& g) {
    if (g.isEmpty()) return refuz(mesaj("Geometria e goală.", "The geometry is empty."));
    if (!suprafata(g.kind()) && !linie(g.kind()))
        return refuz(mesaj("Inventarul de coordonate se face pentru o suprafață sau un contur închis, nu pentru un punct.",
                           "A coordinate inventory is made for an area or a closed outline, not for a point."));

    Contur c = ConturulCorpuluiMare(g);
    if (linie(g.kind()) && !c.inchis)
        return refuz(mesaj("Conturul nu e închis. Unește ultimul punct cu primul, apoi reia comanda.",
                           "The outline is not closed. Join the last point to the first, then run the command again."));

    Rezultat r;
    r.corpuri = static_cast<std::int32_t>(g.parts().size());
    if (c.puncte.size() < 3) {
        r.mesaj = mesaj("Conturul are mai puțin de trei colțuri.", "The outline has fewer than three corners.");
        return r;
    }

    std::vector<Point>& p = c.puncte;
    if (ArieSemnata(p) > 0) std::reverse(p.begin(), p.end());  // clockwise
    size_t start = 0;
    for (size_t i = 1; i < p.size(); ++i)
        if (p[i].y > p[start].y || (p[i].y == p[start].y && p[i].x > p[start].x)) start = i;
    std::rotate(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(start), p.end());

    r.randuri.reserve(p.size());
    for (size_t i = 0; i < p.size(); ++i) {
        const Point& next = p[(i + 1) % p.size()];
        Rand rand;
        rand.numar = static_cast<std::int32_t>(i + 1);
        rand.nord = p[i].y;
        rand.est = p[i].x;
        rand.distanta = std::hypot(next.x - p[i].x, next.y - p[i].y);
        r.perimetru += rand.distanta;
        r.randuri.push_back(rand);
    }
    r.arie = c.arie;
    r.arieTotala = suprafata(g.kind()) ? Geom::area(g) : c.arie;
    r.lungimeTotala = lungimeaContururilor(g);
    r.goluri = c.goluri;
    r.ok = true;
    return r;
}

std::string Csv(const Rezultat& r) {
    if (!r.ok) return {};
    std::string out = "Nr;X_Nord;Y_Est;D_i_i1\n";
    for (const auto& rand : r.randuri) {
        out += std::to_string(rand.numar);
        out += ';' + DouaZecimale(rand.nord);
        out += ';' + DouaZecimale(rand.est);
        out += ';' + DouaZecimale(rand.distanta);
        out += '\n';
    }
    out += "S_mp;" + DouaZecimale(r.arie) + "\n";
    out += "P_m;" + DouaZecimale(r.perimetru) + "\n";
    if (std::abs(r.arieTotala - r.arie) > 0.005) out += "S_toata_parcela_mp;" + DouaZecimale(r.arieTotala) + "\n";
    if (std::abs(r.lungimeTotala - r.perimetru) > 0.005)
        out += "P_toate_contururile_m;" + DouaZecimale(r.lungimeTotala) + "\n";
    return out;
}

std::string NumeFisier(std::string_view referintaCadastrala) {
    std::string kept;
    for (char ch : referintaCadastrala) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
            kept += ch;
    }
    if (kept.empty()) return "inventar-coordonate.csv";
    return "inventar-coordonate-" + kept + ".csv";
}

TabelInventar Raport(const Rezultat& r, std::string_view nume, double arieRegistru) {
    TabelInventar t;
    if (!r.ok) return t;
    t.nume = std::string(nume);
    t.titlu = "Inventar de coordonate (Stereo 70)";
    t.capete = {"Nr.", "X (N)", "Y (E)", "D(i,i+1)"};
    for (const auto& rand : r.randuri)
        t.randuri.push_back({std::to_string(rand.numar), DouaZecimale(rand.nord), DouaZecimale(rand.est),
                             DouaZecimale(rand.distanta)});
    t.linieArie = "S = " + DouaZecimale(r.arie) + " mp";
    t.perimetru = DouaZecimale(r.perimetru);

    auto adauga = [&t](const std::string& fraza) {
        if (!t.nota.empty()) t.nota += ' ';
        t.nota += fraza;
    };
    if (r.goluri > 0) {
        adauga("Parcela are " + std::to_string(r.goluri) +
               (r.goluri == 1 ? " contur interior, netabelat." : " contururi interioare, netabelate.") +
               " Suprafața le scade.");
    }
    if (r.corpuri > 1) {
        adauga("Parcela are " + std::to_string(r.corpuri) +
               " corpuri; tabelul e al celui mai mare. Toată parcela: S = " + DouaZecimale(r.arieTotala) + " mp.");
    }
    if (arieRegistru > 0) {
        const double toleranta = std::max(arieRegistru * 0.005, 1.0);
        if (std::abs(arieRegistru - r.arie) > toleranta) {
            adauga("În registru: " + DouaZecimale(arieRegistru) + " mp. În contur: " + DouaZecimale(r.arie) + " mp. " +
                   (arieRegistru < r.arie ? "Diferența e a golurilor care nu fac parte din parcelă."
                                          : "Conturul acoperă doar o parte din parcelă."));
        } else {
            adauga("Contur și registru dau aceeași suprafață.");
        }
    }
    return t;
}

std::string DouaZecimale(double v) {
    double rotunjit = std::round(v * 100) / 100;  // std::round: halves away from zero
    if (rotunjit == 0) rotunjit = 0;              // no "-0.00"
    // to_chars, not printf: the decimal point must not follow the process's locale.
    char buf[400];  // the largest double in fixed notation with two decimals fits
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, rotunjit, std::chars_format::fixed, 2);
    if (ec != std::errc()) return "0.00";
    return std::string(buf, end);
}

}  // namespace QV::Core::InventarCoordonate

#include "addon/coverage/AnalizaAcoperirii.hpp"

#include <geos_c.h>  // prototypes of the prepared relate test; calls go through the run-time table

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "core/geos/GeosContext.hpp"
#include "core/geos/GeosGeometry.hpp"
#include "core/geos/detail/GeosApi.hpp"

namespace QV::Repair {

using Core::GeosContext;
using Core::GeosGeometry;
using Core::Geom::Geometry;
using Core::Geom::Kind;

namespace {

constexpr double kAnalizaMarjaLatura = 1e-7;     // how far an edge may lie from a candidate's line
constexpr double kAnalizaLungimeMinima = 1e-6;   // shared lengths at or below this are noise

// One readable zone of the analysis and what is built for it on first use.
struct IntrareZona {
    IntrareZona(std::uint64_t p, GeosGeometry g) : pozitie(p), geometrie(std::move(g)) {}
    std::uint64_t pozitie = 0;
    GeosGeometry geometrie;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    bool laturiFacute = false;
    std::vector<Latura> laturi;
    bool pregatitIncercat = false;
    const GEOSPreparedGeometry* pregatit = nullptr;
};

// Prepared geometries are destroyed before the geometries they were made from.
struct IntrariAnaliza {
    const Core::Geos::Api* api = nullptr;
    GEOSContextHandle_t handle = nullptr;
    std::vector<IntrareZona> intrari;
    ~IntrariAnaliza() {
        for (auto& e : intrari)
            if (e.pregatit) api->GEOSPreparedGeom_destroy_r(handle, e.pregatit);
    }
};

bool cutiiSeAtingAnaliza(double ax0, double ay0, double ax1, double ay1, double bx0, double by0, double bx1,
                         double by1) {
    return ax0 <= bx1 && bx0 <= ax1 && ay0 <= by1 && by0 <= ay1;
}

const std::vector<Latura>& laturileIntrarii(IntrareZona& e) {
    if (!e.laturiFacute) {
        e.laturiFacute = true;
        if (auto g = e.geometrie.toGeometry())
            LaturiOrientate(*g, static_cast<std::int64_t>(e.pozitie), e.laturi);
    }
    return e.laturi;
}

double ariaSauZero(const GeosGeometry& g) {
    auto a = g.area();
    return a ? *a : 0.0;
}

}  // namespace

void LaturiOrientate(const Geometry& geometrie, std::int64_t proprietar, std::vector<Latura>& laturi) {
    for (const auto& part : geometrie.parts()) {
        for (std::size_t r = 0; r < part.size(); ++r) {
            const auto& ring = part[r];
            if (ring.size() < 2) continue;
            double suma = 0;
            if (ring.size() >= 3)
                for (std::size_t i = 0; i + 1 < ring.size(); ++i)
                    suma += ring[i].x * ring[i + 1].y - ring[i + 1].x * ring[i].y;
            const bool inOrdine = r == 0 ? suma > 0 : !(suma > 0);
            for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
                const auto& a = ring[i];
                const auto& b = ring[i + 1];
                if (a.x == b.x && a.y == b.y) continue;
                if (inOrdine)
                    laturi.push_back({a.x, a.y, b.x, b.y, proprietar});
                else
                    laturi.push_back({b.x, b.y, a.x, a.y, proprietar});
            }
        }
    }
}

std::map<std::int64_t, double> LungimiComune(const Geometry& bucata, std::vector<Latura> candidati) {
    std::map<std::int64_t, double> out;
    auto minX = [](const Latura& l) { return std::min(l.x1, l.x2); };
    std::sort(candidati.begin(), candidati.end(),
              [&](const Latura& a, const Latura& b) { return minX(a) < minX(b); });
    double w = 0;
    for (const auto& c : candidati) w = std::max(w, std::fabs(c.x2 - c.x1));
    std::vector<Latura> proprii;
    LaturiOrientate(bucata, 0, proprii);
    const double m = kAnalizaMarjaLatura;
    for (const auto& e : proprii) {
        const double ex0 = std::min(e.x1, e.x2), ex1 = std::max(e.x1, e.x2);
        const double ey0 = std::min(e.y1, e.y2), ey1 = std::max(e.y1, e.y2);
        auto it = std::lower_bound(candidati.begin(), candidati.end(), ex0 - m - w,
                                   [&](const Latura& c, double v) { return minX(c) < v; });
        for (; it != candidati.end() && minX(*it) <= ex1 + m; ++it) {
            const Latura& c = *it;
            if (std::max(c.x1, c.x2) < ex0 - m || std::max(c.y1, c.y2) < ey0 - m || std::min(c.y1, c.y2) > ey1 + m)
                continue;
            const double dx = c.x2 - c.x1, dy = c.y2 - c.y1;
            const double len = std::hypot(dx, dy);
            if (!(len > 0)) continue;
            const double ux = dx / len, uy = dy / len;
            auto cruce = [&](double x, double y) { return std::fabs((x - c.x1) * uy - (y - c.y1) * ux); };
            if (cruce(e.x1, e.y1) > m || cruce(e.x2, e.y2) > m) continue;
            const double s = (e.x1 - c.x1) * ux + (e.y1 - c.y1) * uy;
            const double t = (e.x2 - c.x1) * ux + (e.y2 - c.y1) * uy;
            if (c.proprietar == -1 ? !(s < t) : s < t) continue;
            const double comun = std::min(len, std::max(s, t)) - std::max(0.0, std::min(s, t));
            if (comun > 0) out[c.proprietar] += comun;
        }
    }
    return out;
}

std::optional<FelBucata> ClasificaGolul(const GeosGeometry& gol, const ParametriAnaliza& parametri) {
    auto ingust = gol.bufferDefault(-parametri.latimeRostM / 2);
    if (!ingust) return std::nullopt;
    auto gol1 = ingust->isEmpty();
    if (!gol1) return std::nullopt;
    if (*gol1) return FelBucata::Rost;
    auto fasie = gol.bufferDefault(-parametri.latimeFasieM / 2);
    if (!fasie) return std::nullopt;
    auto gol2 = fasie->isEmpty();
    if (!gol2) return std::nullopt;
    return *gol2 ? FelBucata::Fasie : FelBucata::Gol;
}

bool CompleteazaBucata(const GeosGeometry& geometrie, Bucata& bucata) {
    auto arie = geometrie.area();
    auto perimetru = geometrie.length();
    auto punct = geometrie.pointOnSurface();
    if (!arie || !perimetru || !punct) return false;
    auto punctDecodat = punct->toGeometry();
    if (!punctDecodat || punctDecodat->parts().empty() || punctDecodat->parts().front().empty() ||
        punctDecodat->parts().front().front().empty())
        return false;
    auto forma = geometrie.toGeometry();
    if (!forma) return false;
    const auto cutie = geometrie.bounds();
    bucata.arieMp = *arie;
    bucata.perimetruM = *perimetru;
    bucata.punctX = punctDecodat->parts().front().front().front().x;
    bucata.punctY = punctDecodat->parts().front().front().front().y;
    bucata.xMin = cutie.minX;
    bucata.yMin = cutie.minY;
    bucata.xMax = cutie.maxX;
    bucata.yMax = cutie.maxY;
    bucata.forma = std::move(*forma);
    return true;
}

double ArieDeFel(const std::vector<Bucata>& bucati, FelBucata fel) {
    double s = 0;
    for (const auto& b : bucati)
        if (b.fel == static_cast<std::int32_t>(fel)) s += b.arieMp;
    return s;
}

std::uint64_t NumarDeFel(const std::vector<Bucata>& bucati, FelBucata fel) {
    std::uint64_t n = 0;
    for (const auto& b : bucati)
        if (b.fel == static_cast<std::int32_t>(fel)) ++n;
    return n;
}

Core::Result<Analiza> AnalizaAcoperirii(const GeosContext& geos, const std::vector<Geometry>& zone,
                                        const std::vector<Geometry>& limita, const ParametriAnaliza& parametri) {
    Analiza rezultat;
    std::vector<Bucata> bucle;
    IntrariAnaliza stare;
    stare.api = geos.api();
    stare.handle = geos.handle();
    auto& intrari = stare.intrari;

    // 1. Zones, with the loops of self-crossing single polygons.
    for (std::size_t i = 0; i < zone.size(); ++i) {
        auto g = GeosGeometry::fromGeometry(geos, zone[i]);
        if (!g) {
            ++rezultat.zoneNecitite;
            continue;
        }
        if (auto gol = g->isEmpty(); gol && *gol) continue;
        auto valid = g->isValid();
        if (valid && *valid) {
            intrari.emplace_back(i, std::move(*g));
            continue;
        }
        auto reparat = g->makeValidStructure();
        if (!reparat) {
            ++rezultat.zoneNecitite;
            continue;
        }
        GeosGeometry lucru = std::move(*reparat);
        if (zone[i].kind() == Kind::Polygon) {
            auto componente = GeosGeometry::components(geos, lucru);
            auto arieTotala = lucru.area();
            if (componente && arieTotala && componente->size() >= 2) {
                std::vector<double> arii;
                for (const auto& c : *componente) arii.push_back(ariaSauZero(c));
                std::size_t mare = 0;
                for (std::size_t k = 1; k < arii.size(); ++k)
                    if (arii[k] > arii[mare]) mare = k;
                for (std::size_t k = 0; k < componente->size(); ++k) {
                    if (k == mare) continue;
                    if (arii[k] < parametri.arieMinimaMp) {
                        ++rezultat.preaMici;
                        continue;
                    }
                    Bucata b;
                    b.fel = static_cast<std::int32_t>(FelBucata::Bucla);
                    if (!CompleteazaBucata((*componente)[k], b)) continue;
                    b.vecini = {{i, 0.0}};
                    b.arieZonaMp = *arieTotala;
                    bucle.push_back(std::move(b));
                }
                lucru = std::move((*componente)[mare]);
            }
        }
        intrari.emplace_back(i, std::move(lucru));
    }

    std::vector<Bucata> goluri, suprapuneri;
    if (!intrari.empty()) {
        for (auto& e : intrari) {
            const auto b = e.geometrie.bounds();
            e.xMin = b.minX;
            e.yMin = b.minY;
            e.xMax = b.maxX;
            e.yMax = b.maxY;
        }
        std::vector<std::size_t> dupaX(intrari.size());
        for (std::size_t k = 0; k < dupaX.size(); ++k) dupaX[k] = k;
        std::stable_sort(dupaX.begin(), dupaX.end(),
                         [&](std::size_t a, std::size_t b) { return intrari[a].xMin < intrari[b].xMin; });
        double latimeMaxima = 0;
        for (const auto& e : intrari) latimeMaxima = std::max(latimeMaxima, e.xMax - e.xMin);
        // Entries whose envelope meets the box, through the x-sorted positions.
        auto vecineCutiei = [&](double x0, double y0, double x1, double y1, auto&& fa) {
            auto it = std::lower_bound(dupaX.begin(), dupaX.end(), x0 - latimeMaxima,
                                       [&](std::size_t k, double v) { return intrari[k].xMin < v; });
            for (; it != dupaX.end() && intrari[*it].xMin <= x1; ++it) {
                auto& e = intrari[*it];
                if (cutiiSeAtingAnaliza(e.xMin, e.yMin, e.xMax, e.yMax, x0, y0, x1, y1)) fa(*it);
            }
        };

        // 3. Union of every component of every zone.
        std::vector<GeosGeometry> toate;
        for (const auto& e : intrari) {
            auto c = GeosGeometry::components(geos, e.geometrie);
            if (!c) return Core::fail(std::move(c.error()));
            for (auto& g : *c) toate.push_back(std::move(g));
        }
        auto uniune = GeosGeometry::unionAll(geos, toate);
        if (!uniune) return Core::fail(std::move(uniune.error()));
        toate.clear();

        // 4. The limit.
        std::optional<GeosGeometry> limitaPlan;
        std::vector<Latura> laturiLimita;
        if (limita.empty()) {
            auto c = GeosGeometry::components(geos, *uniune);
            if (!c) return Core::fail(std::move(c.error()));
            std::vector<GeosGeometry> contururi;
            for (const auto& g : *c) {
                auto dec = g.toGeometry();
                if (!dec || dec->kind() != Kind::Polygon || dec->parts().empty() || dec->parts().front().empty())
                    continue;
                auto exterior = GeosGeometry::fromGeometry(geos, Geometry::fromRings({dec->parts().front().front()}));
                if (exterior) contururi.push_back(std::move(*exterior));
            }
            if (!contururi.empty()) {
                auto u = GeosGeometry::unionAll(geos, contururi);
                if (!u) return Core::fail(std::move(u.error()));
                limitaPlan = std::move(*u);
            }
        } else {
            std::vector<GeosGeometry> citite;
            for (const auto& l : limita) {
                auto g = GeosGeometry::fromGeometry(geos, l);
                if (!g) continue;
                auto v = g->makeValidStructure();
                if (v) citite.push_back(std::move(*v));
            }
            if (citite.empty())
                return Core::fail(Core::ErrorCode::Geos, "limita planului nu s-a putut citi",
                                  "Repair::AnalizaAcoperirii");
            auto u = GeosGeometry::unionAll(geos, citite);
            if (!u) return Core::fail(std::move(u.error()));
            if (auto dec = u->toGeometry()) LaturiOrientate(*dec, -1, laturiLimita);
            limitaPlan = std::move(*u);
        }

        // 5. Gaps.
        if (limitaPlan) {
            auto d = limitaPlan->difference(*uniune);
            if (!d) return Core::fail(std::move(d.error()));
            auto componente = GeosGeometry::components(geos, *d);
            if (!componente) return Core::fail(std::move(componente.error()));
            for (const auto& c : *componente) {
                auto arie = c.area();
                if (!arie || !(*arie > 0)) continue;
                if (*arie < parametri.arieMinimaMp) {
                    ++rezultat.preaMici;
                    continue;
                }
                auto fel = ClasificaGolul(c, parametri);
                if (!fel) continue;
                Bucata b;
                if (!CompleteazaBucata(c, b)) continue;
                b.fel = static_cast<std::int32_t>(*fel);
                std::vector<Latura> candidati;
                const double m = kAnalizaMarjaLatura;
                auto adauga = [&](const Latura& l) {
                    if (cutiiSeAtingAnaliza(std::min(l.x1, l.x2), std::min(l.y1, l.y2), std::max(l.x1, l.x2),
                                            std::max(l.y1, l.y2), b.xMin - m, b.yMin - m, b.xMax + m, b.yMax + m))
                        candidati.push_back(l);
                };
                vecineCutiei(b.xMin, b.yMin, b.xMax, b.yMax, [&](std::size_t k) {
                    for (const auto& l : laturileIntrarii(intrari[k])) adauga(l);
                });
                for (const auto& l : laturiLimita) adauga(l);
                for (const auto& [proprietar, lungime] : LungimiComune(b.forma, std::move(candidati))) {
                    if (!(lungime > kAnalizaLungimeMinima)) continue;
                    if (proprietar == -1)
                        b.lungimePeLimitaM = lungime;
                    else
                        b.vecini.push_back({static_cast<std::uint64_t>(proprietar), lungime});
                }
                std::sort(b.vecini.begin(), b.vecini.end(), [](const Vecin& a, const Vecin& v) {
                    if (a.lungimeM != v.lungimeM) return a.lungimeM > v.lungimeM;
                    return a.zona < v.zona;
                });
                goluri.push_back(std::move(b));
            }
        }

        // 6. Overlaps of each pair of entries whose envelopes meet, earlier entry first.
        for (std::size_t a = 0; a < intrari.size(); ++a) {
            std::vector<std::size_t> perechi;
            auto& ea = intrari[a];
            vecineCutiei(ea.xMin, ea.yMin, ea.xMax, ea.yMax, [&](std::size_t k) {
                if (k > a) perechi.push_back(k);
            });
            for (std::size_t k : perechi) {
                auto& eb = intrari[k];
                // Interiors lie inside the open envelopes: envelopes meeting only along a line or
                // at a point (zones side by side) cannot overlap, and need no relate.
                if (!(ea.xMin < eb.xMax && eb.xMin < ea.xMax && ea.yMin < eb.yMax && eb.yMin < ea.yMax)) continue;
                // Without a prepared relate in the library the test runs on the plain geometry,
                // and preparing would only cost.
                if (!ea.pregatitIncercat && stare.api->GEOSPreparedRelatePattern_r) {
                    ea.pregatitIncercat = true;
                    ea.pregatit = stare.api->GEOSPrepare_r(stare.handle, ea.geometrie.raw());
                }
                const char r = ea.pregatit ? Core::Geos::preparedRelatePattern(*stare.api, stare.handle, ea.pregatit,
                                                                               ea.geometrie.raw(), eb.geometrie.raw(),
                                                                               "2********")
                               : stare.api->GEOSRelatePattern_r(stare.handle, ea.geometrie.raw(), eb.geometrie.raw(),
                                                                "2********");
                if (r == 0) continue;
                auto comun = ea.geometrie.intersection(eb.geometrie);
                if (!comun) continue;
                auto arie = comun->area();
                if (!arie || !(*arie > 0)) continue;
                auto componente = GeosGeometry::components(geos, *comun);
                if (!componente) continue;
                for (const auto& c : *componente) {
                    auto ac = c.area();
                    if (!ac || !(*ac > 0)) continue;
                    if (*ac < parametri.arieMinimaMp) {
                        ++rezultat.preaMici;
                        continue;
                    }
                    Bucata b;
                    b.fel = static_cast<std::int32_t>(FelBucata::Suprapunere);
                    if (!CompleteazaBucata(c, b)) continue;
                    const auto lo = std::min(ea.pozitie, eb.pozitie), hi = std::max(ea.pozitie, eb.pozitie);
                    b.vecini = {{lo, 0.0}, {hi, 0.0}};
                    suprapuneri.push_back(std::move(b));
                }
            }
        }
    }

    // 8. Order: kind, then area descending; found order among equals.
    auto& bucati = rezultat.bucati;
    for (auto* grup : {&goluri, &suprapuneri, &bucle})
        for (auto& b : *grup) bucati.push_back(std::move(b));
    std::stable_sort(bucati.begin(), bucati.end(), [](const Bucata& a, const Bucata& b) {
        if (a.fel != b.fel) return a.fel < b.fel;
        return a.arieMp > b.arieMp;
    });
    return rezultat;
}

}  // namespace QV::Repair

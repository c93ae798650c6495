#include "addon/coverage/ImparteRostul.hpp"

#include <geos_c.h>  // prototypes of the raw calls below; they go through the run-time table

#include <algorithm>
#include <cmath>
#include <optional>
#include <map>
#include <set>
#include <span>
#include <utility>

#include "addon/coverage/Reparatii.hpp"
#include "core/geos/GeosContext.hpp"
#include "core/geos/GeosGeometry.hpp"
#include "core/geos/detail/GeosApi.hpp"

namespace QV::Repair {

using Core::GeosContext;
using Core::GeosGeometry;
using Core::Geom::Geometry;

namespace {

constexpr const char* kUndeRost = "ImparteRostul";

Core::Error eroareRost(std::string mesaj) { return Core::Error(Core::ErrorCode::Geos, std::move(mesaj), kUndeRost); }

// Owners of raw GEOS objects of one context, destroyed on every path.
struct BrutRost {
    const Core::Geos::Api* api = nullptr;
    GEOSContextHandle_t h = nullptr;
    GEOSGeometry* g = nullptr;
    BrutRost(const Core::Geos::Api* a, GEOSContextHandle_t hh, GEOSGeometry* gg) : api(a), h(hh), g(gg) {}
    BrutRost(BrutRost&& o) noexcept : api(o.api), h(o.h), g(std::exchange(o.g, nullptr)) {}
    BrutRost& operator=(BrutRost&&) = delete;
    BrutRost(const BrutRost&) = delete;
    ~BrutRost() {
        if (g) api->GEOSGeom_destroy_r(h, g);
    }
    GEOSGeometry* elibereaza() { return std::exchange(g, nullptr); }
};

struct PregatitRost {
    const Core::Geos::Api* api = nullptr;
    GEOSContextHandle_t h = nullptr;
    const GEOSPreparedGeometry* p = nullptr;
    PregatitRost(const Core::Geos::Api* a, GEOSContextHandle_t hh, const GEOSPreparedGeometry* pp)
        : api(a), h(hh), p(pp) {}
    PregatitRost(PregatitRost&& o) noexcept : api(o.api), h(o.h), p(std::exchange(o.p, nullptr)) {}
    PregatitRost& operator=(PregatitRost&&) = delete;
    PregatitRost(const PregatitRost&) = delete;
    ~PregatitRost() {
        if (p) api->GEOSPreparedGeom_destroy_r(h, p);
    }
};

struct ArboreRost {
    const Core::Geos::Api* api = nullptr;
    GEOSContextHandle_t h = nullptr;
    GEOSSTRtree* t = nullptr;
    ~ArboreRost() {
        if (t) api->GEOSSTRtree_destroy_r(h, t);
    }
};

// A collection of the given type made of the owned geometries; the owners are emptied.
GEOSGeometry* colectieRost(const Core::Geos::Api& api, GEOSContextHandle_t h, int tip, std::vector<BrutRost>& membri) {
    std::vector<GEOSGeometry*> g;
    g.reserve(membri.size());
    for (auto& m : membri) g.push_back(m.g);
    GEOSGeometry* c = api.GEOSGeom_createCollection_r(h, tip, g.data(), static_cast<unsigned>(g.size()));
    if (c)
        for (auto& m : membri) m.elibereaza();
    membri.clear();
    return c;
}

Core::Result<GeosGeometry> dinBrutRost(const GeosContext& geos, const GEOSGeometry* g) {
    std::size_t marime = 0;
    unsigned char* buf = geos.api()->GEOSGeomToWKB_buf_r(geos.handle(), g, &marime);
    if (!buf) return Core::fail(Core::ErrorCode::Geos, "WKB-ul nu se poate scrie", "DinBrut");
    auto r = GeosGeometry::fromWkb(geos, std::span<const std::uint8_t>(buf, marime));
    geos.api()->GEOSFree_r(geos.handle(), buf);
    return r;
}

// Tiles of more points than this are split.
constexpr std::size_t kPuncteIntr_oFereastra = 4096;

// The Voronoi cells of the points `fereastra` (indices into `puncte`) inside the box, matched to
// their points through a tree of the points; the cells of the points marked in `nucleu` that meet
// the gap go to the lists of their points' owners.
Core::Status CeluleDinFereastra(const GeosContext& geos, const GEOSPreparedGeometry* pg,
                                const std::vector<Core::Geom::Point>& puncte, const std::vector<std::size_t>& proprietari,
                                const std::vector<std::size_t>& fereastra, const std::vector<char>& nucleu,
                                const Core::Geom::Bounds& cadru, std::vector<std::vector<BrutRost>>& celule) {
    const auto* api = geos.api();
    const auto h = geos.handle();
    std::vector<BrutRost> brute;
    brute.reserve(fereastra.size());
    for (auto i : fereastra) {
        GEOSGeometry* g = api->GEOSGeom_createPointFromXY_r(h, puncte[i].x, puncte[i].y);
        if (!g) return Core::fail(eroareRost("punctul nu se poate crea"));
        brute.emplace_back(api, h, g);
    }
    GEOSGeometry* mp = colectieRost(*api, h, GEOS_MULTIPOINT, brute);
    if (!mp) return Core::fail(eroareRost("punctele nu se pot aduna"));
    BrutRost multipunct(api, h, mp);
    GEOSGeometry* env = api->GEOSGeom_createRectangle_r(h, cadru.minX, cadru.minY, cadru.maxX, cadru.maxY);
    if (!env) return Core::fail(eroareRost("diagrama Voronoi a cazut"));
    BrutRost plic(api, h, env);
    GEOSGeometry* vd = api->GEOSVoronoiDiagram_r(h, mp, env, 0.0, 0);
    if (!vd) return Core::fail(eroareRost("diagrama Voronoi a cazut"));
    BrutRost diagrama(api, h, vd);
    const int nCelule = api->GEOSGetNumGeometries_r(h, vd);
    if (nCelule < 0 || static_cast<std::size_t>(nCelule) != fereastra.size())
        return Core::fail(eroareRost("diagrama Voronoi nu are cate o celula pe punct"));

    // GEOS 3.11 gives the cells in no particular order: each cell is matched to the one sample
    // point inside it, found through a tree of the points.
    ArboreRost arbore{api, h, api->GEOSSTRtree_create_r(h, 10)};
    if (!arbore.t) return Core::fail(eroareRost("diagrama Voronoi nu are cate o celula pe punct"));
    std::vector<std::size_t> indici(fereastra.size());
    for (std::size_t i = 0; i < fereastra.size(); ++i) {
        indici[i] = i;
        api->GEOSSTRtree_insert_r(h, arbore.t, api->GEOSGetGeometryN_r(h, mp, static_cast<int>(i)), &indici[i]);
    }
    std::vector<std::size_t> candidati;
    for (int c = 0; c < nCelule; ++c) {
        const GEOSGeometry* celula = api->GEOSGetGeometryN_r(h, vd, c);
        candidati.clear();
        api->GEOSSTRtree_query_r(
            h, arbore.t, celula,
            [](void* item, void* date) {
                static_cast<std::vector<std::size_t>*>(date)->push_back(*static_cast<std::size_t*>(item));
            },
            &candidati);
        std::optional<std::size_t> punct;
        for (auto i : candidati)
            if (api->GEOSWithin_r(h, api->GEOSGetGeometryN_r(h, mp, static_cast<int>(i)), celula) == 1) {
                punct = i;
                break;
            }
        if (!punct) return Core::fail(eroareRost("diagrama Voronoi nu are cate o celula pe punct"));
        if (!nucleu[*punct]) continue;

        // Only cells that meet the gap are kept, for the owner of their point.
        const char atinge = api->GEOSPreparedIntersects_r(h, pg, celula);
        if (atinge == 2) return Core::fail(eroareRost("GEOSPreparedIntersects a cazut"));
        if (atinge != 1) continue;
        GEOSGeometry* copie = api->GEOSisValid_r(h, celula) == 1 ? api->GEOSGeom_clone_r(h, celula)
                                                                  : api->GEOSMakeValid_r(h, celula);
        if (!copie) return Core::fail(eroareRost("celula nu se poate copia"));
        celule[proprietari[fereastra[*punct]]].emplace_back(api, h, copie);
    }
    return {};
}

// Per neighbour: its cells united and cut to the gap, as polygons; with the total area of them.
Core::Result<std::pair<std::vector<std::vector<GeosGeometry>>, double>> PieseDinCelule(
    const GeosContext& geos, const GeosGeometry& golul, std::vector<std::vector<BrutRost>>& celule) {
    const auto* api = geos.api();
    const auto h = geos.handle();
    std::vector<std::vector<GeosGeometry>> rezultat(celule.size());
    double total = 0;
    for (std::size_t v = 0; v < celule.size(); ++v) {
        if (celule[v].empty()) continue;
        GEOSGeometry* col = colectieRost(*api, h, GEOS_GEOMETRYCOLLECTION, celule[v]);
        if (!col) return Core::fail(eroareRost("celulele nu se pot aduna"));
        BrutRost colectie(api, h, col);
        GEOSGeometry* u = api->GEOSUnaryUnion_r(h, col);
        if (!u) return Core::fail(eroareRost("reuniunea celulelor a cazut: " + geos.lastError()));
        BrutRost uniune(api, h, u);
        GEOSGeometry* t = api->GEOSIntersection_r(h, u, golul.raw());
        if (!t) return Core::fail(eroareRost("taierea rostului a cazut"));
        BrutRost taiat(api, h, t);
        auto g = dinBrutRost(geos, t);
        if (!g) return Core::fail(std::move(g.error()));
        auto membri = GeosGeometry::components(geos, *g);
        if (!membri) return Core::fail(std::move(membri.error()));
        for (auto& m : *membri) {
            auto a = m.area();
            if (!a) return Core::fail(std::move(a.error()));
            if (*a > 0) {
                total += *a;
                rezultat[v].push_back(std::move(m));
            }
        }
    }
    return std::pair{std::move(rezultat), total};
}

// The cells of tiles of the points' box, each from the diagram of its points and a margin.
Core::Result<std::pair<std::vector<std::vector<GeosGeometry>>, double>> ImparteInFerestre(
    const GeosContext& geos, const GeosGeometry& golul, const GEOSPreparedGeometry* pg,
    const std::vector<Core::Geom::Point>& puncte, const std::vector<std::size_t>& proprietari, std::size_t nVecini,
    double pas, double latime, double crestere) {
    const double margine = 8 * (latime + pas);
    const double latura = std::max(1000 * pas, 2 * margine);
    double x0 = puncte.front().x, y0 = puncte.front().y;
    for (const auto& p : puncte) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
    using Dala = std::pair<std::int64_t, std::int64_t>;
    const auto dalaLui = [&](double x, double y) {
        return Dala{static_cast<std::int64_t>(std::floor((x - x0) / latura)),
                    static_cast<std::int64_t>(std::floor((y - y0) / latura))};
    };
    std::map<Dala, std::vector<std::size_t>> dale;
    for (std::size_t i = 0; i < puncte.size(); ++i) dale[dalaLui(puncte[i].x, puncte[i].y)].push_back(i);

    std::vector<std::vector<BrutRost>> celule(nVecini);
    std::vector<std::size_t> fereastra;
    std::vector<char> nucleu;
    for (const auto& [dala, proprii] : dale) {
        const double sx = x0 + static_cast<double>(dala.first) * latura;
        const double sy = y0 + static_cast<double>(dala.second) * latura;
        const Core::Geom::Bounds cadru{sx - margine, sy - margine, sx + latura + margine, sy + latura + margine};
        fereastra = proprii;
        nucleu.assign(proprii.size(), 1);
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                if (dx == 0 && dy == 0) continue;
                const auto vecina = dale.find({dala.first + dx, dala.second + dy});
                if (vecina == dale.end()) continue;
                for (auto i : vecina->second) {
                    const auto& p = puncte[i];
                    if (p.x < cadru.minX || p.x > cadru.maxX || p.y < cadru.minY || p.y > cadru.maxY) continue;
                    fereastra.push_back(i);
                    nucleu.push_back(0);
                }
            }
        auto facute = CeluleDinFereastra(geos, pg, puncte, proprietari, fereastra, nucleu,
                                         {cadru.minX - crestere, cadru.minY - crestere, cadru.maxX + crestere,
                                          cadru.maxY + crestere},
                                         celule);
        if (!facute) return Core::fail(std::move(facute.error()));
    }
    return PieseDinCelule(geos, golul, celule);
}

}  // namespace

double PasulEsantionarii(double w) {
    if (w <= 0.01) return 0.1;
    double r = std::min(std::sqrt(0.04 * w), 0.1);
    if (w > 0.035) r = std::min(r, 0.9 * std::sqrt(std::max(0.0, (0.039 - 0.5 * w) * 8 * w)));
    return std::max(r, 0.002);
}

Core::Result<std::int64_t> ZonaCeaMaiApropiata(const Core::Geos::Api& api, GEOSContextHandle_HS* handle,
                                               const std::vector<const GEOSPrepGeom_t*>& pregatite,
                                               const std::vector<Core::Geom::Bounds>& cutii, double x, double y) {
    GEOSGeometry* punct = api.GEOSGeom_createPointFromXY_r(handle, x, y);
    if (!punct) return Core::fail(eroareRost("punctul nu se poate crea"));
    BrutRost pastrat(&api, handle, punct);
    std::int64_t cel = -1;
    double distanta = 1e-6;
    constexpr double m = 1e-6;
    for (std::size_t i = 0; i < pregatite.size(); ++i) {
        const auto& c = cutii[i];
        if (x < c.minX - m || x > c.maxX + m || y < c.minY - m || y > c.maxY + m) continue;
        double d = 0;
        if (api.GEOSPreparedDistance_r(handle, pregatite[i], punct, &d) != 1)
            return Core::fail(eroareRost("GEOSPreparedDistance a cazut"));
        if (d <= distanta) {
            distanta = d;
            cel = static_cast<std::int64_t>(i);
        }
    }
    return cel;
}

Core::Result<std::vector<std::vector<GeosGeometry>>> ImparteRostul(const GeosContext& geos,
                                                                   const std::vector<Geometry>& zone,
                                                                   const std::vector<std::uint64_t>& vecini,
                                                                   const Geometry& rost, double latime) {
    const auto* api = geos.api();
    const auto h = geos.handle();
    if (!api || !h) return Core::fail(eroareRost("GEOS context not initialized"));

    // 1-2. The gap and the neighbours, each prepared once.
    auto golul = GeometrieValida(geos, rost);
    if (!golul) return Core::fail(std::move(golul.error()));
    const GEOSPreparedGeometry* pg = api->GEOSPrepare_r(h, golul->raw());
    if (!pg) return Core::fail(eroareRost("rostul nu se poate pregati"));
    PregatitRost golPregatit(api, h, pg);
    std::vector<GeosGeometry> geometriiVecini;
    std::vector<Core::Geom::Bounds> cutii;
    for (auto v : vecini) {
        cutii.push_back(zone[v].bounds());
        auto g = GeometrieValida(geos, zone[v]);
        if (!g) return Core::fail(std::move(g.error()));
        geometriiVecini.push_back(std::move(*g));
    }
    std::vector<PregatitRost> pregatiteVecini;
    std::vector<const GEOSPreparedGeometry*> pregatite;
    for (const auto& g : geometriiVecini) {
        const GEOSPreparedGeometry* p = api->GEOSPrepare_r(h, g.raw());
        if (!p) return Core::fail(eroareRost("zona nu se poate pregati"));
        pregatiteVecini.emplace_back(api, h, p);
        pregatite.push_back(p);
    }

    // 3-4. Sample points on the outline, each owned by the neighbour it lies on.
    const double pas = PasulEsantionarii(latime);
    std::vector<Core::Geom::Point> puncte;
    std::vector<std::size_t> proprietari;
    std::set<std::pair<double, double>> vazute;
    for (const auto& part : rost.parts())
        for (const auto& inel : part) {
            if (inel.size() < 4) continue;
            for (std::size_t k = 1; k < inel.size(); ++k) {
                const auto a = inel[k - 1], b = inel[k];
                const double l = std::hypot(b.x - a.x, b.y - a.y);
                if (!(l > 0)) continue;
                const auto n = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(l / pas)));
                for (std::size_t j = 0; j < n; ++j) {
                    const double f = (static_cast<double>(j) + 0.5) / static_cast<double>(n);
                    const double x = a.x + (b.x - a.x) * f, y = a.y + (b.y - a.y) * f;
                    auto z = ZonaCeaMaiApropiata(*api, h, pregatite, cutii, x, y);
                    if (!z) return Core::fail(std::move(z.error()));
                    if (*z < 0 || !vazute.insert({x, y}).second) continue;
                    puncte.push_back({x, y});
                    proprietari.push_back(static_cast<std::size_t>(*z));
                }
            }
        }
    if (puncte.empty()) return std::vector<std::vector<GeosGeometry>>(vecini.size());

    const auto cutie = rost.bounds();
    const double crestere = std::max(2 * pas, 4 * latime);
    if (puncte.size() > kPuncteIntr_oFereastra) {
        // GEOS 3.11 builds a Voronoi diagram of points along two lines in about quadratic time, so
        // long gaps are split into tiles, each tile's cells taken from the diagram of its points
        // and those of a margin around it. The margin holds every point nearer to the gap part of
        // a tile's cells than their own points whenever the gap is sampled on both sides; the
        // split is exact exactly when the pieces of the zones neither overlap nor leave a hole,
        // which their areas show. Otherwise the one diagram of all points decides.
        auto pieseTaiate = ImparteInFerestre(geos, *golul, pg, puncte, proprietari, vecini.size(), pas, latime,
                                             crestere);
        if (!pieseTaiate) return Core::fail(std::move(pieseTaiate.error()));
        auto ariaGolului = golul->area();
        if (!ariaGolului) return Core::fail(std::move(ariaGolului.error()));
        if (std::fabs(pieseTaiate->second - *ariaGolului) <= *ariaGolului * 1e-9 + 1e-12)
            return std::move(pieseTaiate->first);
    }
    std::vector<std::size_t> toate(puncte.size());
    for (std::size_t i = 0; i < toate.size(); ++i) toate[i] = i;
    std::vector<std::vector<BrutRost>> celule(vecini.size());
    auto facute = CeluleDinFereastra(geos, pg, puncte, proprietari, toate, std::vector<char>(toate.size(), 1),
                                     {cutie.minX - crestere, cutie.minY - crestere, cutie.maxX + crestere,
                                      cutie.maxY + crestere},
                                     celule);
    if (!facute) return Core::fail(std::move(facute.error()));
    auto piese = PieseDinCelule(geos, *golul, celule);
    if (!piese) return Core::fail(std::move(piese.error()));
    return std::move(piese->first);
}

}  // namespace QV::Repair

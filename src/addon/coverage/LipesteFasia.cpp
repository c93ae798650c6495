// Strips (gaps narrower than the strip width) given to a chosen neighbour or shared among the
// neighbouring road zones by a triangulation of the strip.

#include <geos_c.h>  // prototypes of the prepared distance; calls go through the run-time table

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

#include "addon/coverage/Reparatii.hpp"
#include "core/geos/GeosContext.hpp"
#include "core/geos/GeosGeometry.hpp"
#include "core/geos/detail/GeosApi.hpp"

namespace QV::Repair {

using Core::GeosContext;
using Core::GeosGeometry;
using Core::Geom::Geometry;
using Core::Geom::Kind;
using Core::Geom::Point;
using Core::Geom::Ring;

namespace {

constexpr const char* kCodDrumFasie = "ZF06";

// Target zones prepared for nearest-zone queries of triangle corners. Corners repeat across
// neighbouring triangles, so every answer is kept by the point's exact coordinates.
class SetPregatit {
public:
    SetPregatit(const GeosContext& geos, const std::vector<GeosGeometry>& surse) : geos_(geos), surse_(surse) {
        const auto* api = geos.api();
        for (const auto& s : surse) {
            const GEOSPreparedGeometry* p = api && geos.handle() && s.raw() ? api->GEOSPrepare_r(geos.handle(), s.raw())
                                                                            : nullptr;
            pregatite_.push_back(p);
        }
    }
    ~SetPregatit() {
        for (const auto* p : pregatite_)
            if (p) geos_.api()->GEOSPreparedGeom_destroy_r(geos_.handle(), p);
    }
    SetPregatit(const SetPregatit&) = delete;
    SetPregatit& operator=(const SetPregatit&) = delete;

    // The position of the nearest zone; the first one wins ties.
    Core::Result<std::uint64_t> zonaPentru(const Point& p) {
        const auto cheie = std::pair{p.x, p.y};
        if (auto it = cache_.find(cheie); it != cache_.end()) return it->second;
        const auto* api = geos_.api();
        GEOSGeometry* punct = api ? api->GEOSGeom_createPointFromXY_r(geos_.handle(), p.x, p.y) : nullptr;
        std::optional<GeosGeometry> punctSimplu;
        std::uint64_t cel = 0;
        double distanta = 0;
        bool primul = true;
        for (std::size_t i = 0; i < surse_.size(); ++i) {
            double d = 0;
            const bool pregatit = punct && pregatite_[i] &&
                                  api->GEOSPreparedDistance_r(geos_.handle(), pregatite_[i], punct, &d) == 1;
            if (!pregatit) {
                if (!punctSimplu) {
                    auto g = GeosGeometry::fromGeometry(geos_, Geometry::fromPoint(p));
                    if (!g) {
                        if (punct) api->GEOSGeom_destroy_r(geos_.handle(), punct);
                        return Core::fail(std::move(g.error()));
                    }
                    punctSimplu = std::move(*g);
                }
                auto dd = surse_[i].distance(*punctSimplu);
                if (!dd) {
                    if (punct) api->GEOSGeom_destroy_r(geos_.handle(), punct);
                    return Core::fail(std::move(dd.error()));
                }
                d = *dd;
            }
            if (primul || d < distanta) {
                cel = i;
                distanta = d;
                primul = false;
            }
        }
        if (punct) api->GEOSGeom_destroy_r(geos_.handle(), punct);
        cache_.emplace(cheie, cel);
        return cel;
    }

private:
    const GeosContext& geos_;
    const std::vector<GeosGeometry>& surse_;
    std::vector<const GEOSPreparedGeometry*> pregatite_;
    std::map<std::pair<double, double>, std::uint64_t> cache_;
};

// The cell closed on its first point, as a polygon of the zone's list.
Core::Status AdaugaCelula(const GeosContext& geos, std::vector<std::vector<GeosGeometry>>& celule,
                          std::uint64_t zona, Ring inel) {
    inel.push_back(inel.front());
    auto g = GeosGeometry::fromGeometry(geos, Geometry::fromRings({std::move(inel)}));
    if (!g) return Core::fail(std::move(g.error()));
    celule[zona].push_back(std::move(*g));
    return {};
}

Point mijlocFasie(const Point& a, const Point& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

}  // namespace

Ring IndesesteInelul(const Ring& inel, double lungimeMaxima) {
    if (inel.empty()) return {};
    Ring out;
    out.reserve(inel.size());
    for (std::size_t i = 0; i + 1 < inel.size(); ++i) {
        const auto& a = inel[i];
        const auto& b = inel[i + 1];
        out.push_back(a);
        const double l = std::hypot(b.x - a.x, b.y - a.y);
        if (!(l > 0) || !(lungimeMaxima > 0)) continue;
        const auto m = static_cast<std::size_t>(std::ceil(l / lungimeMaxima));
        for (std::size_t k = 1; k < m; ++k) {
            const double f = static_cast<double>(k) / static_cast<double>(m);
            out.push_back({a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f});
        }
    }
    out.push_back(inel.back());
    return out;
}

Geometry IndesesteConturul(const Geometry& g, double lungimeMaxima) {
    std::vector<Geometry> parti;
    for (const auto& part : g.parts()) {
        std::vector<Ring> inele;
        for (const auto& inel : part) inele.push_back(IndesesteInelul(inel, lungimeMaxima));
        parti.push_back(Geometry::fromRings(std::move(inele)));
    }
    if (parti.size() == 1) return std::move(parti.front());
    return Geometry::collect(Kind::MultiPolygon, std::move(parti));
}

Core::Result<std::vector<std::vector<GeosGeometry>>> AtribuieTriunghiurile(
    const GeosContext& geos, const std::vector<Geometry>& zone, const std::vector<std::uint64_t>& tinte,
    const std::vector<GeosGeometry::Triangle>& triunghiuri) {
    std::vector<GeosGeometry> geometrii;
    for (auto t : tinte) {
        if (t >= zone.size())
            return Core::fail(Core::ErrorCode::Geos, "zona tinta nu e in lista", "AtribuieTriunghiurile");
        auto g = GeometrieValida(geos, zone[t]);
        if (!g) return Core::fail(std::move(g.error()));
        geometrii.push_back(std::move(*g));
    }
    SetPregatit set(geos, geometrii);
    std::vector<std::vector<GeosGeometry>> celule(tinte.size());
    for (const auto& tr : triunghiuri) {
        const auto& [a, b, c] = tr.points;
        auto oa = set.zonaPentru(a);
        if (!oa) return Core::fail(std::move(oa.error()));
        auto ob = set.zonaPentru(b);
        if (!ob) return Core::fail(std::move(ob.error()));
        auto oc = set.zonaPentru(c);
        if (!oc) return Core::fail(std::move(oc.error()));
        const Point mab = mijlocFasie(a, b), mbc = mijlocFasie(b, c), mca = mijlocFasie(c, a);
        Core::Status pus;
        if (*oa == *ob && *ob == *oc) {
            pus = AdaugaCelula(geos, celule, *oa, {a, b, c});
        } else if (*oa != *ob && *ob != *oc && *oa != *oc) {
            pus = AdaugaCelula(geos, celule, *oa, {a, mab, mca});
            if (pus) pus = AdaugaCelula(geos, celule, *ob, {b, mbc, mab});
            if (pus) pus = AdaugaCelula(geos, celule, *oc, {c, mca, mbc});
            if (pus) {
                const Point centru{(mab.x + mbc.x + mca.x) / 3, (mab.y + mbc.y + mca.y) / 3};
                auto om = set.zonaPentru(centru);
                if (!om) return Core::fail(std::move(om.error()));
                pus = AdaugaCelula(geos, celule, *om, {mab, mbc, mca});
            }
        } else {
            // The odd corner N takes its own corner triangle; the two agreeing corners the rest.
            const std::array<Point, 3> v{a, b, c};
            const std::size_t n = *oa == *ob ? 2 : *oa == *oc ? 1 : 0;
            const Point& N = v[n];
            const Point& H = v[(n + 1) % 3];
            const Point& W = v[(n + 2) % 3];
            const std::array<std::uint64_t, 3> o{*oa, *ob, *oc};
            pus = AdaugaCelula(geos, celule, o[n], {N, mijlocFasie(N, H), mijlocFasie(N, W)});
            if (pus) pus = AdaugaCelula(geos, celule, o[(n + 1) % 3], {H, W, mijlocFasie(N, W), mijlocFasie(N, H)});
        }
        if (!pus) return Core::fail(std::move(pus.error()));
    }
    return celule;
}

Core::Result<std::vector<std::vector<GeosGeometry>>> ImparteInTriunghiuri(const GeosContext& geos,
                                                                         const std::vector<Geometry>& zone,
                                                                         const std::vector<std::uint64_t>& tinte,
                                                                         const Geometry& bucata, double pas) {
    auto g = GeosGeometry::fromGeometry(geos, IndesesteConturul(bucata, pas));
    if (!g) return Core::fail(std::move(g.error()));
    auto triunghiuri = g->constrainedDelaunayTriangles();
    if (!triunghiuri) return Core::fail(std::move(triunghiuri.error()));
    return AtribuieTriunghiurile(geos, zone, tinte, *triunghiuri);
}

Core::Result<Reparatie> LipesteFasia(const GeosContext& geos, const std::vector<Geometry>& zone,
                                     const std::vector<std::string>& coduri, const Bucata& bucata,
                                     const TintaFasie& tinta, const Toleranta& toleranta) {
    using M = MotivRefuz;
    if (bucata.fel != static_cast<std::int32_t>(FelBucata::Fasie) || bucata.vecini.empty() ||
        bucata.forma.parts().empty())
        return RefuzaReparatia(M::BucataNepotrivita, 0, "bucata nu e o fasie cu vecini");
    for (const auto& v : bucata.vecini)
        if (v.zona >= zone.size()) return RefuzaReparatia(M::BucataNepotrivita, v.zona, "vecinul fasiei nu e in lista");
    if (coduri.size() != zone.size())
        return RefuzaReparatia(M::BucataNepotrivita, 0,
                               "codurile nu sunt ale acestor zone: " + std::to_string(coduri.size()) + " coduri, " +
                                   std::to_string(zone.size()) + " zone");

    std::vector<std::uint64_t> tinte;
    if (tinta.laDrumuri == 1) {
        for (const auto& v : bucata.vecini)
            if (coduri[v.zona] == kCodDrumFasie) tinte.push_back(v.zona);
        std::sort(tinte.begin(), tinte.end());
        tinte.erase(std::unique(tinte.begin(), tinte.end()), tinte.end());
        if (tinte.empty())
            return RefuzaReparatia(M::NiciunDrumVecin, bucata.vecini.front().zona,
                                   "niciunul din cei " + std::to_string(bucata.vecini.size()) +
                                       " vecini ai fasiei nu e drum (" + kCodDrumFasie + ")");
    } else {
        const bool vecina = std::any_of(bucata.vecini.begin(), bucata.vecini.end(),
                                        [&](const Vecin& v) { return v.zona == tinta.zonaAleasa; });
        if (!vecina) return RefuzaReparatia(M::BucataNepotrivita, tinta.zonaAleasa, "zona ceruta nu e vecina cu fasia");
        tinte = {tinta.zonaAleasa};
    }

    auto fasia = GeometrieValida(geos, bucata.forma);
    if (!fasia) return Core::fail(std::move(fasia.error()));
    auto ariaFasiei = fasia->area();
    if (!ariaFasiei) return Core::fail(std::move(ariaFasiei.error()));
    for (auto t : tinte) {
        auto g = GeosGeometry::fromGeometry(geos, zone[t]);
        if (!g) return RefuzaReparatia(M::ZonaInvalida, t, "conturul zonei nu se poate citi");
        std::string motiv;
        auto valid = g->isValid(&motiv);
        if (!valid) return Core::fail(std::move(valid.error()));
        if (!*valid) return RefuzaReparatia(M::ZonaInvalida, t, "contur invalid: " + motiv);
        auto comun = ArieIntersectie(*g, *fasia);
        if (!comun) return Core::fail(std::move(comun.error()));
        if (*comun > toleranta.absoluta)
            return RefuzaReparatia(M::BucataNepotrivita, t,
                                   "fasia calca zona pe " + TextNumar(*comun) +
                                       " m2: nu e un loc fara zona al acestor zone");
    }

    // A strip between several roads is cut by a triangulation densified to 0.2 m.
    std::vector<std::vector<GeosGeometry>> bucati;
    if (tinte.size() >= 2) {
        auto impartite = ImparteInTriunghiuri(geos, zone, tinte, bucata.forma, 0.2);
        if (!impartite) return Core::fail(std::move(impartite.error()));
        bucati = std::move(*impartite);
    } else {
        bucati.resize(1);
        bucati[0].push_back(std::move(*fasia));
    }

    Reparatie rezultat;
    rezultat.zoneNoi = zone;
    for (std::size_t k = 0; k < tinte.size(); ++k) {
        if (bucati[k].empty()) continue;
        const auto t = tinte[k];
        auto g = GeosGeometry::fromGeometry(geos, zone[t]);
        if (!g) return Core::fail(std::move(g.error()));
        auto inainte = NumarComponente(geos, *g);
        if (!inainte) return Core::fail(std::move(inainte.error()));
        std::vector<GeosGeometry> deUnit;
        deUnit.push_back(std::move(*g));
        for (auto& b : bucati[k]) deUnit.push_back(std::move(b));
        auto unite = GeosGeometry::unionAll(geos, deUnit);
        if (!unite) return Core::fail(std::move(unite.error()));
        auto dupa = NumarComponente(geos, *unite);
        if (!dupa) return Core::fail(std::move(dupa.error()));
        if (*dupa > *inainte)
            return RefuzaReparatia(M::ZonaDevenitaInvalida, t,
                                   "zona ar iesi din " + std::to_string(*dupa) +
                                       " bucati: fasia o atinge doar intr-un punct");
        if (tinte.size() >= 2) {
            auto simplu = unite->simplifyPreservingTopology(0.0000001);
            if (!simplu) return Core::fail(std::move(simplu.error()));
            unite = std::move(simplu);
        }
        auto nou = unite->toGeometry();
        if (!nou || !EsteSuprafata(*nou))
            return RefuzaReparatia(M::ZonaDevenitaInvalida, t, "zona unita cu fasia nu e o suprafata");
        if (auto refuz = FaraTepi(*nou, t)) return RefuzaReparatia(refuz->motiv, refuz->index, std::move(refuz->text));
        rezultat.zoneNoi[t] = std::move(*nou);
        rezultat.atinse.push_back(t);
    }
    if (rezultat.atinse.empty())
        return RefuzaReparatia(M::BucataNepotrivita, tinte.front(), "fasia nu a ajuns la nicio zona");

    auto verificare = VerificaReparatia(geos, zone, rezultat.zoneNoi, rezultat.atinse, *ariaFasiei, toleranta);
    if (!verificare) return Core::fail(std::move(verificare.error()));
    if (*verificare)
        return RefuzaReparatia(verificare->value().motiv, verificare->value().index, std::move(verificare->value().text));
    return rezultat;
}

}  // namespace QV::Repair

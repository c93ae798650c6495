#include "addon/coverage/DesenBucata.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/geos/GeosContext.hpp"
#include "core/geos/GeosGeometry.hpp"

namespace QV::Repair {

using Core::GeosContext;
using Core::GeosGeometry;
using Core::Geom::Geometry;
using Core::Geom::Kind;
using Core::Geom::Point;
using Core::Geom::Ring;

namespace {

Point inCadruDesen(const Point& p, const CadruDesen& c) {
    const double sus = c.jos + c.inaltime;
    return {(p.x - c.stanga) / c.latime, (sus - p.y) / c.latime};
}

// The zone cut to the view, without the piece, simplified: nothing when it leaves no surface.
std::optional<Geometry> ZonaInCadru(const GeosContext& geos, const Geometry& zona, const GeosGeometry& cadru,
                                    const GeosGeometry& bucataTaiata, double toleranta) {
    auto g = GeosGeometry::fromGeometry(geos, zona);
    if (!g) return std::nullopt;
    auto taiata = g->intersection(cadru);
    if (!taiata) return std::nullopt;
    auto fara = taiata->difference(bucataTaiata);
    if (!fara) return std::nullopt;
    auto simpla = fara->simplifyPreservingTopology(toleranta);
    auto s = CaSuprafata(simpla ? *simpla : *fara);
    if (!s || !EsteSuprafataNevida(*s)) return std::nullopt;
    return std::move(*s);
}

// The centre of the largest circle inside the zone, with that circle's radius.
std::optional<EtichetaDesen> EtichetaZonei(const GeosContext& geos, const Geometry& zona, double toleranta,
                                           const CadruDesen& cadru) {
    auto g = GeosGeometry::fromGeometry(geos, zona);
    if (!g) return std::nullopt;
    auto centru = g->maximumInscribedCircleCenter(toleranta);
    if (!centru) return std::nullopt;
    auto gol = centru->isEmpty();
    if (!gol || *gol) return std::nullopt;
    auto contur = g->boundary();
    if (!contur) return std::nullopt;
    auto raza = centru->distance(*contur);
    if (!raza) return std::nullopt;
    auto punct = centru->toGeometry();
    if (!punct || punct->parts().empty() || punct->parts()[0].empty() || punct->parts()[0][0].empty())
        return std::nullopt;
    const auto p = inCadruDesen(punct->parts()[0][0][0], cadru);
    return EtichetaDesen{p.x, p.y, *raza / cadru.latime};
}

}  // namespace

Geometry Dreptunghi(double stanga, double jos, double dreapta, double sus) {
    return Geometry::fromRings({{{stanga, jos}, {dreapta, jos}, {dreapta, sus}, {stanga, sus}, {stanga, jos}}});
}

bool EsteSuprafataNevida(const Geometry& g) {
    return (g.kind() == Kind::Polygon || g.kind() == Kind::MultiPolygon) && !g.isEmpty();
}

Core::Result<Geometry> CaSuprafata(const GeosGeometry& g) {
    auto gol = g.isEmpty();
    if (!gol) return Core::fail(std::move(gol.error()));
    if (*gol) return Geometry(Kind::Polygon, {});
    if (auto decodat = g.toGeometry(); decodat && (decodat->kind() == Kind::Polygon || decodat->kind() == Kind::MultiPolygon))
        return std::move(*decodat);
    auto curat = g.bufferDefault(0);
    if (!curat) return Core::fail(std::move(curat.error()));
    return curat->toGeometry();
}

std::vector<Ring> ContururiInCadru(const Geometry& g, const CadruDesen& cadru, bool doarExterioare) {
    std::vector<Ring> out;
    if (!EsteSuprafataNevida(g)) return out;
    for (const auto& part : g.parts())
        for (std::size_t r = 0; r < part.size() && (r == 0 || !doarExterioare); ++r) {
            if (part[r].size() < 4) continue;
            Ring inel;
            inel.reserve(part[r].size());
            for (const auto& p : part[r]) inel.push_back(inCadruDesen(p, cadru));
            out.push_back(std::move(inel));
        }
    return out;
}

DesenForma DeseneazaForma(const GeosContext& geos, const Geometry& g, const CadruDesen& cadru, double a) {
    DesenForma f;
    f.contur = ContururiInCadru(g, cadru, false);
    const double sus = cadru.jos + cadru.inaltime;
    std::vector<Geometry> fante;
    for (const auto& part : g.parts())
        for (std::size_t r = 1; r < part.size(); ++r) {
            if (part[r].empty()) continue;
            const Point* cel = &part[r].front();
            for (const auto& p : part[r])
                if (p.y > cel->y) cel = &p;
            fante.push_back(Dreptunghi(cel->x - a, cel->y - a, cel->x + a, sus + 1));
        }
    if (fante.empty()) {
        f.umplere = ContururiInCadru(g, cadru, true);
        return f;
    }
    auto deschisa = [&]() -> std::optional<std::vector<Ring>> {
        auto gg = GeosGeometry::fromGeometry(geos, g);
        if (!gg) return std::nullopt;
        for (const auto& fanta : fante) {
            auto gf = GeosGeometry::fromGeometry(geos, fanta);
            if (!gf) return std::nullopt;
            auto d = gg->difference(*gf);
            if (!d) return std::nullopt;
            gg = std::move(d);
        }
        auto s = CaSuprafata(*gg);
        if (!s) return std::nullopt;
        return ContururiInCadru(*s, cadru, true);
    }();
    f.umplere = deschisa ? std::move(*deschisa) : ContururiInCadru(g, cadru, true);
    return f;
}

Core::Result<Desen> DesenBucata(const GeosContext& geos, const Bucata& bucata, const std::vector<Geometry>& zone,
                                const ParametriDesen& parametri) {
    // 1. A view framing the piece's envelope with a margin, never narrower than the minimum.
    const auto e = bucata.forma.bounds();
    const double w = e.maxX - e.minX, h = e.maxY - e.minY;
    const double latime =
        std::max({parametri.latimeMinimaM, parametri.margine * w, parametri.margine * parametri.raport * h});
    const double inaltime = latime / parametri.raport;
    const CadruDesen cadru{(e.minX + e.maxX) / 2 - latime / 2, (e.minY + e.maxY) / 2 - inaltime / 2, latime,
                           inaltime};
    const double fanta = latime * parametri.toleranta / 100;
    const double toleranta = latime * parametri.toleranta;
    const double pas = latime * parametri.pasHasura;

    // 2-3. The piece cut to the view.
    auto dreptunghi = GeosGeometry::fromGeometry(
        geos, Dreptunghi(cadru.stanga, cadru.jos, cadru.stanga + latime, cadru.jos + inaltime));
    if (!dreptunghi) return Core::fail(std::move(dreptunghi.error()));
    auto piesa = GeosGeometry::fromGeometry(geos, bucata.forma);
    if (!piesa) return Core::fail(std::move(piesa.error()));
    auto taiata = piesa->intersection(*dreptunghi);
    if (!taiata) return Core::fail(std::move(taiata.error()));
    auto suprafata = CaSuprafata(*taiata);
    if (!suprafata) return Core::fail(std::move(suprafata.error()));

    Desen desen;
    desen.raport = parametri.raport;
    desen.latimeM = latime;
    desen.bucata = DeseneazaForma(geos, *suprafata, cadru, fanta);

    // 4. One entry per drawn neighbour, empty when it cannot be drawn, so entry k is neighbour k.
    for (std::size_t k = 0; k < bucata.vecini.size() && k < parametri.maxVecini; ++k) {
        DesenZona dz;
        const auto pozitie = bucata.vecini[k].zona;
        if (pozitie < zone.size())
            if (auto parte = ZonaInCadru(geos, zone[pozitie], *dreptunghi, *taiata, toleranta)) {
                dz.forma = DeseneazaForma(geos, *parte, cadru, fanta);
                dz.eticheta = EtichetaZonei(geos, *parte, toleranta, cadru);
            }
        desen.zone.push_back(std::move(dz));
    }

    // 5. Hatch lines y = x + U at 45 degrees through the view's lower left corner and every step
    // from it, so that the hatches of neighbouring drawings line up.
    if (pas > 0 && !desen.bucata.contur.empty()) {
        const auto t = taiata->bounds();
        const double d0 = cadru.jos - cadru.stanga;
        const double s = std::sqrt(2.0) * pas;
        for (double u = std::floor(((t.minY - t.maxX) - d0) / s) * s + d0; u <= t.maxY - t.minX; u += s) {
            auto linie = GeosGeometry::fromGeometry(
                geos, Geometry::fromLine({{t.minX - 1, t.minX - 1 + u}, {t.maxX + 1, t.maxX + 1 + u}}));
            if (!linie) continue;
            auto taiere = linie->intersection(*taiata);
            if (!taiere) continue;
            auto g = taiere->toGeometry();
            if (!g || (g->kind() != Kind::LineString && g->kind() != Kind::MultiLineString)) continue;
            for (const auto& part : g->parts())
                for (const auto& l : part) {
                    if (l.size() < 2) continue;
                    const auto a = inCadruDesen(l.front(), cadru);
                    const auto b = inCadruDesen(l.back(), cadru);
                    desen.hasura.push_back({a.x, a.y, b.x, b.y});
                }
        }
    }
    return desen;
}

}  // namespace QV::Repair

#include "addon/coverage/Reparatii.hpp"

#include <geos_c.h>  // prototypes of the Hausdorff distance; calls go through the run-time table

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "core/GeometryCleanup.hpp"
#include "core/PolygonDiagnostics.hpp"
#include "core/geos/GeosContext.hpp"
#include "core/geos/GeosGeometry.hpp"
#include "core/geos/detail/GeosApi.hpp"

namespace QV::Repair {

using Core::GeosContext;
using Core::GeosGeometry;
using Core::Geom::Geometry;
using Core::Geom::Kind;

namespace {

bool egaleInToleranta(double a, double b, const Toleranta& t) {
    return std::fabs(a - b) <= std::max(std::fabs(a), std::fabs(b)) * t.relativa + t.absoluta;
}

bool cutiiReparatie(const Core::Geom::Bounds& a, const Core::Geom::Bounds& b) {
    return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

Core::Result<std::optional<Refuz>> refuzaVerificarea(MotivRefuz motiv, std::uint64_t index, std::string text) {
    return std::optional<Refuz>(Refuz{motiv, index, std::move(text)});
}

}  // namespace

std::string TextNumar(double valoare) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.9g", valoare);
    return buf;
}

bool AceeasiForma(const Geometry& a, const Geometry& b) {
    if (a.kind() != b.kind() || a.parts().size() != b.parts().size()) return false;
    for (std::size_t p = 0; p < a.parts().size(); ++p) {
        const auto& pa = a.parts()[p];
        const auto& pb = b.parts()[p];
        if (pa.size() != pb.size()) return false;
        for (std::size_t r = 0; r < pa.size(); ++r) {
            if (pa[r].size() != pb[r].size()) return false;
            for (std::size_t i = 0; i < pa[r].size(); ++i)
                if (!(pa[r][i].x == pb[r][i].x) || !(pa[r][i].y == pb[r][i].y)) return false;
        }
    }
    return true;
}

bool EsteSuprafata(const Geometry& g) { return g.kind() == Kind::Polygon || g.kind() == Kind::MultiPolygon; }

double AriaInelului(const Core::Geom::Ring& inel) {
    if (inel.size() < 3) return 0;
    const auto& o = inel.front();
    double s = 0;
    for (std::size_t k = 1; k + 1 < inel.size(); ++k)
        s += (inel[k].x - o.x) * (inel[k + 1].y - o.y) - (inel[k + 1].x - o.x) * (inel[k].y - o.y);
    return std::fabs(s) * 0.5;
}

Geometry FaraInelePreaMici(const Geometry& g, double pragMp, std::uint64_t& numarate) {
    std::vector<Geometry> pastrate;
    for (const auto& part : g.parts()) {
        if (part.empty()) continue;
        if (AriaInelului(part.front()) < pragMp) {
            ++numarate;
            continue;
        }
        std::vector<Core::Geom::Ring> inele{part.front()};
        for (std::size_t r = 1; r < part.size(); ++r) {
            if (AriaInelului(part[r]) < pragMp)
                ++numarate;
            else
                inele.push_back(part[r]);
        }
        pastrate.push_back(Geometry::fromRings(std::move(inele)));
    }
    if (pastrate.empty()) return Geometry(Kind::Polygon, {});
    if (pastrate.size() == 1) return std::move(pastrate.front());
    return Geometry::collect(Kind::MultiPolygon, std::move(pastrate));
}

Core::Result<GeosGeometry> GeometrieValida(const GeosContext& geos, const Geometry& g) {
    auto gg = GeosGeometry::fromGeometry(geos, g);
    if (!gg) return Core::fail(std::move(gg.error()));
    auto valid = gg->isValid();
    if (valid && *valid) return std::move(*gg);
    return gg->makeValidStructure();
}

Core::Result<double> ArieIntersectie(const GeosGeometry& a, const GeosGeometry& b) {
    auto i = a.intersection(b);
    if (!i) return Core::fail(std::move(i.error()));
    return i->area();
}

Core::Result<std::uint64_t> NumarComponente(const GeosContext& geos, const GeosGeometry& g) {
    auto c = GeosGeometry::components(geos, g);
    if (!c) return Core::fail(std::move(c.error()));
    return static_cast<std::uint64_t>(c->size());
}

Core::Result<double> DeplasareaConturului(const GeosContext& geos, const GeosGeometry& inainte,
                                          const GeosGeometry& dupa) {
    auto a = inainte.boundary();
    if (!a) return Core::fail(std::move(a.error()));
    auto b = dupa.boundary();
    if (!b) return Core::fail(std::move(b.error()));
    // The boundaries already belong to the caller's context, so no further copy is needed.
    double d = 0;
    if (!geos.api() || !geos.handle() || !a->raw() || !b->raw() ||
        geos.api()->GEOSHausdorffDistance_r(geos.handle(), a->raw(), b->raw(), &d) != 1)
        return Core::fail(Core::ErrorCode::Geos, "distanta Hausdorff nu s-a putut calcula", "DeplasareaConturului");
    return d;
}

Reparatie RefuzaReparatia(MotivRefuz motiv, std::uint64_t index, std::string text) {
    Reparatie r;
    r.refuz = Refuz{motiv, index, std::move(text)};
    return r;
}

namespace {

Core::Result<double> SuprafataAcoperita(const GeosContext& geos, const std::vector<Geometry>& zone,
                                        const std::vector<std::uint64_t>& indici) {
    std::vector<GeosGeometry> adunate;
    for (auto i : indici) {
        if (i >= zone.size())
            return Core::fail(Core::ErrorCode::Geos, "indice de zona in afara listei", "SuprafataAcoperita");
        auto g = GeometrieValida(geos, zone[i]);
        if (!g) return Core::fail(std::move(g.error()));
        adunate.push_back(std::move(*g));
    }
    if (adunate.empty()) return 0.0;
    auto u = GeosGeometry::unionAll(geos, adunate);
    if (!u) return Core::fail(std::move(u.error()));
    return u->area();
}

bool contine(const std::vector<std::uint64_t>& v, std::uint64_t x) { return std::find(v.begin(), v.end(), x) != v.end(); }

}  // namespace

Core::Result<std::optional<Refuz>> VerificaReparatia(const GeosContext& geos, const std::vector<Geometry>& inainte,
                                                     const std::vector<Geometry>& dupa,
                                                     const std::vector<std::uint64_t>& atinse,
                                                     double schimbareAsteptata, const Toleranta& toleranta) {
    using M = MotivRefuz;
    if (inainte.size() != dupa.size())
        return refuzaVerificarea(M::ZonaNeatinsaSchimbata, std::min(inainte.size(), dupa.size()),
                                 "numarul zonelor s-a schimbat: " + std::to_string(inainte.size()) + " -> " +
                                     std::to_string(dupa.size()));
    const std::size_t n = dupa.size();
    for (auto t : atinse)
        if (t >= n) return refuzaVerificarea(M::ZonaNeatinsaSchimbata, t, "zona atinsa nu e in lista");
    for (std::size_t i = 0; i < n; ++i)
        if (!contine(atinse, i) && !AceeasiForma(inainte[i], dupa[i]))
            return refuzaVerificarea(M::ZonaNeatinsaSchimbata, i, "o zona din afara reparatiei s-a schimbat");
    for (auto t : atinse) {
        if (dupa[t].parts().empty() || !EsteSuprafata(dupa[t]))
            return refuzaVerificarea(M::ZonaDevenitaInvalida, t, "zona ar disparea sau nu ar mai fi o suprafata");
        auto vechi = GeosGeometry::fromGeometry(geos, inainte[t]);
        if (!vechi) continue;
        auto vechiValid = vechi->isValid();
        if (!vechiValid || !*vechiValid) continue;
        auto nou = GeosGeometry::fromGeometry(geos, dupa[t]);
        if (!nou) return refuzaVerificarea(M::ZonaDevenitaInvalida, t, "conturul nou nu se poate citi");
        std::string motiv;
        auto valid = nou->isValid(&motiv);
        if (!valid) return Core::fail(std::move(valid.error()));
        if (!*valid) return refuzaVerificarea(M::ZonaDevenitaInvalida, t, "contur invalid: " + motiv);
        auto gol = nou->isEmpty();
        if (gol && *gol) return refuzaVerificarea(M::ZonaDevenitaInvalida, t, "zona ar disparea");
    }

    // The neighbourhood: touched zones and the untouched ones whose box meets a touched box.
    std::vector<std::uint64_t> vecinatate;
    for (std::size_t i = 0; i < n; ++i) {
        if (contine(atinse, i)) {
            vecinatate.push_back(i);
            continue;
        }
        if (dupa[i].parts().empty()) continue;
        const auto cutie = dupa[i].bounds();
        for (auto t : atinse) {
            if (cutiiReparatie(cutie, dupa[t].bounds()) ||
                (!inainte[t].parts().empty() && cutiiReparatie(cutie, inainte[t].bounds()))) {
                vecinatate.push_back(i);
                break;
            }
        }
    }
    auto ariaInainte = SuprafataAcoperita(geos, inainte, vecinatate);
    if (!ariaInainte) return Core::fail(std::move(ariaInainte.error()));
    auto ariaDupa = SuprafataAcoperita(geos, dupa, vecinatate);
    if (!ariaDupa) return Core::fail(std::move(ariaDupa.error()));
    const double asteptata = *ariaInainte + schimbareAsteptata;
    if (!egaleInToleranta(*ariaDupa, asteptata, toleranta))
        return refuzaVerificarea(M::SuprafataSchimbata, atinse.empty() ? 0 : atinse.front(),
                                 "suprafata acoperita ar fi " + TextNumar(*ariaDupa) + " m2, trebuia " +
                                     TextNumar(asteptata) + " m2");

    for (auto t : atinse) {
        auto gt = GeometrieValida(geos, dupa[t]);
        if (!gt) return Core::fail(std::move(gt.error()));
        const auto cutieT = dupa[t].bounds();
        std::optional<GeosGeometry> vechiT;
        for (std::size_t i = 0; i < n; ++i) {
            if (i == t || (i < t && contine(atinse, i))) continue;
            if (dupa[i].parts().empty() || !cutiiReparatie(dupa[i].bounds(), cutieT)) continue;
            auto gi = GeometrieValida(geos, dupa[i]);
            if (!gi) return Core::fail(std::move(gi.error()));
            auto acum = ArieIntersectie(*gt, *gi);
            if (!acum) return Core::fail(std::move(acum.error()));
            if (!(*acum > toleranta.absoluta)) continue;
            if (!vechiT) {
                auto v = GeometrieValida(geos, inainte[t]);
                if (!v) return Core::fail(std::move(v.error()));
                vechiT = std::move(*v);
            }
            auto vi = GeometrieValida(geos, inainte[i]);
            if (!vi) return Core::fail(std::move(vi.error()));
            auto inainteArie = ArieIntersectie(*vechiT, *vi);
            if (!inainteArie) return Core::fail(std::move(inainteArie.error()));
            if (*acum > *inainteArie + std::max(std::fabs(*inainteArie), std::fabs(*acum)) * toleranta.relativa +
                            toleranta.absoluta)
                return refuzaVerificarea(M::SuprapunereNoua, t,
                                         "calca zona " + std::to_string(i) + " pe " + TextNumar(*acum) +
                                             " m2, inainte " + TextNumar(*inainteArie) + " m2");
        }
    }
    return std::optional<Refuz>{};
}

std::optional<Refuz> FaraTepi(Geometry& contur, std::uint64_t index) {
    auto curat = Core::Geom::removeRedundantVertices(contur, 0.000005).geometry;
    if (curat.parts().empty() || !EsteSuprafata(curat))
        return Refuz{MotivRefuz::ZonaDevenitaInvalida, index, "fara tepii ei, zona reparata nu mai are arie"};
    if (Core::Geom::holeTouchesOutline(curat))
        return Refuz{MotivRefuz::GauraLipitaDeContur, index,
                     "zona reparata ar avea o gaura lipita de contur, pe care gazda o refuza"};
    contur = std::move(curat);
    return std::nullopt;
}

Core::Result<Reparatie> ScoateBucla(const GeosContext& geos, const std::vector<Geometry>& zone, const Bucata& bucata,
                                    const Toleranta& toleranta) {
    using M = MotivRefuz;
    if (bucata.fel != static_cast<std::int32_t>(FelBucata::Bucla) || bucata.vecini.size() != 1 ||
        bucata.vecini.front().zona >= zone.size() || bucata.forma.parts().empty())
        return RefuzaReparatia(M::BucataNepotrivita, 0, "bucata nu e bucla unei zone din lista");
    const std::uint64_t o = bucata.vecini.front().zona;
    if (zone[o].kind() != Kind::Polygon)
        return RefuzaReparatia(M::BucataNepotrivita, o, "zona nu e un singur poligon: buclele se stiu doar la poligoane");
    auto zona = GeosGeometry::fromGeometry(geos, zone[o]);
    if (!zona) return RefuzaReparatia(M::BucataNepotrivita, o, "conturul zonei nu se poate citi");
    auto valid = zona->isValid();
    if (!valid) return Core::fail(std::move(valid.error()));
    if (*valid) return RefuzaReparatia(M::BucataNepotrivita, o, "conturul zonei e valid: nu are bucla");
    auto reparat = zona->makeValidStructure();
    if (!reparat) return Core::fail(std::move(reparat.error()));
    auto membri = GeosGeometry::components(geos, *reparat);
    if (!membri) return Core::fail(std::move(membri.error()));
    if (membri->size() < 2)
        return RefuzaReparatia(M::BucataNepotrivita, o, "conturul reparat e o singura bucata: nu are bucla");
    auto ariaTotala = reparat->area();
    if (!ariaTotala) return Core::fail(std::move(ariaTotala.error()));
    auto p = GeometrieValida(geos, bucata.forma);
    if (!p) return Core::fail(std::move(p.error()));
    auto a = p->area();
    if (!a) return Core::fail(std::move(a.error()));

    std::optional<std::size_t> bucla;
    for (std::size_t k = 0; k < membri->size() && !bucla; ++k) {
        auto am = (*membri)[k].area();
        if (!am) return Core::fail(std::move(am.error()));
        if (!egaleInToleranta(*am, *a, toleranta)) continue;
        auto comun = ArieIntersectie((*membri)[k], *p);
        if (!comun) return Core::fail(std::move(comun.error()));
        if (egaleInToleranta(*comun, *am, toleranta)) bucla = k;
    }
    if (!bucla)
        return RefuzaReparatia(M::BucataNepotrivita, o,
                               "bucata de " + TextNumar(*a) + " m2 nu e una din bucatile conturului zonei");
    if (*a >= 0.01 * *ariaTotala)
        return RefuzaReparatia(M::BuclaPreaMare, o,
                               "bucla are " + TextNumar(*a) + " m2 din " + TextNumar(*ariaTotala) + " m2 (" +
                                   TextNumar(*a * 100 / *ariaTotala) + "%), se scoate doar sub " + TextNumar(1) + "%");
    if (membri->size() > 2)
        return RefuzaReparatia(M::ZonaDevenitaInvalida, o,
                               "fara bucla zona ar ramane in " + std::to_string(membri->size() - 1) +
                                   " bucati: mai are " + std::to_string(membri->size() - 2) + " bucle, se scot pe rand");
    const auto& pastrat = (*membri)[*bucla == 0 ? 1 : 0];
    std::string motiv;
    auto pastratValid = pastrat.isValid(&motiv);
    if (!pastratValid) return Core::fail(std::move(pastratValid.error()));
    if (!*pastratValid) return RefuzaReparatia(M::ZonaDevenitaInvalida, o, "zona fara bucla ar fi invalida: " + motiv);
    auto nou = pastrat.toGeometry();
    if (!nou || nou->kind() != Kind::Polygon)
        return RefuzaReparatia(M::ZonaDevenitaInvalida, o, "zona fara bucla nu e un poligon");
    if (auto r = FaraTepi(*nou, o)) return RefuzaReparatia(r->motiv, r->index, std::move(r->text));

    // The covered area the loop took with it: the part of it no other zone covers.
    const auto cutieP = p->bounds();
    std::vector<GeosGeometry> altele;
    for (std::size_t i = 0; i < zone.size(); ++i) {
        if (i == o || zone[i].parts().empty() || !cutiiReparatie(zone[i].bounds(), cutieP)) continue;
        auto g = GeometrieValida(geos, zone[i]);
        if (!g) return Core::fail(std::move(g.error()));
        altele.push_back(std::move(*g));
    }
    double pierdut = *a;
    if (!altele.empty()) {
        auto u = GeosGeometry::unionAll(geos, altele);
        if (!u) return Core::fail(std::move(u.error()));
        auto d = p->difference(*u);
        if (!d) return Core::fail(std::move(d.error()));
        auto ad = d->area();
        if (!ad) return Core::fail(std::move(ad.error()));
        pierdut = *ad;
    }

    Reparatie rezultat;
    rezultat.zoneNoi = zone;
    rezultat.zoneNoi[o] = std::move(*nou);
    rezultat.atinse = {o};
    auto verificare = VerificaReparatia(geos, zone, rezultat.zoneNoi, rezultat.atinse, -pierdut, toleranta);
    if (!verificare) return Core::fail(std::move(verificare.error()));
    if (*verificare) return RefuzaReparatia(verificare->value().motiv, verificare->value().index,
                                            std::move(verificare->value().text));
    return rezultat;
}

Core::Result<Reparatie> ImparteSuprapunerea(const GeosContext& geos, const std::vector<Geometry>& zone,
                                            const Bucata& bucata, bool alDoileaPastreaza, const Toleranta& toleranta) {
    using M = MotivRefuz;
    if (bucata.fel != static_cast<std::int32_t>(FelBucata::Suprapunere) || bucata.vecini.size() != 2 ||
        bucata.vecini[0].zona == bucata.vecini[1].zona || bucata.vecini[0].zona >= zone.size() ||
        bucata.vecini[1].zona >= zone.size() || bucata.forma.parts().empty())
        return RefuzaReparatia(M::BucataNepotrivita, 0, "bucata nu e suprapunerea a doua zone din lista");
    const std::uint64_t k = bucata.vecini[alDoileaPastreaza ? 1 : 0].zona;
    const std::uint64_t u = bucata.vecini[alDoileaPastreaza ? 0 : 1].zona;
    for (auto z : {k, u}) {
        auto g = GeosGeometry::fromGeometry(geos, zone[z]);
        if (!g) return RefuzaReparatia(M::ZonaInvalida, z, "conturul zonei nu se poate citi");
        std::string motiv;
        auto valid = g->isValid(&motiv);
        if (!valid) return Core::fail(std::move(valid.error()));
        if (!*valid) return RefuzaReparatia(M::ZonaInvalida, z, "contur invalid: " + motiv);
    }
    auto l = GeosGeometry::fromGeometry(geos, zone[u]);
    if (!l) return Core::fail(std::move(l.error()));
    auto p = GeometrieValida(geos, bucata.forma);
    if (!p) return Core::fail(std::move(p.error()));
    auto kg = GeosGeometry::fromGeometry(geos, zone[k]);
    if (!kg) return Core::fail(std::move(kg.error()));
    auto f = p->area();
    if (!f) return Core::fail(std::move(f.error()));
    auto h = l->area();
    if (!h) return Core::fail(std::move(h.error()));
    auto crescut = p->buffer(0.001, 2);
    if (!crescut) return Core::fail(std::move(crescut.error()));
    auto taiat = kg->intersection(*crescut);
    if (!taiat) return Core::fail(std::move(taiat.error()));
    auto rest = l->difference(*taiat);
    if (!rest) return Core::fail(std::move(rest.error()));
    auto gol = rest->isEmpty();
    if (!gol) return Core::fail(std::move(gol.error()));
    if (*gol) return RefuzaReparatia(M::ZonaDevenitaInvalida, u, "zona ar disparea cu totul");
    auto r = rest->area();
    if (!r) return Core::fail(std::move(r.error()));
    if (std::fabs(*h - *r - *f) > std::max(std::fabs(*f), std::fabs(*h)) * toleranta.relativa + toleranta.absoluta)
        return RefuzaReparatia(M::BucataNepotrivita, u,
                               "din zona pleaca " + TextNumar(*h - *r) + " m2, bucata are " + TextNumar(*f) + " m2");
    auto ramas = ArieIntersectie(*rest, *p);
    if (!ramas) return Core::fail(std::move(ramas.error()));
    if (*ramas > toleranta.absoluta)
        return RefuzaReparatia(M::SuprapunereaARamas, u, "au ramas " + TextNumar(*ramas) + " m2 comuni");
    auto nou = rest->toGeometry();
    if (!nou) return RefuzaReparatia(M::ZonaDevenitaInvalida, u, "ce ramane din zona nu e o suprafata");
    if (auto refuz = FaraTepi(*nou, u)) return RefuzaReparatia(refuz->motiv, refuz->index, std::move(refuz->text));

    Reparatie rezultat;
    rezultat.zoneNoi = zone;
    rezultat.zoneNoi[u] = std::move(*nou);
    rezultat.atinse = {u};
    auto verificare = VerificaReparatia(geos, zone, rezultat.zoneNoi, rezultat.atinse, 0.0, toleranta);
    if (!verificare) return Core::fail(std::move(verificare.error()));
    if (*verificare) return RefuzaReparatia(verificare->value().motiv, verificare->value().index,
                                            std::move(verificare->value().text));
    return rezultat;
}

}  // namespace QV::Repair

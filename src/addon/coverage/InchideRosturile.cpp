#include "addon/coverage/InchideRosturile.hpp"

#include <algorithm>
#include <utility>

#include "addon/coverage/ImparteRostul.hpp"
#include "core/geos/GeosContext.hpp"
#include "core/geos/GeosGeometry.hpp"

namespace QV::Repair {

using Core::GeosContext;
using Core::GeosGeometry;
using Core::Geom::Geometry;

namespace {

bool cutiiInchidere(const Core::Geom::Bounds& a, const Core::Geom::Bounds& b, double m) {
    return a.minX - m <= b.maxX && b.minX <= a.maxX + m && a.minY - m <= b.maxY && b.minY <= a.maxY + m;
}

// The zone's GEOS geometry when readable and valid; otherwise `refuz` is filled (with an error
// returned beside it) or only an error comes back.
Core::Result<GeosGeometry> zonaValidaInchidere(const GeosContext& geos, const Geometry& zona, std::uint64_t index,
                                               MotivRefuz motiv, std::optional<Refuz>& refuz) {
    auto g = GeosGeometry::fromGeometry(geos, zona);
    if (!g) {
        refuz = Refuz{motiv, index, "conturul zonei nu se poate citi"};
        return Core::fail(std::move(g.error()));
    }
    std::string de_ce;
    auto valid = g->isValid(&de_ce);
    if (!valid) return Core::fail(std::move(valid.error()));
    if (*valid) return std::move(*g);
    refuz = Refuz{motiv, index, "contur invalid: " + de_ce};
    return Core::fail(Core::ErrorCode::Geos, "contur invalid", "ZonaValida");
}

InchidereRosturi refuzaInchiderea(const std::vector<std::vector<std::uint64_t>>& rosturiPeZona, Refuz refuz,
                                  std::optional<std::uint64_t> rostul = std::nullopt) {
    InchidereRosturi r;
    r.refuz = std::move(refuz);
    r.rostul = rostul;
    r.rosturiPeZona = rosturiPeZona;
    return r;
}

}  // namespace

Core::Result<double> LatimeaBucatii(const GeosContext& geos, const Bucata& bucata, double toleranta) {
    auto g = GeosGeometry::fromGeometry(geos, bucata.forma);
    if (!g) return Core::fail(std::move(g.error()));
    auto centru = g->maximumInscribedCircleCenter(toleranta);
    if (!centru) return Core::fail(std::move(centru.error()));
    auto margine = g->boundary();
    if (!margine) return Core::fail(std::move(margine.error()));
    auto d = centru->distance(*margine);
    if (!d) return Core::fail(std::move(d.error()));
    return 2 * *d;
}

std::map<std::uint64_t, double> LungimiComuneCuZonele(const Geometry& bucata, const std::vector<Geometry>& zone,
                                                      const std::vector<std::uint64_t>& pozitii) {
    std::vector<Latura> laturi;
    for (auto p : pozitii)
        if (p < zone.size()) LaturiOrientate(zone[p], static_cast<std::int64_t>(p), laturi);
    std::map<std::uint64_t, double> out;
    for (const auto& [proprietar, lungime] : LungimiComune(bucata, std::move(laturi)))
        if (lungime > 0 && proprietar >= 0) out[static_cast<std::uint64_t>(proprietar)] = lungime;
    return out;
}

void RosturiLegateDeZona(const Analiza& analiza, std::uint64_t zona,
                         const std::vector<std::vector<std::uint64_t>>& rosturiPeZona, std::vector<std::uint64_t>& out) {
    auto adauga = [&](std::uint64_t k) {
        if (std::find(out.begin(), out.end(), k) == out.end()) out.push_back(k);
    };
    for (std::size_t k = 0; k < analiza.bucati.size(); ++k) {
        const auto& b = analiza.bucati[k];
        if (b.fel != static_cast<std::int32_t>(FelBucata::Rost)) continue;
        for (const auto& v : b.vecini)
            if (v.zona == zona) {
                adauga(k);
                break;
            }
    }
    if (zona < rosturiPeZona.size())
        for (auto k : rosturiPeZona[zona]) adauga(k);
}

Core::Result<InchidereRosturi> InchideRosturile(const GeosContext& geos, const std::vector<Geometry>& zone,
                                                const Analiza& analiza, const std::vector<double>& latimi,
                                                const std::vector<bool>& excluse, double castigAsteptat,
                                                const ParametriAnaliza& parametri, const Toleranta& toleranta) {
    const std::size_t n = zone.size();
    std::vector<std::vector<GeosGeometry>> inAsteptare(n);
    std::vector<std::vector<std::uint64_t>> rosturiPeZona(n);
    std::vector<bool> marcate(n, false);

    // 1. Each gap to its neighbours.
    for (std::size_t k = 0; k < analiza.bucati.size(); ++k) {
        const auto& b = analiza.bucati[k];
        if (b.fel != static_cast<std::int32_t>(FelBucata::Rost) || (k < excluse.size() && excluse[k])) continue;
        if (b.vecini.empty())
            return refuzaInchiderea(rosturiPeZona,
                                    {MotivRefuz::RostFaraVecin, 0,
                                     "rostul de " + TextNumar(b.arieMp) + " m2 de la " + TextNumar(b.punctX) + " / " +
                                         TextNumar(b.punctY) + " nu se invecineaza cu nicio zona"},
                                    k);
        std::vector<std::uint64_t> vecini;
        for (const auto& v : b.vecini) {
            if (std::find(vecini.begin(), vecini.end(), v.zona) != vecini.end()) continue;
            if (v.zona >= n)
                return refuzaInchiderea(rosturiPeZona,
                                        {MotivRefuz::BucataNepotrivita, v.zona, "vecinul rostului nu e in lista"});
            vecini.push_back(v.zona);
        }
        std::sort(vecini.begin(), vecini.end());
        for (auto v : vecini) {
            std::optional<Refuz> refuz;
            auto z = zonaValidaInchidere(geos, zone[v], v, MotivRefuz::ZonaInvalida, refuz);
            if (refuz) return refuzaInchiderea(rosturiPeZona, std::move(*refuz));
            if (!z) return Core::fail(std::move(z.error()));
        }
        if (b.lungimePeLimitaM > 0)
            for (auto v : vecini) marcate[v] = true;
        for (auto v : vecini) rosturiPeZona[v].push_back(k);
        if (vecini.size() >= 2) {
            auto parti = ImparteRostul(geos, zone, vecini, b.forma, k < latimi.size() ? latimi[k] : 0.0);
            if (!parti) return Core::fail(std::move(parti.error()));
            for (std::size_t i = 0; i < vecini.size(); ++i)
                for (auto& p : (*parti)[i]) inAsteptare[vecini[i]].push_back(std::move(p));
        } else {
            auto g = GeometrieValida(geos, b.forma);
            if (!g) return Core::fail(std::move(g.error()));
            inAsteptare[vecini.front()].push_back(std::move(*g));
        }
    }

    // 2. Each united member goes to the zone it lies along.
    InchidereRosturi rezultat;
    std::vector<Core::Geom::Bounds> cutii;
    for (const auto& z : zone) cutii.push_back(z.bounds());
    std::vector<std::vector<GeosGeometry>> finale(n);
    constexpr double kPrag = 0.00001;
    for (std::size_t k = 0; k < n; ++k) {
        if (inAsteptare[k].empty()) continue;
        auto u = GeosGeometry::unionAll(geos, inAsteptare[k]);
        if (!u) return Core::fail(std::move(u.error()));
        auto membri = GeosGeometry::components(geos, *u);
        if (!membri) return Core::fail(std::move(membri.error()));
        for (auto& m : *membri) {
            auto g = m.toGeometry();
            if (!g) return Core::fail(std::move(g.error()));
            const auto cm = g->bounds();
            std::vector<std::uint64_t> candidati;
            for (std::size_t i = 0; i < n; ++i)
                if (cutiiInchidere(cm, cutii[i], kPrag)) candidati.push_back(i);
            const auto lungimi = LungimiComuneCuZonele(*g, zone, candidati);
            std::uint64_t c = k;
            auto proprie = lungimi.find(k);
            if (proprie == lungimi.end() || proprie->second < kPrag) {
                std::optional<std::uint64_t> cel;
                double lung = 0;
                for (const auto& [z, l] : lungimi)
                    if (l >= kPrag && (!cel || l > lung)) {
                        cel = z;
                        lung = l;
                    }
                if (cel) {
                    c = *cel;
                } else {
                    auto a = m.area();
                    if (!a) return Core::fail(std::move(a.error()));
                    if (*a < parametri.arieMinimaMp) {
                        ++rezultat.bucatiAruncate;
                        continue;
                    }
                }
            }
            if (marcate[k]) marcate[c] = true;
            if (c != k)
                for (auto r : rosturiPeZona[k])
                    if (std::find(rosturiPeZona[c].begin(), rosturiPeZona[c].end(), r) == rosturiPeZona[c].end())
                        rosturiPeZona[c].push_back(r);
            finale[c].push_back(std::move(m));
        }
    }

    // 3. Merging, with the checks of each changed zone.
    rezultat.zoneNoi = zone;
    for (std::size_t i = 0; i < n; ++i) {
        if (finale[i].empty()) continue;
        auto z0 = GeosGeometry::fromGeometry(geos, zone[i]);
        if (!z0) return Core::fail(std::move(z0.error()));
        auto membriInainte = NumarComponente(geos, *z0);
        if (!membriInainte) return Core::fail(std::move(membriInainte.error()));
        std::optional<Geometry> acceptata;
        std::size_t partiDupa = 0;
        for (int j = 0; j < 2 && !acceptata; ++j) {
            std::vector<GeosGeometry> lipite;
            for (const auto& p : finale[i]) {
                auto s = p.snappedTo(*z0, 0.000001);
                if (!s) return Core::fail(std::move(s.error()));
                lipite.push_back(std::move(*s));
            }
            std::vector<GeosGeometry> toate;
            if (j == 0) {
                auto c = GeosGeometry::fromGeometry(geos, zone[i]);
                if (!c) return Core::fail(std::move(c.error()));
                toate.push_back(std::move(*c));
            } else {
                auto bucati = GeosGeometry::unionAll(geos, lipite);
                if (!bucati) return Core::fail(std::move(bucati.error()));
                auto s = z0->snappedTo(*bucati, 0.000001);
                if (!s) return Core::fail(std::move(s.error()));
                toate.push_back(std::move(*s));
            }
            for (auto& l : lipite) toate.push_back(std::move(l));
            auto u = GeosGeometry::unionAll(geos, toate);
            if (!u) return Core::fail(std::move(u.error()));
            auto pierdut = toate.front().difference(*u);
            if (!pierdut) return Core::fail(std::move(pierdut.error()));
            auto ap = pierdut->area();
            if (!ap) return Core::fail(std::move(ap.error()));
            if (*ap > 0.000000001)
                return refuzaInchiderea(rosturiPeZona, {MotivRefuz::ZonaDevenitaInvalida, i,
                                                        "reuniunea cu rosturile ar scoate " + TextNumar(*ap) +
                                                            " m2 din zona"});
            auto g = u->toGeometry();
            if (!g)
                return refuzaInchiderea(rosturiPeZona, {MotivRefuz::ZonaDevenitaInvalida, i,
                                                        "zona unita cu rosturile nu e o suprafata"});
            std::uint64_t aruncate = 0;
            auto curat = FaraInelePreaMici(*g, parametri.arieMinimaMp, aruncate);
            if (curat.parts().empty() || !EsteSuprafata(curat))
                return refuzaInchiderea(rosturiPeZona, {MotivRefuz::ZonaDevenitaInvalida, i,
                                                        "zona unita cu rosturile nu e o suprafata"});
            partiDupa = curat.parts().size();
            if (partiDupa <= *membriInainte) {
                rezultat.bucatiAruncate += aruncate;
                acceptata = std::move(curat);
            }
        }
        if (!acceptata)
            return refuzaInchiderea(rosturiPeZona, {MotivRefuz::ZonaDevenitaInvalida, i,
                                                    "zona ar iesi din " + std::to_string(partiDupa) + " bucati, avea " +
                                                        std::to_string(*membriInainte)});
        std::optional<Refuz> refuz;
        auto noua = zonaValidaInchidere(geos, *acceptata, i, MotivRefuz::ZonaDevenitaInvalida, refuz);
        if (refuz) return refuzaInchiderea(rosturiPeZona, std::move(*refuz));
        if (!noua) return Core::fail(std::move(noua.error()));
        auto deplasare = DeplasareaConturului(geos, *z0, *noua);
        if (!deplasare) return Core::fail(std::move(deplasare.error()));
        const double permisa = marcate[i] ? parametri.latimeRostM : 0.04;
        if (*deplasare > permisa)
            return refuzaInchiderea(rosturiPeZona, {MotivRefuz::DeplasarePreaMare, i,
                                                    "conturul s-ar muta cu " + TextNumar(*deplasare) + " m, cel mult " +
                                                        TextNumar(permisa) + " m"});
        rezultat.deplasareMaxima = std::max(rezultat.deplasareMaxima, *deplasare);
        if (!marcate[i]) rezultat.deplasareMaximaInterior = std::max(rezultat.deplasareMaximaInterior, *deplasare);
        rezultat.zoneNoi[i] = std::move(*acceptata);
        rezultat.atinse.push_back(i);
    }

    // 4. The whole change verified.
    auto verificare = VerificaReparatia(geos, zone, rezultat.zoneNoi, rezultat.atinse, castigAsteptat, toleranta);
    if (!verificare) return Core::fail(std::move(verificare.error()));
    if (*verificare) return refuzaInchiderea(rosturiPeZona, std::move(**verificare));
    rezultat.rosturiPeZona = std::move(rosturiPeZona);
    return rezultat;
}

Core::Result<RosturiInchise> InchideRosturileDinMagazie(const GeosContext& geos, const std::vector<Geometry>& zone,
                                                        const std::vector<Geometry>& limita,
                                                        const ParametriAnaliza& parametri,
                                                        const Toleranta& toleranta) {
    auto analiza = AnalizaAcoperirii(geos, zone, limita, parametri);
    if (!analiza) return Core::fail(std::move(analiza.error()));
    const auto& bucati = analiza->bucati;
    RosturiInchise r;
    std::vector<double> latimi(bucati.size(), 0.0);
    for (std::size_t k = 0; k < bucati.size(); ++k) {
        if (bucati[k].fel != static_cast<std::int32_t>(FelBucata::Rost)) continue;
        auto l = LatimeaBucatii(geos, bucati[k], 0.0005);
        if (!l) return Core::fail(std::move(l.error()));
        latimi[k] = *l;
        ++r.rosturi;
        r.ariaRosturilor += bucati[k].arieMp;
        r.celMaiLat = std::max(r.celMaiLat, *l);
    }
    r.zoneNoi = zone;
    if (r.rosturi == 0) return r;
    std::vector<bool> excluse(bucati.size(), false);
    for (;;) {
        auto incercare = InchideRosturile(geos, zone, *analiza, latimi, excluse, r.ariaRosturilor - r.ariaDeschisa,
                                          parametri, toleranta);
        if (!incercare) return Core::fail(std::move(incercare.error()));
        if (!incercare->refuz) {
            r.zoneNoi = std::move(incercare->zoneNoi);
            r.atinse = std::move(incercare->atinse);
            r.deplasareMaxima = incercare->deplasareMaxima;
            r.deplasareMaximaInterior = incercare->deplasareMaximaInterior;
            r.bucatiAruncate = incercare->bucatiAruncate;
            return r;
        }
        const auto& refuz = *incercare->refuz;
        std::vector<std::uint64_t> vinovate;
        switch (refuz.motiv) {
            case MotivRefuz::ZonaDevenitaInvalida:
            case MotivRefuz::SuprapunereNoua:
            case MotivRefuz::ZonaInvalida:
            case MotivRefuz::DeplasarePreaMare:
                RosturiLegateDeZona(*analiza, refuz.index, incercare->rosturiPeZona, vinovate);
                break;
            case MotivRefuz::RostFaraVecin:
                if (incercare->rostul) vinovate.push_back(*incercare->rostul);
                break;
            default:
                break;
        }
        bool nou = false;
        for (auto k : vinovate) {
            if (k >= excluse.size() || excluse[k]) continue;
            excluse[k] = true;
            nou = true;
            ++r.rosturiDeschise;
            r.ariaDeschisa += bucati[k].arieMp;
        }
        if (!nou) {
            RosturiInchise refuzat;
            refuzat.rosturi = r.rosturi;
            refuzat.ariaRosturilor = r.ariaRosturilor;
            refuzat.celMaiLat = r.celMaiLat;
            refuzat.refuzuri = std::move(r.refuzuri);
            refuzat.refuzFinal = refuz;
            return refuzat;
        }
        r.refuzuri.push_back(refuz);
        if (r.rosturiDeschise == r.rosturi) {
            r.zoneNoi = zone;
            r.atinse.clear();
            return r;
        }
    }
}

}  // namespace QV::Repair

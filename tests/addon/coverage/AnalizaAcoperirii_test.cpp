// The coverage analysis: piece kinds, neighbour order and areas, checked against shapely on the
// same fixture, plus the paths shapely cannot see (unreadable limits, empty lists, tiny pieces).

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "addon/coverage/AnalizaAcoperirii.hpp"
#include "core/GeometryTestHelpers.hpp"
#include "core/geos/GeosContext.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

using namespace QV;
using Core::Geom::Geometry;
using nlohmann::json;
using QV::Test::Geo::box;
using QV::Test::Geo::polygon;
using Repair::FelBucata;

namespace {

// Limit 100 x 40. A | 5 cm thin gap | B | 1.5 m strip | C | 3 m wide gap | D; a figure-eight on D
// (lobes of 12 and 48 m²); three zones stacked on one square of A.
struct FixturaAcoperire {
    std::vector<Geometry> zone{
        polygon({box(0, 0, 30, 40)}),        // 0 A
        polygon({box(30.05, 0, 60, 40)}),    // 1 B
        polygon({box(61.5, 0, 80, 40)}),     // 2 C
        polygon({box(83, 0, 100, 40)}),      // 3 D
        polygon({{{85, 5}, {97, 17}, {97, 5}, {85, 11}, {85, 5}}}),  // 4 figure-eight
        polygon({box(5, 5, 15, 15)}),        // 5 stacked
        polygon({box(5, 5, 15, 15)}),        // 6 stacked
        polygon({box(5, 5, 15, 15)}),        // 7 stacked
    };
    std::vector<Geometry> limita{polygon({box(0, 0, 100, 40)})};
};

constexpr const char* kShapelyAcoperire = R"PY(
import json, sys
from shapely import wkb
from shapely.ops import unary_union
from shapely.validation import make_valid

def load(h):
    return wkb.loads(bytes.fromhex(h))

def parts(g):
    return [p for p in (g.geoms if hasattr(g, "geoms") else [g]) if not p.is_empty]

case = json.load(open(sys.argv[1]))
zones = [load(h) for h in case["zones"]]
limit = unary_union([make_valid(load(h)) for h in case["limit"]])
small = 1e-6
pieces = []
work = []
for i, z in enumerate(zones):
    if z.is_valid:
        work.append(z); continue
    r = make_valid(z)
    ps = parts(r)
    if z.geom_type == "Polygon" and len(ps) >= 2:
        big = max(range(len(ps)), key=lambda k: (ps[k].area, -k))
        for k, p in enumerate(ps):
            if k != big and p.area >= small:
                pieces.append({"fel": 4, "arie": p.area, "vecini": [i], "arieZona": r.area})
        r = ps[big]
    work.append(r)
union = unary_union(work)
for g in parts(limit.difference(union)):
    if not g.area >= small: continue
    fel = 0 if g.buffer(-0.04, 8).is_empty else (1 if g.buffer(-1.0, 8).is_empty else 2)
    shared = []
    for i, w in enumerate(work):
        l = g.boundary.intersection(w.boundary).length
        if l > 1e-6: shared.append((-l, i))
    shared.sort()
    pieces.append({"fel": fel, "arie": g.area, "vecini": [i for _, i in shared],
                   "lungimi": [-l for l, _ in shared],
                   "peLimita": g.boundary.intersection(limit.boundary).length})
for i in range(len(work)):
    for j in range(i + 1, len(work)):
        for p in parts(work[i].intersection(work[j])):
            if p.area >= small and p.geom_type == "Polygon":
                pieces.append({"fel": 3, "arie": p.area, "vecini": [i, j]})
print(json.dumps(pieces))
)PY";

std::string hexWkbAcoperire(const Geometry& g) { return QV::Test::hex(Core::Geom::toWkb(g)); }

}  // namespace

TEST(AnalizaAcoperirii, piecesAgreeWithShapely) {
    FixturaAcoperire f;
    Core::GeosContext geos;
    auto r = Repair::AnalizaAcoperirii(geos, f.zone, f.limita, {});
    ASSERT_TRUE(r.has_value()) << r.error().message;
    const auto& bucati = r->bucati;

    // What the fixture was built to show, independent of any tool.
    EXPECT_EQ(Repair::NumarDeFel(bucati, FelBucata::Rost), 1u);
    EXPECT_EQ(Repair::NumarDeFel(bucati, FelBucata::Fasie), 1u);
    EXPECT_EQ(Repair::NumarDeFel(bucati, FelBucata::Gol), 1u);
    EXPECT_EQ(Repair::NumarDeFel(bucati, FelBucata::Suprapunere), 7u);  // 3 stacked pairs, 3 on A, D with the eight
    ASSERT_EQ(Repair::NumarDeFel(bucati, FelBucata::Bucla), 1u);
    EXPECT_EQ(r->zoneNecitite, 0u);
    for (std::size_t i = 1; i < bucati.size(); ++i) {
        EXPECT_LE(bucati[i - 1].fel, bucati[i].fel);
        if (bucati[i - 1].fel == bucati[i].fel) {
            EXPECT_GE(bucati[i - 1].arieMp, bucati[i].arieMp);
        }
    }
    const auto& rost = bucati.front();
    ASSERT_EQ(rost.vecini.size(), 2u);
    EXPECT_EQ(rost.vecini[0].zona, 0u) << "equal shared lengths: earlier zone first";
    EXPECT_EQ(rost.vecini[1].zona, 1u);
    EXPECT_NEAR(rost.lungimePeLimitaM, 0.1, 1e-9);
    const auto& bucla = bucati.back();
    EXPECT_EQ(bucla.vecini, (std::vector<Repair::Vecin>{{4, 0.0}}));
    EXPECT_NEAR(bucla.arieMp, 12, 1e-9);
    EXPECT_NEAR(bucla.arieZonaMp, 60, 1e-9);
    EXPECT_TRUE(Core::Geom::ringContainsPoint(bucla.forma.parts().front().front(), bucla.punctX, bucla.punctY));

    QV_NEEDS(QV::Test::missingPython("shapely"));
    json caz = {{"zones", json::array()}, {"limit", json::array()}};
    for (const auto& z : f.zone) caz["zones"].push_back(hexWkbAcoperire(z));
    for (const auto& l : f.limita) caz["limit"].push_back(hexWkbAcoperire(l));
    QV::Test::TempDir dir;
    QV::Test::writeFile(dir / "case.json", caz.dump());
    QV::Test::writeFile(dir / "check.py", kShapelyAcoperire);
    std::string out;
    const int status = QV::Test::runCommand(QV::Test::systemPython() + " " + (dir / "check.py").string() + " " +
                                                (dir / "case.json").string() + " 2>" + (dir / "err.txt").string(),
                                            &out);
    ASSERT_EQ(status, 0) << QV::Test::readText(dir / "err.txt");
    json theirs = json::parse(out);

    // Same pieces in a canonical order (kind, area descending, neighbours): the tool finds
    // overlaps in its own pair order.
    auto cheie = [](int fel, double arie, std::vector<std::uint64_t> vecini) {
        return std::tuple(fel, -std::round(arie * 1e6), vecini);
    };
    std::vector<std::tuple<std::tuple<int, double, std::vector<std::uint64_t>>, json>> ai, ei;
    for (const auto& b : bucati) {
        std::vector<std::uint64_t> v;
        json l = json::array();
        for (const auto& n : b.vecini) {
            v.push_back(n.zona);
            l.push_back(n.lungimeM);
        }
        json j = {{"fel", b.fel}, {"arie", b.arieMp}, {"vecini", v}};
        if (b.fel <= 2) j["lungimi"] = l, j["peLimita"] = b.lungimePeLimitaM;
        if (b.fel == 4) j["arieZona"] = b.arieZonaMp;
        ai.emplace_back(cheie(b.fel, b.arieMp, v), j);
    }
    for (const auto& t : theirs)
        ei.emplace_back(cheie(t["fel"], t["arie"], t["vecini"].get<std::vector<std::uint64_t>>()), t);
    std::sort(ai.begin(), ai.end(), [](auto& a, auto& b) { return std::get<0>(a) < std::get<0>(b); });
    std::sort(ei.begin(), ei.end(), [](auto& a, auto& b) { return std::get<0>(a) < std::get<0>(b); });
    ASSERT_EQ(ai.size(), ei.size()) << out;
    for (std::size_t i = 0; i < ai.size(); ++i) {
        const json& a = std::get<1>(ai[i]);
        const json& e = std::get<1>(ei[i]);
        SCOPED_TRACE(a.dump() + " vs " + e.dump());
        EXPECT_EQ(a["fel"], e["fel"]);
        EXPECT_EQ(a["vecini"], e["vecini"]);
        EXPECT_NEAR(a["arie"].get<double>(), e["arie"].get<double>(), 1e-9);
        if (e.contains("lungimi")) {
            ASSERT_EQ(a["lungimi"].size(), e["lungimi"].size());
            for (std::size_t k = 0; k < e["lungimi"].size(); ++k)
                EXPECT_NEAR(a["lungimi"][k].get<double>(), e["lungimi"][k].get<double>(), 1e-9);
            EXPECT_NEAR(a["peLimita"].get<double>(), e["peLimita"].get<double>(), 1e-9);
        }
        if (e.contains("arieZona")) {
            EXPECT_NEAR(a["arieZona"].get<double>(), e["arieZona"].get<double>(), 1e-9);
        }
    }
}

TEST(AnalizaAcoperirii, limitAndZoneEdgeCases) {
    Core::GeosContext geos;
    const Geometry patrat = polygon({box(0, 0, 10, 10)});
    const Geometry cuGaura = polygon({box(0, 0, 10, 10), QV::Test::Geo::reversed(box(3, 3, 7, 7))});
    const Geometry gol{Core::Geom::Kind::Polygon, {}};
    const Geometry linie = Geometry::fromLine({{0, 0}});  // cannot be read back as a limit

    // No readable limit: an error, unless there is no zone to measure against it.
    auto farLimita = Repair::AnalizaAcoperirii(geos, {patrat}, {linie}, {});
    ASSERT_FALSE(farLimita.has_value());
    EXPECT_EQ(farLimita.error().message, "limita planului nu s-a putut citi");
    EXPECT_EQ(farLimita.error().where, "Repair::AnalizaAcoperirii");
    auto faraZone = Repair::AnalizaAcoperirii(geos, {gol}, {linie}, {});
    ASSERT_TRUE(faraZone.has_value());
    EXPECT_TRUE(faraZone->bucati.empty());
    EXPECT_EQ(faraZone->zoneNecitite, 0u);

    // With no limit only the holes enclosed by the zones are found, with nothing on the limit.
    auto goluri = Repair::AnalizaAcoperirii(geos, {cuGaura}, {}, {});
    ASSERT_TRUE(goluri.has_value());
    ASSERT_EQ(goluri->bucati.size(), 1u);
    EXPECT_EQ(goluri->bucati[0].fel, static_cast<int>(FelBucata::Gol));
    EXPECT_NEAR(goluri->bucati[0].arieMp, 16, 1e-12);
    EXPECT_EQ(goluri->bucati[0].lungimePeLimitaM, 0);
    EXPECT_EQ(goluri->bucati[0].vecini, (std::vector<Repair::Vecin>{{0, 16.0}}));

    // A piece below the smallest area is counted, not listed; zones that only touch give nothing.
    const Geometry vecin = polygon({box(10, 0, 20, 10)});
    const Geometry fir = polygon({box(20.00000005, 0, 30, 10)});  // 5e-8 m x 10 m gap
    auto mici = Repair::AnalizaAcoperirii(geos, {patrat, vecin, fir}, {polygon({box(0, 0, 30, 10)})}, {});
    ASSERT_TRUE(mici.has_value());
    EXPECT_TRUE(mici->bucati.empty());
    EXPECT_EQ(mici->preaMici, 1u);

    // A gap bordered by one zone along 10 m and another along 4 m lists them in that order.
    const Geometry lung = polygon({box(0, 0, 10, 1)});
    const Geometry scurt = polygon({box(0, 1.5, 3, 2.5)});
    auto ordine = Repair::AnalizaAcoperirii(geos, {scurt, lung}, {polygon({box(0, 0, 10, 2.5)})}, {});
    ASSERT_TRUE(ordine.has_value());
    ASSERT_EQ(ordine->bucati.size(), 1u);  // one L-shaped strip
    const auto& v = ordine->bucati[0].vecini;
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].zona, 1u);
    EXPECT_NEAR(v[0].lungimeM, 10, 1e-9);
    EXPECT_EQ(v[1].zona, 0u);
    EXPECT_NEAR(v[1].lungimeM, 4, 1e-9);
}

TEST(AnalizaAcoperirii, overlapsOnlyWhereInteriorsMeet) {
    // Pairs of zones whose envelopes touch along an edge, at a corner, overlap without the zones
    // overlapping (a U around a square), or overlap with the zones.
    Core::GeosContext geos;
    const Geometry u = polygon({{{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}, {0, 0}}});
    struct Caz {
        const char* nume;
        Geometry a, b;
        std::uint64_t suprapuneri;
        double arie;
    };
    const Caz cazuri[] = {
        {"side by side", polygon({box(0, 0, 10, 10)}), polygon({box(10, 0, 20, 10)}), 0, 0},
        {"corner to corner", polygon({box(0, 0, 10, 10)}), polygon({box(10, 10, 20, 20)}), 0, 0},
        {"square in the U's notch", u, polygon({box(10, 10, 20, 30)}), 0, 0},
        {"square sunk into the U's notch", u, polygon({box(10, 9.5, 20, 30)}), 1, 5},
        {"sliver across a shared edge", polygon({box(0, 0, 10, 10)}), polygon({box(9.9, 0, 20, 10)}), 1, 1},
        {"one inside the other", polygon({box(0, 0, 10, 10)}), polygon({box(2, 2, 4, 4)}), 1, 4},
    };
    for (const auto& c : cazuri) {
        auto r = Repair::AnalizaAcoperirii(geos, {c.a, c.b}, {}, {});
        ASSERT_TRUE(r.has_value()) << c.nume;
        EXPECT_EQ(Repair::NumarDeFel(r->bucati, FelBucata::Suprapunere), c.suprapuneri) << c.nume;
        EXPECT_NEAR(Repair::ArieDeFel(r->bucati, FelBucata::Suprapunere), c.arie, 1e-9) << c.nume;
        for (const auto& b : r->bucati)
            if (b.fel == static_cast<std::int32_t>(FelBucata::Suprapunere)) {
                EXPECT_EQ(b.vecini, (std::vector<Repair::Vecin>{{0, 0.0}, {1, 0.0}})) << c.nume;
            }
    }
}

TEST(AnalizaAcoperirii, sharedLengthsFollowEdgeDirection) {
    // A piece 0..4 x 0..1; its bottom edge runs +x.
    const Geometry bucata = polygon({box(0, 0, 4, 1)});
    struct Caz {
        const char* nume;
        Repair::Latura candidat;
        double asteptat;
    };
    const Caz cazuri[] = {
        {"zone edge running the other way", {6, 0, -2, 0, 3}, 4},
        {"zone edge running the same way", {-2, 0, 6, 0, 3}, 0},
        {"limit edge running the same way", {1, 0, 3, 0, -1}, 2},
        {"limit edge running the other way", {3, 0, 1, 0, -1}, 0},
        {"parallel but 1 mm off", {6, -0.001, -2, -0.001, 3}, 0},
        {"within the 1e-7 margin", {6, 5e-8, -2, 5e-8, 3}, 4},
        {"partly along", {2, 0, -1, 0, 3}, 2},
    };
    for (const auto& c : cazuri) {
        SCOPED_TRACE(c.nume);
        auto m = Repair::LungimiComune(bucata, {c.candidat});
        const double got = m.count(c.candidat.proprietar) ? m.at(c.candidat.proprietar) : 0.0;
        EXPECT_NEAR(got, c.asteptat, 1e-9);
    }
}

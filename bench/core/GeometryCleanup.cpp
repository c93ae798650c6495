// Clean-up of one 5,000-point ring (4,999 vertices and the closing point): a wavy circle with
// duplicate vertices, needles and a few vertices lying just off a neighbouring edge, as a refused
// polygon of a large zone may have them.

#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/GeometryCleanup.hpp"
#include "core/geos/GeosContext.hpp"

using namespace QV::Core;
using namespace QV::Core::Geom;

namespace {

constexpr std::size_t kRingPoints = 5000;

Geometry makeRing() {
    Ring ring;
    const std::size_t n = kRingPoints - 1;
    for (std::size_t i = 0; i < n; ++i) {
        const double a = 2 * M_PI * double(i) / double(n);
        const double r = 500 + 3 * std::sin(a * 40);
        Point p{r * std::cos(a), r * std::sin(a)};
        if (i % 250 == 7) p = ring.back();                 // duplicate vertex
        if (i % 250 == 101) p = {p.x * 1.01, p.y * 1.01};  // a needle outwards...
        if (i % 250 == 102) {                              // ...whose foot closes within 1e-6
            const Point& before = ring[ring.size() - 2];
            p = {before.x + 1e-6, before.y};
        }
        ring.push_back(p);
    }
    ring.push_back(ring.front());
    return Geometry(Kind::Polygon, {Part{ring}});
}

// A 1000 m square outline of 4,001 points with a rectangular hole making up the rest of the
// 5,000 points; every twentieth vertex of the hole's bottom side dips to 2e-6 m above the outline,
// so the edge push has a dozen moves to validate.
Geometry makeHoledRing() {
    Ring outer;
    const std::size_t perSide = 1000;
    for (std::size_t i = 0; i < perSide; ++i) outer.push_back({double(i), 0});
    for (std::size_t i = 0; i < perSide; ++i) outer.push_back({1000, double(i)});
    for (std::size_t i = 0; i < perSide; ++i) outer.push_back({1000 - double(i), 1000});
    for (std::size_t i = 0; i < perSide; ++i) outer.push_back({0, 1000 - double(i)});
    outer.push_back(outer.front());

    const std::size_t holePoints = kRingPoints - outer.size() - 1;
    const double x0 = 100, x1 = 900, y0 = 1, y1 = 900;
    const double perimeter = 2 * ((x1 - x0) + (y1 - y0));
    Ring hole;
    std::size_t bottom = 0;
    for (std::size_t i = 0; i < holePoints; ++i) {
        double d = perimeter * double(i) / double(holePoints);
        Point p;
        if (d < x1 - x0) {
            p = {x0 + d, y0};
            if (bottom++ % 20 == 10) p = {std::floor(p.x) + 0.5, 2e-6};
        } else if ((d -= x1 - x0) < y1 - y0) {
            p = {x1, y0 + d};
        } else if ((d -= y1 - y0) < x1 - x0) {
            p = {x1 - d, y1};
        } else {
            p = {x0, y1 - (d - (x1 - x0))};
        }
        hole.push_back(p);
    }
    hole = Ring(hole.rbegin(), hole.rend());  // holes run clockwise
    hole.push_back(hole.front());
    return Geometry(Kind::Polygon, {Part{outer, hole}});
}

void report(benchmark::State& state, const CleanupResult& r) {
    state.counters["adjusted"] = double(r.adjusted);
    state.counters["discarded"] = double(r.discarded);
}

void BM_RemoveRedundantVertices5k(benchmark::State& state) {
    const Geometry g = makeRing();
    CleanupResult r;
    for (auto _ : state) {
        r = removeRedundantVertices(g, 5e-6);
        benchmark::DoNotOptimize(r.geometry.parts().data());
    }
    report(state, r);
}

void BM_RemoveShortEdges5k(benchmark::State& state) {
    const Geometry g = makeRing();
    CleanupResult r;
    for (auto _ : state) {
        r = removeShortEdges(g, 1e-5, 5e-6);
        benchmark::DoNotOptimize(r.geometry.parts().data());
    }
    report(state, r);
}

void BM_SnapVerticesToEdges5k(benchmark::State& state) {
    const Geometry g = makeHoledRing();
    GeosContext context;
    CleanupResult r;
    for (auto _ : state) {
        r = snapVerticesToEdges(g, context, 5e-6);
        benchmark::DoNotOptimize(r.geometry.parts().data());
    }
    report(state, r);
}

void BM_OrientRings5k(benchmark::State& state) {
    const Geometry g = makeHoledRing();
    for (auto _ : state) {
        Geometry oriented = orientRings(g);
        benchmark::DoNotOptimize(oriented.parts().data());
    }
}

}  // namespace

BENCHMARK(BM_RemoveRedundantVertices5k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemoveShortEdges5k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnapVerticesToEdges5k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrientRings5k)->Unit(benchmark::kMicrosecond);

// Zone editing at the sizes a planner meets: combining 1,000 parcels into one zone, and cutting a
// 5,000-vertex zone with 20 lines. Each run converts every input into GEOS through WKB, as the
// operations do; the WKB benchmark beside them measures that share on its own.

#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/Uuid.hpp"
#include "core/geos/GeosContext.hpp"
#include "core/geos/GeosGeometry.hpp"
#include "zoning/ZoneCombiner.hpp"
#include "zoning/ZoneSubdivider.hpp"

using namespace QV;
using Core::Geom::Geometry;
using Core::Geom::Kind;
using Core::Geom::Part;
using Core::Geom::Ring;

namespace {

Core::Model::Feature zoneOf(Geometry g) {
    return Core::Model::Feature(Core::Uuid::random(), "ZFPropusa", std::move(g), {}, 1, {});
}

// A 40 × 25 grid of 20 m × 30 m parcels, five points per side, every point moved by the same
// small warp so that neighbours share their wavy sides exactly and the union has noding to do.
std::vector<Core::Model::Feature> parcels() {
    std::vector<Core::Model::Feature> out;
    auto warp = [](double x, double y) { return Core::Geom::Point{x + 0.2 * std::sin(y), y + 0.2 * std::sin(x)}; };
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 25; ++j) {
            const double x0 = i * 20.0, y0 = j * 30.0, x1 = x0 + 20, y1 = y0 + 30;
            Ring r;
            for (int k = 0; k < 4; ++k) r.push_back(warp(x0 + 5.0 * k, y0));
            for (int k = 0; k < 4; ++k) r.push_back(warp(x1, y0 + 7.5 * k));
            for (int k = 0; k < 4; ++k) r.push_back(warp(x1 - 5.0 * k, y1));
            for (int k = 0; k < 4; ++k) r.push_back(warp(x0, y1 - 7.5 * k));
            r.push_back(r.front());
            out.push_back(zoneOf(Geometry(Kind::Polygon, {Part{r}})));
        }
    return out;
}

// A wavy disc of 5,000 vertices (radius about 500 m) and 20 lines across it.
Geometry bigZone() {
    Ring r;
    const int n = 5000;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double rad = 500 + 4 * std::sin(a * 37);
        r.push_back({rad * std::cos(a), rad * std::sin(a)});
    }
    r.push_back(r.front());
    return Geometry(Kind::Polygon, {Part{r}});
}

std::vector<Geometry> cuttingLines() {
    std::vector<Geometry> lines;
    for (int i = 0; i < 10; ++i) lines.push_back(Geometry::fromLine({{-450.0 + 90 * i, -600}, {-430.0 + 90 * i, 600}}));
    for (int i = 0; i < 10; ++i) lines.push_back(Geometry::fromLine({{-600, -420.0 + 85 * i}, {600, -400.0 + 85 * i}}));
    return lines;
}

void BM_Combine1000Parcels(benchmark::State& state) {
    const auto zones = parcels();
    Core::GeosContext context;
    double area = 0;
    for (auto _ : state) {
        auto r = ZoneCombiner::combine(zones, context);
        if (!r) state.SkipWithError(r.error().message.c_str());
        area = Core::Geom::area(r->geometry);
        benchmark::DoNotOptimize(r);
    }
    state.counters["parcels"] = double(zones.size());
    state.counters["areaM2"] = area;
}
BENCHMARK(BM_Combine1000Parcels)->Unit(benchmark::kMillisecond);

void BM_Split5000VertexZoneBy20Lines(benchmark::State& state) {
    const auto zone = zoneOf(bigZone());
    const auto lines = cuttingLines();
    Core::GeosContext context;
    std::size_t pieces = 0;
    for (auto _ : state) {
        auto r = ZoneSubdivider::subdivide(zone, lines, context);
        if (!r) state.SkipWithError(r.error().message.c_str());
        pieces = r->size();
        benchmark::DoNotOptimize(r);
    }
    state.counters["pieces"] = double(pieces);
}
BENCHMARK(BM_Split5000VertexZoneBy20Lines)->Unit(benchmark::kMillisecond);

// The WKB share: converting the inputs of each benchmark above into GEOS, and nothing else.
void BM_WkbIntoGeos(benchmark::State& state) {
    const auto zones = state.range(0) == 0 ? parcels() : std::vector<Core::Model::Feature>{zoneOf(bigZone())};
    Core::GeosContext context;
    for (auto _ : state)
        for (const auto& z : zones) {
            auto g = Core::GeosGeometry::fromGeometry(context, z.geometry);
            benchmark::DoNotOptimize(g);
        }
}
BENCHMARK(BM_WkbIntoGeos)->Arg(0)->Arg(1)->ArgNames({"bigZone"})->Unit(benchmark::kMillisecond);

}  // namespace

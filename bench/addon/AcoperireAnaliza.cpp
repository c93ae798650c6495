// The coverage analysis of 1,000, 5,000 and 20,000 zones against shapely computing the union of
// the same zones and its difference from the limit (Debian's python3-shapely, the same GEOS), on
// the same fixture file. Each size reports the ratio of our time to shapely's, both measured in
// this run.
//
// The fixture: a square grid of 20 m cells inside one limit. Every 7th column is shifted to leave a
// 5 cm thin gap, every 11th a 1.5 m strip, every 17th cell is missing (a wide gap), and every 13th
// zone is grown by 0.5 m so that it overlaps its neighbours.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "addon/coverage/AnalizaAcoperirii.hpp"
#include "core/Digest.hpp"
#include "core/geos/GeosContext.hpp"

using namespace QV;
using Core::Geom::Geometry;

namespace {

constexpr const char* kBaselineAcoperire = R"PY(
import sys, time
from shapely import wkb
from shapely.ops import unary_union
lines = open(sys.argv[1]).read().split()
limit = wkb.loads(bytes.fromhex(lines[0]))
zones = [wkb.loads(bytes.fromhex(h)) for h in lines[1:]]
t0 = time.perf_counter()
gaps = limit.difference(unary_union(zones))
parts = list(gaps.geoms) if hasattr(gaps, "geoms") else [gaps]
t1 = time.perf_counter()
print(t1 - t0)
)PY";

Geometry dreptunghiBench(double x0, double y0, double x1, double y1) {
    return Geometry::fromRings({{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}});
}

struct FixturaBench {
    std::vector<Geometry> zone;
    std::vector<Geometry> limita;
};

FixturaBench fixtura(int n) {
    const int latura = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    FixturaBench f;
    double x = 0;
    std::vector<double> coloane;
    for (int i = 0; i < latura; ++i) {
        if (i > 0 && i % 7 == 0) x += 0.05;
        if (i > 0 && i % 11 == 0) x += 1.5;
        coloane.push_back(x);
        x += 20;
    }
    int k = 0;
    for (int i = 0; i < latura && k < n; ++i)
        for (int j = 0; j < latura && k < n; ++j, ++k) {
            if (k % 17 == 16) continue;
            const double g = k % 13 == 12 ? 0.5 : 0.0;
            f.zone.push_back(dreptunghiBench(coloane[i] - g, j * 20.0 - g, coloane[i] + 20 + g, j * 20.0 + 20 + g));
        }
    f.limita.push_back(dreptunghiBench(0, 0, x, latura * 20.0));
    return f;
}

// Seconds shapely took for the union and difference of the fixture, timed inside Python.
double timpShapely(const FixturaBench& f) {
    const auto dir = std::filesystem::temp_directory_path() / ("qv_bench_acoperire_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        std::ofstream o(dir / "zones.txt");
        o << Core::toHex(Core::Geom::toWkb(f.limita.front())) << "\n";
        for (const auto& z : f.zone) o << Core::toHex(Core::Geom::toWkb(z)) << "\n";
        std::ofstream(dir / "baseline.py") << kBaselineAcoperire;
    }
    const std::string cmd = "/usr/bin/python3 '" + (dir / "baseline.py").string() + "' '" +
                            (dir / "zones.txt").string() + "'";
    double secunde = -1;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        if (std::fscanf(p, "%lf", &secunde) != 1) secunde = -1;
        ::pclose(p);
    }
    std::filesystem::remove_all(dir);
    if (!(secunde > 0)) {
        std::fprintf(stderr, "shapely baseline failed (python3-shapely is installed by scripts/setup.sh)\n");
        std::abort();
    }
    return secunde;
}

void BM_AnalizaAcopeririiFataDeShapely(benchmark::State& state) {
    const auto f = fixtura(static_cast<int>(state.range(0)));
    const double shapely = timpShapely(f);
    Core::GeosContext geos;
    double total = 0;
    std::size_t bucati = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto r = Repair::AnalizaAcoperirii(geos, f.zone, f.limita, {});
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!r) {
            state.SkipWithError(r.error().message.c_str());
            return;
        }
        bucati = r->bucati.size();
        benchmark::DoNotOptimize(r);
    }
    const double noi = total / static_cast<double>(state.iterations());
    state.counters["zone"] = static_cast<double>(f.zone.size());
    state.counters["bucati"] = static_cast<double>(bucati);
    state.counters["shapely_s"] = shapely;
    state.counters["raport_fata_de_shapely"] = noi / shapely;
}
BENCHMARK(BM_AnalizaAcopeririiFataDeShapely)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

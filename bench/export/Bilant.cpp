// The territorial balance of 1,000 and 5,000 zones cut to an intravilan, against shapely doing the
// same geometry work on the same zones (Debian's python3-shapely over the same GEOS): each zone
// cut to the intravilan and measured, the union of the zones, its part inside the intravilan and
// the intravilan left without a zone. Each size reports the ratio of our time to shapely's, both
// measured in this run.
//
// The fixture: a square grid of 20 m cells, every 9th zone grown by 0.5 m so that it overlaps its
// neighbours and every 17th cell left empty; the intravilan is a 720-gon whose circle covers about
// two thirds of the grid, so that the zones on its edge are really cut.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/Digest.hpp"
#include "export/Bilant.hpp"

using namespace QV;
using Core::Geom::Geometry;
namespace Bilant = Core::Export::Bilant;

namespace {

constexpr const char* kBaselineBilant = R"PY(
import sys, time
from shapely import wkb
from shapely.ops import unary_union
lines = open(sys.argv[1]).read().split()
limit = wkb.loads(bytes.fromhex(lines[0]))
zones = [wkb.loads(bytes.fromhex(h)) for h in lines[1:]]
t0 = time.perf_counter()
cut = sum(z.intersection(limit).area for z in zones)
union = unary_union(zones)
inside = union.intersection(limit).area
uncovered = limit.difference(union).area
t1 = time.perf_counter()
print(t1 - t0)
)PY";

Geometry dreptunghiBilantBench(double x0, double y0, double x1, double y1) {
    return Geometry::fromRings({{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}});
}

struct FixturaBilant {
    std::vector<Bilant::Zona> zone;
    Geometry intravilan;
};

FixturaBilant fixturaBilant(int n) {
    const int latura = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    FixturaBilant f;
    int k = 0;
    for (int i = 0; i < latura && k < n; ++i)
        for (int j = 0; j < latura && k < n; ++j, ++k) {
            if (k % 17 == 16) continue;
            const double g = k % 9 == 8 ? 0.5 : 0.0;
            Bilant::Zona z;
            z.codZf = "ZF" + std::to_string(k % 12);
            z.geometrie = dreptunghiBilantBench(i * 20.0 - g, j * 20.0 - g, i * 20.0 + 20 + g, j * 20.0 + 20 + g);
            f.zone.push_back(std::move(z));
        }
    const double c = latura * 10.0, r = latura * 9.2;
    Core::Geom::Ring cerc;
    for (int i = 0; i < 720; ++i) {
        const double a = 2 * std::numbers::pi * i / 720;
        cerc.push_back({c + r * std::cos(a), c + r * std::sin(a)});
    }
    cerc.push_back(cerc.front());
    f.intravilan = Geometry::fromRings({cerc});
    return f;
}

double timpShapelyBilant(const FixturaBilant& f) {
    const auto dir = std::filesystem::temp_directory_path() / ("qv_bench_bilant_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        std::ofstream o(dir / "zones.txt");
        o << Core::toHex(Core::Geom::toWkb(f.intravilan)) << "\n";
        for (const auto& z : f.zone) o << Core::toHex(Core::Geom::toWkb(z.geometrie)) << "\n";
        std::ofstream(dir / "baseline.py") << kBaselineBilant;
    }
    const std::string cmd =
        "/usr/bin/python3 '" + (dir / "baseline.py").string() + "' '" + (dir / "zones.txt").string() + "'";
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

void BM_BilantTaiatLaIntravilanFataDeShapely(benchmark::State& state) {
    const auto f = fixturaBilant(static_cast<int>(state.range(0)));
    const double shapely = timpShapelyBilant(f);
    Bilant::Limite limite;
    limite.intravilanExistent = {f.intravilan};
    double total = 0;
    double arie = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto m = Bilant::alcatuieste(f.zone, {}, limite);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!m.existent.verificata) {
            state.SkipWithError(m.existent.mesaj.c_str());
            return;
        }
        arie = m.existent.arieReuniune;
        benchmark::DoNotOptimize(m);
    }
    const double noi = total / static_cast<double>(state.iterations());
    state.counters["zone"] = static_cast<double>(f.zone.size());
    state.counters["arie_reuniune_mp"] = arie;
    state.counters["shapely_s"] = shapely;
    state.counters["raport_fata_de_shapely"] = noi / shapely;
}
BENCHMARK(BM_BilantTaiatLaIntravilanFataDeShapely)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

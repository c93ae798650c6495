// The deliverable export of 50,000 zones (GpkgExporter::exportTo and finish into the staged
// fixture template) against ogr2ogr -f GPKG copying the same zones out of the exported file;
// "x_ogr2ogr" is the export's time as a multiple of ogr2ogr's.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>

#include "export/DeliverableStager.hpp"
#include "export/GpkgExporter.hpp"
#include "import/ImportBenchSupport.hpp"
#include "store/Calc.hpp"

namespace {

using namespace QV;
constexpr int kZones = 50'000;

class ZoneCursor final : public Core::Model::IFeatureCursor {
public:
    std::optional<Core::Model::Feature> next() override {
        if (at_ >= kZones) return std::nullopt;
        const int i = at_++;
        const double x = 500000 + (i % 250) * 20.0, y = 400000 + (i / 250) * 20.0;
        std::array<std::uint8_t, 16> id{};
        // Ids out of cursor order, so the FID numbering does its sorting.
        const std::uint32_t key = static_cast<std::uint32_t>(i) * 2654435761u;
        for (int b = 0; b < 4; ++b) id[b] = static_cast<std::uint8_t>(key >> (24 - 8 * b));
        id[15] = static_cast<std::uint8_t>(i);
        Core::Model::AttributeMap attributes;
        attributes.set("Cod_ZF", std::string(i % 2 ? "ZF11" : "ZF09"));
        attributes.set("Tip_ZF", std::string("Zonă de locuințe și funcțiuni complementare"));
        attributes.set("Cod_SZF", "L" + std::to_string(i));
        attributes.set("HILUCS_N1", std::string("5_ResidentialUse"));
        attributes.set("Data_aprob", Core::Model::Date{2025, 3, 7});
        return Core::Model::Feature(Core::Uuid::fromBytes(id), "ZFPropusa",
                                    Core::Geom::Geometry::fromRings(
                                        {{{x, y}, {x + 18, y}, {x + 18, y + 18}, {x, y + 18}, {x, y}}}),
                                    std::move(attributes), 1, {});
    }

private:
    int at_ = 0;
};

std::filesystem::path fixtureTemplate() {
    return std::filesystem::path(QV_SOURCE_DIR) / "tests" / "fixtures" / "export" / "template.gpkg";
}

double gExport = 0, gFinish = 0, gOgr = 0;

void BM_GpkgExport(benchmark::State& state) {
    const auto out = Bench::scratch() / "livrabil.gpkg";
    const Calc::ContextCalcul calc;
    double total = 0, finishing = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!Core::Export::DeliverableStager::stage(fixtureTemplate(), out)) std::abort();
        ZoneCursor cursor;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        auto stats = Core::Export::GpkgExporter::exportTo(out, cursor, calc, {}, {});
        const auto written = std::chrono::steady_clock::now();
        if (!stats || stats->features != kZones || !Core::Export::GpkgExporter::finish(out)) {
            std::fprintf(stderr, "export failed\n");
            std::abort();
        }
        const auto end = std::chrono::steady_clock::now();
        total += std::chrono::duration<double>(end - start).count();
        finishing += std::chrono::duration<double>(end - written).count();
    }
    gExport = total / static_cast<double>(state.iterations());
    gFinish = finishing / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kZones);
}
BENCHMARK(BM_GpkgExport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Ogr2ogrCopy(benchmark::State& state) {
    const auto source = Bench::scratch() / "livrabil.gpkg";
    const auto out = Bench::scratch() / "ogr.gpkg";
    double total = 0;
    for (auto _ : state)
        total += Bench::timedCommand("ogr2ogr -overwrite -f GPKG '" + out.string() + "' '" + source.string() +
                                     "' ZFPropusa");
    gOgr = total / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kZones);
}
BENCHMARK(BM_Ogr2ogrCopy)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportToOgr2ogrRatio(benchmark::State& state) {
    if (gExport <= 0 || gOgr <= 0) {
        state.SkipWithError("run together with the two benchmarks above");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(gExport);
    state.counters["x_ogr2ogr"] = gExport / gOgr;
    state.counters["export_ms"] = gExport * 1000;
    state.counters["finish_ms"] = gFinish * 1000;
    state.counters["ogr2ogr_ms"] = gOgr * 1000;
}
BENCHMARK(BM_ExportToOgr2ogrRatio)->Iterations(1);

}  // namespace

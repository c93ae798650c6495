// Creating 10,000 planning zones through the element store in one undo step (layer, official
// category, outline, identity), and how many host calls each zone costs.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "acbridge/common/ElementStoreImpl.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge::detail {
namespace {

constexpr int kZones = 10'000;

ElementSpec zoneSpec(int i) {
    ElementSpec spec;
    spec.schemaLayer = "ZFPropusa";
    const double x = (i % 100) * 20.0, y = (i / 100) * 20.0;
    spec.geometry = Core::Geom::Geometry::fromRings({{{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}}});
    char code[8];
    std::snprintf(code, sizeof code, "ZF%02d", i % 18 + 1);
    spec.attributes.set("Cod_ZF", std::string(code));
    spec.attributes.set("Denumire", std::string("Zona ") + std::to_string(i));
    return spec;
}

// Answers the number of zones made, or -1 when the store refused one.
int createZones(Host::Host& host, ElementStoreImpl& store) {
    int made = 0;
    const Host::Code code = host.undo().run("bench zones", [&] {
        for (int i = 0; i < kZones; ++i) {
            if (!store.create(zoneSpec(i))) return Host::kErrGeneral;
            ++made;
        }
        return Host::kOk;
    });
    return code == Host::kOk ? made : -1;
}

void BM_CreateZonesThroughTheStore(benchmark::State& state) {
    // One untimed run with the call log on gives the host calls per zone.
    {
        Host::Host host;
        ElementStoreImpl store(host);
        host.test().clearCalls();
        if (createZones(host, store) != kZones) {
            state.SkipWithError("the store refused a zone");
            return;
        }
        const double perZone = static_cast<double>(host.test().calls().size()) / kZones;
        state.counters["host_calls_per_zone"] = perZone;
        std::printf("host calls per zone: %.2f (creates per zone: %.2f)\n", perZone,
                    static_cast<double>(host.test().count("elements.create")) / kZones);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto host = std::make_unique<Host::Host>();
        host->test().setLogging(false);
        ElementStoreImpl store(*host);
        state.ResumeTiming();
        if (createZones(*host, store) != kZones) state.SkipWithError("the store refused a zone");
        state.PauseTiming();
        host.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kZones);
}
BENCHMARK(BM_CreateZonesThroughTheStore)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace QV::AcBridge::detail

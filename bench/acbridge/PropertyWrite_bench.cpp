// Writing 5,000 calculated values (three columns on each of 1,667 zones of a 10,000-zone model)
// into the add-on's property group inside one undo step, with the host calls each value costs.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "acbridge/properties/detail/PropertyWriterImpl.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge::detail {
namespace {

constexpr int kZones = 10'000;
constexpr int kValues = 5'000;

struct Model {
    Host::Host host;
    std::vector<CalcValue> values;

    Model() {
        host.test().setLogging(false);
        std::vector<Host::Guid> zones;
        const Host::Code c = host.undo().run("bench model", [&] {
            Host::Element e = *host.elements().defaults(Host::ElementType::Zone);
            for (int i = 0; i < kZones; ++i) {
                const double x = (i % 100) * 12.0, y = (i / 100) * 12.0;
                std::get<Host::ZoneData>(e.body).outline =
                    Host::Outline::fromRings({{{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}}});
                auto r = host.elements().create(e);
                if (!r) return r.error();
                zones.push_back(*r);
            }
            return Host::kOk;
        });
        if (c != Host::kOk) std::abort();
        host.loop().runPending();
        const char* columns[] = {"Arie_ZF", "AriePlan", "Lungime"};
        for (int i = 0; i < kValues; ++i) {
            AcGuid g;
            g.bytes = zones[static_cast<std::size_t>(i / 3)].bytes;
            values.push_back({g, columns[i % 3], 100.0 + i});
        }
    }
};

void BM_WriteCalcValues(benchmark::State& state) {
    Model m;
    PropertyWriterImpl writer(m.host);
    if (!writer.setupClassification()) {
        state.SkipWithError("classification setup failed");
        return;
    }
    auto writeAll = [&] {
        Core::Result<CalcWriteResult> r;
        m.host.undo().run("calc", [&] {
            r = writer.writeCalcValues(m.values);
            return Host::kOk;
        });
        return r;
    };

    // One untimed pass with the call log on gives the calls per value (definitions cached after it).
    m.host.test().clearCalls();
    m.host.test().setLogging(true);
    auto first = writeAll();
    m.host.test().setLogging(false);
    if (!first || first->written != kValues) {
        state.SkipWithError("write failed");
        return;
    }
    const double calls = static_cast<double>(m.host.test().calls().size());
    m.host.test().clearCalls();

    for (auto _ : state) {
        auto r = writeAll();
        if (!r || r->written != kValues) state.SkipWithError("write failed");
        benchmark::DoNotOptimize(r);
        m.host.loop().runPending();
    }
    state.SetItemsProcessed(state.iterations() * kValues);
    state.counters["host_calls_per_value"] = calls / kValues;
}
BENCHMARK(BM_WriteCalcValues)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace QV::AcBridge::detail

// Listing the add-on's 50,000 elements and reading each back into its record (outline with a
// hole, layer, identity), with the host calls each element costs.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "acbridge/common/ElementStoreImpl.hpp"
#include "acbridge/common/StraturiQv.hpp"
#include "api/Host.hpp"
#include "core/UserData.hpp"

namespace QV::AcBridge::detail {
namespace {

constexpr int kElements = 50'000;

struct Model {
    Host::Host host;

    Model() {
        host.test().setLogging(false);
        const Host::Code c = host.undo().run("bench model", [&] {
            Host::Attribute layer;
            layer.type = Host::AttributeType::Layer;
            layer.name = NumeStratPropriu("ZFPropusa");
            layer.body = Host::defaultAttributeBody(Host::AttributeType::Layer);
            if (auto code = host.attributes().create(layer)) return code;
            Host::Element e = *host.elements().defaults(Host::ElementType::Zone);
            e.layer = layer.index;
            Core::UserData identity;
            identity.schemaLayerId = "ZFPropusa";
            identity.attributes.set("Cod_ZF", std::string("ZF10"));
            identity.attributes.set("Denumire", std::string("Zona locuinte"));
            for (int i = 0; i < kElements; ++i) {
                const double x = (i % 250) * 12.0, y = (i / 250) * 12.0;
                auto& z = std::get<Host::ZoneData>(e.body);
                z.outline = Host::Outline::fromRings(
                    {{{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}},
                     {{x + 2.5, y + 2.5}, {x + 2.5, y + 7.5}, {x + 7.5, y + 7.5}, {x + 7.5, y + 2.5}}});
                z.number = "ZF" + std::to_string(i % 18 + 1);
                identity.generation = std::uint64_t(i);
                e.userData = Host::UserData{1, 0x5757, 0, Core::UserDataCodec::encode(identity)};
                auto r = host.elements().create(e);
                if (!r) return r.error();
            }
            return Host::kOk;
        });
        if (c != Host::kOk) std::abort();
        host.loop().runPending();
    }
};

Model& model() {
    static Model m;
    return m;
}

void BM_ReadOwnElementsBack(benchmark::State& state) {
    auto& m = model();
    ElementStoreImpl store(m.host);

    // One untimed pass with the call log on gives the calls per element.
    m.host.test().clearCalls();
    m.host.test().setLogging(true);
    std::size_t read = 0;
    for (const auto& g : store.ownElements()) read += store.read(g).has_value() ? 1 : 0;
    m.host.test().setLogging(false);
    if (read != static_cast<std::size_t>(kElements)) {
        state.SkipWithError("read failed");
        return;
    }
    const double calls = static_cast<double>(m.host.test().calls().size());
    m.host.test().clearCalls();

    for (auto _ : state) {
        std::size_t ok = 0;
        for (const auto& g : store.ownElements()) {
            auto r = store.read(g);
            ok += r.has_value() ? 1 : 0;
            benchmark::DoNotOptimize(r);
        }
        if (ok != static_cast<std::size_t>(kElements)) state.SkipWithError("read failed");
    }
    state.SetItemsProcessed(state.iterations() * kElements);
    state.counters["host_calls_per_element"] = calls / kElements;
}
BENCHMARK(BM_ReadOwnElementsBack)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace QV::AcBridge::detail

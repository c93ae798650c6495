// Reading 100,000 elements with three requested property columns, and how many host calls each
// element costs.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "acbridge/inventory/detail/InventoryCommon.hpp"
#include "acbridge/inventory/detail/ProjectInventoryImpl.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge::detail {
namespace {

constexpr int kElements = 100'000;

struct Model {
    Host::Host host;
    ElementQuery query;

    Model() {
        host.test().setLogging(false);
        Host::Guid system, item;
        std::vector<Host::Guid> columns;
        const Host::Code c = host.undo().run("bench model", [&] {
            Host::PropertyGroup g;
            g.name = "Quorvia";
            if (auto code = host.properties().createGroup(g)) return code;
            Host::ClassificationSystem s;
            s.name = "MDLPA 904";
            if (auto code = host.classifications().createSystem(s)) return code;
            system = s.guid;
            Host::ClassificationItem it;
            it.system = system;
            it.id = "Quorvia";
            if (auto code = host.classifications().createItem(it)) return code;
            item = it.guid;
            const std::pair<const char*, Host::Value> defs[] = {
                {"Cod", Host::Value::ofText("L1a")}, {"Nivel", Host::Value::ofInteger(3)}, {"POT", Host::Value::ofReal(0.35)}};
            for (const auto& [name, value] : defs) {
                Host::PropertyDefinition d;
                d.group = g.guid;
                d.name = name;
                d.valueType = value.type;
                d.defaultValue.values = {value};
                d.availability = {item};
                if (auto code = host.properties().createDefinition(d)) return code;
                columns.push_back(d.guid);
            }
            Host::Element e = *host.elements().defaults(Host::ElementType::Line);
            e.classification[system] = item;
            for (int i = 0; i < kElements; ++i) {
                auto& line = std::get<Host::LineData>(e.body);
                line.begin = {double(i), 0};
                line.end = {double(i), 1};
                // A third of the elements carry a value of their own in the first column.
                e.properties.clear();
                if (i % 3 == 0) e.properties[columns[0]] = {Host::ValueStatus::Normal, {Host::Value::ofText("M" + std::to_string(i % 7))}};
                auto r = host.elements().create(e);
                if (!r) return r.error();
            }
            return Host::kOk;
        });
        if (c != Host::kOk) std::abort();
        host.loop().runPending();
        for (const auto& g : columns) query.propertyGuids.push_back(GuidText(g));
    }
};

void BM_ReadElementsWithThreeColumns(benchmark::State& state) {
    static Model model;
    ProjectInventoryImpl inventory(model.host);

    // One untimed read with the call log on gives the calls per element.
    model.host.test().clearCalls();
    model.host.test().setLogging(true);
    auto counted = inventory.readElements(model.query);
    model.host.test().setLogging(false);
    if (!counted || counted->elements.size() != static_cast<std::size_t>(kElements)) {
        state.SkipWithError("read failed");
        return;
    }
    const double calls = static_cast<double>(model.host.test().calls().size());
    model.host.test().clearCalls();

    for (auto _ : state) {
        auto r = inventory.readElements(model.query);
        if (!r || r->elements.size() != static_cast<std::size_t>(kElements)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations() * kElements);
    state.counters["host_calls_per_element"] = calls / kElements;
}
BENCHMARK(BM_ReadElementsWithThreeColumns)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace QV::AcBridge::detail

// The router's routes against the stand-in host, each figure a ratio to a baseline measured in
// the same run:
// - "getHostTheme" through the endpoint pane holding all 147 routes, and through the browser
//   pane's text path (argument text parsed, reply written) with an empty and a 64 KiB request,
//   against calling the bare handler ("x_bare_handler");
// - "mapFeatures" on 10,000 features against FeatureService::featuresGeoJson ("x_features_geojson");
// - the last 2,000-feature page of "mapFeatures" on 20,000 features against the whole list in one
//   call ("x_whole_list");
// - "getProjectInfo" on 10,000 own elements against SyncCoordinator::resyncAll ("x_resync_all").

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "acbridge/common/StraturiQv.hpp"
#include "acbridge/pane/EndpointPane.hpp"
#include "acbridge/pane/detail/BrowserPaneImpl.hpp"
#include "addon/AcRuntime.hpp"
#include "addon/app/Application.hpp"
#include "addon/features/FeatureService.hpp"
#include "addon/features/SyncCoordinator.hpp"
#include "addon/ui/InventarEndpoint.hpp"
#include "addon/ui/JsBridgeRouter.hpp"
#include "addon/ui/PachetFixat.hpp"
#include "api/Host.hpp"
#include "support/OwnZones.hpp"
#include "core/UserData.hpp"
#include "core/Uuid.hpp"

namespace QV::Addon::Ui {
namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

struct Scratch {
    std::filesystem::path path;
    Scratch() {
        static int n = 0;
        path = std::filesystem::temp_directory_path() /
               ("qv-bench-router-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        std::filesystem::create_directories(path);
        ::setenv("QV_DATA_ROOT", path.c_str(), 1);
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// The application over the stand-in with `zones` adopted zones, synced into its store.
struct Rig {
    Scratch scratch;
    Host::Host host;
    AcRuntime runtime{host};
    std::unique_ptr<Application> app;

    explicit Rig(int zones) {
        host.test().setLogging(false);
        app = std::make_unique<Application>(runtime.services());
        const Host::Code c = Bench::makeOwnZones(host, zones);
        if (c != Host::kOk) std::abort();
        host.loop().runPending();
        if (!app->sync().openStores()) std::abort();
        if (zones > 0) app->sync().resyncAll();
    }
    ~Rig() {
        app->sync().stopObservers();
        app.reset();
    }
};

template <class F>
double seconds(int repeat, F&& f) {
    const auto t0 = Clock::now();
    for (int i = 0; i < repeat; ++i) f();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

constexpr int kCalls = 20'000;

void BM_GetHostThemeThroughTheEndpointPane(benchmark::State& state) {
    Rig rig(0);
    AcBridge::EndpointPane::EmptyInstance();
    AcBridge::EndpointPane::SetMountHook([&](AcBridge::IBrowserPane& p) {
        rig.app->router().mount(p);
        mountInventarEndpoint(p, rig.app->inventar());
    });
    AcBridge::EndpointPane& pane = AcBridge::EndpointPane::instance();
    if (pane.size() != 147) state.SkipWithError("the pane does not hold every route");
    const json request = json::object();
    double bare = 0, routed = 0;
    for (auto _ : state) {
        bare = seconds(kCalls, [&] { benchmark::DoNotOptimize(rig.app->router().handleGetHostTheme(request)); });
        routed = seconds(kCalls, [&] { benchmark::DoNotOptimize(pane.call("getHostTheme", request)); });
    }
    state.counters["bare_handler_s"] = bare;
    state.counters["x_bare_handler"] = bare > 0 ? routed / bare : 0;
    AcBridge::EndpointPane::EmptyInstance();
    AcBridge::EndpointPane::SetMountHook({});
}

void BM_GetHostThemeThroughTheBrowserPaneText(benchmark::State& state) {
    Rig rig(0);
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    // A request of about `size` bytes: one text member the handler never reads.
    const std::string text = size == 0 ? std::string() : json{{"pad", std::string(size, 'a')}}.dump();
    JsBridgeRouter& router = rig.app->router();
    const AcBridge::EndpointHandler guarded =
        JsBridgeRouter::guard([&router](const json& r) { return router.handleGetHostTheme(r); });
    const json request = json::object();
    double bare = 0, routed = 0;
    for (auto _ : state) {
        bare = seconds(kCalls / 10, [&] { benchmark::DoNotOptimize(router.handleGetHostTheme(request)); });
        routed = seconds(kCalls / 10,
                         [&] { benchmark::DoNotOptimize(AcBridge::detail::BrowserPaneImpl::callEndpoint(guarded, text)); });
    }
    state.counters["bare_handler_s"] = bare;
    state.counters["x_bare_handler"] = bare > 0 ? routed / bare : 0;
}

// The build's demo pack, installed beside the add-on library as quorvia-host finds it.
void pinDemoPack(Rig& rig, benchmark::State& state) {
    const std::filesystem::path build =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path().parent_path();
    rig.host.setAddOnPath((build / "src" / "addon" / "libquorvia.so").string());
    if (!ensureRulepackPinned(*rig.runtime.services().host, rig.app->project()))
        state.SkipWithError("the demo pack could not be pinned");
}

void BM_MapFeatures10k(benchmark::State& state) {
    Rig rig(10'000);
    // The map lists the features of the pinned pack's template layers: without a pin it is empty.
    pinDemoPack(rig, state);
    double service = 0, route = 0;
    std::size_t listed = 0;
    for (auto _ : state) {
        service = seconds(1, [&] { benchmark::DoNotOptimize(rig.app->features().featuresGeoJson()); });
        route = seconds(1, [&] {
            const json reply = rig.app->router().handleMapFeatures(json::object());
            listed = reply["data"]["features"].size();
        });
    }
    if (listed == 0) state.SkipWithError("the map listed no features");
    state.counters["features"] = static_cast<double>(listed);
    state.counters["features_geojson_s"] = service;
    state.counters["x_features_geojson"] = service > 0 ? route / service : 0;
}

// The last page the map's list asks for, against the whole list in one call: a page reads and
// writes only its own features.
void BM_MapFeaturesLastPage20k(benchmark::State& state) {
    constexpr std::uint64_t kPage = 2'000;
    Rig rig(20'000);
    pinDemoPack(rig, state);
    double whole = 0, page = 0;
    std::size_t listed = 0, onPage = 0;
    std::uint64_t total = 0;
    for (auto _ : state) {
        whole = seconds(1, [&] {
            const json reply = rig.app->router().handleMapFeatures(json::object());
            listed = reply["data"]["features"].size();
        });
        total = listed;
        page = seconds(1, [&] {
            const json reply = rig.app->router().handleMapFeatures(json{{"offset", total - kPage}, {"limit", kPage}});
            onPage = reply["data"]["features"].size();
        });
    }
    if (listed < kPage || onPage != kPage) state.SkipWithError("the map did not list its features");
    state.counters["features"] = static_cast<double>(listed);
    state.counters["whole_list_s"] = whole;
    state.counters["x_whole_list"] = whole > 0 ? page / whole : 0;
}

void BM_GetProjectInfo10k(benchmark::State& state) {
    Rig rig(10'000);
    double resync = 0, info = 0;
    for (auto _ : state) {
        resync = seconds(1, [&] { rig.app->sync().resyncAll(); });
        info = seconds(1, [&] { benchmark::DoNotOptimize(rig.app->router().handleGetProjectInfo(json::object())); });
    }
    state.counters["resync_all_s"] = resync;
    state.counters["x_resync_all"] = resync > 0 ? info / resync : 0;
}

}  // namespace
}  // namespace QV::Addon::Ui

BENCHMARK(QV::Addon::Ui::BM_GetHostThemeThroughTheEndpointPane)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(QV::Addon::Ui::BM_GetHostThemeThroughTheBrowserPaneText)
    ->Arg(0)
    ->Arg(64 * 1024)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(QV::Addon::Ui::BM_MapFeatures10k)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(QV::Addon::Ui::BM_MapFeaturesLastPage20k)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(QV::Addon::Ui::BM_GetProjectInfo10k)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Custom palettes rebuild and repaint their whole scene on every hover change: a 500-item scene
// (rows of fills, texts, icons and separators) rebuilt with the palette's width cache, repainted,
// and both, as a hover move does them.

#include <benchmark/benchmark.h>

#include <string>

#include "addon/scene/DeseneazaScena.hpp"
#include "addon/scene/MasurareText.hpp"
#include "addon/scene/PictorPal.hpp"
#include "api/Drawing.hpp"

namespace {

using namespace QV::AcBridge;

constexpr int kRanduri = 100;  // five items per row: 500 items
constexpr float kLatime = 420;
constexpr float kRand = 28;

struct Paleta {
    TemaPaleta tema = TemaLuminoasa();
    CacheLatimi cache;
    long cereri = 0;
    long masurate = 0;
    MasuraText masura = [this](std::string_view text, FontPaleta font) {
        ++cereri;
        const auto inainte = cache.size();
        const float w = LatimeDinCache(cache, text, font);
        masurate += static_cast<long>(cache.size() - inainte);
        return w;
    };

    ScenaPal construieste(const MouseGhid& mouse) {
        ScenaPal s;
        s.latime = kLatime;
        s.inaltime = kRanduri * kRand;
        s.elemente.reserve(5 * kRanduri);
        PictorPal p(s, tema, masura, mouse);
        for (int i = 0; i < kRanduri; ++i) {
            const float y = static_cast<float>(i) * kRand;
            const std::string cheie = "rand" + std::to_string(i);
            p.Umple({0, y, kLatime, kRand}, mouse.subCursor == cheie ? tema.umplereSubCursor : tema.fundal, 4);
            p.Iconita({6, y + 6, 16, 16}, i % 33, tema.text, 1.5f);
            p.Text({28, y, 260, kRand}, "Zona " + std::to_string(i % 20) + " – funcțiuni de locuire și servicii",
                   FontPaleta::Normal, tema.text, 0);
            p.Text({290, y, 120, kRand}, std::to_string(i % 7) + " ha", FontPaleta::Mic, tema.textSecundar, 2);
            p.Linie(0, y + kRand - 1, kLatime, y + kRand - 1, tema.separator);
            p.adaugaZona(cheie, {0, y, kLatime, kRand}, true, true);
        }
        return s;
    }
};

void BM_RebuildScene(benchmark::State& state) {
    Paleta paleta;
    MouseGhid mouse;
    int n = 0;
    for (auto _ : state) {
        mouse.subCursor = "rand" + std::to_string(n++ % kRanduri);
        benchmark::DoNotOptimize(paleta.construieste(mouse));
    }
    state.counters["cacheHitRate"] =
        paleta.cereri ? 1.0 - static_cast<double>(paleta.masurate) / static_cast<double>(paleta.cereri) : 0.0;
}
BENCHMARK(BM_RebuildScene)->Unit(benchmark::kMicrosecond);

void BM_RepaintScene(benchmark::State& state) {
    Paleta paleta;
    const ScenaPal s = paleta.construieste(MouseGhid{});
    QV::Host::DrawingContext dc(static_cast<int>(kLatime), static_cast<int>(s.inaltime));
    for (auto _ : state) DeseneazaScena(dc, s, paleta.masura, {});
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(s.elemente.size()));
}
BENCHMARK(BM_RepaintScene)->Unit(benchmark::kMillisecond);

void BM_HoverRebuildAndRepaint(benchmark::State& state) {
    Paleta paleta;
    MouseGhid mouse;
    QV::Host::DrawingContext dc(static_cast<int>(kLatime), static_cast<int>(kRanduri * kRand));
    int n = 0;
    for (auto _ : state) {
        mouse.subCursor = "rand" + std::to_string(n++ % kRanduri);
        const ScenaPal s = paleta.construieste(mouse);
        DeseneazaScena(dc, s, paleta.masura, {});
    }
}
BENCHMARK(BM_HoverRebuildAndRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

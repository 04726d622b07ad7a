// One full frame of the 2-D composer: four enabled layers (4- and 8-bit tiles, 64-tile-wide maps, scrolled, with
// flips, banks and transparent pixels) and 128 sprites of mixed sizes, depths and flips, some partly off screen.
#include "game/shell/runtime/tiled_bg.h"
#include "tools/fixture_kit/compose_frame.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

void BM_ComposeFullFrame(benchmark::State& state)
{
    const kit::ComposeFrame frame = kit::busy_compose_frame();
    std::vector<uint32_t> pixels(kScreenPixelCount);
    auto scratch = std::make_unique<PortComposeScratch>();
    for (auto _ : state) {
        const int result = port_compose(
            frame.layers, frame.sprites.data(), frame.sprites.size(), frame.backdrop, pixels.data(), scratch.get());
        if (result != 0) {
            state.SkipWithError("port_compose failed");
            break;
        }
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ComposeFullFrame)->Unit(benchmark::kMicrosecond);

void BM_TextBgLayer(benchmark::State& state)
{
    const kit::ComposeFrame frame = kit::busy_compose_frame();
    std::vector<uint32_t> pixels(kScreenPixelCount);
    const PortComposeLayer& layer = frame.layers[state.range(0)];
    for (auto _ : state) {
        const int result = port_text_bg(layer.tiles, layer.tiles_size, layer.map, layer.map_size, layer.palette,
            layer.palette_size, layer.bpp, layer.width, layer.height, layer.scroll_x, layer.scroll_y, pixels.data());
        if (result != 0) {
            state.SkipWithError("port_text_bg failed");
            break;
        }
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
}
// Layer 0 has 4-bit tiles, layer 1 8-bit ones.
BENCHMARK(BM_TextBgLayer)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

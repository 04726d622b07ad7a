// Cost of one boot frame: a step of the quad scene in its zooming picture (both screens: the affine picture with
// its whitening above, the picture scene's lower view below), the heaviest of the native boot scenes; and one frame
// of the geometry model with eight large perspective quads, textured and depth-tested, on the kit's boot art.
#include "game/intro/boot_scenes.h"
#include "game/intro/intro_geometry.h"
#include "game/shell/base/shared_ids.h"
#include "tools/fixture_kit/boot_art.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/temp_dir.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

namespace {

// The boot art in a folder KEST_FILES names, for the whole run.
bool intro_bench_art()
{
    static kit::TempDir dir("intro-bench");
    static const bool written = [] {
        kit::RomTree tree(dir.path());
        kit::write_boot_art(tree);
        return true;
    }();
    static kit::ScopedEnv files("KEST_FILES", dir.path().c_str());
    return written;
}

void BM_BootQuadFrame(benchmark::State& state)
{
    if (!intro_bench_art() || port_boot_picture_begin() != 0 || port_boot_quad_begin() != 0) {
        state.SkipWithError("the boot scenes did not open on the kit's art");
        return;
    }
    // Frame 110 of the quad: the affine picture zooming in, whitened.
    for (int i = 0; i < 110; ++i)
        port_boot_quad_tick();
    std::vector<uint32_t> upper(kScreenPixelCount);
    std::vector<uint32_t> lower(kScreenPixelCount);
    for (auto _ : state) {
        port_boot_display_draw(2, upper.data(), lower.data());
        benchmark::DoNotOptimize(upper.data());
        benchmark::DoNotOptimize(lower.data());
    }
}
BENCHMARK(BM_BootQuadFrame)->Unit(benchmark::kMicrosecond);

uint32_t intro_bench_pack(int32_t low, int32_t high)
{
    return static_cast<uint16_t>(low) | static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16;
}

void BM_GeometryEightQuads(benchmark::State& state)
{
    for (uint32_t i = 0; i < kIntroTextureBytes; ++i)
        intro_tex[i] = static_cast<uint8_t>(i * 7);
    for (uint32_t i = 0; i < kIntroTexturePaletteBytes; ++i)
        intro_texpal[i] = static_cast<uint8_t>(i * 3);
    B_G3i_PerspectiveW_(0, 0, 0, 0, 0, 0, nullptr);
    for (auto _ : state) {
        port_intro_geometry_frame_reset();
        B_GxWrite(kGxTexImage, (4u << 20) | (4u << 23)); // 128 x 128 texels
        B_GxWrite(kGxColour, 0x7FFF);
        for (int quad = 0; quad < 8; ++quad) {
            B_GxWrite(kGxPush, 0);
            B_G3_RotY(quad * 400, 4000);
            B_GxWrite(kGxBegin, 0);
            const int32_t corners[4][4]
                = { { -100, -70, 0, 0 }, { 100, -70, 128, 0 }, { 100, 70, 128, 128 }, { -100, 70, 0, 128 } };
            for (const auto& c : corners) {
                B_GxWrite(kGxTexCoord, intro_bench_pack(c[2] * 16, c[3] * 16));
                B_GxWrite(kGxVertex, intro_bench_pack(c[0], c[1]));
                B_GxWrite(kGxVertex, intro_bench_pack(quad * 8, 0));
            }
            B_GxWrite(kGxEnd, 0);
            B_GxWrite(kGxPop, 1);
        }
        benchmark::DoNotOptimize(intro_canvas);
    }
}
BENCHMARK(BM_GeometryEightQuads)->Unit(benchmark::kMicrosecond);

} // namespace

// Cost of one boot frame: a step of the quad scene in its zooming picture (both screens: the affine picture with
// its whitening above, the picture scene's lower view below), the heaviest of the native boot scenes; one frame of
// the geometry model with eight large perspective quads, textured and depth-tested, on the kit's boot art; and one
// frame of the opening's last scene as its drawing asks it of the models: the two perspective panels and the seven
// entry pictures, then the composition of the 3-D layer over two text layers and a wallpaper, with blending; and a
// whole intro frame of the busiest scene, the last one, as the runtime plays it on the kit's data: its tasks, its
// drawing (two panels and seven entry pictures) and the composition of the 3-D layer over two text layers.
#include "game/intro/boot_scenes.h"
#include "game/intro/intro_data.h"
#include "game/intro/intro_geometry.h"
#include "game/intro/intro_hooks.h"
#include "game/intro/intro_runtime.h"
#include "game/intro/intro_tasks.h"
#include "game/intro/intro_video.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_presentation_tables.h"
#include "tools/fixture_kit/battle_art_writer.h"
#include "tools/fixture_kit/boot_art.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/cutscene_scene_writer.h"
#include "tools/fixture_kit/draw_art.h"
#include "tools/fixture_kit/intro_data_writer.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/temp_dir.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The boot art and the kit's intro data in a folder that KEST_FILES and KEST_DATA name, for the whole run.
bool intro_bench_art()
{
    static kit::TempDir dir("intro-bench");
    static const bool written = [] {
        kit::RomTree tree(dir.path());
        kit::write_boot_art(tree);
        return kit::write_file(dir.path() + "/" + kIntroDataFile, kit::intro_runtime_data().bytes());
    }();
    static kit::ScopedEnv files("KEST_FILES", dir.path().c_str());
    static kit::ScopedEnv data("KEST_DATA", dir.path().c_str());
    return written;
}

// What the opening scenes read of the game's presentation data, as the kit makes it: the commanders' picture names
// and palettes and the two sine tables; the presentation load then answers that it is there.
void intro_bench_presentation()
{
    kit::Bytes names(sizeof(co_info_body_files), 0);
    kit::put_intro_co_names(names);
    std::memcpy(co_info_body_files, names.data(), names.size());
    const kit::Bytes palettes = kit::cutscene_mood_palettes();
    std::memcpy(port_co_mood_palettes, palettes.data(), std::min(palettes.size(), sizeof(port_co_mood_palettes)));
    const kit::Bytes pairs = kit::sine_cosine_table();
    std::memcpy(data_0214d4c4, pairs.data(), std::min(pairs.size(), sizeof(data_0214d4c4)));
    const kit::Bytes sines = kit::sine_table_bytes();
    std::memcpy(gSineTable, sines.data(), std::min(sines.size(), sizeof(gSineTable)));
    IntroHooks hooks = intro_neutral_hooks();
    hooks.port_native_presentation_load = [] { return 1; };
    intro_install_hooks(&hooks);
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
        intro_geometry.intro_tex[i] = static_cast<uint8_t>(i * 7);
    for (uint32_t i = 0; i < kIntroTexturePaletteBytes; ++i)
        intro_geometry.intro_texpal[i] = static_cast<uint8_t>(i * 3);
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
        benchmark::DoNotOptimize(intro_geometry.intro_canvas);
    }
}
BENCHMARK(BM_GeometryEightQuads)->Unit(benchmark::kMicrosecond);

// One textured quad as the scenes send it: corners (x, y), (x, y + h), (x + w, y + h), (x + w, y) at depth z.
void intro_bench_quad(int32_t x, int32_t y, int32_t z, uint32_t s_code, uint32_t t_code, int32_t w, int32_t h,
    uint32_t address, uint32_t palette, uint32_t grey)
{
    B_GxWrite(kGxTexImage, address / 8 | s_code << 20 | t_code << 23 | 0x6C000000u);
    B_GxWrite(kGxTexPalette, palette / 16);
    B_GxWrite(kGxBegin, 0);
    B_GxWrite(kGxColour, grey | grey << 5 | grey << 10);
    const int32_t corners[4][4] = { { x, y, 0, 0 }, { x, y + h, 0, h }, { x + w, y + h, w, h }, { x + w, y, w, 0 } };
    for (const auto& c : corners) {
        B_GxWrite(kGxTexCoord, intro_bench_pack(c[2] * 16, c[3] * 16));
        B_GxWrite(kGxVertex, intro_bench_pack(c[0], c[1]));
        B_GxWrite(kGxVertex, intro_bench_pack(z, 0));
    }
    B_GxWrite(kGxEnd, 0);
}

void BM_IntroEntrySceneFrame(benchmark::State& state)
{
    for (uint32_t i = 0; i < kIntroTextureBytes; ++i)
        intro_geometry.intro_tex[i] = static_cast<uint8_t>(i * 7);
    for (uint32_t i = 0; i < kIntroTexturePaletteBytes; ++i)
        intro_geometry.intro_texpal[i] = static_cast<uint8_t>(i * 3);
    port_intro_video_clear();
    IntroGfx& g = intro_video.intro_gfx[0];
    IntroLayer layers[kIntroLayers] = {
        { kIntroLayerKind3d, 0, 0, 0, nullptr, 0 },
        { 0, 1, 0x8000, 0, nullptr, 0 },
        { 0, 2, 0x10000, 0, nullptr, 0 },
        { kIntroLayerKind256, 3, 0x18000, 0, nullptr, 1 },
    };
    B_Screen_InitLayers(layers);
    for (uint32_t i = 0; i < kIntroBgBytes; ++i)
        intro_video.intro_bg[0][i] = static_cast<uint8_t>(i * 5 + i / 64);
    for (uint32_t i = 0; i < kIntroPaletteBytes; ++i)
        intro_video.intro_pal[0][i] = static_cast<uint8_t>(i * 11);
    for (uint32_t i = 0; i < sizeof(intro_video.intro_extpal); ++i)
        intro_video.intro_extpal[i] = static_cast<uint8_t>(i * 13);
    for (uint32_t layer = 1; layer < kIntroLayers; ++layer)
        for (uint32_t e = 0; e < 2048; ++e) {
            g.layers[layer].map[e * 2] = static_cast<uint8_t>(e * 3);
            g.layers[layer].map[e * 2 + 1] = static_cast<uint8_t>((e / 512) << 4);
        }
    g.scroll_y[1] = 192;
    g.scroll_x[3] = 64;
    g.blend_control = kIntroBlendAlpha;
    g.first_target[3] = 1;
    g.second_target[1] = 1;
    g.second_target[2] = 1;
    g.eva = 10;
    g.evb = 6;
    B_G3i_PerspectiveW_(0, 0, 0, 0, 0, 0, nullptr);
    const int32_t entry_x[7] = { -32, -64, 0, -96, 32, -128, 64 };
    for (auto _ : state) {
        port_intro_geometry_frame_reset();
        intro_bench_quad(-256, -32, 230, 5, 4, 256, 128, 0x8000, 160, 31);
        intro_bench_quad(0, -32, 230, 5, 4, 256, 128, 0xC000, 160, 31);
        for (uint32_t i = 0; i < 7; ++i) {
            B_GxWrite(kGxPush, 0);
            for (uint32_t v : { 3u * 4096, 3u * 4096, 4096u })
                B_GxWrite(kGxScale, v);
            // Centred on (x + 32, y + 64): corners from (x, y) of 64 x 128 texels.
            intro_bench_quad(entry_x[i], -64, 300, 3, 4, 64, 128, 0x10000 + i * 4096, 192, 16 + i);
            B_GxWrite(kGxPop, 1);
        }
        compose();
        benchmark::DoNotOptimize(intro_video.intro_cached);
    }
}
BENCHMARK(BM_IntroEntrySceneFrame)->Unit(benchmark::kMicrosecond);

// One frame of the last scene at its frame 275, the most costly frame of the opening on the kit's data: the panels
// and the seven entry pictures drawn into the 3-D layer over layers 1 and 2. The clock is held at that frame (each
// frame's tick is taken back), so every measured frame is a frame 275: its events have fired, its tweens run on to
// their ends.
void BM_IntroLastSceneFrame(benchmark::State& state)
{
    intro_bench_presentation();
    if (!intro_bench_art() || port_boot_original_begin() != 0) {
        state.SkipWithError(port_boot_original_error());
        return;
    }
    start_scene(10);
    for (int frame = 0; frame < 275; ++frame)
        port_boot_original_tick();
    for (auto _ : state) {
        if (port_boot_original_tick() != 0) {
            state.SkipWithError(port_boot_original_error());
            break;
        }
        --intro_tasks.intro_ticks;
        benchmark::DoNotOptimize(intro_video.intro_cached);
    }
}
BENCHMARK(BM_IntroLastSceneFrame)->Unit(benchmark::kMicrosecond);

} // namespace

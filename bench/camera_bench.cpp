// The per-pixel work of the perspective map camera over one lower-screen frame (256 x 192): the ground point under
// every pixel, and the texture lookup of every pixel inside the screen box of an upright quad, with a tilted camera
// of the kit's presets.
#include "game/battle_view/map_camera.h"
#include "game/battle_view/projection.h"
#include "game/rules/map_load.h"
#include "game/shell/data/native_battle_art.h"
#include "tools/fixture_kit/battle_art_writer.h"

#include <benchmark/benchmark.h>
#include <cstring>

namespace {

// The kit's sine table in the game's table and a camera with the kit's tilted preset 1.
void aim_tilted_camera()
{
    const kit::Bytes table = kit::sine_cosine_table();
    std::memcpy(data_0214d4c4, table.data(), sizeof(data_0214d4c4));
    const kit::CameraPresetValues& preset = kit::kCameraPresetValues[1];
    Camera_Set(
        &map_camera_state.data_022a7d5c, preset.x, preset.y, preset.z, preset.angle_x, preset.angle_y, preset.angle_z);
    Mtx44 projection;
    G3i_PerspectiveW_(2048, 3547, 5461, 1, 8192, 4096, 0, projection);
    Camera_UpdateViewMatrix(&map_camera_state.data_022a7d5c);
    Camera_BuildMatrices(&map_camera_state.data_022a7d5c, projection);
    invert_ground();
}

void BM_GroundPointPerPixel(benchmark::State& state)
{
    aim_tilted_camera();
    for (auto _ : state) {
        double sum = 0.0;
        for (int32_t y = 0; y < 192; ++y)
            for (int32_t x = 0; x < 256; ++x) {
                double map_x = 0.0;
                double map_y = 0.0;
                port_camera_ground(x, y, &map_x, &map_y);
                sum += map_x + map_y;
            }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_GroundPointPerPixel)->Unit(benchmark::kMicrosecond);

void BM_QuadTextureLookup(benchmark::State& state)
{
    aim_tilted_camera();
    ProjectedPoint corners[4];
    // A quad of 48 x 48 map pixels (the size of an animated unit pose) in the middle of the view.
    port_camera_quad(128.0, 200.0, 48.0, 48.0, 0, corners);
    ClippedQuad quad;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (quad_bounds(corners, &quad, &x0, &y0, &x1, &y1) == 0) {
        state.SkipWithError("the quad is not on screen");
        return;
    }
    for (auto _ : state) {
        int32_t inside = 0;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) {
                double u = 0.0;
                double v = 0.0;
                inside += quad_uv(quad, x, y, &u, &v);
            }
        benchmark::DoNotOptimize(inside);
    }
    state.counters["pixels"] = static_cast<double>((x1 - x0) * (y1 - y0));
}
BENCHMARK(BM_QuadTextureLookup)->Unit(benchmark::kMicrosecond);

} // namespace

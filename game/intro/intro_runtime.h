// The runtime of the opening scenes 5 to 10: it binds the intro data, loads the textures and wallpapers the scenes
// draw from, and runs a scene at a time (its set-up once, then its per-frame function, the two task passes and the
// composition every frame) until the scene resumes its control task; after scene 10 it reports the end. Every
// failure goes to the intro runtime's fault latch (intro_errors.h), after which each frame and draw answers -1 until
// the next start.
#pragma once

#include <cstdint>

// Starts the runtime at scene 5; 0, or -1 with the reason in port_boot_original_error().
int port_boot_original_begin();
// One intro frame: 1 when scene 10 has ended, 0 after a frame, -1 when not started or an error is kept.
int port_boot_original_tick();
// Copies the intro's 256 x 192 frame into `dst`; 0, or -1 when not started, `dst` is null or an error is kept.
int port_boot_original_draw(uint32_t* dst);
// The scene playing (5 to 10), 0 before a start.
uint32_t port_boot_original_scene();
// The work record's elapsed-frame count of the scene.
int32_t port_boot_original_frame();
// The first failure's text; empty when nothing failed.
const char* port_boot_original_error();
// Frees the cached resources and clears the pool and the scene state.
void port_boot_original_close();
// Starts scene n (5..10): the slot tasks destroyed, the control task and the scene's clock and work area fresh,
// then the scene's set-up function.
void start_scene(uint32_t n);

// The map and palette offsets of the eight wallpapers inside their resources, set at each start (the runtime's close
// keeps them).
struct IntroWallpapersState {
    uint64_t RES_WALL_SERETH_MAP = 0, RES_WALL_SERETH_PALETTE = 0;
    uint64_t RES_WALL_DALT_MAP = 0, RES_WALL_DALT_PALETTE = 0;
    uint64_t RES_WALL_VALLA_MAP = 0, RES_WALL_VALLA_PALETTE = 0;
    uint64_t RES_WALL_HOLLGER_MAP = 0, RES_WALL_HOLLGER_PALETTE = 0;
    uint64_t RES_WALL_PENTAR_MAP = 0, RES_WALL_PENTAR_PALETTE = 0;
    uint64_t RES_WALL_OXIL_MAP = 0, RES_WALL_OXIL_PALETTE = 0;
    uint64_t RES_WALL_VELPO_MAP = 0, RES_WALL_VELPO_PALETTE = 0;
    uint64_t RES_WALL_WIXEL_MAP = 0, RES_WALL_WIXEL_PALETTE = 0;
};
extern IntroWallpapersState intro_wallpapers;

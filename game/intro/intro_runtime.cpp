/*
 * Plays the opening as scenes 5 to 10: begin loads the data and sets up the first scene, each tick
 * advances one frame, and draw copies the composed picture out. A tick moves on to the next scene
 * once the main task reports done. Failures collect in one shared fault that begin clears; while
 * it is set, tick and draw answer -1. Both also need a begin that ran to its end, and close
 * withdraws that again.
 */
#include "game/intro/intro_runtime.h"

#include "game/intro/boot_scenes.h"
#include "game/intro/intro_binding.h"
#include "game/intro/intro_data.h"
#include "game/intro/intro_errors.h"
#include "game/intro/intro_geometry.h"
#include "game/intro/intro_hooks.h"
#include "game/intro/intro_scenes.h"
#include "game/intro/intro_services.h"
#include "game/intro/intro_state.h"
#include "game/intro/intro_tasks.h"
#include "game/intro/intro_video.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/bg_affine.h"
#include "game/shell/runtime/native_data.h"
#include "game/shell/runtime/tiled_bg.h"

#include <cstdio>
#include <cstring>

IntroWallpapersState intro_wallpapers;

namespace {

// These two bounds size kRuntimeScenes, so raising the last one without adding a row would leave
// null functions there.
constexpr uint32_t kRuntimeFirstScene = 5;
constexpr uint32_t kRuntimeLastScene = 10;
// Background mode of the upper screen.
constexpr uint32_t kRuntimeBgMode = 1;
// Largest cell count of the portrait cell list; the cell counts the three other main-program items must hold.
constexpr uint16_t kRuntimePortraitCells = 12;
constexpr uint16_t kRuntimeEntryCells = 1;
constexpr uint16_t kRuntimeBannerCells = 4;
// Bytes of the entry textures and where they follow the three large textures.
constexpr uint32_t kRuntimeEntryTextureBytes = 4096;
// The large textures take 32768 + 16384 + 16384 = 65536 bytes. Seven entry textures of 4096 bytes
// follow and end at 94208, within the 131072 bytes of texture memory.
constexpr uint32_t kRuntimeEntryTextureBase = 65536;
constexpr uint32_t kRuntimeEntryTextures = 7;
constexpr uint32_t kRuntimeFirstEntryTexture = 0xaa;

// One texture file: its name, its place in texture or texture-palette memory, its size, whether compressed.
struct RuntimeTexture {
    const char* name;
    bool palette;
    uint32_t offset;
    uint32_t length;
    int compressed;
};
// Offsets count from the start of whichever memory the palette flag picks. The palettes lie end to
// end and finish at 192 + 32 = 224 of 256 bytes; the loader does no bounds check of its own, so a
// new row must fit.
constexpr RuntimeTexture kRuntimeTextures[] = {
    { "0a4", false, 0, 32768, 1 },
    { "0a6", false, 32768, 16384, 1 },
    { "0a7", false, 49152, 16384, 1 },
    { "0a5", true, 0, 160, 0 },
    { "0a8", true, 160, 32, 0 },
    { "0b1", true, 192, 32, 0 },
};

// One wallpaper and the globals of its offsets.
struct RuntimeWallpaper {
    const char* name;
    uint64_t* map;
    // Receives a byte offset from the start of the resource data, which the loader then uses to
    // find the palette.
    uint64_t* palette;
};
// A row's position is also its extended palette slot, so reordering rows moves the palettes.
const RuntimeWallpaper kRuntimeWallpapers[kIntroExtPaletteSlots] = {
    { "res_wall_sereth", &intro_wallpapers.RES_WALL_SERETH_MAP, &intro_wallpapers.RES_WALL_SERETH_PALETTE },
    { "res_wall_dalt", &intro_wallpapers.RES_WALL_DALT_MAP, &intro_wallpapers.RES_WALL_DALT_PALETTE },
    { "res_wall_valla", &intro_wallpapers.RES_WALL_VALLA_MAP, &intro_wallpapers.RES_WALL_VALLA_PALETTE },
    { "res_wall_hollger", &intro_wallpapers.RES_WALL_HOLLGER_MAP, &intro_wallpapers.RES_WALL_HOLLGER_PALETTE },
    { "res_wall_pentar", &intro_wallpapers.RES_WALL_PENTAR_MAP, &intro_wallpapers.RES_WALL_PENTAR_PALETTE },
    { "res_wall_oxil", &intro_wallpapers.RES_WALL_OXIL_MAP, &intro_wallpapers.RES_WALL_OXIL_PALETTE },
    { "res_wall_velpo", &intro_wallpapers.RES_WALL_VELPO_MAP, &intro_wallpapers.RES_WALL_VELPO_PALETTE },
    { "res_wall_wixel", &intro_wallpapers.RES_WALL_WIXEL_MAP, &intro_wallpapers.RES_WALL_WIXEL_PALETTE },
};

// Each scene's set-up and per-frame function, scenes 5 to 10.
struct RuntimeScene {
    IntroTaskFunction setup;
    IntroTaskFunction frame;
};
// Row 0 belongs to scene 5; scene 8, for example, uses row 8 - 5 = 3, the layer 2 set-up with the
// sliding quads.
constexpr RuntimeScene kRuntimeScenes[kRuntimeLastScene - kRuntimeFirstScene + 1] = {
    { B_Ov004Task_InitSpriteScene, B_Ov004Task_PlayTwoTurningQuadsScene },
    { B_Ov004Task_InitPictureScene, B_Ov004Task_RunBannerTimeline },
    { B_Ov004Task_SetupLayer3SceneWithLayers1And2, B_Ov004Task_PlayTurningQuadScene2 },
    { B_Ov004Task_SetupLayer2Scene, B_Ov004Task_RunSlidingQuadsTimeline },
    { B_Ov004Task_SetupLayer3Scene, B_Ov004Task_PlayTurningQuadScene },
    { B_Ov004Task_SetupEntryScene, B_Ov004Task_RunSceneTimeline },
};

// The runtime's own state, cleared by its close.
struct IntroRuntimeState {
    // Becomes 1 only at the end of a begin without a fault. Begin zeroes it first, so a failed
    // restart cannot leave an earlier run's 1 behind.
    uint32_t runtime_ready = 0;
    uint32_t runtime_scene = 0;
};
IntroRuntimeState intro_runtime;

// Keeps `text` and answers -1 (the first kept text wins).
int runtime_fail(const char* text)
{
    port_fault_keep(intro_fault(), "%s", text);
    return -1;
}

// Copies the bytes because a byte array need not be aligned for a 16-bit read; the value is taken
// in the host's byte order.
uint16_t runtime_first_u16(const void* data)
{
    uint16_t value = 0;
    std::memcpy(&value, data, sizeof(value));
    return value;
}

// The four items of the intro data that the main program reads for the intro: the portrait cell list and the
// three sprite cell lists.
bool runtime_read_main_items()
{
    std::FILE* file = port_native_data_open(kIntroDataFile);
    if (file == nullptr)
        return false;
    // The file's portrait item holds 76 bytes, of which the cell list uses the first 74 (a count and 12 cells).
    uint8_t portrait[76] = {};
    const IntroDataRequest requests[] = {
        { 0x02151dac, sizeof(portrait), portrait, 0 },
        { 0x027c0028, sizeof(intro_video.B_data_027c0028), intro_video.B_data_027c0028, 0 },
        { 0x027c0040, sizeof(intro_video.B_data_027c0040), intro_video.B_data_027c0040, 0 },
        { 0x027c01c0, sizeof(intro_video.B_data_027c01c0), intro_video.B_data_027c01c0, 0 },
    };
    const int read = port_intro_data_read(file, requests, sizeof(requests) / sizeof(requests[0]));
    std::fclose(file);
    // The copy happens even when the read failed; the return below tests the read's result first
    // and still answers false.
    std::memcpy(intro_video.intro_portrait_cells, portrait, sizeof(intro_video.intro_portrait_cells));
    // The portrait count may be anything from 0 to 12, as the list has room for 12 cells, while
    // the other lists must hold exactly 1, 1 and 4.
    return read != 0 && runtime_first_u16(intro_video.intro_portrait_cells) <= kRuntimePortraitCells
        && runtime_first_u16(intro_video.B_data_027c0028) == kRuntimeEntryCells
        && runtime_first_u16(intro_video.B_data_027c0040) == kRuntimeEntryCells
        && runtime_first_u16(intro_video.B_data_027c01c0) == kRuntimeBannerCells;
}

// Clears everything a start begins from and wires the screen records.
void runtime_clear()
{
    port_intro_services_close();
    port_intro_tasks_set_work(&intro_state);
    port_intro_tasks_clear();
    intro_runtime.runtime_scene = 0;
    intro_runtime.runtime_ready = 0;
    port_intro_state_clear();
    port_intro_video_clear();
    // Fixed: the projection of the last run (orthographic after a skip in scene 6 or 8) no longer carries over
    // into the next run's scene 5: the geometry model starts afresh, in perspective.
    port_intro_geometry_reset();
    B_Screen_SetCurrentGfx(&intro_video.intro_gfx[0]);
    B_Screen_SetBgMode(kRuntimeBgMode);
    intro_tasks.intro_ticks = 0;
    B_Ov004_StartClock(&intro_state);
}

int runtime_load_textures()
{
    // Zeroing first leaves known contents where no texture lands: texture memory from 94208 and
    // palette memory from 224.
    std::memset(intro_geometry.intro_tex, 0, sizeof(intro_geometry.intro_tex));
    std::memset(intro_geometry.intro_texpal, 0, sizeof(intro_geometry.intro_texpal));
    for (const RuntimeTexture& texture : kRuntimeTextures) {
        uint8_t* dst = (texture.palette ? intro_geometry.intro_texpal : intro_geometry.intro_tex) + texture.offset;
        if (port_boot_read_resource(texture.name, dst, texture.length, texture.compressed) != 0)
            return runtime_fail("Missing original intro textures");
    }
    for (uint32_t i = 0; i < kRuntimeEntryTextures; ++i) {
        char name[8];
        // Three hexadecimal digits with leading zeros: index 0 gives "0aa" and index 6 gives
        // "0b0".
        std::snprintf(name, sizeof(name), "%03x", static_cast<unsigned>(kRuntimeFirstEntryTexture + i));
        if (port_boot_read_resource(name,
                intro_geometry.intro_tex + kRuntimeEntryTextureBase + i * kRuntimeEntryTextureBytes,
                kRuntimeEntryTextureBytes, 1)
            != 0)
            return runtime_fail("Missing intro entry texture");
    }
    return 0;
}

int runtime_load_wallpapers()
{
    for (uint32_t i = 0; i < kIntroExtPaletteSlots; ++i) {
        const RuntimeWallpaper& wallpaper = kRuntimeWallpapers[i];
        uint64_t size = 0;
        const uint8_t* data = B_Ov004_GetResourceData(wallpaper.name, &size);
        if (data == nullptr)
            return -1;
        if (port_wallpaper_offsets(data, size, intro_services.intro_bg3_buffer, sizeof(intro_services.intro_bg3_buffer),
                wallpaper.map, wallpaper.palette)
            != 0)
            return runtime_fail("Invalid intro wallpaper streams");
        // Reached only once the offsets were accepted, since the palette's position comes from
        // them. Wallpaper i fills the i-th block of intro_extpal.
        std::memcpy(
            intro_video.intro_extpal + i * kIntroExtPaletteBytes, data + *wallpaper.palette, kIntroExtPaletteBytes);
    }
    return 0;
}

// Destroys the tasks held in the 32 slots and clears the slots; tasks not in a slot live on.
void runtime_clear_slots()
{
    for (uint32_t i = 0; i < kIntroSlots; ++i) {
        IntroTask* task = intro_state.slots[i];
        if (task != nullptr) {
            // The range test comes before task->active is read, so a pointer from outside the node
            // pool is reported and never followed.
            const bool pooled = task >= intro_tasks.intro_nodes && task < intro_tasks.intro_nodes + kIntroTaskCount;
            if (!pooled)
                port_fault_keep(intro_fault(), "Unknown intro task destroy");
            else if (task->active != 0)
                B_Task_Destroy(task);
        }
        // Emptied in every case, so neither a destroyed task nor an unknown pointer stays behind
        // for the next scene.
        intro_state.slots[i] = nullptr;
        intro_state.slot_flags[i] = 0;
    }
}

// The upper screen's affine step: background 3's rotation and scale from the work record's parameter block.
void runtime_affine_step()
{
    const IntroBg3Params& bg3 = intro_state.bg3;
    // The cast keeps the angle's low eight bits, so 256 acts as 0.
    const BgAffineParams in { bg3.centre_x, bg3.centre_y, bg3.x, bg3.y, bg3.scale_x, bg3.scale_y,
        static_cast<uint8_t>(bg3.angle) };
    BgAffineMatrix matrix {};
    BgAffine_FromParams(&in, &matrix);
    IntroGfx& g = intro_video.intro_gfx[0];
    g.pa = matrix.pa;
    g.pb = matrix.pb;
    g.pc = matrix.pc;
    g.pd = matrix.pd;
    g.ref_x = matrix.dx;
    g.ref_y = matrix.dy;
}

// Needs a current scene from 5 to 10. With 0, its value before the first start, the unsigned
// subtraction would wrap to an index far outside the table.
const RuntimeScene& runtime_scene_functions()
{
    return kRuntimeScenes[intro_runtime.runtime_scene - kRuntimeFirstScene];
}

} // namespace

// Tears down the old scene's slots, resets the main task and the clock, then runs the new scene's
// set-up on that task. A number out of range keeps a fault and leaves the current scene untouched.
void start_scene(uint32_t n)
{
    if (n < kRuntimeFirstScene || n > kRuntimeLastScene) {
        port_fault_keep(intro_fault(), "Unknown intro scene");
        return;
    }
    runtime_clear_slots();
    port_intro_tasks_main_reset();
    B_Ov004_ResetClock(&intro_state);
    // Stored before the set-up call, because runtime_scene_functions picks its row from this
    // value.
    intro_runtime.runtime_scene = n;
    runtime_scene_functions().setup(port_intro_tasks_main());
}

int port_boot_original_begin()
{
    intro_error_clear();
    intro_runtime.runtime_ready = 0;
    if (B_LoadIntroData() == 0 || !runtime_read_main_items())
        return runtime_fail("Missing or invalid local intro overlay data");
    if (intro_hooks().port_native_presentation_load() == 0)
        return runtime_fail("Missing local intro presentation data");
    // Must precede the loading: the geometry reset in it also wipes texture memory, so textures
    // loaded earlier would be lost.
    runtime_clear();
    if (runtime_load_textures() != 0 || runtime_load_wallpapers() != 0)
        return -1;
    start_scene(kRuntimeFirstScene);
    // start_scene returns nothing, so a failed set-up shows only in the fault flag.
    if (intro_fault()->flag != 0)
        return -1;
    intro_runtime.runtime_ready = 1;
    return 0;
}

// Answers 0 after a frame, 1 when the last scene has ended, and -1 when not ready or on a fault.
int port_boot_original_tick()
{
    if (intro_runtime.runtime_ready == 0 || intro_fault()->flag != 0)
        return -1;
    if (port_intro_tasks_main_done() != 0) {
        // The end is reported before anything is reset or composed, and ready stays 1, so draw can
        // still copy the last picture.
        if (intro_runtime.runtime_scene == kRuntimeLastScene)
            return 1;
        // The new scene's first frame runs in this same tick: when scene 7 is done, scene 8 is set
        // up and drawn without an idle frame between.
        start_scene(intro_runtime.runtime_scene + 1);
    }
    port_intro_geometry_frame_reset();
    port_intro_video_frame_reset();
    // The first group runs before the scene's frame function and the fades after it, so a fade
    // step works on what that function has just set.
    run_nodes(kIntroGroupFirst);
    runtime_scene_functions().frame(port_intro_tasks_main());
    run_nodes(kIntroGroupFades);
    // Placed after the tasks and the frame function so that their changes to the bg3 block reach
    // the screen record before compose runs.
    runtime_affine_step();
    compose();
    ++intro_tasks.intro_ticks;
    // Catches a fault from any step above, a scene set-up included; the remaining steps of the
    // frame have still run by then.
    return intro_fault()->flag != 0 ? -1 : 0;
}

// Copies the whole cached picture without advancing anything, so it can be repeated between ticks.
// The caller's buffer must have room for all of intro_cached.
int port_boot_original_draw(uint32_t* dst)
{
    if (intro_runtime.runtime_ready == 0 || dst == nullptr || intro_fault()->flag != 0)
        return -1;
    std::memcpy(dst, intro_video.intro_cached, sizeof(intro_video.intro_cached));
    return 0;
}

// Answers 0 before the first scene starts and again after close.
uint32_t port_boot_original_scene()
{
    return intro_runtime.runtime_scene;
}

int32_t port_boot_original_frame()
{
    return intro_state.elapsed;
}

const char* port_boot_original_error()
{
    return port_fault_text(intro_fault());
}

void port_boot_original_close()
{
    port_intro_services_close();
    port_intro_tasks_clear();
    // Puts ready and scene back to 0, so tick and draw refuse until another begin succeeds.
    intro_runtime = IntroRuntimeState {};
}

KEST_MODULE_RESET(Subsystem, port_boot_original_close)

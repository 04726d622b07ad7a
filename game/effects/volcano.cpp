#include "game/effects/volcano.h"

#include "game/effects/effects_common.h"
#include "game/effects/effects_hooks.h"
#include "game/rules/battle_fronts.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/runtime/rom_files.h"
#include "game/shell/runtime/screen_context.h"
#include "game/shell/runtime/task_runtime.h"

#include <cstring>

namespace {

using effects_common::kFronts;
using effects_common::kPaletteBytes;
using effects_common::kSpriteOffsetForm;

// Textures: eruption and rocks for the 3-D view, then for the flat view.
constexpr uint32_t kTextureEruption3d = 0;
constexpr uint32_t kTextureRocks3d = 1;
constexpr uint32_t kTextureEruptionFlat = 2;
constexpr uint32_t kTextureRocksFlat = 3;
constexpr uint32_t kTextures = 4;
constexpr uint32_t kTextureBytes = 4832;
constexpr const char* kTextureFiles[kTextures] = { "/bmap/07a", "/bmap/078", "/bmap/07b", "/bmap/079" };
// The ROM directory of the palette.
constexpr const char* kAssetDirectory = "bmap";
constexpr const char* kPaletteFile = "07c";
// OBJ palette 5 of a 1 KiB palette area (the OBJ palettes start at byte 512).
constexpr uint32_t kPaletteAreaBytes = 1024;
constexpr uint32_t kPaletteOffset = 512 + 5 * 32;
// The flat sprites' base: palette 5, tile 0.
constexpr uint32_t kVolcanoBase = 0x5000;
// The rock's impact animation.
constexpr uint32_t kRockImpact = 1;
// The landing shake: pattern 0 for 8 frames.
constexpr uint32_t kLandingShakePattern = 0;
constexpr int32_t kLandingShakeFrames = 8;
// The window of screen positions drawn.
constexpr int32_t kDrawLeft = -128;
constexpr int32_t kDrawRight = 383;
constexpr int32_t kDrawTop = -64;
constexpr int32_t kDrawBottom = 319;

// Widths and heights of the OBJ shapes (square, wide, tall) by size.
constexpr int32_t kCellWidth[3][4] = { { 8, 16, 32, 64 }, { 16, 32, 32, 64 }, { 8, 8, 16, 32 } };
constexpr int32_t kCellHeight[3][4] = { { 8, 16, 32, 64 }, { 8, 8, 16, 32 }, { 16, 32, 32, 64 } };

// The eruptions and whether the art is loaded (one record; port_volcano_reset assigns a default one).
struct VolcanoEffectsState {
    // Both fronts' eruptions.
    VolcanoEffect volcano_effects[kFronts];
    // Whether the art is loaded.
    int volcano_loaded;
};
VolcanoEffectsState volcano;
// The art, loaded again whenever volcano_loaded is clear (one record; the reset leaves it as it is).
struct VolcanoArtState {
    // The textures and their decoded sizes.
    uint8_t volcano_textures[kTextures][kTextureBytes];
    uint32_t volcano_texture_sizes[kTextures];
    // The volcano palette area (only OBJ palette 5 is used).
    uint8_t volcano_palette[kPaletteAreaBytes];
};
VolcanoArtState volcano_art;

bool load_assets()
{
    for (uint32_t n = 0; n < kTextures; ++n) {
        port_file_register(volcano_art.volcano_textures[n], kTextureBytes);
        volcano_art.volcano_texture_sizes[n] = File_UnpackTo(volcano_art.volcano_textures[n], kTextureFiles[n]);
        if (volcano_art.volcano_texture_sizes[n] == 0)
            return false;
    }
    // The palette is read into the layer's OBJ palette 5 (a missing or short file is the layer's fault) and copied
    // from there into the volcano's own palette area. The layer reads from its current asset directory, which the
    // other effects leave at theirs.
    PortCapture_ChangeDir(kAssetDirectory);
    if (PortCapture_LoadPalette(
            kPaletteFile, 0, static_cast<int32_t>(kPaletteOffset), static_cast<int32_t>(kPaletteBytes))
        == 0)
        return false;
    std::memcpy(volcano_art.volcano_palette + kPaletteOffset, PortCapture_Palettes() + kPaletteOffset, kPaletteBytes);
    return PortTask_IsHalted() == 0;
}

bool live(const PortRetailAiSprite& sprite)
{
    return sprite.data != nullptr;
}

void free_sprite(PortRetailAiSprite& sprite)
{
    sprite = PortRetailAiSprite {};
}

// Runs `step` with `front` made current, then restores the current front.
template <class F> void with_front(uint32_t front, F step)
{
    const uint32_t saved = current_front();
    set_current_front(front);
    step();
    set_current_front(saved);
}

// Brings the camera to a cell: a smooth scroll on the current front (1 once accepted), the scroll written straight
// into the other front's map header (always 1).
bool bring_camera(uint32_t front, int32_t x, int32_t y, int32_t centre)
{
    if (front == current_front())
        return effects_hooks().port_camera_scroll_tile(x, y, centre) != 0;
    with_front(front, [&] {
        int32_t sx = x;
        int32_t sy = y;
        if (effects_hooks().MapView_FindScroll(&sx, &sy, centre) != 0) {
            MapHeader& header = *port_current_battle()->map_header_ptr;
            header.scroll_cell_x = static_cast<int16_t>(sx);
            header.scroll_cell_y = static_cast<int16_t>(sy);
            header.scroll_x = static_cast<int16_t>(16 * sx);
            header.scroll_y = static_cast<int16_t>(16 * sy);
        }
    });
    return true;
}

void step_front(uint32_t front)
{
    VolcanoEffect& v = volcano.volcano_effects[front];
    const bool current = front == current_front();
    if (v.state == kVolcanoToCamera) {
        if (bring_camera(front, v.x / 16 - 1, v.y / 16 + 2, 1))
            v.state = kVolcanoWaitCamera;
        return;
    }
    if (v.state == kVolcanoWaitCamera) {
        if (current && effects_hooks().port_camera_busy() != 0)
            return;
        v.state = kVolcanoRunning;
        if (v.other_front != 0)
            PortRetailAiSprite_Init(
                &v.eruption, port_direct_data_021480e0, sizeof(port_direct_data_021480e0), 0, kSpriteOffsetForm);
        else
            PortRetailAiSprite_Init(
                &v.eruption, port_direct_data_021488c4, sizeof(port_direct_data_021488c4), 0, kSpriteOffsetForm);
        effects_hooks().port_unit_audio_effect(kSoundEruption);
        return;
    }
    for (VolcanoRock& rock : v.rocks) {
        if (!live(rock.sprite))
            continue;
        if (rock.height > 0) {
            rock.height -= kVolcanoRockFall;
            if (rock.height <= 0) {
                rock.height = 0;
                PortRetailAiSprite_SetAnimation(&rock.sprite, kRockImpact);
                effects_hooks().port_unit_audio_effect(kSoundRockLands);
                if (current)
                    PortTile_Shake(kLandingShakePattern, kLandingShakeFrames, nullptr);
                continue;
            }
        }
        if (PortRetailAiSprite_Advance(&rock.sprite) == 0)
            free_sprite(rock.sprite);
    }
    if (live(v.eruption)) {
        if (PortRetailAiSprite_Advance(&v.eruption) == 0)
            free_sprite(v.eruption);
        return;
    }
    if (v.launch_timer != 0) {
        --v.launch_timer;
        if (v.launch_timer != 0)
            return;
    }
    if (v.shots == nullptr)
        return;
    if (v.shots[0] == kVolcanoListEnd) {
        v.shots = nullptr;
        v.launch_timer = kVolcanoEndFrames;
        return;
    }
    const int32_t tx = v.shots[0];
    const int32_t ty = v.shots[1];
    if (!bring_camera(front, tx, ty, 0))
        return;
    for (VolcanoRock& rock : v.rocks) {
        if (live(rock.sprite))
            continue;
        rock = VolcanoRock {};
        rock.height = kVolcanoRockHeight;
        rock.x = 16 * tx + 8;
        rock.y = 16 * ty + 8;
        PortRetailAiSprite_Init(
            &rock.sprite, port_direct_data_02148eec, sizeof(port_direct_data_02148eec), 0, kSpriteOffsetForm);
        v.shots += 2;
        v.launch_timer = kVolcanoShotFrames;
        return;
    }
    // Every rock slot is busy: the shot waits for the next frame.
}

bool in_window(int32_t x, int32_t y)
{
    return x >= kDrawLeft && x <= kDrawRight && y >= kDrawTop && y <= kDrawBottom;
}

// Draws a sprite's cells through the map camera from a texture; false after the out-of-bounds fault.
bool draw_cells(
    uint32_t* pixels, const PortRetailAiSprite& sprite, uint32_t texture, int32_t x, int32_t y, int32_t height)
{
    const uint8_t* cells = sprite.cells;
    if (cells == nullptr)
        return true;
    // Fixed: the cell list must lie inside its animation data; a count that runs past it faults like a cell whose
    // tiles run past the texture.
    const uint8_t* data = texture == kTextureEruption3d ? port_direct_data_021488c4 : port_direct_data_02148eec;
    const size_t data_size
        = texture == kTextureEruption3d ? sizeof(port_direct_data_021488c4) : sizeof(port_direct_data_02148eec);
    const uintptr_t offset = reinterpret_cast<uintptr_t>(cells) - reinterpret_cast<uintptr_t>(data);
    if (reinterpret_cast<uintptr_t>(cells) < reinterpret_cast<uintptr_t>(data) || offset + 2 > data_size) {
        port_task_fault("volcano effect texture cell is out of bounds");
        return false;
    }
    const uint16_t count = static_cast<uint16_t>(cells[0] | cells[1] << 8);
    if (offset + 2 + 6u * count > data_size) {
        port_task_fault("volcano effect texture cell is out of bounds");
        return false;
    }
    uint16_t colours[kPaletteBytes / 2];
    for (uint32_t i = 0; i < kPaletteBytes / 2; ++i)
        colours[i] = static_cast<uint16_t>(volcano_art.volcano_palette[kPaletteOffset + 2 * i]
            | volcano_art.volcano_palette[kPaletteOffset + 2 * i + 1] << 8);
    for (uint32_t n = 0; n < count; ++n) {
        const uint8_t* cell = cells + 2 + 6 * n;
        const uint16_t a0 = static_cast<uint16_t>(cell[0] | cell[1] << 8);
        const uint16_t a1 = static_cast<uint16_t>(cell[2] | cell[3] << 8);
        const uint16_t a2 = static_cast<uint16_t>(cell[4] | cell[5] << 8);
        const uint32_t shape = a0 >> 14;
        const uint32_t size = a1 >> 14;
        if (shape == 3) {
            port_task_fault("volcano effect texture cell is out of bounds");
            return false;
        }
        const int32_t width = kCellWidth[shape][size];
        const int32_t cell_height = kCellHeight[shape][size];
        const uint32_t start = (a2 & 0x3FFu) * kTileBytes;
        const uint32_t bytes = static_cast<uint32_t>(width * cell_height / 2);
        if (start + bytes > volcano_art.volcano_texture_sizes[texture]) {
            port_task_fault("volcano effect texture cell is out of bounds");
            return false;
        }
        const int32_t y_offset = static_cast<int8_t>(a0 & 0xFF);
        const int32_t x_offset
            = (a1 & 0x100u) != 0 ? static_cast<int32_t>(a1 & 0x1FFu) - 512 : static_cast<int32_t>(a1 & 0x1FFu);
        const uint32_t flags = a1 & 0x3000u;
        if (height > 0)
            effects_hooks().port_map_camera_airborne_cell(pixels, x + x_offset, y + y_offset, width, cell_height, flags,
                volcano_art.volcano_textures[texture] + start, colours, height);
        else
            effects_hooks().port_map_camera_effect_cell(pixels, x + x_offset, y + y_offset, width, cell_height, flags,
                volcano_art.volcano_textures[texture] + start, colours);
    }
    return true;
}

} // namespace

void port_volcano_reset()
{
    volcano = VolcanoEffectsState {};
}

KEST_MODULE_RESET(Subsystem, port_volcano_reset)

void PortVolcano_Start(uint32_t front, int32_t volcano_x, int32_t volcano_y, const uint16_t* shots)
{
    if (front > 1) {
        port_task_fault("volcano effect assets unavailable");
        return;
    }
    if (volcano.volcano_loaded == 0) {
        if (!load_assets()) {
            port_task_fault("volcano effect assets unavailable");
            return;
        }
        volcano.volcano_loaded = 1;
    }
    VolcanoEffect& v = volcano.volcano_effects[front];
    v = VolcanoEffect {};
    v.other_front = front != current_front() ? 1 : 0;
    // Fixed: a missing list would be read through a null pointer; it counts as an empty one. The campaign fills the
    // lists of volcano variants 0..2 from the prepared field tables; variant 3 has none, so such an eruption shoots
    // no rock: it plays, the end marker is read in the frame after it ends, and the effect is over 40 frames later.
    static const uint16_t kEmptyList[2] = { kVolcanoListEnd, kVolcanoListEnd };
    v.shots = shots != nullptr ? shots : kEmptyList;
    v.x = 16 * (volcano_x + 2);
    v.y = 16 * volcano_y + 8;
    v.state = kVolcanoToCamera;
}

int PortVolcano_Pending()
{
    for (const VolcanoEffect& v : volcano.volcano_effects)
        if (live(v.eruption) || v.shots != nullptr || v.state != kVolcanoRunning || v.launch_timer != 0)
            return 1;
    return 0;
}

void PortVolcano_Reset()
{
    std::memset(volcano.volcano_effects, 0, sizeof(volcano.volcano_effects));
}

void PortVolcano_Step()
{
    step_front(0);
    step_front(1);
}

int PortVolcano_Draw(uint32_t* pixels)
{
    const VolcanoEffect& v = volcano.volcano_effects[current_front()];
    if (v.other_front != 0)
        return 0;
    if (live(v.eruption) && !draw_cells(pixels, v.eruption, kTextureEruption3d, v.x, v.y, 0))
        return -1;
    for (const VolcanoRock& rock : v.rocks)
        if (live(rock.sprite) && !draw_cells(pixels, rock.sprite, kTextureRocks3d, rock.x, rock.y, rock.height))
            return -1;
    return 0;
}

int PortVolcano_DrawOther(uint32_t* pixels, int32_t scroll_x, int32_t scroll_y)
{
    const VolcanoEffect& v = volcano.volcano_effects[current_front()];
    if (v.other_front == 0)
        return 0;
    if (live(v.eruption)) {
        const int32_t x = v.x - scroll_x;
        const int32_t y = v.y - scroll_y;
        if (in_window(x, y)
            && raster(pixels,
                   ObjDraw { v.eruption.cells, kVolcanoBase, static_cast<uint32_t>(x) & 0x1FFu,
                       static_cast<uint32_t>(y) & 0xFFu },
                   volcano_art.volcano_textures[kTextureEruptionFlat],
                   volcano_art.volcano_texture_sizes[kTextureEruptionFlat], volcano_art.volcano_palette)
                < 0)
            return -1;
    }
    for (const VolcanoRock& rock : v.rocks) {
        if (!live(rock.sprite))
            continue;
        const int32_t x = rock.x - scroll_x;
        const int32_t y = rock.y - scroll_y - rock.height;
        if (in_window(x, y)
            && raster(pixels,
                   ObjDraw { rock.sprite.cells, kVolcanoBase, static_cast<uint32_t>(x) & 0x1FFu,
                       static_cast<uint32_t>(y) & 0xFFu },
                   volcano_art.volcano_textures[kTextureRocksFlat],
                   volcano_art.volcano_texture_sizes[kTextureRocksFlat], volcano_art.volcano_palette)
                < 0)
            return -1;
    }
    return 0;
}

const VolcanoEffect& PortVolcano_Slot(uint32_t front)
{
    return volcano.volcano_effects[front & 1u];
}

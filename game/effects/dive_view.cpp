/*
 * Plays a short sprite animation with a sound on the destination cell when a unit dives, hides or
 * comes back up. Init loads the art of both sets and raises the ready flag, without which Start
 * refuses. Start also returns 1 when the cell is unseen or outside the view, so only the pending
 * state tells whether frames will follow. Each Draw call paints one frame and advances the sprite,
 * and the last one clears the active flag.
 */
#include "game/effects/dive_view.h"

#include "game/effects/effects_common.h"
#include "game/effects/effects_hooks.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/rules_cells.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/runtime/rom_files.h"
#include "game/shell/runtime/task_runtime.h"
#include "platform/fs.h"

#include <cstdio>
#include <string>

namespace {

using effects_common::kPaletteBytes;
using effects_common::kScaleOne;
using effects_common::kSpriteOffsetForm;
using effects_common::kViewerLayer;

// The set number indexes the file tables and the loaded art and picks the animation data, so all
// of them must keep the same order.
constexpr uint32_t kSets = 2;
// The view's cells from its scroll cell on.
constexpr int32_t kViewColumns = 16;
constexpr int32_t kViewRows = 12;

// The files of each set: tiles, palette.
constexpr const char* kTileFiles[kSets] = { "/bmap/072", "/bmap/075" };
// These names have no folder because read_palette adds it, while the tile names are appended
// directly to the root and need their leading slash.
constexpr const char* kPaletteFiles[kSets] = { "074", "077" };

// The running animation.
DiveViewState dive;
// Each set's art, loaded once by PortRetailAi_DiveViewInit (one record; the reset leaves it as it is).
struct DiveArtState {
    // Each set's tiles.
    uint8_t dive_tiles[kSets][kDiveTileBytes];
    // Each set's palette.
    uint8_t dive_palettes[kSets][kPaletteBytes];
};
DiveArtState dive_art;

const uint8_t* animation_data(uint32_t set)
{
    return set == 0 ? port_direct_gSubDiveAnim : port_direct_gStealthHideAnim;
}

uint32_t animation_size(uint32_t set)
{
    return set == 0 ? sizeof(port_direct_gSubDiveAnim) : sizeof(port_direct_gStealthHideAnim);
}

// The first 32 bytes of a raw file of the tree's "bmap" folder.
bool read_palette(const char* name, uint8_t* out)
{
    char path[1024];
    const int n = std::snprintf(path, sizeof(path), "%s/bmap/%s", port_files_root().c_str(), name);
    // snprintf returns the length it needed, so a value of 1024 or more means the path was cut
    // off.
    if (n < 0 || static_cast<size_t>(n) >= sizeof(path))
        return false;
    std::FILE* file = platform::open_file(path, "rb");
    if (file == nullptr)
        return false;
    const size_t got = std::fread(out, 1, kPaletteBytes, file);
    std::fclose(file);
    return got == kPaletteBytes;
}

// Whether a ROM file of the tree exists.
bool file_exists(const char* name)
{
    std::FILE* file = platform::open_file(port_files_root() + name, "rb");
    if (file == nullptr)
        return false;
    std::fclose(file);
    return true;
}

} // namespace

void port_dive_view_reset()
{
    // This clears the ready flag too, so Init has to load the art again before the next Start;
    // PortRetailAi_DiveViewReset keeps the flag.
    dive = DiveViewState {};
}

KEST_MODULE_RESET(Subsystem, port_dive_view_reset)

int PortRetailAi_DiveViewInit()
{
    if (dive.ready != 0)
        return 1;
    for (uint32_t set = 0; set < kSets; ++set) {
        port_file_register(dive_art.dive_tiles[set], kDiveTileBytes);
        // A missing tile file leaves the view unprepared without a fault; the next call tries again.
        if (!file_exists(kTileFiles[set]) || File_UnpackTo(dive_art.dive_tiles[set], kTileFiles[set]) == 0
            || !read_palette(kPaletteFiles[set], dive_art.dive_palettes[set]))
            return 0;
    }
    // Even with both sets loaded, the view stays unready if the task runtime is halted by now.
    dive.ready = PortTask_IsHalted() == 0 ? 1 : 0;
    return dive.ready;
}

int PortRetailAi_DiveViewReady()
{
    return dive.ready;
}

int PortRetailAi_DiveViewPending()
{
    return dive.active;
}

void PortRetailAi_DiveViewReset()
{
    dive.active = 0;
    dive.sprite = PortRetailAiSprite {};
}

int PortRetailAi_DiveViewStart(uint32_t type, uint32_t surfacing)
{
    if (dive.active != 0 || dive.ready == 0)
        return 0;
    BattleState& state = rules::battle();
    const int32_t x = state.destination_x;
    const int32_t y = state.destination_y;
    // A player with bit 1 of the mask set skips the fog test. For the others the cell must be on
    // the map and visible in the viewer's layer, or the move counts as handled with no sound or
    // animation.
    if ((state.players_ptr[state.current_player % (kPlayerCount + 1)].vision_mask & 2u) == 0) {
        uint32_t index = 0;
        if (!rules::cell_index(state, x, y, &index) || state.map_grid_ptr->vision[kViewerLayer][index] == 0)
            return 1;
    }
    // Scroll is in pixels, 16 to a cell: a scroll_x of 40 gives first column 2, so columns 2 to 17
    // pass and 18 does not.
    const int32_t first_x = state.map_header_ptr->scroll_x / 16;
    const int32_t first_y = state.map_header_ptr->scroll_y / 16;
    if (x < first_x || x >= first_x + kViewColumns || y < first_y || y >= first_y + kViewRows)
        return 1;
    effects_hooks().port_unit_audio_effect(surfacing != 0 ? kSoundSurface : kSoundDive);
    dive.x = x;
    dive.y = y;
    // The submarine has the diving set; every other type uses the stealth set.
    dive.set = type == kTypeSub ? 0 : 1;
    // Only a surfacing submarine uses animation 1; other types play animation 0 both ways and
    // differ only in the sound.
    dive.animation = (type == kTypeSub && surfacing != 0) ? 1 : 0;
    PortRetailAiSprite_Init(&dive.sprite, animation_data(dive.set), animation_size(dive.set), 0, kSpriteOffsetForm);
    PortRetailAiSprite_SetAnimation(&dive.sprite, dive.animation);
    dive.active = 1;
    return 1;
}

int PortRetailAi_DiveViewDraw(uint32_t* pixels)
{
    if (dive.active == 0)
        return 0;
    // Adding 8 aims at the middle of the cell, so column 3 gives x 56. A failed draw returns
    // before the advance, leaving the animation active on the same frame.
    if (effects_hooks().PortRetailAiSprite_Draw(pixels, &dive.sprite, animation_data(dive.set),
            animation_size(dive.set), dive_art.dive_tiles[dive.set], kDiveTileBytes, dive_art.dive_palettes[dive.set],
            16 * dive.x + 8, 16 * dive.y + 8, kScaleOne)
        < 0)
        return -1;
    if (PortRetailAiSprite_Advance(&dive.sprite) == 0)
        dive.active = 0;
    return 0;
}

const DiveViewState& PortRetailAi_DiveViewState()
{
    return dive;
}

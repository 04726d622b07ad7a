/*
 * Animates each front's map art by copying frame pictures into the front's displayed banks, a part
 * at a time, on schedules computed from a frame counter. port_map_animation_init has to succeed
 * first: it fills the frame stores and sets the displayed banks, which are null until then. Each
 * tick binds the current front's block and runs the terrain and unit schedules through
 * GfxQueue_AddKind1; the tile and sprite functions then read the banks. Palette writes gather in
 * the bound block's queue, and port_map_animation_palette lays them over a caller's colours.
 */
#include "game/effects/map_animation.h"

#include "game/effects/effects_common.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/rules/vision.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_presentation_tables.h"
#include "game/shell/runtime/rom_files.h"
#include "game/shell/runtime/screen_context.h"
#include "game/shell/runtime/task_runtime.h"

#include <cstring>

PaletteCycleState palette_cycle;

namespace {

using effects_common::read_u16;

// One queued animated palette write.
struct PaletteWrite {
    uint16_t colour;
    uint32_t offset;
};

// The animation of one front.
struct AnimationBlock {
    // Null until port_map_animation_init has loaded every file, so it doubles as the block's ready
    // mark for the tick and the bank accessors.
    uint8_t* displayed_terrain; // the terrain bank below
    const uint8_t* terrain_frames[kAnimTerrainFrames];
    const uint8_t* unit_frames[kAnimUnitFrames];
    uint8_t* displayed_units; // the unit bank below
    uint32_t special_map; // front 0 plays map 248
    uint8_t terrain[kAnimTerrainBankSize];
    uint8_t units[kAnimUnitBankSize];
    uint8_t tall[kAnimTallBankSize];
    uint8_t marks[kAnimMarkBankSize];
    // The schedules, the HQ frame and the walking frame are all computed from this number; no
    // separate animation position is stored.
    uint32_t frame_counter;
    PaletteWrite queue[kAnimPaletteQueueSize];
    // Entries below this count are valid and have distinct offsets. Applying them does not empty
    // the queue; only the init and the reset return the count to 0.
    uint32_t queue_count;
};

// ROM files of the banks.
constexpr const char* kTerrainFrameFiles[kAnimTerrainFrames] = { "/bmap/020", "/bmap/021", "/bmap/022", "/bmap/023" };
constexpr const char* kSpecialFrameFiles[kAnimSpecialFrames] = { "/bmap/024", "/bmap/025", "/bmap/026" };
constexpr const char* kUnitFrameFiles[kAnimUnitFrames] = { "/bmap/01d", "/bmap/01e", "/bmap/01f" };
constexpr const char* kMarkFile = "/bmap/01c";
constexpr const char* kTallFiles[2] = { "/bmap/015", "/bmap/016" }; // by bit 1 of the land byte
constexpr uint16_t kSpecialMapId = 248;
constexpr uint32_t kFrameMask = 0x7FFFFFFF;
// The schedules: terrain frames 0, 1, 2, 3, 2, 1 every 12 frames of 72, each copied in four parts at 12k + 1, 4, 7
// and 10; map 248's frames 0, 1, 2, 1 and nothing from 47 on; unit frames 0, 1, 2, 1 every 15 frames of 60, in
// five parts at 15k + 0, 3, 6, 9 and 12.
constexpr uint32_t kTerrainCycle = 72;
constexpr uint32_t kTerrainStepFrames = 12;
constexpr uint32_t kTerrainSequence[6] = { 0, 1, 2, 3, 2, 1 };
constexpr uint32_t kSpecialSequence[4] = { 0, 1, 2, 1 };
constexpr uint32_t kTerrainPartAt[4] = { 1, 4, 7, 10 };
// One entry more than there are parts, so part n covers the bytes from entry n up to entry n + 1:
// part 1 is bytes 3072..6143, and the last part ends with the bank.
constexpr uint32_t kTerrainPartStart[5] = { 0, 3072, 6144, 9216, kAnimTerrainBankSize };
constexpr uint32_t kUnitCycle = 60;
constexpr uint32_t kUnitStepFrames = 15;
constexpr uint32_t kUnitSequence[4] = { 0, 1, 2, 1 };
constexpr uint32_t kUnitPartAt[5] = { 0, 3, 6, 9, 12 };
constexpr uint32_t kUnitPartStart[6] = { 0, 4096, 8192, 12288, 16384, kAnimUnitBankSize };
// Palette writes: byte offsets 0..510 of a 2-byte colour.
constexpr uint32_t kLastPaletteOffset = 510;
// The palette cycle: steps 1 and 2 of gCycleHookSteps call the hook with (1, 8) and (0, 8).
constexpr uint32_t kCycleRow = 8;
// Ground models: animated 120..218; codes of the model tables.
constexpr uint32_t kModelMask = 0x3FFF;
constexpr uint32_t kModelMirrorX = 0x4000;
constexpr uint32_t kModelMirrorY = 0x8000;
constexpr uint32_t kFirstAnimatedModel = 120;
constexpr uint32_t kLastAnimatedModel = 218;
constexpr uint32_t kModelCodes = 480;
constexpr uint32_t kTallModels = 79;
constexpr uint32_t kTallPictureBytes = 256;
constexpr uint32_t kFlatPictureBytes = 128;
// Background map entries: a 64 x 32 map in two 32 x 32 screen blocks.
constexpr uint32_t kMapEntriesPerBlock = 1024;
constexpr uint16_t kEntryFlipX = 0x400;
constexpr uint16_t kEntryFlipY = 0x800;
constexpr uint16_t kEntryTileMask = 0x3FF;
constexpr uint32_t kLastTile = 1023;
// The visible window of the flat view in cells.
constexpr int32_t kWindowColumns = 17;
// At 16 pixels a cell the window spans 272 by 208 pixels, one cell more each way than a 256 by 192
// screen.
constexpr int32_t kWindowRows = 13;
// The HQ frames in the tall bank and the tiles they go to.
constexpr uint32_t kHqFramesOffset = 512;
// The distance between two HQ frames; port_map_animation_hq_tiles reads only the first 128 bytes
// of each, 16 rows of 8.
constexpr uint32_t kHqFrameBytes = 256;
constexpr uint32_t kHqTopTile = 702;
constexpr uint32_t kHqBottomTile = 734;
// Unit pictures and sprites.
constexpr uint32_t kUnitPictureBytes = 512;
constexpr uint32_t kUnitPictures = kAnimUnitBankSize / kUnitPictureBytes;
// Picture 33, as 33 * 512 = 16896; a unit whose texture lies beyond it makes
// port_unit_animation_sprites fail.
constexpr uint32_t kLastUnitOffset = 16896;
constexpr uint32_t kUnitSpriteTileBytes = 128;
constexpr uint32_t kMaxSprites = 128;
constexpr uint32_t kArmyStyles = 6;

// The map animation's state (one record; port_map_animation_reset clears it but the tiled unit bank, and points the
// operations back at the first block).
struct MapAnimationState {
    // Both fronts' animation (front index & 1).
    AnimationBlock blocks[2];
    // The block the operations address (data_022a7c5c).
    AnimationBlock* data_022a7c5c = &blocks[0];
    // The frame stores, filled at each map preparation.
    uint8_t terrain_frames[kAnimTerrainFrames][kAnimTerrainBankSize];
    // Kept apart from terrain_frames because both fronts' blocks point into the same ordinary
    // store: map 248 on front 0 must not change the terrain of the other front.
    uint8_t grand_bolt_frames[kAnimSpecialFrames][kAnimTerrainBankSize];
    uint8_t unit_frames[kAnimUnitFrames][kAnimUnitBankSize];
    // The unit bank as 4-bit tiles for the flat view's sprites (four tiles per picture).
    uint8_t tiled[kUnitPictures * 4 * kTileBytes];
};
MapAnimationState map_animation;

uint32_t read_u32(const uint8_t* bytes, uint32_t index)
{
    const uint8_t* at = bytes + 4 * index;
    // Built from single bytes, lowest first, so neither the table's alignment nor the host's byte
    // order matters. The top byte is widened before its shift to keep it out of a signed int's
    // sign bit.
    return static_cast<uint32_t>(at[0] | at[1] << 8 | at[2] << 16) | static_cast<uint32_t>(at[3]) << 24;
}

// Unpacks one file; the decoded size rounded up to 16, or 0 after the file layer's fault.
uint32_t unpack_file(uint8_t* destination, uint32_t size, const char* path)
{
    // The unpack call takes no size, so the destination and its capacity are registered before it.
    port_file_register(destination, size);
    return File_UnpackKept(destination, path);
}

// Whether [pointer, pointer + length) lies inside [area, area + size).
bool inside(const void* pointer, uint32_t length, const uint8_t* area, uint32_t size)
{
    const uint8_t* at = static_cast<const uint8_t*>(pointer);
    // The length is compared with the room left after the pointer rather than added to it, so a
    // huge length cannot wrap round and pass.
    return at >= area && at <= area + size && length <= static_cast<uint32_t>(area + size - at);
}

// The range has to fit in one single frame; a range that runs from one frame into the next is
// refused even though the frames lie side by side in memory.
bool inside_frame_store(const void* pointer, uint32_t length)
{
    for (const auto& frame : map_animation.terrain_frames)
        if (inside(pointer, length, frame, kAnimTerrainBankSize))
            return true;
    for (const auto& frame : map_animation.grand_bolt_frames)
        if (inside(pointer, length, frame, kAnimTerrainBankSize))
            return true;
    for (const auto& frame : map_animation.unit_frames)
        if (inside(pointer, length, frame, kAnimUnitBankSize))
            return true;
    return false;
}

// The index of entry (column, row) of a 64 x 32 background map.
uint32_t map_index(uint32_t column, uint32_t row)
{
    // Columns 32 and up continue in the second block: column 33, row 2 is 1024 + 64 + 1 = 1089.
    // The 17-cell window needs this, since it is 34 entries wide.
    return (column / 32) * kMapEntriesPerBlock + row * 32 + column % 32;
}

// Copies 8 rows of 4 bytes from a 16-pixel-wide picture (8 bytes per row) into one tile.
void copy_quarter(const uint8_t* picture, uint32_t first_row, uint32_t byte_column, uint8_t* tile)
{
    // Each row is 8 pixels at 4 bits. First row 8 with byte column 4 selects the bottom right
    // quarter, which starts at byte 68 of the picture.
    for (uint32_t row = 0; row < 8; ++row)
        std::memcpy(tile + 4 * row, picture + 8 * (first_row + row) + byte_column, 4);
}

// The copy of one schedule step's part, when the cycle position c is the time of a part.
void run_terrain_schedule(AnimationBlock& block)
{
    // Counter 100 gives c = 28 and step 2, which selects frame 2; 28 is 2 * 12 + 4, so part 1 is
    // copied now. At c = 29 no part is due and the bank stays as it is.
    const uint32_t c = block.frame_counter % kTerrainCycle;
    const uint32_t step = c / kTerrainStepFrames;
    const uint32_t steps = block.special_map != 0 ? 4 : 6;
    // Reached only on map 248, whose sequence has four steps: from c = 48 to 71 the bank keeps the
    // last frame copied.
    if (step >= steps)
        return;
    const uint32_t frame = block.special_map != 0 ? kSpecialSequence[step] : kTerrainSequence[step];
    for (uint32_t part = 0; part < 4; ++part)
        if (c == step * kTerrainStepFrames + kTerrainPartAt[part]) {
            // At most one part is due per call, so for some frames the bank holds parts of two
            // neighbouring pictures. A counter value that is skipped leaves its part unchanged
            // until a later step copies it.
            const uint32_t start = kTerrainPartStart[part];
            GfxQueue_AddKind1(block.terrain_frames[frame] + start, block.displayed_terrain + start,
                kTerrainPartStart[part + 1] - start);
        }
}

void run_unit_schedule(AnimationBlock& block)
{
    // Counter 81 gives c = 21 and step 1, which selects frame 1; 21 is 15 + 6, so part 2, bytes
    // 8192..12287, is copied.
    const uint32_t c = block.frame_counter % kUnitCycle;
    const uint32_t step = c / kUnitStepFrames;
    const uint32_t frame = kUnitSequence[step];
    for (uint32_t part = 0; part < 5; ++part)
        if (c == step * kUnitStepFrames + kUnitPartAt[part]) {
            const uint32_t start = kUnitPartStart[part];
            GfxQueue_AddKind1(
                block.unit_frames[frame] + start, block.displayed_units + start, kUnitPartStart[part + 1] - start);
        }
}

// Player_GetUnitIconTile: the first of the four static icon tiles of a unit type for the player's colour slot (a
// slot of 6 reads the table's sixth row; a slot outside 1..6 the first).
uint32_t unit_icon_tile(const PlayerRecord& player, uint32_t type)
{
    const uint32_t slot = player.colour_slot >= 1 && player.colour_slot <= kArmyStyles ? player.colour_slot : 1;
    // The table numbers whole icons, and each icon takes four consecutive tiles, hence the factor
    // 4.
    return read_u16(data_ov000_022f5d88, (slot - 1) * kUnitTypeCount + type) * 4u;
}

} // namespace

void* port_map_animation_bind()
{
    // The operations that use the bound block do not follow a change of front by themselves; they
    // keep addressing the old front's block until this runs again.
    map_animation.data_022a7c5c = &map_animation.blocks[current_front()];
    return map_animation.data_022a7c5c;
}

int port_map_animation_init()
{
    port_map_animation_bind();
    AnimationBlock& block = *map_animation.data_022a7c5c;
    const BattleState* state = port_current_battle();
    const MapHeader* header = state != nullptr ? state->map_header_ptr : nullptr;
    block.special_map = header != nullptr && current_front() == 0 && header->map_id == kSpecialMapId ? 1 : 0;
    // Everything a reader could follow is cleared before the first file is loaded, so an early
    // return of -1 leaves the block marked as not ready instead of showing the previous map's
    // banks.
    block.displayed_terrain = nullptr;
    block.displayed_units = nullptr;
    std::memset(block.terrain_frames, 0, sizeof(block.terrain_frames));
    std::memset(block.unit_frames, 0, sizeof(block.unit_frames));
    block.queue_count = 0;
    if (PortTask_IsHalted() != 0)
        return -1;
    for (uint32_t i = 0; i < kAnimTerrainFrames; ++i) {
        if (unpack_file(map_animation.terrain_frames[i], kAnimTerrainBankSize, kTerrainFrameFiles[i]) == 0)
            return -1;
        block.terrain_frames[i] = map_animation.terrain_frames[i];
        if (block.special_map != 0 && i < kAnimSpecialFrames) {
            // The ordinary frame is laid down first, so any bytes the special file does not write
            // still hold ordinary terrain.
            std::memcpy(map_animation.grand_bolt_frames[i], map_animation.terrain_frames[i], kAnimTerrainBankSize);
            if (unpack_file(map_animation.grand_bolt_frames[i], kAnimTerrainBankSize, kSpecialFrameFiles[i]) == 0)
                return -1;
            // Only the first three frames are replaced. The fourth keeps pointing at the ordinary
            // store, but kSpecialSequence does not select it.
            block.terrain_frames[i] = map_animation.grand_bolt_frames[i];
        }
    }
    for (uint32_t i = 0; i < kAnimUnitFrames; ++i) {
        if (unpack_file(map_animation.unit_frames[i], kAnimUnitBankSize, kUnitFrameFiles[i]) == 0)
            return -1;
        block.unit_frames[i] = map_animation.unit_frames[i];
    }
    // The marks have to decode to exactly the bank's size; for the other files any size but 0 is
    // accepted.
    if (unpack_file(block.marks, kAnimMarkBankSize, kMarkFile) != kAnimMarkBankSize)
        return -1;
    const uint8_t land = header != nullptr ? header->land : 0;
    // A land byte of 2 has bit 1 set and selects /bmap/016, while 0 or 1 selects /bmap/015.
    if (unpack_file(block.tall, kAnimTallBankSize, kTallFiles[(land >> 1) & 1u]) == 0)
        return -1;
    // Both banks start as complete copies of frame 0, because the schedules replace only a part at
    // a time and would otherwise show empty parts at first.
    std::memcpy(block.terrain, block.terrain_frames[0], kAnimTerrainBankSize);
    std::memcpy(block.units, block.unit_frames[0], kAnimUnitBankSize);
    // Set last, once nothing can fail any more, since a pointer other than null tells the rest of
    // the code that the banks are ready.
    block.displayed_terrain = block.terrain;
    block.displayed_units = block.units;
    block.frame_counter = 0;
    return 0;
}

void port_map_animation_tick(uint32_t frame)
{
    port_map_animation_bind();
    const TaskRuntime* runtime = port_task_current();
    // Without a running task, or under a screen context that is not that task's own, the tick
    // changes nothing but the binding.
    if (runtime == nullptr || current_context() != &runtime->context)
        return;
    AnimationBlock& block = *map_animation.data_022a7c5c;
    // Stored before the ready test, so the frame count goes on even when the art did not load.
    block.frame_counter = frame;
    if (block.displayed_terrain == nullptr)
        return;
    run_terrain_schedule(block);
    run_unit_schedule(block);
    // The palette cycle runs only for a front whose screen context holds a rule-hook table; no table is ever
    // installed (ScreenContext::rule_hooks), so func_020f84b0 is not run from here.
    if (port_current_battle() != nullptr && current_context()->rule_hooks[current_front()] != nullptr) {
        // The caller's hook is saved and put back, so replacing it here lasts for this one call
        // only.
        const PaletteCycleHook previous = palette_cycle.port_palette_cycle_hook;
        palette_cycle.port_palette_cycle_hook = func_020f84b0;
        ScreenConfig_RunCycleHook(frame & kFrameMask);
        palette_cycle.port_palette_cycle_hook = previous;
    }
}

uint32_t MainLoop_GetFrameCount()
{
    // Looks the block up by the current front instead of using the bound one, so it is right even
    // before a bind. The mask drops the top bit, which keeps the count positive if it is stored as
    // a signed number.
    return map_animation.blocks[current_front()].frame_counter & kFrameMask;
}

const uint8_t* port_map_animation_terrain()
{
    return map_animation.data_022a7c5c->displayed_terrain;
}

const uint8_t* port_map_animation_units()
{
    return map_animation.data_022a7c5c->displayed_units;
}

const uint8_t* port_map_animation_tall()
{
    // The bank is part of the block and has an address at all times, so the ready mark decides
    // whether it may be handed out.
    return map_animation.data_022a7c5c->displayed_terrain != nullptr ? map_animation.data_022a7c5c->tall : nullptr;
}

const uint8_t* port_map_animation_marks()
{
    return map_animation.data_022a7c5c->displayed_terrain != nullptr ? map_animation.data_022a7c5c->marks : nullptr;
}

uint32_t port_map_animation_hq_frame()
{
    // Each of the four frames lasts 16 counts: counter 40 gives frame 2, and counter 64 starts
    // again at frame 0.
    return (map_animation.data_022a7c5c->frame_counter >> 4) & 3u;
}

const uint8_t* port_map_animation_walk_units()
{
    // Walking units change picture every 4 counts and take whole frames straight from the store,
    // not the slowly copied displayed bank. Counter 21 gives 21 / 4 = 5, and 5 % 3 selects frame
    // 2.
    return map_animation.unit_frames[(map_animation.data_022a7c5c->frame_counter / 4) % kAnimUnitFrames];
}

int port_map_animation_hq_tiles(uint8_t* tiles, uint32_t length)
{
    if (tiles == nullptr || length < kAnimHqTilesMinimum)
        return -1;
    const uint8_t* frame
        = map_animation.data_022a7c5c->tall + kHqFramesOffset + kHqFrameBytes * port_map_animation_hq_frame();
    for (uint32_t row = 0; row < 16; ++row) {
        // Rows 0..7 fill tiles 702 and 703, rows 8..15 tiles 734 and 735; the left 4 bytes of a
        // row go to the even tile and the right 4 to the odd one.
        const uint32_t tile = row < 8 ? kHqTopTile : kHqBottomTile;
        std::memcpy(tiles + kTileBytes * tile + 4 * (row & 7u), frame + 8 * row, 4);
        std::memcpy(tiles + kTileBytes * (tile + 1) + 4 * (row & 7u), frame + 8 * row + 4, 4);
    }
    return 0;
}

uint32_t port_map_ground_model(uint32_t code)
{
    const BattleState* state = port_current_battle();
    const bool special = state != nullptr && current_front() == 0 && state->map_header_ptr->map_id == kSpecialMapId;
    const uint16_t* table = special ? art_data_02157f84_u16 : art_data_02157bc4_u16;
    // A code beyond the table reads entry 0 instead of memory past its end. The result still
    // carries the two mirror bits above the model number.
    return table[code < kModelCodes ? code : 0];
}

int port_map_animation_ground_tiles(uint8_t* tiles, uint32_t length, uint16_t* map, int32_t x0, int32_t y0)
{
    const BattleState* state = port_current_battle();
    const uint8_t* terrain = map_animation.data_022a7c5c->displayed_terrain;
    if (state == nullptr || tiles == nullptr || map == nullptr || terrain == nullptr)
        return -1;
    const MapHeader& header = *state->map_header_ptr;
    const MapGrid& grid = *state->map_grid_ptr;
    // The first tile given to each animated model in this call (0 = none yet).
    uint32_t group_of[kLastAnimatedModel - kFirstAnimatedModel + 1] = {};
    // This has to start above 0, because 0 in group_of means that a model has no tiles yet.
    uint32_t next_tile = kAnimGroundFirstTile;
    for (int32_t row = 0; row < kWindowRows; ++row) {
        const int32_t y = y0 + row;
        if (y < 0 || y >= header.height)
            continue;
        for (int32_t column = 0; column < kWindowColumns; ++column) {
            const int32_t x = x0 + column;
            if (x < 0 || x >= header.width)
                continue;
            const uint32_t cell = grid.row_starts[y] + static_cast<uint32_t>(x);
            const uint32_t model = port_map_ground_model(grid.tile_codes[cell]);
            const uint32_t number = model & kModelMask;
            // Other ground keeps the map entries the caller passed in; only models 120..218 have
            // pictures in the terrain bank.
            if (number < kFirstAnimatedModel || number > kLastAnimatedModel)
                continue;
            uint32_t& first = group_of[number - kFirstAnimatedModel];
            if (first == 0) {
                // The group's last tile has to fit both the 10-bit tile number of a map entry and
                // the caller's buffer. A failure here leaves the cells handled so far already
                // written.
                if (next_tile + 3 > kLastTile || (next_tile + 4) * kTileBytes > length)
                    return -1;
                first = next_tile;
                next_tile += 4;
                // Model 125 starts at byte 5 * 128 = 640. Its picture is cut into four tiles once,
                // and further cells with the same model, mirrored or not, reuse them.
                const uint8_t* picture = terrain + (number - kFirstAnimatedModel) * kFlatPictureBytes;
                copy_quarter(picture, 0, 0, tiles + kTileBytes * first);
                copy_quarter(picture, 0, 4, tiles + kTileBytes * (first + 1));
                copy_quarter(picture, 8, 0, tiles + kTileBytes * (first + 2));
                copy_quarter(picture, 8, 4, tiles + kTileBytes * (first + 3));
            }
            // The palette number goes into the entry's top 4 bits and wraps at 16: a table value
            // of 14 gives palette 0.
            const uint16_t palette_row
                = static_cast<uint16_t>(((art_data_02157ae4_u16[attribute_kind(grid.terrain[cell])] + 2u) & 15u) << 12);
            const bool mirror_x = (model & kModelMirrorX) != 0;
            const bool mirror_y = (model & kModelMirrorY) != 0;
            const uint16_t flips = static_cast<uint16_t>((mirror_x ? kEntryFlipX : 0) | (mirror_y ? kEntryFlipY : 0));
            for (uint32_t part = 0; part < 4; ++part) {
                const uint32_t dx = part & 1u;
                const uint32_t dy = part >> 1;
                // The flip bits mirror only the inside of each tile, so the quarters have to
                // change places too: with a horizontal mirror, part 0 at the top left takes source
                // tile 1, the top right one.
                const uint32_t source = (mirror_x ? 1 - dx : dx) + 2 * (mirror_y ? 1 - dy : dy);
                map[map_index(2 * static_cast<uint32_t>(column) + dx, 2 * static_cast<uint32_t>(row) + dy)]
                    = static_cast<uint16_t>((first + source) | flips | palette_row);
            }
        }
    }
    return 0;
}

void GfxQueue_AddKind1(const void* source, void* destination, uint32_t length)
{
    const AnimationBlock& block = *map_animation.data_022a7c5c;
    // The destination has to lie in one bank of the block bound now, so a copy for the other front
    // is refused until that front is bound.
    const bool to_bank = inside(destination, length, block.terrain, kAnimTerrainBankSize)
        || inside(destination, length, block.units, kAnimUnitBankSize);
    if (source == nullptr || destination == nullptr || !inside_frame_store(source, length) || !to_bank) {
        port_task_fault("invalid native animation transfer");
        return;
    }
    // The copy happens at once; nothing is queued for later, and the bank is up to date as soon as
    // the tick returns.
    std::memmove(destination, source, length);
}

void Palette_LoadWithCopy(const void* source, uint32_t offset, uint32_t size)
{
    if (source == nullptr || offset > kLastPaletteOffset || size != 2) {
        port_task_fault("invalid animated palette write");
        return;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    const uint16_t colour = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    AnimationBlock& block = *map_animation.data_022a7c5c;
    // A second write to an offset replaces the first instead of taking a new entry. The search
    // comes before the capacity test, so known offsets can still be updated when the queue is
    // full.
    for (uint32_t i = 0; i < block.queue_count; ++i)
        if (block.queue[i].offset == offset) {
            block.queue[i].colour = colour;
            return;
        }
    if (block.queue_count >= kAnimPaletteQueueSize) {
        port_task_fault("animated palette queue overflow");
        return;
    }
    block.queue[block.queue_count++] = { colour, offset };
}

int port_map_animation_palette(uint8_t* colours, uint32_t length)
{
    const AnimationBlock& block = *map_animation.data_022a7c5c;
    for (uint32_t i = 0; i < block.queue_count; ++i) {
        const PaletteWrite& write = block.queue[i];
        // Tested per write, so null colours are accepted while the queue is empty. When a later
        // write does not fit, the earlier ones have already been applied.
        if (colours == nullptr || write.offset + 2 > length)
            return -1;
        colours[write.offset] = static_cast<uint8_t>(write.colour);
        colours[write.offset + 1] = static_cast<uint8_t>(write.colour >> 8);
    }
    return 0;
}

void ScreenConfig_RunCycleHook(uint32_t frame)
{
    if (palette_cycle.port_palette_cycle_hook == nullptr)
        return;
    // Each table entry lasts 4 frames and the 16 entries repeat every 64: frame 70 gives 17, which
    // wraps to entry 1. Steps other than 1 and 2 leave the colours as they are.
    const uint8_t step = gCycleHookSteps[(frame >> 2) & 15u];
    if (step == 1)
        palette_cycle.port_palette_cycle_hook(1, kCycleRow);
    else if (step == 2)
        palette_cycle.port_palette_cycle_hook(0, kCycleRow);
}

void func_020f84b0(uint32_t flag, uint32_t row)
{
    const uint8_t* source = flag != 0 ? data_021480c0 : data_02147f40;
    const uint8_t* fixed = flag != 0 ? data_02143f3c : data_02143f38;
    // For row 8 the offsets are 314 and 346, the same colour of two successive 32-byte palettes.
    // Both flags write the same three offsets, so alternating between them takes no further queue
    // entries. Rows above 13 would pass the last palette offset and fault.
    Palette_LoadWithCopy(source + 26, 32 * row + 58, 2);
    Palette_LoadWithCopy(source + 26, 32 * row + 90, 2);
    Palette_LoadWithCopy(fixed, 126, 2);
}

int port_unit_animation_sprites(int32_t x0, int32_t y0, uint16_t* map, PortComposeSprite* sprites)
{
    const BattleState* state = port_current_battle();
    const uint8_t* units = map_animation.data_022a7c5c->displayed_units;
    if (state == nullptr || sprites == nullptr || map == nullptr || units == nullptr)
        return -1;
    // Picture p (16 rows of 32 bytes, one pixel per byte in the first 16) becomes tiles 4p..4p+3: top left, top
    // right, bottom left, bottom right; each pixel keeps its low 4 bits.
    std::memset(map_animation.tiled, 0, sizeof(map_animation.tiled));
    for (uint32_t picture = 0; picture < kUnitPictures; ++picture) {
        const uint8_t* source = units + picture * kUnitPictureBytes;
        uint8_t* out = map_animation.tiled + picture * 4 * kTileBytes;
        for (uint32_t row = 0; row < 16; ++row)
            for (uint32_t column = 0; column < 16; column += 2) {
                // Row 9, column 10 belongs to tile 2 + 1 = 3, byte 4 + 1 = 5. The even column
                // fills the low 4 bits and the odd one the high 4.
                const uint32_t tile = (row / 8) * 2 + column / 8;
                out[tile * kTileBytes + (row & 7u) * 4 + (column & 7u) / 2] = static_cast<uint8_t>(
                    (source[row * 32 + column] & 15u) | (source[row * 32 + column + 1] & 15u) << 4);
            }
    }
    const MapHeader& header = *state->map_header_ptr;
    const MapGrid& grid = *state->map_grid_ptr;
    int count = 0;
    for (int32_t row = 0; row < kWindowRows; ++row) {
        const int32_t y = y0 + row;
        if (y < 0 || y >= header.height)
            continue;
        for (int32_t column = 0; column < kWindowColumns; ++column) {
            const int32_t x = x0 + column;
            if (x < 0 || x >= header.width)
                continue;
            const uint32_t cell = grid.row_starts[y] + static_cast<uint32_t>(x);
            const uint32_t slot = grid.visible_units[cell];
            if (slot == 0 || grid.vision[1][cell] == 0 || UnitSlot_IsVisible(slot) == 0)
                continue;
            const UnitRecord& unit = state->units_ptr[slot];
            if ((unit.flags & 4u) != 0)
                continue;
            // Slots are grouped by player, beginning with player 1; slot 0 has already been
            // skipped as an empty cell.
            const uint32_t owner = slot / kUnitSlotsPerPlayer + 1;
            const uint32_t offset = Unit3d_GetTextureOffset(owner, unit.type);
            // The offset must name the start of a whole picture, because the division by 4 below
            // turns it into the place of that picture's four tiles.
            if (offset > kLastUnitOffset || offset % kUnitPictureBytes != 0)
                return -1;
            const PlayerRecord& player = state->players_ptr[owner];
            // Fixed: an army byte outside 1..5 has no palette row; the unit gets no sprite.
            if (player.army < 1 || player.army > 5)
                continue;
            if (static_cast<uint32_t>(count) >= kMaxSprites)
                return -1;
            PortComposeSprite& sprite = sprites[count++];
            sprite = {};
            // A 512-byte picture shrinks to 128 bytes of tiles, so offset 1024 becomes 256. The
            // pointer refers to the shared tiled bank, which the next call rebuilds, so the
            // sprites have to be drawn before then.
            sprite.tiles = map_animation.tiled + offset / 4;
            sprite.tiles_size = kUnitSpriteTileBytes;
            sprite.palette = gArmyPalettes;
            sprite.palette_size = sizeof(gArmyPalettes);
            sprite.x = 16 * column;
            sprite.y = 16 * row;
            sprite.width = 16;
            sprite.height = 16;
            sprite.stride = 2;
            sprite.bpp = 4;
            // Armies 1..5 use palettes 0..4, or 5..9 when bit 0 of the unit's flags is set.
            sprite.bank = (unit.flags & 1u) != 0 ? player.army + 4u : player.army - 1u;
            sprite.hflip = owner == 1 || owner == 3 ? 1 : 0;
            sprite.priority = 1;
            // The cell's static icon entries give way to the sprite.
            const uint32_t base = read_u16(gUnitIconTileBase, (unit.flags & 1u) != 0 ? 0 : owner) & kEntryTileMask;
            const uint32_t first = unit_icon_tile(player, unit.type) + base;
            for (uint32_t part = 0; part < 4; ++part) {
                uint16_t& entry = map[map_index(
                    2 * static_cast<uint32_t>(column) + (part & 1u), 2 * static_cast<uint32_t>(row) + (part >> 1))];
                const uint32_t tile = entry & kEntryTileMask;
                // Only entries that show one of this unit's own four icon tiles are cleared;
                // whatever else the map holds in the cell stays.
                if (tile >= first && tile < first + 4)
                    entry = 0;
            }
        }
    }
    return count;
}

uint32_t Unit3d_GetTextureOffset(uint32_t player, uint32_t type)
{
    const BattleState* state = port_current_battle();
    // The 0 returned for bad input is also the offset of the first picture, so a caller cannot
    // tell the two apart.
    if (state == nullptr || player > kPlayerCount || type >= kUnitTypeCount)
        return 0;
    // Fixed: an army style outside the table's six rows (0..5) reads row 0 instead of beyond the table; a colour slot
    // of 6 is such a style.
    uint32_t style = state->players_ptr[player].colour_slot;
    if (style >= kArmyStyles)
        style = 0;
    // The table counts in pictures of 512 bytes: an entry of 3 gives byte offset 1536.
    return read_u32(gUnit3dTextureBlocks, style * kUnitTypeCount + type) * kUnitPictureBytes;
}

uint32_t MapTile3d_GetTextureOffset(uint32_t model)
{
    // Tall pictures come first and the flat ones follow the whole tall bank: model 5 is at byte
    // 1280, and model 120 is 41 * 128 = 5248 bytes past the tall bank's end.
    return model < kTallModels ? model * kTallPictureBytes
                               : (model - kTallModels) * kFlatPictureBytes + kAnimTallBankSize;
}

uint32_t MapTile3d_GetImageScale(uint32_t model)
{
    // Matches the picture sizes above: a tall picture has 256 bytes, twice the 128 of a flat one.
    return model < kTallModels ? 2 : 1;
}

void port_map_animation_reset()
{
    // This also clears the ready marks, so the bank accessors answer null until the next
    // successful init. The tiled bank can stay, as each use rebuilds it.
    std::memset(map_animation.blocks, 0, sizeof(map_animation.blocks));
    map_animation.data_022a7c5c = &map_animation.blocks[0];
    std::memset(map_animation.terrain_frames, 0, sizeof(map_animation.terrain_frames));
    std::memset(map_animation.grand_bolt_frames, 0, sizeof(map_animation.grand_bolt_frames));
    std::memset(map_animation.unit_frames, 0, sizeof(map_animation.unit_frames));
    palette_cycle.port_palette_cycle_hook = nullptr;
}

KEST_MODULE_RESET(Subsystem, port_map_animation_reset)

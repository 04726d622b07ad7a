#include "game/effects/map_animation_interim.h"

#include "game/effects/effects_interim.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/rules/vision.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_presentation_tables.h"
#include "game/shell/runtime/rom_files.h"
#include "game/shell/runtime/screen_context.h"

#include <cstring>

namespace {

// The banks of one front.
struct AnimationBanks {
    uint8_t terrain[kAnimTerrainBankSize];
    uint8_t units[kAnimUnitBankSize];
    uint8_t tall[kAnimTallBankSize];
    uint8_t marks[kAnimMarkBankSize];
    bool loaded;
};

// ROM files of the banks.
constexpr const char* kTerrainFrameFile = "/bmap/020";
constexpr const char* kSpecialTerrainFrameFile = "/bmap/024"; // map 248 on front 0: its own first frame
constexpr const char* kUnitFrameFile = "/bmap/01d";
constexpr const char* kMarkFile = "/bmap/01c";
constexpr const char* kTallFiles[2] = { "/bmap/015", "/bmap/016" }; // by bit 1 of the land byte
constexpr uint16_t kSpecialMapId = 248;
// Ground models: tall below 79, animated 120..218; codes of the model tables.
constexpr uint32_t kModelMask = 0x3FFF;
constexpr uint32_t kModelMirrorX = 0x4000;
constexpr uint32_t kModelMirrorY = 0x8000;
constexpr uint32_t kFirstAnimatedModel = 120;
constexpr uint32_t kLastAnimatedModel = 218;
constexpr uint32_t kModelCodes = 480;
// Background map entries: a 64 x 32 map in two 32 x 32 screen blocks.
constexpr uint32_t kMapEntriesPerBlock = 1024;
constexpr uint16_t kEntryFlipX = 0x400;
constexpr uint16_t kEntryFlipY = 0x800;
constexpr uint32_t kTileBytes4 = 32;
constexpr uint32_t kLastTile = 1023;
// The visible window of the flat view in cells.
constexpr int32_t kWindowColumns = 17;
constexpr int32_t kWindowRows = 13;
// The HQ frames in the tall bank and the tiles they go to.
constexpr uint32_t kHqFramesOffset = 512;
constexpr uint32_t kHqFrameBytes = 256;
constexpr uint32_t kHqTopTile = 702;
constexpr uint32_t kHqBottomTile = 734;
// Unit pictures and sprites.
constexpr uint32_t kUnitPictureBytes = 512;
constexpr uint32_t kUnitPictures = kAnimUnitBankSize / kUnitPictureBytes;
constexpr int32_t kLastUnitOffset = 16896;
constexpr uint32_t kUnitSpriteTileBytes = 128;
constexpr uint32_t kMaxSprites = 128;

// Both fronts' banks (front index & 1).
AnimationBanks banks[2];
// The front the operations address (set by port_map_animation_bind).
AnimationBanks* bound = &banks[0];
// The unit bank converted to 4-bit tiles for the flat view's sprites (four tiles per picture).
uint8_t tiled[kUnitPictures * 4 * kTileBytes4];

uint32_t read_u32(const uint8_t* bytes, uint32_t index)
{
    const uint8_t* at = bytes + 4 * index;
    return static_cast<uint32_t>(at[0] | at[1] << 8 | at[2] << 16) | static_cast<uint32_t>(at[3]) << 24;
}

// Unpacks one file into a bank; the decoded size (rounded up to 16), or 0 after the file layer's fault.
uint32_t unpack(uint8_t* bank, uint32_t size, const char* path)
{
    port_file_register(bank, size);
    return File_UnpackTo(bank, path);
}

// The index of entry (column, row) of a 64 x 32 background map.
uint32_t map_index(uint32_t column, uint32_t row)
{
    return (column / 32) * kMapEntriesPerBlock + row * 32 + column % 32;
}

// Copies 8 rows of 4 bytes from a 16-pixel-wide picture (8 bytes per row) into one tile.
void copy_quarter(const uint8_t* picture, uint32_t first_row, uint32_t byte_column, uint8_t* tile)
{
    for (uint32_t row = 0; row < 8; ++row)
        std::memcpy(tile + 4 * row, picture + 8 * (first_row + row) + byte_column, 4);
}

// The army byte of a player of the current front, or 0.
uint8_t army_of(const BattleState& state, uint32_t player)
{
    return player <= kPlayerCount ? state.players_ptr[player].army : 0;
}

} // namespace

void* port_map_animation_bind()
{
    bound = &banks[data_027c0284 & 1u];
    return bound;
}

int port_map_animation_init()
{
    port_map_animation_bind();
    AnimationBanks& b = *bound;
    b.loaded = false;
    const BattleState* state = port_current_battle();
    const MapHeader* header = state != nullptr ? state->map_header_ptr : nullptr;
    const bool special = header != nullptr && (data_027c0284 & 1u) == 0 && header->map_id == kSpecialMapId;
    const uint8_t land = header != nullptr ? header->land : 0;
    if (unpack(b.terrain, kAnimTerrainBankSize, kTerrainFrameFile) == 0)
        return -1;
    if (special && unpack(b.terrain, kAnimTerrainBankSize, kSpecialTerrainFrameFile) == 0)
        return -1;
    if (unpack(b.units, kAnimUnitBankSize, kUnitFrameFile) == 0)
        return -1;
    if (unpack(b.marks, kAnimMarkBankSize, kMarkFile) != kAnimMarkBankSize)
        return -1;
    if (unpack(b.tall, kAnimTallBankSize, kTallFiles[(land >> 1) & 1u]) == 0)
        return -1;
    b.loaded = true;
    return 0;
}

const uint8_t* port_map_animation_terrain()
{
    return bound->loaded ? bound->terrain : nullptr;
}

const uint8_t* port_map_animation_units()
{
    return bound->loaded ? bound->units : nullptr;
}

const uint8_t* port_map_animation_tall()
{
    return bound->loaded ? bound->tall : nullptr;
}

const uint8_t* port_map_animation_marks()
{
    return bound->loaded ? bound->marks : nullptr;
}

int port_map_animation_palette(uint8_t* colours, uint32_t length)
{
    (void)colours;
    (void)length;
    return 0;
}

int port_map_animation_hq_tiles(uint8_t* tiles, uint32_t length)
{
    if (tiles == nullptr || length < kAnimHqTilesMinimum)
        return -1;
    if (!bound->loaded)
        return 0;
    const uint8_t* frame = bound->tall + kHqFramesOffset + kHqFrameBytes * ((MainLoop_GetFrameCount() >> 4) & 3u);
    for (uint32_t row = 0; row < 16; ++row) {
        const uint32_t tile = row < 8 ? kHqTopTile : kHqBottomTile;
        std::memcpy(tiles + kTileBytes4 * tile + 4 * (row & 7u), frame + 8 * row, 4);
        std::memcpy(tiles + kTileBytes4 * (tile + 1) + 4 * (row & 7u), frame + 8 * row + 4, 4);
    }
    return 0;
}

int port_map_animation_ground_tiles(uint8_t* tiles, uint32_t length, uint16_t* map, int32_t x0, int32_t y0)
{
    const BattleState* state = port_current_battle();
    if (state == nullptr || tiles == nullptr || map == nullptr || !bound->loaded)
        return -1;
    const MapHeader& header = *state->map_header_ptr;
    const MapGrid& grid = *state->map_grid_ptr;
    // The first tile given to each animated model in this call (0 = none yet).
    uint32_t group_of[kLastAnimatedModel - kFirstAnimatedModel + 1] = {};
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
            if (number < kFirstAnimatedModel || number > kLastAnimatedModel)
                continue;
            uint32_t& first = group_of[number - kFirstAnimatedModel];
            if (first == 0) {
                if (next_tile + 3 > kLastTile || (next_tile + 4) * kTileBytes4 > length)
                    return -1;
                first = next_tile;
                next_tile += 4;
                const uint8_t* picture = bound->terrain + (number - kFirstAnimatedModel) * 128;
                copy_quarter(picture, 0, 0, tiles + kTileBytes4 * first);
                copy_quarter(picture, 0, 4, tiles + kTileBytes4 * (first + 1));
                copy_quarter(picture, 8, 0, tiles + kTileBytes4 * (first + 2));
                copy_quarter(picture, 8, 4, tiles + kTileBytes4 * (first + 3));
            }
            const uint16_t palette_row
                = static_cast<uint16_t>(((art_data_02157ae4_u16[grid.terrain[cell] & 31u] + 2u) & 15u) << 12);
            const bool mirror_x = (model & kModelMirrorX) != 0;
            const bool mirror_y = (model & kModelMirrorY) != 0;
            const uint16_t flips = static_cast<uint16_t>((mirror_x ? kEntryFlipX : 0) | (mirror_y ? kEntryFlipY : 0));
            for (uint32_t part = 0; part < 4; ++part) {
                const uint32_t dx = part & 1u;
                const uint32_t dy = part >> 1;
                const uint32_t source = (mirror_x ? 1 - dx : dx) + 2 * (mirror_y ? 1 - dy : dy);
                map[map_index(2 * static_cast<uint32_t>(column) + dx, 2 * static_cast<uint32_t>(row) + dy)]
                    = static_cast<uint16_t>((first + source) | flips | palette_row);
            }
        }
    }
    return 0;
}

uint32_t port_map_ground_model(uint32_t code)
{
    const BattleState* state = port_current_battle();
    const bool special
        = state != nullptr && (data_027c0284 & 1u) == 0 && state->map_header_ptr->map_id == kSpecialMapId;
    const uint16_t* table = special ? art_data_02157f84_u16 : art_data_02157bc4_u16;
    return table[code < kModelCodes ? code : 0];
}

int32_t Unit3d_GetTextureOffset(uint32_t player, uint32_t type)
{
    const BattleState* state = port_current_battle();
    if (state == nullptr || player > kPlayerCount || type >= kUnitTypeCount)
        return 0;
    // Fixed: an army style outside the table's six rows reads row 0 instead of beyond the table.
    uint32_t style = state->players_ptr[player].colour_slot;
    if (style > 5)
        style = 0;
    return static_cast<int32_t>(read_u32(gUnit3dTextureBlocks, style * kUnitTypeCount + type) * kUnitPictureBytes);
}

int port_map_moving_draw(
    uint32_t* pixels, uint32_t type, uint32_t colour_slot, uint32_t direction, int32_t x, int32_t y, uint32_t frame)
{
    (void)pixels;
    (void)x;
    (void)y;
    (void)frame;
    return type >= kUnitTypeCount || colour_slot < 1 || colour_slot > 5 || direction > 3 ? -1 : 0;
}

int port_map_moving_draw_retail(
    uint32_t* pixels, uint32_t type, uint32_t colour_slot, uint32_t direction, int32_t x, int32_t y, uint32_t frame)
{
    return port_map_moving_draw(pixels, type, colour_slot, direction, x, y, frame);
}

int port_unit_animation_sprites(int32_t x0, int32_t y0, uint16_t* map, PortComposeSprite* sprites)
{
    (void)map; // the units' static icon entries are cleared once the unit icons write them
    const BattleState* state = port_current_battle();
    if (state == nullptr || sprites == nullptr || !bound->loaded)
        return -1;
    // Picture p (16 rows of 32 bytes, one pixel per byte in the first 16) becomes tiles 4p..4p+3.
    for (uint32_t picture = 0; picture < kUnitPictures; ++picture) {
        const uint8_t* source = bound->units + picture * kUnitPictureBytes;
        uint8_t* out = tiled + picture * 4 * kTileBytes4;
        for (uint32_t row = 0; row < 16; ++row)
            for (uint32_t column = 0; column < 16; column += 2) {
                const uint32_t tile = (row / 8) * 2 + column / 8;
                const uint8_t pair = static_cast<uint8_t>(
                    (source[row * 32 + column] & 15u) | (source[row * 32 + column + 1] & 15u) << 4);
                out[tile * kTileBytes4 + (row & 7u) * 4 + (column & 7u) / 2] = pair;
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
            const uint32_t owner = slot / kUnitSlotsPerPlayer + 1;
            const int32_t offset = Unit3d_GetTextureOffset(owner, unit.type);
            if (offset < 0 || offset > kLastUnitOffset || offset % static_cast<int32_t>(kUnitPictureBytes) != 0)
                return -1;
            if (static_cast<uint32_t>(count) >= kMaxSprites)
                return -1;
            const uint8_t army = army_of(*state, owner);
            if (army < 1 || army > 5)
                continue; // Fixed: an army byte outside 1..5 has no palette row; the unit is left out.
            PortComposeSprite& sprite = sprites[count++];
            sprite = {};
            sprite.tiles = tiled + offset / 4;
            sprite.tiles_size = kUnitSpriteTileBytes;
            sprite.palette = gArmyPalettes;
            sprite.palette_size = sizeof(gArmyPalettes);
            sprite.x = 16 * column;
            sprite.y = 16 * row;
            sprite.width = 16;
            sprite.height = 16;
            sprite.stride = 2;
            sprite.bpp = 4;
            sprite.bank = (unit.flags & 1u) != 0 ? army + 4u : army - 1u;
            sprite.hflip = owner == 1 || owner == 3 ? 1 : 0;
            sprite.priority = 1;
        }
    }
    return count;
}

int PortVolcano_DrawOther(uint32_t* pixels, int32_t scroll_x, int32_t scroll_y)
{
    (void)pixels;
    (void)scroll_x;
    (void)scroll_y;
    return 0;
}

int PortRetailAi_CargoPose(
    int32_t slot, int32_t* type, int32_t* player, int32_t* x, int32_t* y, int32_t* direction, int32_t* frame)
{
    (void)slot;
    (void)type;
    (void)player;
    (void)x;
    (void)y;
    (void)direction;
    (void)frame;
    return 0;
}

void port_map_animation_interim_reset()
{
    std::memset(banks, 0, sizeof(banks));
    bound = &banks[0];
}

KEST_MODULE_RESET(Subsystem, port_map_animation_interim_reset)

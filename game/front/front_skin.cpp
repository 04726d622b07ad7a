#include "game/front/front_skin.h"

#include "game/front/front_state.h"
#include "game/shell/base/module_resets.h"

#include <cstring>

uint8_t map_frame_tiles[1728];
uint8_t map_tp3[3584];
uint8_t map_bar_tiles[9216];
uint8_t map_icon_bank[21504];
uint8_t map_list_map[2048];
uint8_t map_bar_palette[kFrontPaletteBytes];
TiledBackground map_wall;
uint32_t map_origin = 0;

namespace {

// "pelmar/res_mapselect": the bar palette at its start, the list map's stream from byte 32; the least size.
constexpr const char* kSkinMapSelect = "pelmar/res_mapselect";
constexpr uint64_t kSkinMapSelectMin = 256;
constexpr uint64_t kSkinListMapAt = 32;
constexpr uint64_t kSkinListMapBytes = 1536;
// "pelmar/res_wall_single": tiles from 0, map from 11,948, palette at 14,060; the file must be longer than 14,091.
constexpr const char* kSkinWallSingle = "pelmar/res_wall_single";
constexpr uint64_t kSkinWallSingleAbove = 14091;
constexpr uint64_t kSkinWallMapAt = 11948;
constexpr uint64_t kSkinWallPaletteAt = 14060;
constexpr uint64_t kSkinWallTiles = 24576;
constexpr uint64_t kSkinWallMap = 4096;
constexpr uint32_t kSkinWallWidth = 32;
constexpr uint32_t kSkinWallHeight = 64;
constexpr uint32_t kSkinShallow = 4;
// The lower screen's rows below the upper's, and the wallpaper's height in pixels.
constexpr uint32_t kSkinLowerOffset = 192;
constexpr uint32_t kSkinWallRows = 320;
// Tiles of the window's nine-slice: top row, middle rows, bottom row (left, fill, right).
constexpr uint32_t kSkinFrameTiles[3][3] = { { 1, 2, 3 }, { 4, 5, 6 }, { 7, 8, 9 } };
constexpr uint32_t kSkinTileBytes = 32;
constexpr uint32_t kSkinCell = 8;

int skin_map_select()
{
    FrontFile file;
    if (!file.read(kSkinMapSelect) || file.size < kSkinMapSelectMin)
        return -1;
    std::memcpy(map_bar_palette, file.data, kFrontPaletteBytes);
    return file.decode(kSkinListMapAt, map_list_map, kSkinListMapBytes) ? 0 : -1;
}

int skin_wall_single()
{
    FrontFile file;
    if (!file.read(kSkinWallSingle) || file.size <= kSkinWallSingleAbove)
        return -1;
    if (!file.decode(0, map_wall.tiles, kSkinWallTiles) || !file.decode(kSkinWallMapAt, map_wall.map, kSkinWallMap))
        return -1;
    std::memcpy(map_wall.palette, file.data + kSkinWallPaletteAt, kFrontPaletteBytes);
    return 0;
}

} // namespace

int map_skin_load()
{
    map_wall.tile_bytes = 0;
    if (load_lz77("bmap/09f", map_frame_tiles, sizeof(map_frame_tiles)) != 0
        || load_lz77("pelmar/res_tpicon3_lang_E", map_tp3, sizeof(map_tp3)) != 0
        || load_lz77("pelmar/res_mapselect_lang_E", map_bar_tiles, sizeof(map_bar_tiles)) != 0
        || load_raw("icon/res_icon4_cg_E", map_icon_bank, sizeof(map_icon_bank)) != 0)
        return -1;
    if (skin_map_select() != 0 || skin_wall_single() != 0)
        return -1;
    map_wall.palette_bytes = kFrontPaletteBytes;
    map_wall.map_width = kSkinWallWidth;
    map_wall.bits_per_pixel = kSkinShallow;
    map_wall.map_height = kSkinWallHeight;
    // Written last: the battle menus read a non-zero count as a loaded skin.
    map_wall.tile_bytes = kSkinWallTiles;
    return 0;
}

int map_background(uint32_t* buffer, int upper)
{
    uint32_t scroll = front_state.frame >= map_origin ? (front_state.frame - map_origin) / 2 : 0;
    if (upper == 0)
        scroll += kSkinLowerOffset;
    if (tiled_background_draw(map_wall, 0, static_cast<int32_t>(scroll % kSkinWallRows), buffer) != 0)
        return -1;
    const uint32_t backdrop = colour(map_wall.palette, 0);
    for (uint32_t i = 0; i < kScreenPixelCount; ++i)
        if (buffer[i] == 0)
            buffer[i] = backdrop;
    return 0;
}

void selector_window(uint32_t* buffer, int32_t x, int32_t y, uint32_t width, uint32_t height)
{
    for (uint32_t row = 0; row < height; ++row) {
        const uint32_t band = row == 0 ? 0 : (row + 1 == height ? 2 : 1);
        for (uint32_t column = 0; column < width; ++column) {
            const uint32_t part = column == 0 ? 0 : (column + 1 == width ? 2 : 1);
            const uint32_t tile = kSkinFrameTiles[band][part];
            sprite(buffer, x + static_cast<int32_t>(column * kSkinCell), y + static_cast<int32_t>(row * kSkinCell),
                kSkinCell, kSkinCell, map_frame_tiles + tile * kSkinTileBytes, ui_palette);
        }
    }
}

void port_front_skin_reset()
{
    std::memset(map_frame_tiles, 0, sizeof(map_frame_tiles));
    std::memset(map_tp3, 0, sizeof(map_tp3));
    std::memset(map_bar_tiles, 0, sizeof(map_bar_tiles));
    std::memset(map_icon_bank, 0, sizeof(map_icon_bank));
    std::memset(map_list_map, 0, sizeof(map_list_map));
    std::memset(map_bar_palette, 0, sizeof(map_bar_palette));
    std::memset(&map_wall, 0, sizeof(map_wall));
    map_origin = 0;
}

KEST_MODULE_RESET(Subsystem, port_front_skin_reset)

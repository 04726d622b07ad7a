// The front end's cell-list drawing: handheld sprite cell lists scaled vertically and mirrored, and the CO body
// portraits drawn through them with a one-entry cache.
#include "game/front/front_assets.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "game/shell/base/sprite_sizes.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_presentation_tables.h"
#include "game/shell/runtime/lz77.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The key becomes nonzero only after a successful decode, so a nonzero key means body holds size
// usable bytes of that portrait.
CoBodyCacheState co_body_cache;

namespace {

// A cell list: a u16 count, then three u16 attribute words a piece.
constexpr uint32_t kCellCountBytes = 2;
constexpr uint32_t kCellEntryBytes = 6;
constexpr uint32_t kCellSecondAt = 2;
constexpr uint32_t kCellThirdAt = 4;
constexpr uint32_t kCellTileBytes = 32;
constexpr uint32_t kCellHidden = 3;
// CO numbers start at 1, so the first two names and the first eight mood palettes of the tables
// below are never picked.
constexpr uint32_t kPortraitLastCo = 27;
constexpr uint32_t kPortraitMoods = 8;
constexpr uint32_t kPortraitNameChars = 48;
constexpr int32_t kPortraitRow = 128;

// One piece of the list: its three attribute words.
void cells_piece(uint32_t* buffer, const uint8_t* tiles, uint64_t tile_bytes, const uint32_t* colours,
    const uint8_t* entry, uint32_t tile_base, int32_t x, int32_t y, int32_t scale, bool mirror)
{
    const uint16_t first = byte_cursor::load_u16le(entry);
    const uint16_t second = byte_cursor::load_u16le(entry + kCellSecondAt);
    const uint16_t third = byte_cursor::load_u16le(entry + kCellThirdAt);
    const uint32_t shape = first >> kSpriteShapeShift;
    // Shape 3 marks a piece that isn't drawn; leaving here also keeps it from being used as an
    // index into kSpriteSizes.
    if (shape == kCellHidden)
        return;
    const uint32_t size = second >> kSpriteSizeShift;
    const int32_t width = kSpriteSizes[shape][size][0];
    const int32_t height = kSpriteSizes[shape][size][1];
    // Rounded up so that a partly covered last row is still drawn: height 8 at scale 300 gives
    // (2400 + 255) / 256 = 10 rows, and at scale 128 it gives 4.
    const int32_t rows = (height * scale + kCellsUnitScale - 1) / kCellsUnitScale;
    if (rows <= 0)
        return;
    // The cast makes the row byte signed, so 0xF0 places the piece 16 rows above the anchor.
    const int32_t y_offset = static_cast<int8_t>(first & kSpriteRowMask);
    auto x_offset = static_cast<int32_t>(second & kSpriteColumnMask);
    // Columns from kSpriteColumnNegative up stand for positions left of the anchor and are wrapped
    // to negative offsets.
    if (x_offset >= kSpriteColumnNegative)
        x_offset -= kSpriteColumnWrap;
    const bool flip_x = (second & kSpriteFlipX) != 0;
    const bool flip_y = (second & kSpriteFlipY) != 0;
    const uint64_t first_tile = static_cast<uint64_t>(third & kSpriteCellMask) + tile_base;
    // The offset is scaled along with the height, so the pieces of a figure keep their places
    // relative to each other around y: offset -64 at scale 128 becomes -32.
    const int32_t top = y + y_offset * scale / kCellsUnitScale;
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t row = top + i;
        // Walks back from the screen row to the art row: at scale 128 rows 0, 1, 2 take art rows
        // 0, 2, 4, and at 512 each art row is used twice. The division needs the positive scale
        // that campaign_cells insists on.
        int32_t source_row = kCellsUnitScale * i / scale;
        if (row < 0 || row >= kScreenHeight || source_row >= height)
            continue;
        if (flip_y)
            source_row = height - 1 - source_row;
        for (int32_t j = 0; j < width; ++j) {
            // The extra -1 makes the mirror line fall between columns x - 1 and x: a 16-wide piece
            // at offset 0 covers x to x + 15, or x - 1 down to x - 16 when mirrored. The piece's
            // own flip is applied separately to the source column, so the two can cancel out.
            const int32_t column = mirror ? x - 1 - x_offset - j : x + x_offset + j;
            if (column < 0 || column >= kScreenWidth)
                continue;
            const int32_t source_column = flip_x ? width - 1 - j : j;
            constexpr auto kSide = static_cast<int32_t>(kCellSide);
            // A piece's tiles follow one another row by row, with its own width as the stride. In
            // a 16-wide piece, art row 9 and column 10 fall in tile first_tile + 1 x 2 + 1, at
            // byte 1 x 4 + 1 = 5 of that tile.
            const uint64_t tile = first_tile
                + static_cast<uint64_t>(source_row / kSide) * static_cast<uint64_t>(width / kSide)
                + static_cast<uint64_t>(source_column / kSide);
            const uint64_t at = tile * kCellTileBytes + static_cast<uint64_t>(source_row % kSide) * kCell4RowBytes
                + static_cast<uint64_t>(source_column % kSide) / 2;
            // Checked for each texel, so a piece that runs past the tile data still shows the part
            // that lies within it.
            if (at >= tile_bytes)
                continue;
            const uint32_t value = nibble_pixel(tiles[at], source_column);
            if (value != 0)
                buffer[row * kScreenWidth + column] = colours[value];
        }
    }
}

} // namespace

void campaign_cells(uint32_t* buffer, const uint8_t* tiles, uint64_t tile_bytes, const uint8_t* palette,
    const uint8_t* cells, uint64_t cell_bytes, uint32_t tile_base, int32_t x, int32_t y, int32_t scale, int mirror)
{
    if (buffer == nullptr || tiles == nullptr || palette == nullptr || cells == nullptr || cell_bytes < kCellCountBytes
        || scale <= 0)
        return;
    uint32_t colours[kPalette4Colours] = {};
    // Entry 0 stays 0 and is never stored, since cells_piece skips texels of value 0.
    for (uint32_t n = 1; n < kPalette4Colours; ++n)
        colours[n] = colour(palette, n);
    const uint64_t count = byte_cursor::load_u16le(cells);
    // An entry is used only when all six bytes fit: with a count of 5 but 14 bytes, two pieces are
    // drawn, because a third would need 20. Later pieces overwrite earlier ones.
    for (uint64_t k = 0; k < count && kCellCountBytes + (k + 1) * kCellEntryBytes <= cell_bytes; ++k)
        cells_piece(buffer, tiles, tile_bytes, colours, cells + kCellCountBytes + k * kCellEntryBytes, tile_base, x, y,
            scale, mirror != 0);
}

void extra_co_portrait_at_flip(uint32_t* buffer, uint32_t co, uint32_t variant, uint32_t mood, int32_t x, int mirror)
{
    if (co < 1 || co > kPortraitLastCo || mood >= kPortraitMoods)
        return;
    const uint32_t picture = variant != 0 ? 1 : 0;
    // The + 1 keeps the key clear of 0, the empty mark; CO 1's first picture gives 3 and CO 27's
    // second gives 56. Mood is left out because it changes only the palette, so a new mood needs
    // no file read.
    const uint32_t key = picture + kCoBodyPictures * co + 1;
    if (key != co_body_cache.key) {
        // Emptied before loading because the decoder writes straight into body: after a failure
        // the old key would otherwise vouch for overwritten pixels.
        co_body_cache.key = 0;
        co_body_cache.size = 0;
        char name[kPortraitNameChars + 1] = {};
        // The buffer's extra zero byte ends a name that fills all 48 characters. CO 3's second
        // picture is name 2 x 3 + 1 = 7, at byte 336.
        std::memcpy(
            name, co_info_body_files + (kCoBodyPictures * co + picture) * kPortraitNameChars, kPortraitNameChars);
        char path[kPortraitNameChars + 16];
        std::snprintf(path, sizeof(path), "syogun/%s", name);
        uint8_t* data = nullptr;
        uint64_t size = 0;
        if (name[0] == '\0' || read_file(path, &data, &size) != 0)
            return;
        uint64_t written = 0;
        uint64_t used = 0;
        const int decoded = port_lz77(data, size, co_body_cache.body, sizeof(co_body_cache.body), &written, &used);
        // read_file handed over the block, so it is released here before the result is tested, on
        // success and failure alike.
        std::free(data);
        if (decoded != 0 || written == 0)
            return;
        co_body_cache.key = key;
        co_body_cache.size = written;
    }
    // Passing the decoded size rather than the buffer's capacity keeps texels beyond this
    // portrait's own data from being drawn.
    campaign_cells(buffer, co_body_cache.body, co_body_cache.size,
        port_co_mood_palettes + (co * kPortraitMoods + mood) * kFrontPaletteBytes, co_info_body_oam,
        sizeof(co_info_body_oam), 0, x, kPortraitRow, kCellsUnitScale, mirror);
}

void port_front_cells_reset()
{
    co_body_cache = CoBodyCacheState {};
}

KEST_MODULE_RESET(Subsystem, port_front_cells_reset)

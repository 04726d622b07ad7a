/*
 * Draws one animation frame of a moving unit at half size into a screen buffer. moving_draw checks
 * its arguments, takes the palette row from the current battle's player, and gets the cell and
 * tile files through cached, which loads them with move_read on a miss. It then follows offsets
 * through the cell file: direction to sequence, frame number to step, step to cell list, list to
 * sprites. The cache is module-wide state, so an entry's contents hold only until a later miss
 * refills it. File offsets are checked against the bytes actually read, and a failed check ends
 * the draw with -1.
 */
#include "game/effects/unit_moves.h"

#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/base/sprite_sizes.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_presentation_tables.h"
#include "game/shell/runtime/rom_files.h"
#include "platform/fs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// One cached type/style pair.
struct MoveCacheEntry {
    uint8_t cells[kMoveCellFileCapacity];
    uint8_t tiles[kMoveTileFileCapacity];
    // Bytes actually read, often fewer than the capacity. What lies past them may be left from an
    // earlier file, so bounds checks use these lengths and not the array sizes.
    uint64_t cells_length;
    uint64_t tiles_length;
    uint32_t key; // style + 8 x type; 0 = empty
};

constexpr uint32_t kLastStyle = 5;
constexpr uint32_t kLastDirection = 3;
constexpr uint32_t kCappedDuration = 4;
constexpr uint32_t kStepBytes = 4;
constexpr uint32_t kPageBytes = 512;
constexpr uint32_t kSpriteEntryBytes = 6;
// Bytes of one 8 x 8 tile at 4 bits per pixel, the unit in which tile numbers count.
constexpr uint32_t kTileBytes4 = 32;
constexpr uint8_t kInvalidShape = 3;
constexpr uint64_t kPathLimit = 1024;
// The move art cache (one record; port_unit_moves_reset empties it and keeps the entries' buffers).
struct UnitMovesState {
    // The two cache entries, the one to refill next and the one in use.
    MoveCacheEntry move_cache[2];
    // Toggles between 0 and 1 on each miss. A hit leaves it alone, so the next refill can evict
    // the entry used last.
    uint32_t move_replace = 0;
    MoveCacheEntry* move_current = nullptr;
    // Refills since the reset.
    uint32_t refills = 0;
};
// Static storage starts zeroed, so both keys read as empty even before the first reset.
UnitMovesState unit_moves;

// Checked little-endian reads of the cached cell file at a byte offset.
bool u16_at(const MoveCacheEntry& entry, uint64_t offset, uint16_t* out)
{
    if (offset + 2 > entry.cells_length)
        return false;
    *out = static_cast<uint16_t>(entry.cells[offset] | entry.cells[offset + 1] << 8);
    return true;
}

bool u8_at(const MoveCacheEntry& entry, uint64_t offset, uint8_t* out)
{
    if (offset >= entry.cells_length)
        return false;
    *out = entry.cells[offset];
    return true;
}

// One sprite of a cell list.
struct MoveSprite {
    int32_t x_offset;
    int32_t y_offset;
    uint32_t width;
    uint32_t height;
    bool flip_x;
    bool flip_y;
    uint64_t pixels; // byte offset in the tile file
};

// Reads sprite entry i of a cell list at `list`; false for an invalid shape or an entry beyond the file.
bool read_sprite(const MoveCacheEntry& entry, uint64_t list, uint32_t count, uint32_t i, MoveSprite* out, bool* bad)
{
    // The entries follow the u16 count, and the tile numbers follow all the entries. With count 3,
    // sprite 1 has its entry at list + 8 and its tile number at list + 22.
    const uint64_t at = list + 2 + static_cast<uint64_t>(i) * kSpriteEntryBytes;
    uint8_t y_byte = 0;
    uint8_t shape_byte = 0;
    uint8_t x_low = 0;
    uint8_t size_byte = 0;
    if (!u8_at(entry, at, &y_byte) || !u8_at(entry, at + 1, &shape_byte) || !u8_at(entry, at + 2, &x_low)
        || !u8_at(entry, at + 3, &size_byte))
        return false;
    uint16_t tile = 0;
    if (!u16_at(entry, list + 2 + static_cast<uint64_t>(count) * kSpriteEntryBytes + 2ull * i, &tile))
        return false;
    const uint32_t shape = shape_byte >> 6;
    // The two shape bits can hold 3, so it is refused before it can index kSpriteSizes; the flag
    // tells this case from an entry beyond the file.
    if (shape == kInvalidShape) {
        *bad = true;
        return false;
    }
    const uint32_t size = size_byte >> 6;
    // A 9-bit signed offset: low byte 0xF8 with the ninth bit set gives 504, which becomes -8.
    int32_t x_offset = x_low | (size_byte & 1u) << 8;
    if (x_offset >= 256)
        x_offset -= 512;
    out->x_offset = x_offset;
    out->y_offset = static_cast<int8_t>(y_byte);
    out->width = kSpriteSizes[shape][size][0];
    out->height = kSpriteSizes[shape][size][1];
    out->flip_x = (size_byte & 0x10u) != 0;
    out->flip_y = (size_byte & 0x20u) != 0;
    out->pixels = static_cast<uint64_t>(tile) * kTileBytes4;
    return true;
}

// The 4-bit pixel (column, row) of a sprite; false when it lies beyond the tile file.
bool sprite_pixel(const MoveCacheEntry& entry, const MoveSprite& sprite, uint32_t column, uint32_t row, uint32_t* out)
{
    // Rows run across the whole sprite and not tile by tile. At width 16, column 5 of row 2 is in
    // byte 2 x 8 + 2 = 18 from the sprite's start.
    const uint64_t at = sprite.pixels + static_cast<uint64_t>(row) * (sprite.width / 2) + column / 2;
    if (at >= entry.tiles_length)
        return false;
    *out = nibble_pixel(entry.tiles[at], column);
    return true;
}

// The source column of sampled column k (0, 1, ...) and its destination column term.
void sample_column(const MoveSprite& sprite, uint32_t k, uint32_t* column, int32_t* destination)
{
    // Both branches yield the destination (x_offset + 2k) / 2; flipping only reverses the source.
    // At width 16 a flipped sprite samples columns 15, 13, 11 and so on, where an unflipped one
    // samples 0, 2, 4.
    if (sprite.flip_x) {
        *column = sprite.width - 1 - 2 * k;
        *destination = (static_cast<int32_t>(sprite.width) + sprite.x_offset - 1 - static_cast<int32_t>(*column)) / 2;
    } else {
        *column = 2 * k;
        *destination = (sprite.x_offset + static_cast<int32_t>(*column)) / 2;
    }
}

// The cache entry of a type/style pair, refilled when needed; null when a file cannot be read.
MoveCacheEntry* cached(uint32_t type, uint32_t style)
{
    // Styles 1..5 fit in the low three bits, so no two pairs share a key and no valid pair matches
    // an empty entry's 0. Type 3 with style 2 gives 26.
    const uint32_t key = style + 8 * type;
    for (MoveCacheEntry& entry : unit_moves.move_cache)
        if (entry.key == key) {
            unit_moves.move_current = &entry;
            return unit_moves.move_current;
        }
    MoveCacheEntry& entry = unit_moves.move_cache[unit_moves.move_replace];
    unit_moves.move_replace ^= 1u;
    ++unit_moves.refills;
    // The key is cleared before the buffers are overwritten. If either read fails, the entry stays
    // empty and cannot answer for its old pair with mixed data.
    entry.key = 0;
    // The names are copied as fixed-size fields; the extra zeroed byte guarantees a terminator.
    char cell_name[kFactoryMoveFileSize + 1] = {};
    char tile_name[kFactoryMoveFileSize + 1] = {};
    // Slot 0 of a type's row names the cell file shared by its styles, and slots 1..5 name the
    // tile files. This is why moving_draw refuses style 0.
    std::memcpy(cell_name, battle_art.move_files[type][0], kFactoryMoveFileSize);
    std::memcpy(tile_name, battle_art.move_files[type][style], kFactoryMoveFileSize);
    if (move_read(cell_name, entry.cells, kMoveCellFileCapacity, &entry.cells_length) != 0
        || move_read(tile_name, entry.tiles, kMoveTileFileCapacity, &entry.tiles_length) != 0)
        return nullptr;
    entry.key = key;
    unit_moves.move_current = &entry;
    return unit_moves.move_current;
}

} // namespace

int move_read(const char* name, uint8_t* buffer, uint32_t capacity, uint64_t* length)
{
    const std::string path = port_files_root() + "/mu/" + name;
    if (path.size() >= kPathLimit)
        return -1;
    std::FILE* file = platform::open_file(path, "rb");
    if (file == nullptr)
        return -1;
    // A file longer than the capacity is cut there without an error; reads past the stored length
    // fail later.
    const size_t got = std::fread(buffer, 1, capacity, file);
    std::fclose(file);
    if (got == 0)
        return -1;
    *length = got;
    return 0;
}

// Any -1 returned before the final sprite loop leaves the buffer untouched. Inside that loop,
// sprites are decoded and painted one by one, so an error there can leave part of the frame drawn.
int moving_draw(uint32_t* pixels, uint32_t type, uint32_t style, uint32_t direction, int32_t x, int32_t y,
    uint32_t frame, int retail)
{
    // These bounds also protect the move_files lookup in cached, which does no checks of its own.
    if (pixels == nullptr || type > kTypeLast || style < 1 || style > kLastStyle || direction > kLastDirection)
        return -1;
    const BattleState* state = port_current_battle();
    const uint32_t army = state != nullptr && state->current_player <= kPlayerCount
        ? state->players_ptr[state->current_player].army
        : 0;
    // Fixed: a current player without an army 1..5 has no palette row; the frame is refused.
    if (army < 1 || army > 5)
        return -1;
    const MoveCacheEntry* entry = cached(type, style);
    if (entry == nullptr)
        return -1;
    uint16_t frames_base = 0;
    uint16_t directions_base = 0;
    uint16_t sequence_offset = 0;
    // Both the table position and the stored offset count from directions_base. With a base of
    // 512, direction 3 reads the word at 518; if that holds 40, the sequence starts at 552.
    if (!u16_at(*entry, 0, &frames_base) || !u16_at(*entry, 2, &directions_base)
        || !u16_at(*entry, directions_base + 2ull * direction, &sequence_offset))
        return -1;
    const uint64_t sequence = static_cast<uint64_t>(directions_base) + sequence_offset;
    if (sequence + 3 >= entry->cells_length)
        return -1;
    // The steps up to the terminator; Fixed: a sequence that runs past the file ends there.
    uint64_t sum = 0;
    uint32_t steps = 0;
    for (uint64_t at = sequence; at + kStepBytes <= entry->cells_length; at += kStepBytes, ++steps) {
        const uint32_t duration = entry->cells[at] | entry->cells[at + 1] << 8;
        if (duration == 0)
            break;
        // Stored durations 2, 10, 4 add up to 10 when capped and to 16 with retail set.
        sum += retail != 0 || duration < kCappedDuration ? duration : kCappedDuration;
    }
    // Zero means that the first step is already the terminator. It must be refused here, before
    // the modulo below divides by the sum.
    if (sum == 0)
        return -1;
    // The animation loops. With capped durations 2, 4, 4, frame 17 gives t = 7, which passes two
    // steps (7 - 2 - 4 = 1) and stops in step 2.
    uint64_t t = frame % sum;
    uint32_t chosen = 0;
    for (; chosen < steps; ++chosen) {
        const uint64_t at = sequence + static_cast<uint64_t>(chosen) * kStepBytes;
        const uint32_t duration = entry->cells[at] | entry->cells[at + 1] << 8;
        // Must apply the same cap as the summing loop; otherwise t could run past the last step or
        // never reach it.
        const uint32_t counted = retail != 0 || duration < kCappedDuration ? duration : kCappedDuration;
        if (t < counted)
            break;
        t -= counted;
    }
    // Keeps the index inside the sequence. A nonzero sum means at least one step, so the
    // subtraction cannot wrap.
    if (chosen >= steps)
        chosen = steps - 1;
    const uint64_t step = sequence + static_cast<uint64_t>(chosen) * kStepBytes;
    const uint32_t cell = entry->cells[step + 2];
    const uint32_t page = entry->cells[step + 3];
    uint16_t list_offset = 0;
    uint16_t count = 0;
    // A page holds 256 two-byte offsets, one for each value of the cell byte. Page 1, cell 3 is
    // read at frames_base + 518.
    if (!u16_at(*entry, static_cast<uint64_t>(frames_base) + kPageBytes * page + 2ull * cell, &list_offset))
        return -1;
    const uint64_t list = static_cast<uint64_t>(frames_base) + list_offset;
    if (!u16_at(*entry, list, &count))
        return -1;
    // An empty cell is a valid blank frame, so it counts as success.
    if (count == 0)
        return 0;

    int32_t correction = 0;
    // The heavy tank's single-sprite frames are centred on the anchor.
    if (type == kTypeHeavyTank && count == 1) {
        MoveSprite sprite {};
        bool bad = false;
        if (!read_sprite(*entry, list, count, 0, &sprite, &bad))
            return -1;
        // The sprite's rows lie above its anchor (negative destination rows), so "none yet" is a flag, not a row.
        bool found = false;
        int32_t lowest = 0;
        int32_t smallest = 0;
        int32_t largest = 0;
        // This pass mirrors the drawing loop's sampling without writing, so the correction is
        // measured on the columns that will really be painted.
        for (uint32_t m = 0; m < sprite.height; m += 2) {
            const uint32_t row = sprite.flip_y ? sprite.height - 1 - m : m;
            const int32_t destination_row = (sprite.y_offset + static_cast<int32_t>(m)) / 2;
            for (uint32_t k = 0; k < sprite.width / 2; ++k) {
                uint32_t column = 0;
                int32_t destination_column = 0;
                sample_column(sprite, k, &column, &destination_column);
                uint32_t index = 0;
                if (!sprite_pixel(*entry, sprite, column, row, &index))
                    return -1;
                if (index == 0)
                    continue;
                // A lower opaque row restarts the extent, so only the bottom visible row decides
                // the centring.
                if (!found || destination_row > lowest) {
                    found = true;
                    lowest = destination_row;
                    smallest = largest = destination_column;
                } else if (destination_row == lowest) {
                    smallest = std::min(smallest, destination_column);
                    largest = std::max(largest, destination_column);
                }
            }
        }
        // Puts equally many columns on each side of the anchor: an extent of -10..3 gives a
        // correction of 3 and becomes -7..6. A fully transparent sprite keeps 0.
        if (found)
            correction = (-(smallest + largest) - 1) / 2;
    }

    // Each army has 16 two-byte colours, so army 3 starts at byte 64. The colours follow the
    // current player's army, while the style only selects the tile file.
    const uint8_t* army_palette = gArmyPalettes + (army - 1) * 32;
    // Sprites are painted in list order, so a later one covers earlier ones wherever it is opaque.
    for (uint32_t i = 0; i < count; ++i) {
        MoveSprite sprite {};
        bool bad = false;
        if (!read_sprite(*entry, list, count, i, &sprite, &bad))
            return -1;
        for (uint32_t m = 0; m < sprite.height; m += 2) {
            const uint32_t row = sprite.flip_y ? sprite.height - 1 - m : m;
            const int32_t py = y + (sprite.y_offset + static_cast<int32_t>(m)) / 2;
            for (uint32_t k = 0; k < sprite.width / 2; ++k) {
                uint32_t column = 0;
                int32_t destination_column = 0;
                sample_column(sprite, k, &column, &destination_column);
                uint32_t index = 0;
                // The pixel is fetched before the screen test, so a sprite reaching beyond the
                // tile file fails the draw even where it lies off screen.
                if (!sprite_pixel(*entry, sprite, column, row, &index))
                    return -1;
                const int32_t px = x + correction + destination_column;
                // Index 0 is transparent. Clipping is per pixel, so units partly outside the
                // screen are still drawn.
                if (index == 0 || px < 0 || px >= static_cast<int32_t>(kScreenWidth) || py < 0
                    || py >= static_cast<int32_t>(kScreenHeight))
                    continue;
                pixels[py * static_cast<int32_t>(kScreenWidth) + px] = bgr555_scaled(bgr555_entry(army_palette, index));
            }
        }
    }
    return 0;
}

int port_map_moving_draw(
    uint32_t* pixels, uint32_t type, uint32_t style, uint32_t direction, int32_t x, int32_t y, uint32_t frame)
{
    return moving_draw(pixels, type, style, direction, x, y, frame, 0);
}

int port_map_moving_draw_retail(
    uint32_t* pixels, uint32_t type, uint32_t style, uint32_t direction, int32_t x, int32_t y, uint32_t frame)
{
    return moving_draw(pixels, type, style, direction, x, y, frame, 1);
}

uint32_t port_move_cache_refills()
{
    return unit_moves.refills;
}

void port_unit_moves_reset()
{
    // The zero key is what forces the next draw to read its files again; the old bytes stay in the
    // buffers, unreachable through the zero lengths.
    for (MoveCacheEntry& entry : unit_moves.move_cache) {
        entry.key = 0;
        entry.cells_length = 0;
        entry.tiles_length = 0;
    }
    unit_moves.move_replace = 0;
    unit_moves.move_current = nullptr;
    unit_moves.refills = 0;
}

KEST_MODULE_RESET(Subsystem, port_unit_moves_reset)

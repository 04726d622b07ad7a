/*
 * Loads the artwork for the battle map's on-screen feedback and draws it: the shimmering or
 * darkened range cells, the route arrows, the cursor and the markers. port_feedback_init fills the
 * images and palettes in map_feedback_state. port_feedback_prepare then records the frame number,
 * the open drop pick and the planned route, and has to run before the ground functions of that
 * frame, which read that record. Range and arrows are blended into the ground one map pixel at a
 * time, while cursor and markers are decoded from an animation bank and projected through the map
 * camera straight onto the screen buffer.
 */
#include "game/battle_view/map_feedback.h"

#include "game/battle_view/battle_command.h"
#include "game/battle_view/battle_menu.h"
#include "game/battle_view/battle_targeting.h"
#include "game/battle_view/battle_view_hooks.h"
#include "game/battle_view/map_renderer.h"
#include "game/battle_view/projection.h"
#include "game/battle_view/view_common.h"
#include "game/rules/funds.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_hooks.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/base/sprite_sizes.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/runtime/rom_files.h"
#include "game/shell/runtime/task_runtime.h"
#include "platform/fs.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace rules;

namespace {

using view_common::state;

// Size of the lower screen.
constexpr int32_t kLowerWidth = 256;
constexpr int32_t kLowerHeight = 192;
// Map pixels per cell.
constexpr int32_t kCell = 16;
// Half a cell: the centre of a cell, from its top-left corner.
constexpr int32_t kHalfCell = kCell / 2;
// Frames of a cursor glide between targets.
constexpr int32_t kGlideFrames = 6;
// Animation kinds: normal, factory (plus corner zone), delete (plus corner zone), attack.
constexpr uint32_t kKindNormal = 0;
// The corner zone 0 to 3 from Screen_AddCornerIndex is added to this, giving kinds 4 to 7.
constexpr uint32_t kKindFactory = 4;
// With the corner zone added, kinds 8 to 11.
constexpr uint32_t kKindDelete = 8;
// Upper bound checked by port_feedback_editor_cursor: the delete base 8 plus the highest corner
// zone 3.
constexpr uint32_t kKindLastGround = 11;
constexpr uint32_t kKindAttack = 16;
// The cursor palette entry that takes the cycling colour.
constexpr uint32_t kCyclingEntry = 4;
// Bytes of the animation bank that may be read.
constexpr uint32_t kBankBytes = sizeof(art_data_0213a7d0_u8);
// One sprite entry of a cell.
constexpr uint32_t kSpriteEntryBytes = 6;
// The shimmer rows lie 128 bytes apart.
constexpr uint32_t kShimmerRow = 128;
// The arrow image of a route piece is 16 x 16.
constexpr uint32_t kArrowRowBytes = 8;
// A palette file is 16 colours.
constexpr size_t kFeedbackPaletteBytes = 32;

// Holds three groups with different lifetimes: artwork that stays until the module reset, the
// record rewritten by each port_feedback_prepare, and the cursor glide, which port_feedback_cursor
// carries from one call to the next.
struct MapFeedbackState {
    // The cursor and marker images ("/bmap/027").
    uint8_t cursor_tiles[kCursorTileBytes] {};
    // The route and drop arrow images ("/bmap/029").
    uint8_t arrow_tiles[kArrowTileBytes] {};
    // The palette of the cursor ("028").
    uint16_t cursor_palette[kFeedbackPaletteColours] {};
    // The palette of the arrows ("02a").
    uint16_t arrow_palette[kFeedbackPaletteColours] {};
    // The frame the feedback was prepared for.
    uint32_t feedback_frame = 0;
    // The route copy of this frame.
    int32_t route_count = 0;
    // Its cells' x.
    int32_t route_x[kWalkMaxCells] {};
    // Its cells' y.
    int32_t route_y[kWalkMaxCells] {};
    // The drop pick of this frame: open, the transport's cell and the free directions.
    int drop_active = 0;
    // See drop_active.
    int32_t drop_x = 0;
    // See drop_active.
    int32_t drop_y = 0;
    // See drop_active.
    uint32_t drop_directions = 0;
    // The cursor glide: where the slide starts and ends (map pixels), when it started, whether the last call was
    // targeting and its frame.
    int32_t source_x = 0;
    // See source_x.
    int32_t source_y = 0;
    // See source_x.
    int32_t target_x = 0;
    // See source_x.
    int32_t target_y = 0;
    // See source_x.
    uint32_t changed_at = 0;
    // See source_x.
    int was_targeting = 0;
    // See source_x.
    uint32_t last_frame = 0;
};
MapFeedbackState map_feedback_state;

// Reads a little-endian word. It does no bounds check of its own, so callers compare the offset
// with kBankBytes first; the two header words at 0 and 2 are read directly.
uint32_t bank_u16(uint32_t offset)
{
    return art_data_0213a7d0_u8[offset] | art_data_0213a7d0_u8[offset + 1] << 8;
}

// The cell shown by animation `kind` at `frame`: true with its offset in the bank.
bool animation_cell(uint32_t kind, uint32_t frame, uint32_t* cell_offset)
{
    // The bank starts with two offsets: the cell table's in word 0 and the animation table's in
    // word 1. Entries of both tables are relative to the start of their own table, hence the
    // additions below.
    const uint32_t anim_table = bank_u16(2);
    const uint32_t cell_table = bank_u16(0);
    if (anim_table + 2 * kind + 2 > kBankBytes)
        return false;
    const uint32_t list = anim_table + bank_u16(anim_table + 2 * kind);
    if (list + 4 > kBankBytes)
        return false;
    uint32_t total = 0;
    uint32_t entries = 0;
    // An animation is a list of four-byte steps, duration then cell number, ended by a duration of
    // 0 or by the end of the bank. This first pass finds the loop length and the number of steps.
    for (uint32_t at = list; at + 4 <= kBankBytes; at += 4, ++entries) {
        const uint32_t duration = bank_u16(at);
        if (duration == 0)
            break;
        total += duration;
    }
    // An empty list has no cell to show, and the modulo below would divide by zero.
    if (total == 0)
        return false;
    uint32_t t = frame % total;
    uint32_t cell = bank_u16(list + 2);
    for (uint32_t i = 0; i < entries; ++i) {
        const uint32_t duration = bank_u16(list + 4 * i);
        // The comparison includes equality: with durations 4 and 4 the loop is 8 frames long, t 0
        // to 4 shows the first cell and t 5 to 7 the second.
        if (duration >= t) {
            cell = bank_u16(list + 4 * i + 2);
            break;
        }
        t -= duration;
    }
    if (cell_table + 2 * cell + 2 > kBankBytes)
        return false;
    *cell_offset = cell_table + bank_u16(cell_table + 2 * cell);
    // Makes sure the cell's sprite count can be read, which for_each_sprite relies on.
    return *cell_offset + 2 <= kBankBytes;
}

// One sprite entry of a cell, decoded.
struct SpriteEntry {
    // Offset from the anchor point, -256 to 255.
    int32_t x;
    // Offset from the anchor point, -128 to 127.
    int32_t y;
    int32_t width;
    int32_t height;
    bool flip_x;
    bool flip_y;
    // Start of the image in units of kTileBytes within the cursor images.
    uint32_t tile;
};

// The sprite entries of a cell; calls `use` for each valid one.
template <class Use> void for_each_sprite(uint32_t cell_offset, Use use)
{
    // The count comes from the bank unchecked; the test of each entry against kBankBytes is what
    // ends the loop when the count runs too far.
    const uint32_t count = bank_u16(cell_offset);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = cell_offset + 2 + kSpriteEntryBytes * i;
        if (at + kSpriteEntryBytes > kBankBytes)
            return;
        // The six bytes are packed like the three OAM attribute words: y and shape, then x, flips
        // and size, then the tile. Shape 3 is skipped, so kSpriteSizes is indexed with shapes 0 to
        // 2 only.
        const uint32_t shape = art_data_0213a7d0_u8[at + 1] >> 6;
        if (shape == 3)
            continue;
        const uint32_t attr1 = bank_u16(at + 2);
        const uint32_t size = attr1 >> 14;
        SpriteEntry entry {};
        entry.y = static_cast<int8_t>(art_data_0213a7d0_u8[at]);
        // x is a nine-bit signed number whose bit 8 is the sign: a raw 0x1F8 is 504 - 512 = -8.
        entry.x
            = (attr1 & 0x100u) != 0 ? static_cast<int32_t>(attr1 & 0x1FFu) - 512 : static_cast<int32_t>(attr1 & 0xFFu);
        entry.flip_x = (attr1 & 0x1000u) != 0;
        entry.flip_y = (attr1 & 0x2000u) != 0;
        entry.width = kSpriteSizes[shape][size][0];
        entry.height = kSpriteSizes[shape][size][1];
        entry.tile = bank_u16(at + 4) & 0x3FFu;
        use(entry);
    }
}

// The 4-bit pixel (col, row) of a w x h image starting at byte `start` of the cursor images; 0 outside them.
uint32_t cursor_pixel(uint32_t start, int32_t width, int32_t col, int32_t row)
{
    // Two pixels share a byte and rows follow each other across the whole image width, not in 8 x
    // 8 tiles. In a 16-wide image, column 5 of row 2 is in byte 2 * 8 + 2 = 18.
    const uint32_t at = start + static_cast<uint32_t>(row * (width / 2) + col / 2);
    if (at >= kCursorTileBytes)
        return 0;
    return nibble_pixel(map_feedback_state.cursor_tiles[at], col);
}

uint16_t cycling_colour(uint32_t frame)
{
    // Moves on one colour every 4 frames and repeats after 16 colours, or 64 frames.
    return art_data_02139308_u16[(frame / 4) & 15u];
}

// A 32-byte palette file of the ROM tree's "bmap" folder.
bool read_palette(const char* name, uint16_t* palette)
{
    const std::string path = port_files_root() + "/bmap/" + name;
    if (path.size() >= kAssetPathLimit)
        return false;
    std::FILE* file = platform::open_file(path, "rb");
    if (file == nullptr)
        return false;
    // The file is read into a local buffer first, so a short file fails without touching the
    // caller's palette.
    uint8_t bytes[kFeedbackPaletteBytes] = {};
    const size_t read = std::fread(bytes, 1, kFeedbackPaletteBytes, file);
    std::fclose(file);
    if (read != kFeedbackPaletteBytes)
        return false;
    for (uint32_t i = 0; i < kFeedbackPaletteColours; ++i)
        palette[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return true;
}

// The arrow image number of route entry i: row by where the route goes next, column by where it came from.
uint32_t arrow_image(int32_t i)
{
    // Direction from one cell to a neighbour: 1 for larger x, 2 for larger y, 3 for smaller x, 4
    // for smaller y, 0 for the same cell.
    auto direction = [](int32_t from_x, int32_t from_y, int32_t to_x, int32_t to_y) -> uint32_t {
        if (to_x > from_x)
            return 1;
        if (to_y > from_y)
            return 2;
        if (to_x < from_x)
            return 3;
        if (to_y < from_y)
            return 4;
        return 0;
    };
    // The last entry has no next cell and takes row 0, which also keeps the i + 1 lookup inside
    // the route. For the route (3,4), (4,4), (4,5), entry 1 goes on to a larger y and came from a
    // smaller x: row 2, column 3.
    const uint32_t row = i == map_feedback_state.route_count - 1
        ? 0
        : direction(map_feedback_state.route_x[i], map_feedback_state.route_y[i], map_feedback_state.route_x[i + 1],
            map_feedback_state.route_y[i + 1]);
    const uint32_t column = i == 0 ? 0
                                   : direction(map_feedback_state.route_x[i], map_feedback_state.route_y[i],
                                       map_feedback_state.route_x[i - 1], map_feedback_state.route_y[i - 1]);
    return art_gMovePathArrowCells_u16_5[row][column];
}

// Chooses the cursor kind and place for the player whose turn it is; x and y are the possibly
// gliding cursor centre in map pixels.
void draw_cursor_of_player(uint32_t* screen, uint32_t frame, int32_t x, int32_t y)
{
    const BattleState& s = state();
    const int targeting = port_battle_targeting_active();
    if (s.players_ptr[s.current_player].controller == kControllerComputer) {
        int32_t ax = 0;
        int32_t ay = 0;
        int32_t attack = 0;
        const int answer = battle_view_hooks().PortRetailAi_CursorPosition(&ax, &ay, &attack);
        // A negative answer means the normal cursor at the given point, drawn only if its cell is
        // on the map and marked in the vision layer read here. A positive answer supplies its own
        // position and attack flag, and 0 draws nothing.
        if (answer < 0) {
            uint32_t index = 0;
            if (cell_index(s, s.cursor_x, s.cursor_y, &index) && s.map_grid_ptr->vision[1][index] != 0)
                feedback_cursor_at(screen, frame, kKindNormal, x, y);
        } else if (answer > 0) {
            feedback_cursor_at(screen, frame, attack != 0 ? kKindAttack : kKindNormal, ax, ay);
        }
        return;
    }
    CombatForecast forecast {};
    uint32_t kind = kKindNormal;
    // Only the answer of port_battle_forecast matters here; the forecast it fills in is not used.
    if (targeting != 0 || port_battle_forecast(&forecast) != 0) {
        kind = kKindAttack;
    } else if (port_battle_selection_active() == 0 && port_menu_active() == 0
        && port_production_available(s.cursor_x, s.cursor_y) != 0) {
        int32_t sx = 0;
        int32_t sy = 0;
        // The corner zone depends on where the cursor falls on the screen, not on the map, so the
        // point is projected first. A screen point of (230, 100) is in zone 1 and gives kind 5.
        port_map_camera_point(static_cast<float>(x), static_cast<float>(y), &sx, &sy);
        kind = kKindFactory + Screen_AddCornerIndex(sx, sy);
    }
    feedback_cursor_at(screen, frame, kind, x, y);
}

} // namespace

void port_map_feedback_reset()
{
    // This drops the loaded images and palettes too, so port_feedback_init has to run again
    // afterwards.
    map_feedback_state = MapFeedbackState {};
}

KEST_MODULE_RESET(Subsystem, port_map_feedback_reset)

int port_feedback_init()
{
    port_file_register(map_feedback_state.cursor_tiles, sizeof map_feedback_state.cursor_tiles);
    // The first file that fails ends the loading with -1, leaving the later ones unread.
    if (File_UnpackKept(map_feedback_state.cursor_tiles, "/bmap/027") == 0)
        return -1;
    port_file_register(map_feedback_state.arrow_tiles, sizeof map_feedback_state.arrow_tiles);
    if (File_UnpackKept(map_feedback_state.arrow_tiles, "/bmap/029") == 0)
        return -1;
    if (!read_palette("028", map_feedback_state.cursor_palette)
        || !read_palette("02a", map_feedback_state.arrow_palette))
        return -1;
    // Even when all four files were read, a halted task runtime counts as a failure.
    return PortTask_IsHalted() != 0 ? -1 : 0;
}

// Takes the record that the ground functions use for the whole frame, so that the route and drop
// pick are not looked up again for each pixel.
void port_feedback_prepare()
{
    map_feedback_state.feedback_frame = rules_hooks().MainLoop_GetFrameCount();
    // Cleared before the early returns below, so that no arrows from an earlier frame remain.
    map_feedback_state.route_count = 0;
    map_feedback_state.drop_active = port_battle_unload_range(
        &map_feedback_state.drop_x, &map_feedback_state.drop_y, &map_feedback_state.drop_directions);
    // An open drop pick takes precedence: no route is recorded beside it.
    if (map_feedback_state.drop_active != 0)
        return;
    if (port_battle_move_selection_active() == 0 || port_menu_active() != 0 || port_battle_motion_active() != 0)
        return;
    const int32_t* xs = nullptr;
    const int32_t* ys = nullptr;
    // The cells are copied into the module's own arrays, so later pixels do not depend on the
    // lists behind these pointers.
    map_feedback_state.route_count = port_battle_route(state().cursor_x, state().cursor_y, &xs, &ys);
    for (int32_t i = 0; i < map_feedback_state.route_count; ++i) {
        map_feedback_state.route_x[i] = xs[i];
        map_feedback_state.route_y[i] = ys[i];
    }
}

// Takes a map pixel and the colour it has so far and returns the colour to show. Pixels off the
// map come back unchanged, and that test also guarantees non-negative coordinates for the
// divisions and masks below.
uint32_t port_feedback_ground(int32_t x, int32_t y, uint32_t colour)
{
    const BattleState& s = state();
    const int32_t width = s.map_header_ptr->width;
    const int32_t height = s.map_header_ptr->height;
    if (x < 0 || y < 0 || x >= kCell * width || y >= kCell * height)
        return colour;
    const int32_t cx = x / kCell;
    const int32_t cy = y / kCell;
    const int32_t u = x & 15;
    const int32_t v = y & 15;
    // Direction bits: 1 is the cell at y - 1, 2 at y + 1, 4 at x - 1 and 8 at x + 1. With the
    // transport at (6, 3), directions 5 light (6, 2) and (5, 3). Every other cell, the transport's
    // own included, is darkened, and neither range nor arrows are applied.
    if (map_feedback_state.drop_active != 0) {
        bool lit = false;
        lit = lit
            || ((map_feedback_state.drop_directions & 1u) != 0 && cx == map_feedback_state.drop_x
                && cy == map_feedback_state.drop_y - 1);
        lit = lit
            || ((map_feedback_state.drop_directions & 2u) != 0 && cx == map_feedback_state.drop_x
                && cy == map_feedback_state.drop_y + 1);
        lit = lit
            || ((map_feedback_state.drop_directions & 4u) != 0 && cx == map_feedback_state.drop_x - 1
                && cy == map_feedback_state.drop_y);
        lit = lit
            || ((map_feedback_state.drop_directions & 8u) != 0 && cx == map_feedback_state.drop_x + 1
                && cy == map_feedback_state.drop_y);
        return port_feedback_range_colour(colour, map_feedback_state.feedback_frame, u, v, lit ? 1 : 0);
    }
    if ((port_battle_move_selection_active() != 0 || port_battle_range_preview_active() != 0)
        && port_battle_motion_active() == 0) {
        // The range value is read as a signed byte: 0 to 127 lights the cell, while 0x80 to 0xFF
        // is negative and darkens it.
        const int lit = static_cast<int8_t>(RangeMap_Get(cx, cy)) >= 0 ? 1 : 0;
        colour = port_feedback_range_colour(colour, map_feedback_state.feedback_frame, u, v, lit);
    }
    // A route of one cell is just the starting cell and gets no arrow.
    if (map_feedback_state.route_count < 2)
        return colour;
    // Arrows are applied after the range colour, so they are neither tinted nor darkened. If a
    // cell occurs twice in the route, its first entry decides the image.
    for (int32_t i = 0; i < map_feedback_state.route_count; ++i) {
        if (map_feedback_state.route_x[i] != cx || map_feedback_state.route_y[i] != cy)
            continue;
        // Each byte holds two pixels and a row takes 8 bytes: u = 5, v = 3 is byte 2 + 24 = 26 of
        // the image.
        const uint32_t at
            = arrow_image(i) * kTileBytes + static_cast<uint32_t>(u / 2) + static_cast<uint32_t>(v) * kArrowRowBytes;
        if (at >= kArrowTileBytes)
            return colour;
        // The map x can stand in for u because cells are 16 pixels wide, so both are odd or even
        // together. Value 0 is transparent and shows the ground.
        const uint32_t nibble = nibble_pixel(map_feedback_state.arrow_tiles[at], x);
        return nibble == 0 ? colour : bgr555_scaled(map_feedback_state.arrow_palette[nibble]);
    }
    return colour;
}

// Tells whether port_feedback_ground may change colours at the moment. The conditions mirror the
// ones there, so an effect added to one function needs its condition in the other.
bool port_feedback_ground_changes()
{
    if (map_feedback_state.drop_active != 0 || map_feedback_state.route_count >= 2)
        return true;
    return (port_battle_move_selection_active() != 0 || port_battle_range_preview_active() != 0)
        && port_battle_motion_active() == 0;
}

// Colours one pixel of a cell; u and v are its position inside the cell, 0 to 15. Unlit pixels
// keep 23/31 of each channel, so 255 becomes 189.
uint32_t port_feedback_range_colour(uint32_t colour, uint32_t frame, int32_t u, int32_t v, int lit)
{
    const uint32_t channels[3] = { (colour >> 16) & 0xFFu, (colour >> 8) & 0xFFu, colour & 0xFFu };
    uint32_t out[3] = {};
    if (lit == 0) {
        for (uint32_t i = 0; i < 3; ++i)
            out[i] = channels[i] * 23u / 31u;
    } else {
        // The phase advances every 2 frames and wraps after 64 steps, or 128 frames.
        const uint32_t p = (frame / 2) & 63u;
        const int32_t a = art_shimmer[p];
        const int32_t b = art_shimmer[kShimmerRow + p];
        const int32_t c = art_shimmer[2 * kShimmerRow + p];
        const int32_t d = art_shimmer[3 * kShimmerRow + p];
        // Blends the four shimmer values across the cell, split into two triangles: d belongs to
        // the corner (0, 0), a to (16, 0), c to (0, 16) and b to (16, 16). The weights always add
        // up to 16, hence the shift by 4. At u = 4, v = 2 they are 10 for d, 4 for a and 2 for c;
        // at u = v = 12 they are 8 for b and 4 each for a and c.
        const int32_t s = u + v <= 15 ? (v * c + u * a + (16 - u - v) * d) >> 4
                                      : ((u + v - 16) * b + (16 - v) * a + (16 - u) * c) >> 4;
        // Fixed: the shimmer value indexes a table of 32 colours; a value above 31 that the rows could give takes
        // the last colour instead of reading past the table.
        const uint32_t index = s > 31 ? 31u : static_cast<uint32_t>(s);
        const uint16_t t = art_gMap3dToonTable_u16[index];
        const uint32_t tint[3] = { bgr555_red(t), bgr555_green(t), bgr555_blue(t) };
        for (uint32_t i = 0; i < 3; ++i) {
            // Scales the ground by s / 31 and adds the tint widened from 31 to 255. Channel 200
            // with s = 20 and tint 3 gives (4000 + 765) / 31 = 153. The sum can pass 255, so it is
            // capped before packing.
            const uint32_t value = (channels[i] * static_cast<uint32_t>(s) + tint[i] * 255u) / 31u;
            out[i] = value < 255u ? value : 255u;
        }
    }
    // The result is always opaque; the alpha of the incoming colour is dropped.
    return 0xFF000000u | out[0] << 16 | out[1] << 8 | out[2];
}

// Draws the cursor for this frame. While targeting, it glides from target to target instead of
// jumping; otherwise it sits on the centre of the cursor cell.
void port_feedback_cursor(uint32_t* screen, uint32_t frame)
{
    const BattleState& s = state();
    const int32_t point_x = kCell * s.cursor_x + kHalfCell;
    const int32_t point_y = kCell * s.cursor_y + kHalfCell;
    int32_t x = point_x;
    int32_t y = point_y;
    const int targeting = port_battle_targeting_active();
    const bool campaign_pointer = battle_view_hooks().port_campaign_check_pointer() != 0;
    // A glide continues only if the last call was targeting too and belongs to this frame or the
    // one before. After a longer gap the stored positions are stale, and the cursor snaps to its
    // cell.
    if (targeting != 0 && !campaign_pointer && map_feedback_state.was_targeting != 0
        && (frame == map_feedback_state.last_frame || frame == map_feedback_state.last_frame + 1)) {
        const int32_t elapsed = static_cast<int32_t>(frame - map_feedback_state.changed_at);
        const int32_t m = elapsed < kGlideFrames ? elapsed : kGlideFrames;
        // Moves in a straight line over kGlideFrames: from 8 to 40, three frames in, x is 8 + 32 *
        // 3 / 6 = 24. Once m reaches 6 the cursor rests on the target.
        x = map_feedback_state.source_x
            + (map_feedback_state.target_x - map_feedback_state.source_x) * m / kGlideFrames;
        y = map_feedback_state.source_y
            + (map_feedback_state.target_y - map_feedback_state.source_y) * m / kGlideFrames;
        // A new target starts a new glide from the position shown right now, so a change in the
        // middle of a glide causes no jump.
        if (point_x != map_feedback_state.target_x || point_y != map_feedback_state.target_y) {
            map_feedback_state.source_x = x;
            map_feedback_state.source_y = y;
            map_feedback_state.target_x = point_x;
            map_feedback_state.target_y = point_y;
            map_feedback_state.changed_at = frame;
        }
    } else {
        // Start and end are kept on the current cell, so the first glide of a later targeting
        // phase begins where the cursor stood.
        map_feedback_state.source_x = map_feedback_state.target_x = point_x;
        map_feedback_state.source_y = map_feedback_state.target_y = point_y;
        map_feedback_state.changed_at = frame;
    }
    // Stored before the returns below, so frames that draw no cursor still update the glide. A
    // campaign pointer counts as not targeting and makes the next targeting call snap.
    map_feedback_state.was_targeting = targeting != 0 && !campaign_pointer ? 1 : 0;
    map_feedback_state.last_frame = frame;
    if (campaign_pointer)
        return;
    if (port_menu_delete_active() != 0) {
        // The editor cursor expects the cell's top-left corner, not its centre, so half a cell is
        // taken off.
        if (rules_hooks().PortRetailAi_CaptureViewPending() == 0)
            port_feedback_editor_cursor(screen, frame, x - kHalfCell, y - kHalfCell, 1);
        return;
    }
    draw_cursor_of_player(screen, frame, x, y);
}

// Draws one animation frame around the map pixel (x, y). Markers pass through here as well, so
// both disappear while a battle motion runs.
void feedback_cursor_at(uint32_t* screen, uint32_t frame, uint32_t kind, int32_t x, int32_t y)
{
    uint32_t cell = 0;
    if (port_battle_motion_active() != 0 || !animation_cell(kind, frame, &cell))
        return;
    const uint32_t cycling = bgr555_scaled(cycling_colour(frame));
    for_each_sprite(cell, [&](const SpriteEntry& entry) {
        const uint32_t start = entry.tile * kTileBytes;
        for (int32_t row = 0; row < entry.height; ++row)
            for (int32_t col = 0; col < entry.width; ++col) {
                // Flips are applied on the reading side; the position on the map stays that of the
                // unflipped col and row.
                const int32_t source_col = entry.flip_x ? entry.width - 1 - col : col;
                const int32_t source_row = entry.flip_y ? entry.height - 1 - row : row;
                const uint32_t value = cursor_pixel(start, entry.width, source_col, source_row);
                if (value == 0)
                    continue;
                const uint32_t pixel
                    = value == kCyclingEntry ? cycling : bgr555_scaled(map_feedback_state.cursor_palette[value]);
                int32_t sx = 0;
                int32_t sy = 0;
                // Every pixel is projected separately, so the image follows the camera's
                // perspective, and it must be clipped separately before the write to the screen.
                port_map_camera_point(
                    static_cast<float>(x + entry.x + col), static_cast<float>(y + entry.y + row), &sx, &sy);
                if (sx >= 0 && sx < kLowerWidth && sy >= 0 && sy < kLowerHeight)
                    screen[sy * kLowerWidth + sx] = pixel;
            }
    });
}

// x and y are the top-left corner of the cell in map pixels. With remove set the kinds are 8 to
// 11, without it 0 to 3.
void port_feedback_editor_cursor(uint32_t* screen, uint32_t frame, int32_t x, int32_t y, int32_t remove)
{
    int32_t sx = 0;
    int32_t sy = 0;
    // Corner zone where the centre falls on screen, as for the factory cursor: its edges (224, 160) are the screen's.
    port_map_camera_point(static_cast<float>(x + kHalfCell), static_cast<float>(y + kHalfCell), &sx, &sy);
    const uint32_t kind = Screen_AddCornerIndex(sx, sy) + (remove != 0 ? kKindDelete : 0);
    uint32_t cell = 0;
    if (kind > kKindLastGround || !animation_cell(kind, frame, &cell))
        return;
    // Works on a copy because the drawing call takes a whole palette: the cycling colour is put in
    // here without altering the shared cursor palette.
    uint16_t colours[kFeedbackPaletteColours];
    std::memcpy(colours, map_feedback_state.cursor_palette, sizeof colours);
    colours[kCyclingEntry] = cycling_colour(frame);
    for_each_sprite(cell, [&](const SpriteEntry& entry) {
        const uint32_t start = entry.tile * kTileBytes;
        // The complete image must lie within the cursor images, as the call below receives a bare
        // pointer. A 16 x 16 image needs 128 bytes. The return leaves out this sprite only; the
        // others are still drawn.
        if (start + static_cast<uint32_t>(entry.width * entry.height / 2) > kCursorTileBytes)
            return;
        const uint32_t flags = (entry.flip_x ? 0x1000u : 0u) | (entry.flip_y ? 0x2000u : 0u);
        port_map_camera_effect_cell(screen, x + kHalfCell + entry.x, y + kHalfCell + entry.y, entry.width, entry.height,
            flags, map_feedback_state.cursor_tiles + start, colours);
    });
}

void port_feedback_marker(uint32_t* screen, int32_t x, int32_t y, uint32_t type)
{
    port_feedback_marker_frame(screen, rules_hooks().MainLoop_GetFrameCount(), x, y, type);
}

// Translates a marker type into an animation kind and an offset from (x, y). Types not named below
// are used directly as the kind, with no offset.
void port_feedback_marker_frame(uint32_t* screen, uint32_t frame, int32_t x, int32_t y, uint32_t type)
{
    uint32_t kind = type;
    int32_t dx = 0;
    int32_t dy = 0;
    if (type == 7) {
        kind = 18;
        dx = dy = 8;
    } else if (type == 12 || type == 13) {
        // The order is reversed here: type 12 takes kind 20 and type 13 takes kind 19.
        kind = type == 12 ? 20 : 19;
        dx = 8;
        dy = 16;
    } else if (type >= 14 && type <= 17) {
        // Types 14 to 17 become kinds 21 to 24, drawn at the given point; types 18 and 19 follow
        // as 25 and 26, moved by half a cell both ways.
        kind = type + 7;
    } else if (type == 18 || type == 19) {
        kind = type + 7;
        dx = dy = 8;
    }
    feedback_cursor_at(screen, frame, kind, x + dx, y + dy);
}

// Numbers the screen zones clockwise: 0 for the main area, 1 for the rightmost 32 columns, 2 for
// the bottom right corner, 3 for the bottom 32 rows. Callers add the result to a base kind, so it
// has to stay within 0 to 3.
uint32_t Screen_AddCornerIndex(int32_t x, int32_t y)
{
    if (x >= 224)
        return y >= 160 ? 2 : 1;
    return y >= 160 ? 3 : 0;
}

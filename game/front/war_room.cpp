// The War Room screen, its CO picker and its save prompt.
#include "game/front/war_room.h"

#include "game/front/front_assets.h"
#include "game/front/front_hooks.h"
#include "game/front/front_launch.h"
#include "game/front/front_skin.h"
#include "game/front/front_state.h"
#include "game/front/main_menu.h"
#include "game/front/versus.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/map_load.h"
#include "game/saves/game_flag_ranges.h"
#include "game/saves/save_records.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/keypad.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_ui.h"

#include <cstdio>
#include <cstring>

// Runs the War Room map screen and a CO picker, both working on the shared war_screen state.
// war_open loads the art and builds the map lists; after that war_keys and war_click move the
// list, table and cursor, and war_draw paints either screen from them. Confirming an open map
// leaves a launch code in front_state, which the same input call takes out and returns. The picker
// has its own open, input, click and draw calls: it collects one or two COs in a draft and hands
// them to the battle setup through the front hooks.
WarRoomState war_screen;

namespace {

// The War Room's maps and tables (the battle driver's numbering).
// The main menu's War Room page (its Continue follows the suspended War Room battle).
constexpr uint32_t kWarMenuPage = 2;
// First and last map are inclusive, 44 maps in all. war_build_lists filters on this range and
// war_best subtracts the first map to index the score tables, so moving either end also moves the
// saved-score layout.
constexpr uint32_t kWarRoomFirstMap = 139;
constexpr uint32_t kWarRoomLastMap = 182;
constexpr uint32_t kWarRoomFreshLastOpen = 168;
constexpr uint16_t kWarRoomCategory = 7;
constexpr uint32_t kWarRoomTables = 4;
constexpr uint32_t kWarRoomLinkedList = 3;
constexpr uint32_t kWarRoomEntries = 3;
// Byte offset of the score tables inside gPlayRecords.
constexpr uint32_t kWarRoomScoreAt = 1308;
// The best scores: per table 44 maps of three u32 entries (the CO in bits 0-4, the partner in 5-9, the days in
// 10-19, the score in 20-29).
constexpr uint32_t kWarRoomEntryBytes = 4;
constexpr uint32_t kWarRoomMapBytes = kWarRoomEntries * kWarRoomEntryBytes;
// 44 maps of 12 bytes give 528 bytes a table; the four tables lie one after another.
constexpr uint32_t kWarRoomTableBytes = (kWarRoomLastMap - kWarRoomFirstMap + 1) * kWarRoomMapBytes;
constexpr uint32_t kWarScoreCoMask = 31;
constexpr uint32_t kWarScorePartnerShift = 5;
constexpr uint32_t kWarScoreDaysShift = 10;
constexpr uint32_t kWarScoreShift = 20;
constexpr uint32_t kWarScoreFieldMask = 1023;
// The ranks' icons: S, A, B and the rest.
constexpr uint32_t kWarRankIconS = 0;
constexpr uint32_t kWarRankIconA = 1;
constexpr uint32_t kWarRankIconB = 2;
constexpr uint32_t kWarRankIconC = 3;
// The frame map: 32 entries a row.
constexpr uint32_t kWarFrameMapColumns = 32;
// Art.
constexpr const char* kWarRankFile = "icon/res_icon1_cg_E";
constexpr const char* kWarSelectFile = "pelmar/res_mapselect";
constexpr const char* kWarSelectLabelFile = "pelmar/res_mapselect_lang_E";
constexpr uint64_t kWarBgMapAt = 504;
constexpr uint64_t kWarBarPaletteAt = 472;
constexpr uint64_t kWarBarsAt = 1904;
constexpr uint64_t kWarBarBytes = 1024; // 128 x 16 at 4 bits
// The rank icons: S, A, B, C, each 16 x 16 at 4 bits, from byte 128 x k, in the interface palette.
constexpr uint64_t kWarRankIconBytes = 128;
// These limits are compared with a strict "greater than": 280 earns S, 279 still earns A, 250 is
// the lowest A and 200 the lowest B.
constexpr uint32_t kWarRankS = 279;
constexpr uint32_t kWarRankA = 249;
constexpr uint32_t kWarRankB = 199;
// Pictures of the shared art.
constexpr uint32_t kWarTileBytes = 32;
constexpr uint32_t kWarIconBytes = 512; // a 32 x 32 icon at 4 bits
constexpr uint32_t kWarBackAt = 512;
constexpr uint32_t kWarFrameTiles = 54;
// Selector icons.
constexpr uint32_t kWarIconHeadings[2] = { 200, 201 };
constexpr uint32_t kWarIconPlace = 188;
constexpr uint32_t kWarIconDigit = 108;
constexpr uint32_t kWarIconPlayers = 203;
// Texts and colours.
constexpr uint32_t kWarPickerHeading = 0x7d000004;
constexpr uint32_t kWarSavePrompt = 0xc00002ae;
constexpr uint32_t kWarInk = 0xff162221u;
constexpr uint32_t kWarPromptInk = 0xff101010u;
constexpr const char* kWarLockedName = "? ? ? ? ? ?";
// The CO picker.
constexpr uint32_t kWarDefaultCo = 20;
constexpr uint32_t kWarLastCo = 27;
constexpr uint32_t kWarGridColumns = 4;
constexpr uint32_t kWarSkillContext = 5;

// The CO of grid cell `index` from the prepared CO order table (28 cells of 7 rows by 4 columns); 0 outside it.
uint32_t war_grid_co(uint32_t index)
{
    // The table's size is checked at compile time, so the index test below is the one bound needed
    // at run time. CO 0 stands for "no CO" and is refused by war_pick_selectable and war_face.
    static_assert(sizeof(art_data_0215abe4_u8) >= kWarGridCells, "the CO order table holds the whole grid");
    return index < kWarGridCells ? art_data_0215abe4_u8[index] : 0;
}

const char* war_text(uint32_t id)
{
    // A missing text becomes an empty string, so callers can pass the result straight to the
    // drawing calls.
    const char* text = Text_Get(id);
    return text != nullptr ? text : "";
}

void war_put(uint32_t* buffer, int32_t x, int32_t y, uint32_t pixel)
{
    // Pixels off the screen are dropped here, which lets faces and frame tiles be placed partly
    // outside it without writing past the buffer.
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight)
        buffer[y * kScreenWidth + x] = pixel;
}

void war_back_button(uint32_t* buffer)
{
    sprite(buffer, 224, 160, 32, 32, front_art.common_controls + kWarBackAt, art_data_02138c68_u8);
}

const MapCatalogRow* war_row(const VersusCatalogEntry* entry)
{
    return entry != nullptr ? MapHeader_Get(entry->map_id) : nullptr;
}

const VersusCatalogEntry* war_selected()
{
    // The remainder is taken after the count is known to be non-zero, so an empty list yields null
    // instead of a division by zero. Callers have to handle that null.
    const uint32_t list = war_screen.list % kWarLists;
    return war_screen.counts[list] != 0 ? war_screen.maps[list][war_screen.positions[list] % war_screen.counts[list]]
                                        : nullptr;
}

// The screen's art, loaded once per run.
int war_load_art()
{
    // The flag is set as the last step below, so a load that fails halfway is tried again in full
    // on the next call.
    if (war_screen.ready != 0)
        return 0;
    // A zero tile_bytes means that the shared map skin has not been loaded yet; the frame tiles
    // and side icons drawn later come from it.
    if (front_skin.map_wall.tile_bytes == 0 && map_skin_load() != 0)
        return -1;
    if (load_raw(kWarRankFile, war_screen.rank_icons, kWarRankIconFile) != 0)
        return -1;
    FrontFile select;
    FrontFile labels;
    // Both sizes are tested against the offsets used below before anything is decoded, so a
    // truncated file fails the load instead of being read past its end.
    if (!select.read(kWarSelectFile) || select.size <= kWarBgMapAt || !labels.read(kWarSelectLabelFile)
        || labels.size <= kWarBarsAt)
        return -1;
    if (!select.decode(kWarBgMapAt, war_screen.bg_map, kWarFrameMapBytes)
        || !labels.decode(kWarBarsAt, war_screen.bars, kWarBarImagesBytes))
        return -1;
    // The bars' pictures come from the label file, but their palette comes from the map-select
    // file, at an offset below the frame map's.
    std::memcpy(war_screen.bar_pal, select.data + kWarBarPaletteAt, kFrontPaletteBytes);
    war_screen.ready = 1;
    return 0;
}

// The lists from the Versus catalogue; false when one would be empty or overfull.
bool war_build_lists()
{
    // Counts and cursors start from zero on each build, so opening the screen again puts the
    // cursor of each list back on its first map.
    std::memset(war_screen.counts, 0, sizeof(war_screen.counts));
    std::memset(war_screen.positions, 0, sizeof(war_screen.positions));
    if (port_versus_catalog_load() == 0)
        return false;
    for (const VersusCatalogEntry& entry : map_tables.port_versus_catalog) {
        const MapCatalogRow* row = MapHeader_Get(entry.map_id);
        if (row == nullptr || row->category != kWarRoomCategory || entry.map_id < kWarRoomFirstMap
            || entry.map_id > kWarRoomLastMap || entry.player_count < kVersusFewestPlayers
            || entry.player_count > kSetupPlayers)
            continue;
        // A map with a linked map goes to list 3 whatever its player count. The others are filed
        // by player count, with the smallest allowed count in list 0.
        const uint32_t list = row->linked_map_id != 0 ? kWarRoomLinkedList : entry.player_count - kVersusFewestPlayers;
        if (war_screen.counts[list] == kWarListCapacity)
            return false;
        // The lists keep pointers into the Versus catalogue, not copies, so the catalogue must not
        // be rebuilt or moved while they are in use.
        war_screen.maps[list][war_screen.counts[list]++] = &entry;
    }
    // One empty list fails the whole build, because the screen lets the player turn to each list
    // and expects a map there.
    for (uint32_t count : war_screen.counts)
        if (count == 0)
            return false;
    return true;
}

void war_to_main_menu()
{
    front_state.screen = FRONT_MAIN_MENU;
    build_page(kWarMenuPage);
}

void war_step_list(int direction)
{
    // The list count is added first so that -1, which becomes a huge unsigned number, wraps back
    // to a small one: from list 0 a step of -1 gives the last list.
    war_screen.list = (war_screen.list + kWarLists + static_cast<uint32_t>(direction)) % kWarLists;
}

void war_step_table(int direction)
{
    // Same wrap as for the lists: from table 0, 0 + 4 - 1 = 3, and from table 3 a step of +1 gives
    // 4 % 4 = 0.
    war_screen.table = (war_screen.table + kWarRoomTables + static_cast<uint32_t>(direction)) % kWarRoomTables;
}

// Up (-1) and Down (+1) inside the current page of 7 rows, wrapping inside the page.
void war_step_row(int direction)
{
    const uint32_t count = war_screen.counts[war_screen.list];
    if (count == 0)
        return;
    uint32_t& position = war_screen.positions[war_screen.list];
    // The last page may be short, so the wrap uses the rows really present. With 10 maps and the
    // cursor at 9, start is 7 and rows is 3: Down gives 7 + (2 + 1) % 3 = 7.
    const uint32_t start = kWarPageRows * (position / kWarPageRows);
    const uint32_t rows = count - start < kWarPageRows ? count - start : kWarPageRows;
    // Going up is done as rows - 1 steps down, which keeps the unsigned sum from going below zero.
    // From 7 in a page of three rows, 7 + (0 + 2) % 3 = 9.
    const uint32_t step = direction < 0 ? rows - 1 : 1;
    position = start + (position - start + step) % rows;
}

int32_t war_take_launch()
{
    // Reading the launch also clears it, so one confirmation is reported to the caller once and
    // not again on the next frame.
    const int32_t launch = front_state.launch_pending;
    front_state.launch_pending = LAUNCH_NONE;
    return launch;
}

// The frame map of the lower screen (32 x 24 entries: tile number in bits 0-9, flips in bits 10 and 11).
void war_frame_map(uint32_t* buffer)
{
    for (uint32_t cell = 0; cell < kWarFrameMapBytes / 2; ++cell) {
        const uint32_t entry = byte_cursor::load_u16le(war_screen.bg_map + 2 * cell);
        const uint32_t tile = entry & kMapEntryTileMask;
        // Tile numbers past the frame's 54 tiles are skipped, which leaves the background showing
        // and keeps the read inside the tile data.
        if (tile >= kWarFrameTiles)
            continue;
        const bool flip_x = (entry & kMapEntryFlipX) != 0;
        const bool flip_y = (entry & kMapEntryFlipY) != 0;
        const auto left = static_cast<int32_t>(cell % kWarFrameMapColumns * kCellSide);
        const auto top = static_cast<int32_t>(cell / kWarFrameMapColumns * kCellSide);
        for (uint32_t row = 0; row < kCellSide; ++row)
            for (uint32_t column = 0; column < kCellSide; ++column) {
                // Flips are applied to the source pixel, not the target: with flip_x, column 0
                // reads source column 7 of an 8-pixel cell. Two pixels share a byte, hence sx / 2,
                // and nibble_pixel picks the half.
                const uint32_t sx = flip_x ? kCellSide - 1 - column : column;
                const uint32_t sy = flip_y ? kCellSide - 1 - row : row;
                const uint8_t byte = front_skin.map_frame_tiles[tile * kWarTileBytes + sy * kCell4RowBytes + sx / 2];
                const uint32_t value = nibble_pixel(byte, sx);
                // Colour 0 is transparent, so the background drawn before the frame stays visible
                // there.
                if (value != 0)
                    war_put(buffer, left + static_cast<int32_t>(column), top + static_cast<int32_t>(row),
                        colour(front_art.ui_palette, value));
            }
    }
}

// `value` in selector digits, its last digit ending at x.
void war_digits_right(uint32_t* buffer, int32_t right, int32_t y, uint32_t value)
{
    // Zero still counts as one digit. Digits are 8 pixels wide, so 123 ending at 80 starts at 80 -
    // 24 = 56.
    uint32_t digits = 1;
    for (uint32_t rest = value / 10; rest != 0; rest /= 10)
        ++digits;
    selector_number(buffer, right - 8 * static_cast<int32_t>(digits), y, value, kWarIconDigit);
}

uint32_t war_best(uint32_t map, uint32_t entry)
{
    // Map 0, used when nothing is selected, falls outside the range and gives an all-zero entry,
    // which the drawing treats as "no record".
    if (map < kWarRoomFirstMap || map > kWarRoomLastMap)
        return 0;
    // The table shown on screen picks the block. Table 1, map 140, entry 2 is at 1308 + 528 + 12 +
    // 8 = byte 1856. The records are read afresh on each call, so a new score shows without
    // rebuilding the lists.
    return byte_cursor::load_u32le(save_records_state.gPlayRecords + kWarRoomScoreAt
        + kWarRoomTableBytes * (war_screen.table % kWarRoomTables) + kWarRoomMapBytes * (map - kWarRoomFirstMap)
        + kWarRoomEntryBytes * entry);
}

// Paints back to front: background, frame, bars, scores, map list, side icons and last the notice,
// which has to cover the rest. A failed background stops the drawing with -1.
int war_draw_lower(uint32_t* buffer)
{
    if (map_background(buffer, 0) != 0)
        return -1;
    war_frame_map(buffer);
    const bool linked = war_screen.list == kWarRoomLinkedList;
    // Three bars are laid side by side at x = -64, 64 and 192. The middle one is the current
    // choice and its neighbours on both sides show what a step left or right would bring.
    for (int32_t segment = -1; segment <= 1; ++segment) {
        const int32_t x = 64 + 128 * segment;
        const uint32_t list = (war_screen.list + kWarLists + static_cast<uint32_t>(segment)) % kWarLists;
        const uint32_t table = (war_screen.table + kWarRoomTables + static_cast<uint32_t>(segment)) % kWarRoomTables;
        sprite(buffer, x, 8, 128, 16, war_screen.bars + list * kWarBarBytes, war_screen.bar_pal);
        // The bar pictures are 0-3 for the lists, 4-7 for the tables and 8-11 for the tables while
        // the linked list is shown. Table 2 of the linked list therefore uses picture 10.
        sprite(buffer, x, 40, 128, 16, war_screen.bars + ((linked ? 8 : 4) + table) * kWarBarBytes, war_screen.bar_pal);
    }
    sprite(buffer, 32, 0, 32, 32, front_art.tp_icons + 3 * kWarIconBytes, art_data_02138c68_u8);
    sprite(buffer, 192, 0, 32, 32, front_art.tp_icons + 4 * kWarIconBytes, art_data_02138c68_u8);
    sprite(buffer, 32, 32, 32, 32, front_skin.map_tp3 + 5 * kWarIconBytes, art_data_02138c68_u8);
    sprite(buffer, 192, 32, 32, 32, front_skin.map_tp3 + 6 * kWarIconBytes, art_data_02138c68_u8);
    selector_icon(buffer, 64, 72, kWarIconHeadings[0]);
    selector_icon(buffer, 96, 72, kWarIconHeadings[1]);

    const VersusCatalogEntry* selected = war_selected();
    const uint32_t selected_map = selected != nullptr ? selected->map_id : 0;
    for (uint32_t k = 0; k < kWarRoomEntries; ++k) {
        const int32_t y = 80 + 32 * static_cast<int32_t>(k);
        selector_icon(buffer, 8, y, kWarIconPlace + k);
        const uint32_t entry = war_best(selected_map, k);
        // An entry of 0x11803001 splits into CO 1, no partner, 12 days and a score of 280.
        const uint32_t days = (entry >> kWarScoreDaysShift) & kWarScoreFieldMask;
        // Zero days marks an unused entry, so no numbers are drawn for it. The faces below need no
        // such test, since war_face draws nothing for CO 0.
        if (days != 0) {
            war_digits_right(buffer, 80, y + 8, days);
            war_digits_right(buffer, 112, y + 8, (entry >> kWarScoreShift) & kWarScoreFieldMask);
        }
        war_face(buffer, 8, y + 16, entry & kWarScoreCoMask, 0);
        war_face(buffer, 40, y + 16, (entry >> kWarScorePartnerShift) & kWarScoreCoMask, 0);
    }

    const uint32_t count = war_screen.counts[war_screen.list];
    const uint32_t position = war_screen.positions[war_screen.list];
    const uint32_t start = kWarPageRows * (position / kWarPageRows);
    // The second condition ends the loop early on a short last page.
    for (uint32_t r = 0; r < kWarPageRows && start + r < count; ++r) {
        const VersusCatalogEntry* entry = war_screen.maps[war_screen.list][start + r];
        const int32_t y = 72 + 16 * static_cast<int32_t>(r);
        const bool open = war_map_open(entry->map_id) != 0;
        selector_map_name(buffer, 136, y, 72, open ? war_text(entry->name_text_id) : kWarLockedName,
            versus_map_flag(entry->map_id) != 0 ? 0 : 1);
        // The rank icon follows the first entry of the score table now chosen, so turning to
        // another table can change or remove the icons beside the same maps.
        const uint32_t best = war_best(entry->map_id, 0);
        if (((best >> kWarScoreDaysShift) & kWarScoreFieldMask) != 0) {
            const uint32_t score = (best >> kWarScoreShift) & kWarScoreFieldMask;
            const uint32_t rank = score > kWarRankS ? kWarRankIconS
                : score > kWarRankA                 ? kWarRankIconA
                : score > kWarRankB                 ? kWarRankIconB
                                                    : kWarRankIconC;
            sprite(buffer, 208, y, 16, 16, war_screen.rank_icons + rank * kWarRankIconBytes, front_art.ui_palette);
        }
    }
    if (count != 0) {
        // The cursor corners use the row inside the page, while the page number counts from 1.
        // Position 9 is row 2 of page 2, with its corners at y 100 and 116.
        const int32_t r = static_cast<int32_t>(position % kWarPageRows);
        selector_corners(buffer, 132, 196, 68 + 16 * r, 84 + 16 * r);
        selector_number(buffer, 200, 64, position / kWarPageRows + 1, kSelectorIconPageDigit);
        selector_icon(buffer, 208, 64, kSelectorIconPageSeparator);
        // Rounded up, so a partly filled page counts: 15 maps make (15 + 6) / 7 = 3 pages.
        selector_number(buffer, 216, 64, (count + kWarPageRows - 1) / kWarPageRows, kSelectorIconPageDigit);
    }
    sprite(buffer, 224, 96, 32, 32, front_skin.map_tp3 + 1 * kWarIconBytes, art_data_02138c68_u8);
    sprite(buffer, 224, 128, 32, 32, front_skin.map_tp3 + 2 * kWarIconBytes, art_data_02138c68_u8);
    war_back_button(buffer);
    if (war_screen.notice != 0) {
        selector_window(buffer, 24, 64, 26, 7);
        clipped_name(buffer, 32, 76, 192, "Linked battle unavailable.", kWarInk);
        clipped_name(buffer, 32, 100, 192, "Press A or B to return.", kWarInk);
    }
    return 0;
}

int war_draw_upper(uint32_t* buffer)
{
    const VersusCatalogEntry* entry = war_selected();
    // A locked map is passed to the preview as not open, and the CO faces further down are left
    // out for it as well.
    const bool open = entry != nullptr && war_map_open(entry->map_id) != 0;
    if (map_selector_preview(buffer, entry, open ? 1 : 0) != 0)
        return -1;
    const uint32_t players = entry != nullptr ? entry->player_count : kVersusFewestPlayers;
    uint64_t offset = 0;
    // The check covers both pieces of the icon: 256 bytes for the 32 x 16 part, then the 16 x 8
    // part right behind it.
    if (selector_icon_offset(kWarIconPlayers, &offset) && offset + 384 <= sizeof(front_skin.map_icon_bank)) {
        // The icon rises with the player count, 16 pixels a player: y is 160 for two players and
        // 128 for four, in step with the stack of faces below.
        const int32_t y = 16 * (12 - static_cast<int32_t>(players));
        const auto* icon_palette = reinterpret_cast<const uint8_t*>(art_data_02139288_u32);
        sprite(buffer, 208, y, 32, 16, front_skin.map_icon_bank + offset, icon_palette);
        sprite(buffer, 240, y, 16, 8, front_skin.map_icon_bank + offset + 256, icon_palette);
    }
    const MapCatalogRow* row = war_row(entry);
    if (!open || row == nullptr || players < kVersusFewestPlayers)
        return 0;
    // Armies are stacked upwards from y 176, 16 pixels each. The second CO of an army goes to the
    // left of the first, and a CO number of 0 leaves its place blank. The test against
    // kSetupPlayers bounds the index into the map's CO table.
    for (uint32_t army = kVersusFewestPlayers; army <= players && army <= kSetupPlayers; ++army) {
        const int32_t y = 176 - 16 * static_cast<int32_t>(army - kVersusFewestPlayers);
        war_face(buffer, 208, y, row->cos[army][0], 1);
        war_face(buffer, 176, y, row->cos[army][1], 1);
    }
    return 0;
}

// The battle's War Room table byte and kind (front 0's).
const BattleState* war_battle()
{
    return port_current_battle();
}

bool war_picker_skills_on()
{
    const BattleState* state = war_battle();
    // Bit 0 of the option byte turns the skills on. Without a current battle they count as off.
    return state != nullptr && (state->rules.war_room_option & 1u) != 0;
}

bool war_picker_survival()
{
    const BattleState* state = war_battle();
    return state != nullptr && state->rules.game_kind == GAME_SURVIVAL;
}

void war_picker_close()
{
    // The draft and the cursor stay as they are; port_front_war_picker_open sets them again before
    // the next use.
    war_screen.picker = 0;
    war_screen.skills = 0;
}

int war_picker_back()
{
    FrontHooks& hooks = front_hooks();
    // Results match the picker's input calls: -1 when the picker is cancelled, 1 when the COs are
    // settled, 0 while it stays open. On the first row there is nothing to go back to, so B
    // cancels.
    if (war_screen.pick_row == 0) {
        war_picker_close();
        return -1;
    }
    // In survival, B on the partner row means playing alone, so the first CO is submitted with
    // partner 0. If the setup refuses, the code falls through and returns to the first row.
    if (war_picker_survival() && hooks.port_war_choose_cos(war_screen.draft[0], 0) != 0) {
        war_picker_close();
        return 1;
    }
    // The row must change before the seek: on the partner row the first CO is not selectable, so
    // the cursor could not land on it.
    war_screen.pick_row = 0;
    war_pick_seek(war_screen.draft[0]);
    return 0;
}

void war_picker_open_skills(uint32_t co)
{
    // The skill page opens only if the hook accepts this CO; otherwise the picker keeps the input.
    war_screen.skills = front_hooks().force_rank_open_for(co, kWarSkillContext) != 0 ? 1 : 0;
}

// A cursor step that skips unselectable cells (at most 28 tries; the cursor stays when nothing fits).
void war_pick_step(int step)
{
    uint32_t index = war_screen.pick;
    for (uint32_t tries = 0; tries < kWarGridCells; ++tries) {
        // The grid wraps as one run of 28 cells. Up from cell 1 gives 1 + 28 - 4 = 25, the bottom
        // row of the same column, while Left from cell 4 goes to cell 3, the end of the row above.
        index = (index + kWarGridCells + static_cast<uint32_t>(step)) % kWarGridCells;
        if (war_pick_selectable(index) != 0) {
            war_screen.pick = index;
            return;
        }
    }
}

} // namespace

int war_map_open(uint32_t map)
{
    // With no ownership flag set at all, maps up to 168 are open. As soon as one flag in the range
    // is set, that default no longer applies and each map follows its own flag.
    if (GameFlagRange_AnySet(kFlagsMapOwned) == 0)
        return map <= kWarRoomFreshLastOpen ? 1 : 0;
    return GameFlagRange_IsSet(kFlagsMapOwned, map);
}

int war_open()
{
    // Both steps come before the front state is touched, so on failure the previous screen stays
    // current.
    if (war_load_art() != 0 || !war_build_lists())
        return -1;
    war_screen.table = 0;
    war_screen.list = 0;
    war_screen.notice = 0;
    front_skin.map_origin = front_state.frame;
    front_state.screen = FRONT_WAR_ROOM;
    return 0;
}

void war_page(int direction)
{
    const uint32_t count = war_screen.counts[war_screen.list];
    if (count == 0)
        return;
    uint32_t& position = war_screen.positions[war_screen.list];
    const uint32_t pages = (count + kWarPageRows - 1) / kWarPageRows;
    // The page count is added before the remainder so that a step of -1 from page 0 reaches the
    // last page.
    const uint32_t new_page = (static_cast<uint32_t>(direction) + pages + position / kWarPageRows) % pages;
    const uint32_t target = position % kWarPageRows + kWarPageRows * new_page;
    // The row is kept across pages, but a short last page may lack it. With 10 maps, position 5
    // paged forward aims at 12 and is pulled back to 9, the last map.
    position = target >= count ? count - 1 : target;
}

void war_confirm()
{
    const VersusCatalogEntry* entry = war_selected();
    // Locked maps ignore the confirmation without a message.
    if (entry == nullptr || war_map_open(entry->map_id) == 0)
        return;
    const MapCatalogRow* row = war_row(entry);
    // A linked map needs its second map as well. If the hook finds none, the notice is raised and
    // no launch is set.
    if (row != nullptr && row->linked_map_id != 0 && front_hooks().port_war_second_map(entry->map_id) == 0) {
        war_screen.notice = 1;
        return;
    }
    // The launch is only recorded here; war_take_launch hands it to the caller at the end of the
    // same key or tap handling.
    front_state.launch_pending = LAUNCH_WAR_ROOM;
}

int32_t war_keys()
{
    if (gKeypad == nullptr)
        return LAUNCH_NONE;
    const uint16_t fresh = gKeypad->pressed;
    const uint16_t repeat = gKeypad->repeat;
    // While the notice is up it swallows the input: A or B closes it and the other keys do
    // nothing.
    if (war_screen.notice != 0) {
        if ((fresh & (kKeyA | kKeyB)) != 0)
            war_screen.notice = 0;
        return war_take_launch();
    }
    if ((fresh & kKeyB) != 0) {
        war_to_main_menu();
        return war_take_launch();
    }
    // L and R held together match neither test, so the list stays put and the other keys are still
    // handled. A single shoulder key ends the call, so a confirmation cannot hit a list that
    // changed in the same frame.
    const uint16_t shoulders = repeat & (kKeyL | kKeyR);
    if (shoulders == kKeyL || shoulders == kKeyR) {
        war_step_list(shoulders == kKeyL ? -1 : 1);
        return war_take_launch();
    }
    if ((repeat & kKeyLeft) != 0)
        war_step_table(-1);
    if ((repeat & kKeyRight) != 0)
        war_step_table(1);
    if ((repeat & kKeyUp) != 0)
        war_step_row(-1);
    if ((repeat & kKeyDown) != 0)
        war_step_row(1);
    if ((fresh & kKeyX) != 0)
        war_page(1);
    if ((fresh & kKeyY) != 0)
        war_page(-1);
    // Confirming comes after the moves, so A pressed together with a direction applies to the map
    // the cursor has just reached.
    if ((fresh & kKeyA) != 0)
        war_confirm();
    return war_take_launch();
}

int32_t war_click(int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight)
        return war_take_launch();
    // A tap anywhere on the screen closes the notice and does nothing else, so it cannot also hit
    // a button underneath.
    if (war_screen.notice != 0) {
        war_screen.notice = 0;
    } else if (x >= 224 && y >= 160) {
        war_to_main_menu();
    } else if (x >= 224 && y >= 96 && y <= 127) {
        war_page(-1);
    } else if (x >= 224 && y >= 128 && y <= 159) {
        war_page(1);
    } else if (((x >= 32 && x <= 63) || (x >= 192 && x <= 223)) && y <= 63) {
        const int direction = x <= 63 ? -1 : 1;
        if (y <= 31)
            war_step_list(direction);
        else
            war_step_table(direction);
    } else if (x >= 132 && x <= 223 && y >= 70 && y <= 181) {
        // The area from y 70 to 181 is 112 pixels, exactly seven rows of 16; y = 100 gives row 1.
        // The count test below rejects taps on the empty rows of a short page.
        const uint32_t row = static_cast<uint32_t>(y - 70) / 16;
        uint32_t& position = war_screen.positions[war_screen.list];
        const uint32_t index = kWarPageRows * (position / kWarPageRows) + row;
        if (row < kWarPageRows && index < war_screen.counts[war_screen.list]) {
            // The first tap moves the cursor to a map and a second tap on the same map confirms
            // it.
            if (index == position)
                war_confirm();
            else
                position = index;
        }
    }
    return war_take_launch();
}

int war_draw(uint32_t* pixels, int upper)
{
    if (pixels == nullptr)
        return -1;
    return upper != 0 ? war_draw_upper(pixels) : war_draw_lower(pixels);
}

void war_face(uint32_t* buffer, int32_t x, int32_t y, uint32_t co, int mirrored)
{
    // CO numbers outside 1-27 draw nothing, which the score list, the map's armies and the
    // picker's draft rely on for empty places.
    if (co < 1 || co > kWarLastCo)
        return;
    const uint8_t* face = front_hooks().port_co_small_face(co);
    if (face == nullptr)
        return;
    const uint8_t* face_palette = port_co_palettes + kFrontPaletteBytes * co;
    for (uint32_t row = 0; row < 16; ++row)
        for (uint32_t column = 0; column < 48; ++column) {
            // A face is 48 x 16, stored as a 32 x 16 piece followed by a 16 x 16 piece. The first
            // takes 256 bytes at 4 bits a pixel, so columns from 32 on are read from byte 256.
            const uint32_t value
                = column < 32 ? tiled_pixel4(face, 32, column, row) : tiled_pixel4(face + 256, 16, column - 32, row);
            if (value == 0)
                continue;
            // Mirroring turns the full 48 pixels round, not each piece: column 0 lands at 47 and
            // column 47 at 0.
            const int32_t dx = mirrored != 0 ? 47 - static_cast<int32_t>(column) : static_cast<int32_t>(column);
            war_put(buffer, x + dx, y + static_cast<int32_t>(row), colour(face_palette, value));
        }
}

uint32_t port_front_war_map()
{
    const VersusCatalogEntry* entry = war_selected();
    return entry != nullptr ? entry->map_id : 0;
}

uint32_t port_front_war_list()
{
    return war_screen.list;
}

uint32_t port_front_war_table()
{
    return war_screen.table;
}

uint32_t port_front_war_count()
{
    return war_screen.counts[war_screen.list % kWarLists];
}

uint32_t port_front_war_position()
{
    return war_screen.positions[war_screen.list % kWarLists];
}

void port_front_war_return()
{
    // Lists already built are reused, which keeps the list, table and cursor the player left.
    // war_open would put them back to the start, so it runs only when the first list is empty, and
    // the main menu is the way out if it fails.
    if (war_screen.counts[0] != 0 || war_open() == 0) {
        war_screen.notice = 0;
        front_state.screen = FRONT_WAR_ROOM;
        front_state.block_confirm = 1;
        front_hooks().port_input_init();
        return;
    }
    war_to_main_menu();
}

void port_front_war_save_choice(uint32_t* buffer, int choice)
{
    if (buffer == nullptr)
        return;
    front_hooks().port_ui_text(buffer, 64, 168, war_text(kWarSavePrompt), kWarPromptInk);
    // The cursor runs through a 46-frame cycle: 12 frames of the first picture, 6 of the middle
    // one, 22 of the last and 6 of the middle one again, so it moves out and back without a jump.
    const uint32_t phase = front_hooks().MainLoop_GetFrameCount() % 46;
    const uint32_t at = phase < 12 ? 96 : (phase < 18 || phase >= 40) ? 160 : 224;
    sprite(buffer, 64 + 32 * (choice != 0 ? 1 : 0), 168, 8, 16, campaign_cursor_tiles + at, front_art.ui_palette);
}

// --- The CO picker -------------------------------------------------------------------------------------------------

int war_pick_selectable(uint32_t index)
{
    const uint32_t co = war_grid_co(index);
    if (co < 1 || co > kWarLastCo || front_hooks().port_war_co_available(co) == 0)
        return 0;
    // On the partner row the first CO is barred, so the same CO cannot be chosen twice.
    return war_screen.pick_row == 1 && co == war_screen.draft[0] ? 0 : 1;
}

void war_pick_seek(uint32_t co)
{
    // Tries the wanted CO first, then the first selectable cell. If nothing is selectable the
    // cursor stays where it was. Both passes depend on pick_row, so it has to be set before the
    // call.
    for (uint32_t index = 0; index < kWarGridCells; ++index)
        if (war_grid_co(index) == co && war_pick_selectable(index) != 0) {
            war_screen.pick = index;
            return;
        }
    for (uint32_t index = 0; index < kWarGridCells; ++index)
        if (war_pick_selectable(index) != 0) {
            war_screen.pick = index;
            return;
        }
}

int war_pick_accept()
{
    FrontHooks& hooks = front_hooks();
    if (war_screen.pick >= kWarGridCells || war_pick_selectable(war_screen.pick) == 0)
        return 0;
    const uint32_t co = war_grid_co(war_screen.pick);
    // The choice is stored before the setup is asked, so it stays in the draft even when the setup
    // refuses and the picker remains open.
    war_screen.draft[war_screen.pick_row == 0 ? 0 : 1] = co;
    const bool partner_needed = hooks.port_war_requires_partner() != 0 || war_picker_survival();
    if (war_screen.pick_row == 0 && partner_needed) {
        war_screen.pick_row = 1;
        // An empty partner, or one equal to the first CO, is not selectable, so the cursor then
        // goes to the first free cell.
        war_pick_seek(war_screen.draft[1]);
        return 0;
    }
    // When no partner is needed, 0 is passed even if the draft still holds one from the setup. A
    // refusal leaves the picker open on the current row.
    if (hooks.port_war_choose_cos(war_screen.draft[0], partner_needed ? war_screen.draft[1] : 0) == 0)
        return 0;
    war_picker_close();
    return 1;
}

int port_front_war_picker_open()
{
    FrontHooks& hooks = front_hooks();
    const BattleState* state = war_battle();
    // The picker opens only during an active War Room setup with a battle present; 0 tells the
    // caller that nothing was opened.
    if (hooks.port_war_setup_active() == 0 || state == nullptr)
        return 0;
    war_screen.picker = 1;
    war_screen.skills = 0;
    war_screen.pick_row = 0;
    // The draft starts from the COs already set in the battle. The slot's top bit is masked off to
    // leave the CO number.
    war_screen.draft[0] = state->players_ptr[1].co_slot[0] & 0x7Fu;
    war_screen.draft[1] = hooks.port_war_setup_partner();
    war_pick_seek(war_screen.draft[0] != 0 ? war_screen.draft[0] : kWarDefaultCo);
    return 1;
}

int port_front_war_picker_active()
{
    return war_screen.picker != 0 ? 1 : 0;
}

int port_front_war_picker_input(uint16_t keys)
{
    FrontHooks& hooks = front_hooks();
    // The keys are fed in before the test below, so the keypad state is updated even when the
    // picker is closed.
    hooks.port_input_update(keys);
    if (gKeypad == nullptr || war_screen.picker == 0)
        return 0;
    const uint16_t fresh = gKeypad->pressed;
    const uint16_t repeat = gKeypad->repeat;
    // The skill page takes the input until its hook reports that it is finished. The picker's
    // cursor and draft do not change meanwhile.
    if (war_screen.skills != 0) {
        if (hooks.force_rank_input(fresh, repeat) != 0)
            war_screen.skills = 0;
        return 0;
    }
    if ((fresh & kKeyB) != 0)
        return war_picker_back();
    if ((fresh & kKeyX) != 0 && war_picker_skills_on()) {
        if (war_pick_selectable(war_screen.pick) != 0)
            war_picker_open_skills(war_grid_co(war_screen.pick));
        return 0;
    }
    if ((repeat & kKeyLeft) != 0)
        war_pick_step(-1);
    if ((repeat & kKeyRight) != 0)
        war_pick_step(1);
    if ((repeat & kKeyUp) != 0)
        war_pick_step(-static_cast<int>(kWarGridColumns));
    if ((repeat & kKeyDown) != 0)
        war_pick_step(static_cast<int>(kWarGridColumns));
    // As on the map screen, moves are applied first, so A or Start takes the cell the cursor has
    // just reached.
    if ((fresh & (kKeyA | kKeyStart)) != 0)
        return war_pick_accept();
    return 0;
}

int port_front_war_picker_click(int32_t x, int32_t y)
{
    FrontHooks& hooks = front_hooks();
    if (war_screen.picker == 0)
        return 0;
    if (war_screen.skills != 0) {
        if (hooks.force_rank_pointer(x, y) != 0)
            war_screen.skills = 0;
        return 0;
    }
    if (x >= 224 && y >= 160)
        return war_picker_back();
    // Taps from y 160 down were already taken by the back button, so this leaves the strip from y
    // 128 to 159.
    if (x >= 224 && y >= 128 && war_picker_skills_on()) {
        if (war_pick_selectable(war_screen.pick) != 0)
            war_picker_open_skills(war_grid_co(war_screen.pick));
        return 0;
    }
    if (x >= 8 && x < 224 && y >= 72 && y <= 183) {
        // Cells are 56 x 16, starting at (8, 72). A tap at (120, 104) is row 2, column 2, so index
        // 2 * 4 + 2 = 10.
        const uint32_t index = static_cast<uint32_t>(y - 72) / 16 * kWarGridColumns + static_cast<uint32_t>(x - 8) / 56;
        if (index < kWarGridCells && war_pick_selectable(index) != 0) {
            war_screen.pick = index;
            // Unlike the map list, one tap both moves the cursor and accepts the CO.
            return war_pick_accept();
        }
    }
    return 0;
}

int port_front_war_picker_draw(uint32_t* buffer, int upper)
{
    FrontHooks& hooks = front_hooks();
    if (buffer == nullptr)
        return -1;
    // The skill page replaces the picker on both screens, so nothing of the picker is drawn under
    // it.
    if (war_screen.skills != 0)
        return hooks.force_rank_draw(buffer, upper);
    // The skin is loaded here too when still missing, so the picker does not depend on war_open
    // having run first.
    if ((front_skin.map_wall.tile_bytes == 0 && map_skin_load() != 0) || map_background(buffer, 1) != 0)
        return -1;
    const uint32_t cursor_co = war_grid_co(war_screen.pick);
    if (upper != 0) {
        mode_heading(buffer, kWarPickerHeading);
        // Kept: the window is sized by its corners, (55, 72) to (214, 167): 20 x 12 cells, where the count given
        // beside them (19 columns) would end it 8 pixels short of its right corner.
        selector_window(buffer, 55, 72, 20, 12);
        if (cursor_co >= 1 && cursor_co <= kWarLastCo) {
            setup_medium(buffer, cursor_co, 64, 88);
            clipped_name(buffer, 104, 94, 94, war_text(co_tables.gCoTable[cursor_co].name_text), kWarInk);
            char rank[32];
            std::snprintf(
                rank, sizeof(rank), "Rank %u", static_cast<unsigned>(hooks.port_campaign_skill_rank(cursor_co)));
            hooks.port_ui_text(buffer, 104, 113, rank, kWarInk);
        }
        return 0;
    }
    // Kept: the window is sized by its corners, (7, 64) to (238, 191): 29 x 16 cells, where the count given beside
    // them (28 columns) would end it 8 pixels short of its right corner.
    selector_window(buffer, 7, 64, 29, 16);
    // Cells that cannot be chosen stay blank, so the first CO disappears from the grid while the
    // partner is being picked.
    for (uint32_t index = 0; index < kWarGridCells; ++index)
        if (war_pick_selectable(index) != 0)
            war_face(buffer, 8 + 56 * static_cast<int32_t>(index % kWarGridColumns),
                72 + 16 * static_cast<int32_t>(index / kWarGridColumns), war_grid_co(index), 0);
    const int32_t x = 8 + 56 * static_cast<int32_t>(war_screen.pick % kWarGridColumns);
    const int32_t y = 72 + 16 * static_cast<int32_t>(war_screen.pick / kWarGridColumns);
    selector_corners(buffer, x + 3, x + 41, y - 2, y + 12);
    const char* title = war_screen.pick_row == 0 ? "Choose CO"
        : war_picker_survival()                  ? "Partner (B: solo)"
                                                 : "Choose partner";
    hooks.port_ui_text(buffer, 16, 16, title, kWarInk);
    // Both draft places are shown on either row, so a partner taken over from the setup is visible
    // before the partner row is reached.
    war_face(buffer, 80, 32, war_screen.draft[0], 0);
    war_face(buffer, 136, 32, war_screen.draft[1], 0);
    if (war_picker_skills_on() && cursor_co != 0 && hooks.port_campaign_skill_rank(cursor_co) != 0)
        hooks.port_ui_text(buffer, 224, 140, "Skills", kWarInk);
    war_back_button(buffer);
    return 0;
}

void port_front_war_reset()
{
    // Clears the loaded-art flag and the list counts along with the rest, so the next war_open
    // loads the art and builds the lists anew.
    war_screen = WarRoomState {};
}

KEST_MODULE_RESET(Subsystem, port_front_war_reset)

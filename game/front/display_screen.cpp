/*
 * Runs the page where the player picks the menu wallpaper, with a list view and a preview that
 * hides the list. display_open loads the window map and places the cursor; keys and taps then move
 * it, switch the view or call display_select. That function reads the new wallpaper and stores the
 * choice before it touches the active layer, so a failure leaves the old one showing. All steps
 * share display_screen, while the active wallpaper lives in front_art. The cursor is kept on an
 * available entry throughout.
 */
#include "game/front/display_screen.h"

#include "game/front/front_assets.h"
#include "game/front/front_hooks.h"
#include "game/front/front_launch.h"
#include "game/front/front_skin.h"
#include "game/front/front_state.h"
#include "game/saves/save_records.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/keypad.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_ui.h"

#include <cstring>

// Opening the page rewrites the cursor, the flags and the scroll; the window map and its loaded
// flag carry over between visits.
DisplayState display_screen;

namespace {

constexpr uint32_t kDisplayLast = kWallpaperCount - 1;
// Entries run down the columns: index = column * 11 + row, so 28 is column 2, row 6.
constexpr uint32_t kDisplayRows = 11;
constexpr uint32_t kDisplayColumns = 3;
constexpr uint32_t kDisplayLastCo = 27;
// The furthest the preview can be scrolled, in steps of 1 from 0.
constexpr uint32_t kDisplayPan = 64;
constexpr uint32_t kDisplayFreshPhase = 256;
// Name boxes, the buttons and the failure line.
constexpr int32_t kDisplayBoxWidth = 56;
constexpr int32_t kDisplayBoxHeight = 16;
constexpr int32_t kDisplayButtonX = 224;
constexpr int32_t kDisplayPreviewTop = 128;
constexpr int32_t kDisplayBackTop = 160;
constexpr uint32_t kDisplayMarkIcon = 214;
constexpr uint32_t kDisplayFailColour = 0xFF763226u;
constexpr uint32_t kDisplayHeading = 0x7d000011;
constexpr uint32_t kDisplayHint = 0x80000030;
constexpr int32_t kDisplayHintTop = 176;

// The ui text of each non-CO wallpaper's name.
uint32_t display_name_text(uint32_t index)
{
    // Entries 1 to 27 are CO numbers and take the CO's own name. The default case reads the CO
    // table unchecked, so callers pass available entries only.
    switch (index) {
    case 0: return 0x80000031;
    case 28: return 0x80000033;
    case 29: return 0x80000034;
    case 30: return 0x80000032;
    default: return co_tables.gCoTable[index].name_text;
    }
}

// Bytes 0 and 1 of an entry are the left and top of its name box. Drawing and tap tests both use
// them, so they always agree.
int32_t display_x(uint32_t index)
{
    return art_data_ov005_0236a5a0_u8_4[index][0];
}

int32_t display_y(uint32_t index)
{
    return art_data_ov005_0236a5a0_u8_4[index][1];
}

// The index test refuses slots of the 3 x 11 grid that have no wallpaper behind them.
bool display_qualifies(uint32_t column, uint32_t row)
{
    const uint32_t index = column * kDisplayRows + row;
    return index <= kDisplayLast && display_available(index) != 0;
}

// Up (-1) or down (+1) within the cursor's column, wrapping round its 11 rows.
void display_move_vertical(int32_t step)
{
    const uint32_t column = display_screen.cursor / kDisplayRows;
    const uint32_t row = display_screen.cursor % kDisplayRows;
    // Tries the other ten rows, nearest first in the step's direction. When none qualifies the
    // cursor stays.
    for (uint32_t k = 1; k < kDisplayRows; ++k) {
        // Adding 11 before subtracting keeps the unsigned value from going below zero: row 0 with
        // k 1 gives row 10.
        const uint32_t candidate = step < 0 ? (row + kDisplayRows - k) % kDisplayRows : (row + k) % kDisplayRows;
        if (display_qualifies(column, candidate)) {
            display_screen.cursor = column * kDisplayRows + candidate;
            return;
        }
    }
}

// Left (-1) or right (+1): the next column that holds a qualifying entry, at the row nearest the cursor's (the
// smaller row on equal distance).
void display_move_across(int32_t step)
{
    const uint32_t column = display_screen.cursor / kDisplayRows;
    const int32_t row = static_cast<int32_t>(display_screen.cursor % kDisplayRows);
    // Tries the two other columns with the same wrap: left from column 0 gives (0 + 3 - 1) % 3 =
    // 2.
    for (uint32_t k = 1; k < kDisplayColumns; ++k) {
        const uint32_t target
            = step < 0 ? (column + kDisplayColumns - k) % kDisplayColumns : (column + k) % kDisplayColumns;
        int32_t best = -1;
        for (int32_t r = 0; r < static_cast<int32_t>(kDisplayRows); ++r) {
            if (!display_qualifies(target, static_cast<uint32_t>(r)))
                continue;
            const int32_t distance = r > row ? r - row : row - r;
            // Means nothing while best is -1; the test below checks for that first and takes the
            // first qualifying row.
            const int32_t best_distance = best > row ? best - row : row - best;
            if (best < 0 || distance < best_distance)
                best = r;
        }
        if (best >= 0) {
            display_screen.cursor = target * kDisplayRows + static_cast<uint32_t>(best);
            return;
        }
    }
}

// B and R end the frame's handling at once. At most one direction counts, tried in the order up,
// down, left, right.
void display_list_keys(uint16_t pressed, uint16_t repeated)
{
    if ((pressed & kKeyB) != 0) {
        front_state.screen = FRONT_MAIN_MENU;
        return;
    }
    if ((pressed & kKeyR) != 0) {
        display_screen.preview = 1;
        return;
    }
    if ((repeated & kKeyUp) != 0)
        display_move_vertical(-1);
    else if ((repeated & kKeyDown) != 0)
        display_move_vertical(1);
    else if ((repeated & kKeyLeft) != 0)
        display_move_across(-1);
    else if ((repeated & kKeyRight) != 0)
        display_move_across(1);
    // Comes after the move, so a direction and A in the same frame select the entry just reached.
    if ((pressed & kKeyA) != 0)
        display_select(display_screen.cursor);
}

// Keeps scroll within 0 to 64. Leaving the preview does not reset it, so the list is then drawn
// over the shifted wallpaper.
void display_preview_keys(uint16_t pressed, uint16_t repeated)
{
    if ((pressed & kKeyB) != 0)
        display_screen.preview = 0;
    else if ((repeated & kKeyLeft) != 0 && display_screen.scroll > 0)
        --display_screen.scroll;
    else if ((repeated & kKeyRight) != 0 && display_screen.scroll < kDisplayPan)
        ++display_screen.scroll;
}

int display_draw_list(uint32_t* pixels)
{
    if (skin_window_layer(pixels, display_screen.frame_map) != 0)
        return -1;
    for (uint32_t i = 0; i <= kDisplayLast; ++i)
        if (display_available(i) != 0)
            selector_map_name(pixels, display_x(i), display_y(i), kDisplayBoxWidth, Text_Get(display_name_text(i)));
    const int32_t x = display_x(display_screen.cursor);
    const int32_t y = display_y(display_screen.cursor);
    selector_corners(pixels, x - 4, x + 52, y - 4, y + 12);
    // The active selection can lie outside the list, and then no mark is drawn; the test also
    // guards the position table.
    if (front_art.wallpaper_selection <= kDisplayLast)
        selector_icon(pixels, display_x(front_art.wallpaper_selection) + 48, display_y(front_art.wallpaper_selection),
            kDisplayMarkIcon);
    sprite(pixels, kDisplayButtonX, kDisplayPreviewTop, 32, 32, front_art.tp_icons, art_data_02138c68_u8);
    return 0;
}

} // namespace

// Entries 0, 20 and 21 are always available, 28 to 30 depend on game flags, and the other COs must
// be unlocked. The switch has to come before the bound, since 28 to 30 are above the last CO.
int display_available(uint32_t index)
{
    switch (index) {
    case 0:
    case 20:
    case 21: return 1;
    case 28: return front_hooks().GameFlag_IsSet(kFlagWallpaper28Unlocked) != 0 ? 1 : 0;
    case 29: return front_hooks().GameFlag_IsSet(kFlagWallpaper29Unlocked) != 0 ? 1 : 0;
    case 30: return front_hooks().GameFlag_IsSet(kFlagWallpaper30Unlocked) != 0 ? 1 : 0;
    default: break;
    }
    if (index > kDisplayLastCo)
        return 0;
    return port_co_unlocked(index) ? 1 : 0;
}

// A locked or unknown entry changes nothing, not even the cursor. Choosing the active wallpaper
// again moves the cursor and clears the failure line but stores nothing.
void display_select(uint32_t index)
{
    if (index > kDisplayLast || display_available(index) == 0)
        return;
    display_screen.cursor = index;
    display_screen.save_failed = 0;
    if (index == front_art.wallpaper_selection)
        return;
    // The order matters: the choice is stored only when its picture could be read. Success is 0
    // from the read but non-zero from the store.
    if (wallpaper_read(index, display_screen.candidate) != 0 || front_hooks().port_front_wallpaper_store(index) == 0) {
        display_screen.save_failed = 1;
        return;
    }
    // From here nothing can fail, so layer, phase, selection and origin frame change together.
    std::memcpy(&front_art.wall_layers[kWallChosenLayer], &display_screen.candidate, sizeof(TiledBackground));
    front_art.wallpaper_phase_offset = kDisplayFreshPhase;
    front_art.wallpaper_selection = index;
    front_state.wallpaper_origin = front_state.frame;
}

// The map is read on the first opening only. If that fails, a fault is raised and the current
// screen stays.
int display_open()
{
    if (display_screen.frame_loaded == 0) {
        if (load_lz77("quillsen/039", display_screen.frame_map, sizeof(display_screen.frame_map)) != 0) {
            port_task_fault("Display window map unavailable");
            return -1;
        }
        display_screen.frame_loaded = 1;
    }
    // Starts on the active wallpaper, or on entry 0 when that one is out of range or locked; entry
    // 0 is always available.
    display_screen.cursor
        = front_art.wallpaper_selection <= kDisplayLast && display_available(front_art.wallpaper_selection) != 0
        ? front_art.wallpaper_selection
        : 0;
    display_screen.save_failed = 0;
    display_screen.preview = 0;
    display_screen.scroll = 0;
    front_state.screen = FRONT_DISPLAY;
    return 0;
}

int32_t display_keys()
{
    if (gKeypad == nullptr)
        return LAUNCH_NONE;
    if (display_screen.preview != 0)
        display_preview_keys(gKeypad->pressed, gKeypad->repeat);
    else
        display_list_keys(gKeypad->pressed, gKeypad->repeat);
    return LAUNCH_NONE;
}

int32_t display_click(int32_t x, int32_t y)
{
    if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight)
        return LAUNCH_NONE;
    // Must be tested before the preview button, whose area has no lower edge and would take these
    // taps too.
    if (x >= kDisplayButtonX && y >= kDisplayBackTop) {
        if (display_screen.preview != 0)
            display_screen.preview = 0;
        else
            front_state.screen = FRONT_MAIN_MENU;
        return LAUNCH_NONE;
    }
    // In the preview only the back button answers.
    if (display_screen.preview != 0)
        return LAUNCH_NONE;
    if (x >= kDisplayButtonX && y >= kDisplayPreviewTop) {
        display_screen.preview = 1;
        return LAUNCH_NONE;
    }
    // Boxes are 56 x 16 with the right and bottom edges excluded. A tap selects at once, without
    // A, and display_select ignores the boxes of locked entries.
    for (uint32_t i = 0; i <= kDisplayLast; ++i) {
        if (x >= display_x(i) && x < display_x(i) + kDisplayBoxWidth && y >= display_y(i)
            && y < display_y(i) + kDisplayBoxHeight) {
            display_select(i);
            break;
        }
    }
    return LAUNCH_NONE;
}

// Both screens start from the wallpaper shifted by scroll. The list appears only outside the
// preview, but the failure line and the back button are drawn in both views.
int display_draw(uint32_t* pixels, int upper)
{
    if (wall_layer_at(pixels, static_cast<int32_t>(display_screen.scroll)) != 0)
        return -1;
    if (upper != 0) {
        mode_heading(pixels, kDisplayHeading);
        skin_fill(pixels, 0, kDisplayHintTop, kScreenWidth, kScreenHeight - kDisplayHintTop, 0xFF000000u);
        clipped_name(pixels, 0, kDisplayHintTop, kScreenWidth, Text_Get(kDisplayHint), 0xFFFFFFFFu);
        return 0;
    }
    if (display_screen.preview == 0 && display_draw_list(pixels) != 0)
        return -1;
    if (display_screen.save_failed != 0)
        clipped_name(pixels, 8, kDisplayHintTop, 208, "Could not set wallpaper.", kDisplayFailColour);
    sprite(pixels, kDisplayButtonX, kDisplayBackTop, 32, 32, front_art.common_controls + 512, art_data_02138c68_u8);
    return 0;
}

// Also clears frame_loaded, so the next opening reads the window map again.
void port_front_display_reset()
{
    reset_record(display_screen);
}

KEST_MODULE_RESET(Subsystem, port_front_display_reset)

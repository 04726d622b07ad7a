/*
 * Drives a screen of 100 play records, read from the save's play counters, with the medals each
 * counter has earned. kHistoryTable ties a record to its texts, icon, counter and thresholds,
 * while the global history_screen holds the tab, pages, row, column and decoded art. history_open
 * has to succeed first, since the drawing reads that art; history_keys and history_click then move
 * the cursor and history_draw shows the result. No medal is stored: history_medals works it out
 * from the counter at each call, so the rows, the total and the main menu's panel follow the save.
 */
#include "game/front/history_screen.h"

#include "game/front/front_assets.h"
#include "game/front/front_hooks.h"
#include "game/front/front_launch.h"
#include "game/front/front_skin.h"
#include "game/front/front_state.h"
#include "game/front/main_menu.h"
#include "game/front/result_screen.h"
#include "game/saves/save_records.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/keypad.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_ui.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

// The pages array survives a change of tab, so each tab returns to the page it was left on;
// history_open clears it.
HistoryState history_screen;

namespace {

// One record: its title, its first text (the description; the three medals' follow), its unit icon, and the
// counter with the medals' thresholds.
struct HistoryRecord {
    // Text id of the name in the list. The 25 records of a unit tab share one title, and their
    // icon tells them apart.
    uint32_t title;
    // First of four consecutive ids, read as text + col: record 1 has its description at
    // 0x7a000037 and its medals' texts at 0x7a000038 to 0x7a00003a.
    uint32_t text;
    uint32_t unit_type;
    // 1 to 5 selects both the part of the icon table and the palette; 0 means that the record has
    // no unit icon.
    uint32_t army;
    // Index for history_counter, which is not the record's own position: record 5 reads counter
    // 41.
    uint32_t counter;
    // In rising order, because history_medals only counts how many are reached and the count is
    // read as bronze, then silver, then gold.
    uint32_t thresholds[3];
};

// clang-format off
constexpr HistoryRecord kHistoryTable[kHistoryRecords] = {
    { 0x7a000005, 0x7a000033, 0, 0, 0, { 2160000, 4320000, 10800000 } },
    { 0x7a000006, 0x7a000037, 0, 0, 1, { 500, 1000, 3000 } },
    { 0x7a000007, 0x7a00003b, 0, 0, 2, { 10000, 20000, 50000 } },
    { 0x7a000008, 0x7a00003f, 0, 0, 3, { 1, 2, 3 } },
    { 0x7a000009, 0x7a000043, 0, 0, 4, { 1, 2, 3 } },
    { 0x7a000028, 0x7a000197, 0, 0, 41, { 1, 3, 6 } },
    { 0x7a000029, 0x7a00019b, 0, 0, 40, { 1, 3, 6 } },
    { 0x7a00002a, 0x7a00019f, 0, 0, 39, { 1, 3, 6 } },
    { 0x7a00002b, 0x7a0001a3, 0, 0, 44, { 30, 60, 150 } },
    { 0x7a00002c, 0x7a0001a7, 0, 0, 43, { 30, 60, 150 } },
    { 0x7a00002d, 0x7a0001ab, 0, 0, 42, { 30, 60, 150 } },
    { 0x7a00000a, 0x7a000047, 0, 0, 5, { 50, 100, 300 } },
    { 0x7a00000b, 0x7a00004b, 0, 0, 6, { 40, 80, 200 } },
    { 0x7a00000c, 0x7a00004f, 0, 0, 7, { 10, 20, 50 } },
    { 0x7a00000d, 0x7a000053, 0, 0, 8, { 5, 10, 30 } },
    { 0x7a000024, 0x7a000187, 0, 0, 35, { 30, 60, 150 } },
    { 0x7a000025, 0x7a00018b, 0, 0, 36, { 30, 60, 150 } },
    { 0x7a000026, 0x7a00018f, 0, 0, 37, { 10, 20, 50 } },
    { 0x7a000015, 0x7a000073, 0, 0, 16, { 50, 100, 500 } },
    { 0x7a000016, 0x7a000077, 0, 0, 17, { 500000, 1000000, 5000000 } },
    { 0x7a000017, 0x7a00007b, 0, 0, 18, { 500000, 1000000, 5000000 } },
    { 0x7a00000e, 0x7a000057, 0, 0, 9, { 50, 100, 250 } },
    { 0x7a00000f, 0x7a00005b, 0, 0, 10, { 40, 80, 200 } },
    { 0x7a000010, 0x7a00005f, 0, 0, 11, { 30, 60, 150 } },
    { 0x7a000011, 0x7a000063, 0, 0, 34, { 50, 100, 200 } },
    { 0x7a000012, 0x7a000067, 0, 0, 12, { 1500, 3000, 7000 } },
    { 0x7a000013, 0x7a00006b, 0, 0, 13, { 500, 1000, 2000 } },
    { 0x7a000018, 0x7a00007f, 0, 0, 19, { 50, 100, 300 } },
    { 0x7a000014, 0x7a00006f, 0, 0, 15, { 500, 1000, 3000 } },
    { 0x7a000027, 0x7a000193, 0, 0, 38, { 30, 60, 150 } },
    { 0x7a000019, 0x7a000083, 0, 0, 28, { 30, 60, 150 } },
    { 0x7a00001b, 0x7a00008b, 0, 0, 30, { 30, 60, 150 } },
    { 0x7a00001c, 0x7a00008f, 0, 0, 31, { 30, 60, 150 } },
    { 0x7a00001d, 0x7a000093, 0, 0, 32, { 30, 60, 150 } },
    { 0x7a00001a, 0x7a000087, 0, 0, 29, { 30, 60, 150 } },
    { 0x7a00001e, 0x7a000097, 0, 0, 20, { 10, 20, 50 } },
    { 0x7a000020, 0x7a00009f, 0, 0, 33, { 5000, 10000, 25000 } },
    { 0x7a000021, 0x7a0000a3, 0, 0, 22, { 10000, 20000, 50000 } },
    { 0x7a00002e, 0x7a0001af, 0, 0, 45, { 1, 3, 6 } },
    { 0x7a00002f, 0x7a0001b3, 0, 0, 46, { 1, 2, 3 } },
    { 0x7a000030, 0x7a0001b7, 0, 0, 47, { 1, 2, 3 } },
    { 0x7a000031, 0x7a0001bb, 0, 0, 48, { 300, 600, 1200 } },
    { 0x7a000032, 0x7a0001bf, 0, 0, 49, { 10, 20, 50 } },
    { 0x7a000022, 0x7a0000a7, 1, 1, 51, { 150, 300, 700 } },
    { 0x7a000022, 0x7a0000af, 2, 1, 52, { 100, 200, 500 } },
    { 0x7a000022, 0x7a0000b7, 6, 1, 56, { 50, 100, 300 } },
    { 0x7a000022, 0x7a0000c7, 14, 1, 64, { 50, 100, 300 } },
    { 0x7a000022, 0x7a0000cf, 5, 1, 55, { 50, 100, 300 } },
    { 0x7a000022, 0x7a0000d7, 3, 1, 53, { 30, 60, 150 } },
    { 0x7a000022, 0x7a0000df, 8, 1, 58, { 30, 60, 150 } },
    { 0x7a000022, 0x7a0000e7, 4, 1, 54, { 10, 20, 50 } },
    { 0x7a000022, 0x7a0000ef, 10, 1, 60, { 50, 100, 300 } },
    { 0x7a000022, 0x7a0000f7, 11, 1, 61, { 30, 60, 150 } },
    { 0x7a000022, 0x7a0000ff, 15, 1, 65, { 30, 60, 150 } },
    { 0x7a000022, 0x7a000107, 9, 1, 59, { 30, 60, 150 } },
    { 0x7a000022, 0x7a0000bf, 7, 1, 57, { 50, 100, 300 } },
    { 0x7a000022, 0x7a00010f, 16, 1, 66, { 30, 60, 150 } },
    { 0x7a000022, 0x7a000117, 17, 1, 67, { 30, 60, 150 } },
    { 0x7a000022, 0x7a00011f, 12, 1, 62, { 10, 20, 50 } },
    { 0x7a000022, 0x7a000127, 13, 1, 63, { 10, 20, 50 } },
    { 0x7a000022, 0x7a00012f, 19, 1, 69, { 50, 100, 300 } },
    { 0x7a000022, 0x7a000137, 20, 1, 70, { 30, 60, 150 } },
    { 0x7a000022, 0x7a00013f, 21, 1, 71, { 10, 20, 50 } },
    { 0x7a000022, 0x7a000147, 25, 1, 75, { 10, 20, 50 } },
    { 0x7a000022, 0x7a00014f, 22, 1, 72, { 30, 60, 150 } },
    { 0x7a000022, 0x7a000157, 24, 1, 74, { 30, 60, 150 } },
    { 0x7a000022, 0x7a00015f, 23, 1, 73, { 10, 20, 50 } },
    { 0x7a000022, 0x7a000167, 18, 1, 68, { 30, 60, 150 } },
    { 0x7a000023, 0x7a0000ab, 1, 5, 78, { 150, 300, 700 } },
    { 0x7a000023, 0x7a0000b3, 2, 5, 79, { 100, 200, 500 } },
    { 0x7a000023, 0x7a0000bb, 6, 5, 83, { 50, 100, 300 } },
    { 0x7a000023, 0x7a0000cb, 14, 5, 91, { 50, 100, 300 } },
    { 0x7a000023, 0x7a0000d3, 5, 5, 82, { 50, 100, 300 } },
    { 0x7a000023, 0x7a0000db, 3, 5, 80, { 30, 60, 150 } },
    { 0x7a000023, 0x7a0000e3, 8, 5, 85, { 30, 60, 150 } },
    { 0x7a000023, 0x7a0000eb, 4, 5, 81, { 10, 20, 50 } },
    { 0x7a000023, 0x7a0000f3, 10, 5, 87, { 50, 100, 300 } },
    { 0x7a000023, 0x7a0000fb, 11, 5, 88, { 30, 60, 150 } },
    { 0x7a000023, 0x7a000103, 15, 5, 92, { 30, 60, 150 } },
    { 0x7a000023, 0x7a00010b, 9, 5, 86, { 30, 60, 150 } },
    { 0x7a000023, 0x7a0000c3, 7, 5, 84, { 50, 100, 300 } },
    { 0x7a000023, 0x7a000113, 16, 5, 93, { 30, 60, 150 } },
    { 0x7a000023, 0x7a00011b, 17, 5, 94, { 30, 60, 150 } },
    { 0x7a000023, 0x7a000123, 12, 5, 89, { 10, 20, 50 } },
    { 0x7a000023, 0x7a00012b, 13, 5, 90, { 10, 20, 50 } },
    { 0x7a000023, 0x7a000133, 19, 5, 96, { 50, 100, 300 } },
    { 0x7a000023, 0x7a00013b, 20, 5, 97, { 30, 60, 150 } },
    { 0x7a000023, 0x7a000143, 21, 5, 98, { 10, 20, 50 } },
    { 0x7a000023, 0x7a00014b, 25, 5, 102, { 10, 20, 50 } },
    { 0x7a000023, 0x7a000153, 22, 5, 99, { 30, 60, 150 } },
    { 0x7a000023, 0x7a00015b, 24, 5, 101, { 30, 60, 150 } },
    { 0x7a000023, 0x7a000163, 23, 5, 100, { 10, 20, 50 } },
    { 0x7a000023, 0x7a00016b, 18, 5, 95, { 30, 60, 150 } },
    { 0x7a000023, 0x7a00016f, 0, 0, 23, { 5, 10, 30 } },
    { 0x7a000023, 0x7a000173, 0, 0, 25, { 2, 5, 10 } },
    { 0x7a000023, 0x7a000177, 0, 0, 24, { 20, 40, 100 } },
    { 0x7a000023, 0x7a00017b, 0, 0, 26, { 10, 20, 50 } },
    { 0x7a000023, 0x7a00017f, 0, 0, 27, { 20, 40, 100 } },
    { 0x7a000023, 0x7a000183, 0, 0, 103, { 50, 100, 200 } },
    { 0x7a00001f, 0x7a00009b, 0, 0, 21, { 50, 100, 200 } },
};
// clang-format on

constexpr uint32_t kHistoryStarts[kHistoryTabs + 1] = { 0, 43, 68, 93, 100 };

constexpr uint32_t kHistoryCounters = 104;
// 60 frames x 60 seconds x 60 minutes. Record 0 counts frames, so its thresholds are 10, 20 and 50
// hours.
constexpr uint32_t kHistoryFramesPerHour = 216000;
constexpr uint32_t kHistoryFramesPerMinute = 3600;
constexpr uint32_t kHistoryFramesPerSecond = 60;
constexpr uint32_t kHistorySecondsPerMinute = 60;
constexpr uint32_t kHistoryMinutesPerHour = 60;
// A BGR555 colour halved: shifted right with each channel's top bit cleared.
constexpr uint16_t kHistoryHalfMask = 0x3DEF;
// The unit icon table: a u16 icon per army and unit type.
constexpr uint32_t kHistoryIconEntryBytes = 2;
// The medal levels: 10, 50, 100 and 150 medals, and all of them.
constexpr uint32_t kHistoryLevelMedals[] = { 10, 50, 100, 150 };
constexpr uint32_t kHistoryTopLevel = 5;
// res_history: more than 1107 bytes; the two layers' maps (LZ77, 1,536 bytes each, the second at byte 2,048 of the
// maps), the tabs' palette and the upper screen's palette.
constexpr uint64_t kHistoryFileMinBytes = 1108;
constexpr uint64_t kHistoryLowerMapAt = 0;
constexpr uint64_t kHistoryUpperMapAt = 256;
constexpr uint64_t kHistoryMapBytes = 1536;
constexpr uint32_t kHistoryUpperMapOffset = 2048;
constexpr uint32_t kHistoryTabPaletteAt = 224;
// 948 + the 160 bytes of upper_pal = 1108, the least size accepted for the file.
constexpr uint32_t kHistoryUpperPaletteAt = 948;
// res_history_lang_E: more than 13495 bytes; the tabs, the upper pictures and tiles (LZ77), their palettes.
constexpr uint64_t kHistoryLanguageMinBytes = 13496;
constexpr uint64_t kHistoryTabsAt = 0;
constexpr uint64_t kHistoryUpperObjAt = 1060;
constexpr uint64_t kHistoryUpperTilesAt = 13492;
constexpr uint32_t kHistoryObjPaletteAt = 13172;
// res_history_medal: more than 755 bytes; the item icons (LZ77) and their palette.
constexpr uint64_t kHistoryMedalFileMinBytes = 756;
constexpr uint64_t kHistoryItemTilesAt = 108;
constexpr uint32_t kHistoryItemPaletteAt = 724;
constexpr uint32_t kHistoryLastArmy = 5;
constexpr uint32_t kHistoryLastIcon = 101;
constexpr uint32_t kHistoryIconBytes = 128;
// Records 93 to 98 take the item pictures in table order; record 99, the last of the tab, has
// none. Moving records in kHistoryTable means moving these bounds too.
constexpr uint32_t kHistoryFirstItem = 93;
constexpr uint32_t kHistoryLastItem = 98;
constexpr uint32_t kHistoryTextBytes = 79;
constexpr uint32_t kHistoryMedalText = 0x7a000000;
constexpr uint32_t kHistoryHeading = 0x7d000009;
constexpr int32_t kHistoryListTop = 40;
constexpr int32_t kHistoryRowHeight = 16;
// Three 16-pixel medal columns start here and end at 224, where the buttons begin.
constexpr int32_t kHistoryMedalLeft = 176;
constexpr int32_t kHistoryButtonX = 224;
constexpr int32_t kHistoryHelpTop = 176;
constexpr uint32_t kHistoryWhite = 0xFFF8F8F8u;
constexpr uint32_t kHistoryInk = 0xFF101010u;

uint32_t history_tab_records(uint32_t tab)
{
    return kHistoryStarts[tab + 1] - kHistoryStarts[tab];
}

uint32_t history_tab_pages(uint32_t tab)
{
    // Rounds up so that a part-filled last page counts: 43 records give (43 + 8) / 9 = 5 pages, 25
    // give 3 and 7 give 1.
    return (history_tab_records(tab) + kHistoryPageRows - 1) / kHistoryPageRows;
}

uint32_t history_page_entries()
{
    // On page 4 of tab 0 this leaves 43 - 36 = 7 entries. The values are unsigned, so the
    // comparison comes before the subtraction; a page past the end yields 0 instead of a huge
    // count.
    const uint32_t first = kHistoryPageRows * history_screen.pages[history_screen.tab];
    const uint32_t records = history_tab_records(history_screen.tab);
    return records > first ? std::min(kHistoryPageRows, records - first) : 0;
}

uint32_t history_record_at(uint32_t row)
{
    // Tab 1, page 2, row 3 is table index 43 + 18 + 3 = 64. Nothing is checked here, so callers
    // first make sure that row is below history_page_entries().
    return kHistoryStarts[history_screen.tab] + kHistoryPageRows * history_screen.pages[history_screen.tab] + row;
}

void history_leave()
{
    // The page is written before the binding, because bind_buttons reads the page number, button
    // count and disabled flags that MainMenu_BuildPage6 stores. menu_apply_save_rules has no rule
    // for this page, so it can be left out.
    front_state.screen = FRONT_MAIN_MENU;
    MainMenu_BuildPage6();
    bind_buttons();
}

// A 16-colour palette with colours 1..15 halved channel by channel.
void history_darken(const uint8_t* palette, uint8_t* out)
{
    std::memcpy(out, palette, kFrontPaletteBytes);
    for (uint32_t n = 1; n < kPalette4Colours; ++n) {
        const uint16_t c = byte_cursor::load_u16le(palette + 2 * n);
        // 0x7FFF becomes 0x3FFF after the shift and 0x3DEF after the mask. Without the mask the
        // lowest bit of green and of blue would slide into the top of the channel below.
        byte_cursor::store_u16le(out + 2 * n, (c >> 1) & kHistoryHalfMask);
    }
}

// A 16 x 16 piece of 4-bit tiles with a palette.
void history_icon(uint32_t* pixels, int32_t x, int32_t y, const uint8_t* tiles, const uint8_t* palette)
{
    sprite(pixels, x, y, 16, 16, tiles, palette);
}

// The unit icon of `army` (1..5) and unit type (0..26), when the icon table names one.
void history_unit_icon(uint32_t* pixels, int32_t x, int32_t y, uint32_t army, uint32_t type)
{
    // army must be at least 1, which history_draw_record checks, because army - 1 is unsigned. The
    // table runs army by army with kUnitTypeCount icons each.
    const uint32_t at = kHistoryIconEntryBytes * ((army - 1) * kUnitTypeCount + type);
    const uint32_t icon = byte_cursor::load_u16le(data_ov000_022f5d88 + at);
    if (icon > kHistoryLastIcon)
        return;
    history_icon(
        pixels, x, y, data_021406f8 + kHistoryIconBytes * icon, gArmyPalettes + kFrontPaletteBytes * (army - 1));
}

void history_draw_play_time(uint32_t* pixels, const HistoryRecord& record, int32_t y)
{
    // Whole divisions split the frames: 219660 give 1 hour, 61 % 60 = 1 minute and 3661 % 60 = 1
    // second. Minutes and seconds are drawn digit by digit to keep their leading zero.
    const uint32_t frames = history_counter(0);
    selector_map_name(pixels, 8, y, 112, Text_Get(record.title));
    result_stats_number(pixels, 120, y, frames / kHistoryFramesPerHour);
    selector_map_name(pixels, 128, y, 8, " :");
    const uint32_t minutes = frames / kHistoryFramesPerMinute % kHistoryMinutesPerHour;
    result_stats_number(pixels, 136, y, minutes / 10);
    result_stats_number(pixels, 144, y, minutes % 10);
    selector_map_name(pixels, 152, y, 8, " :");
    const uint32_t seconds = frames / kHistoryFramesPerSecond % kHistorySecondsPerMinute;
    result_stats_number(pixels, 160, y, seconds / 10);
    result_stats_number(pixels, 168, y, seconds % 10);
}

// One record's slot: false when it stays hidden.
bool history_draw_record(uint32_t* pixels, uint32_t n, int32_t y)
{
    const HistoryRecord& record = kHistoryTable[n];
    if (n == 0) {
        history_draw_play_time(pixels, record, y);
        return true;
    }
    const uint32_t value = history_counter(record.counter);
    // False makes history_draw_lower skip the medals as well, so the slot stays blank. Play time
    // has returned above and is shown even at zero.
    if (value == 0)
        return false;
    int32_t x = 8;
    if (record.army >= 1 && record.army <= kHistoryLastArmy && record.unit_type <= kTypeLast) {
        history_unit_icon(pixels, x, y, record.army, record.unit_type);
        x = 24;
    }
    if (n >= kHistoryFirstItem && n <= kHistoryLastItem) {
        history_icon(pixels, x, y, history_screen.item_tiles + kHistoryIconBytes * (n - kHistoryFirstItem),
            history_screen.item_palette);
        x += 16;
    }
    char digits[16];
    const int32_t count = std::snprintf(digits, sizeof(digits), "%u", value);
    // The number ends at column 176 with 8 pixels a digit, and the title gets what is left: a unit
    // record at 300 has its first digit at 152 and a title width of 152 - 24 = 128. The longest
    // value, ten digits, starts at 96.
    const int32_t first_digit = kHistoryMedalLeft - 8 * count;
    selector_map_name(pixels, x, y, static_cast<uint32_t>(std::max(first_digit - x, 0)), Text_Get(record.title));
    result_stats_number(pixels, 168, y, value);
    return true;
}

int history_draw_lower(uint32_t* pixels)
{
    if (wallpaper(pixels, 0) != 0)
        return -1;
    skin_window_layer(pixels, history_screen.maps); // the frame is left out when it cannot be drawn
    // The four tabs share one palette; the darkened copy marks those not selected.
    uint8_t dark[kFrontPaletteBytes];
    history_darken(history_screen.tab_pal, dark);
    for (uint32_t t = 0; t < kHistoryTabs; ++t)
        sprite(pixels, 64 * static_cast<int32_t>(t), 0, 64, 32, history_screen.tabs + 1024 * t,
            t == history_screen.tab ? history_screen.tab_pal : dark);
    const uint32_t entries = history_page_entries();
    for (uint32_t j = 0; j < kHistoryPageRows; ++j) {
        const int32_t y = kHistoryListTop + kHistoryRowHeight * static_cast<int32_t>(j);
        if (j >= entries) {
            // Slots past the last record have their medal columns, 176 to 223, painted white. A
            // hidden record's slot is left as the window layer drew it.
            skin_fill(pixels, kHistoryMedalLeft, y, 48, 16, kHistoryWhite);
            continue;
        }
        const uint32_t n = history_record_at(j);
        if (!history_draw_record(pixels, n, y))
            continue;
        const uint32_t medals = history_medals(n);
        // Medals use one picture and fill from the left, so the column tells the kind: two medals
        // stand at 176 and 192, bronze and silver.
        for (uint32_t k = 0; k < medals; ++k)
            history_icon(pixels, kHistoryMedalLeft + 16 * static_cast<int32_t>(k), y, front_art.medal_tiles,
                front_art.medal_palettes);
    }
    const int32_t row = static_cast<int32_t>(history_screen.row);
    // Each value is 4 less than the cell's edge: the record cell from 8 to 176 gives 4 and 172,
    // and medal column 2 from 192 to 208 gives 188 and 204. Row 0, from 40 to 56, gives 36 and 52.
    const int32_t left = history_screen.col == 0 ? 4 : 16 * static_cast<int32_t>(history_screen.col) + 156;
    const int32_t right = history_screen.col == 0 ? 172 : 16 * static_cast<int32_t>(history_screen.col) + 172;
    selector_corners(pixels, left, right, 16 * row + 36, 16 * row + 52);
    selector_number(pixels, 200, 32, history_screen.pages[history_screen.tab] + 1, kSelectorIconPageDigit);
    selector_icon(pixels, 208, 32, kSelectorIconPageSeparator);
    selector_number(pixels, 216, 32, history_tab_pages(history_screen.tab), kSelectorIconPageDigit);
    // These three places match the tap ranges in history_click: previous page from row 96, next
    // page from 128, back from 160. Change both together.
    sprite(pixels, kHistoryButtonX, 96, 32, 32, front_skin.map_tp3 + 512, art_data_02138c68_u8);
    sprite(pixels, kHistoryButtonX, 128, 32, 32, front_skin.map_tp3 + 1024, art_data_02138c68_u8);
    sprite(pixels, kHistoryButtonX, 160, 32, 32, front_art.common_controls + 512, art_data_02138c68_u8);
    return 0;
}

// The description of what the cursor is on, when there is one to show.
void history_draw_help(uint32_t* pixels)
{
    // Painted before the checks, so that an early return leaves an empty strip and not the
    // wallpaper.
    skin_fill(pixels, 0, kHistoryHelpTop, kScreenWidth, kScreenHeight - kHistoryHelpTop, 0xFF000000u);
    if (history_screen.row >= history_page_entries())
        return;
    const uint32_t n = history_record_at(history_screen.row);
    // The help follows history_draw_record: a hidden record has no text either, and record 0 is
    // exempt in both places.
    if (n != 0 && history_counter(kHistoryTable[n].counter) == 0)
        return;
    // A medal's text needs the medal: with two earned, column 3 shows nothing.
    if (history_screen.col != 0 && history_screen.col > history_medals(n))
        return;
    const char* text = Text_Get(kHistoryTable[n].text + history_screen.col);
    if (text == nullptr)
        return;
    char line[kHistoryTextBytes + 1] = {};
    // Any byte below 32 ends the copy, which covers the terminator and line breaks. The cast keeps
    // bytes from 128 up from comparing as negative where char is signed, and the zeroed buffer,
    // one byte longer, supplies the terminator.
    for (uint32_t i = 0; i < kHistoryTextBytes && static_cast<uint8_t>(text[i]) >= 32; ++i)
        line[i] = text[i];
    front_hooks().port_ui_text(pixels, 0, kHistoryHelpTop, line, 0xFFFFFFFFu);
}

int history_draw_upper(uint32_t* pixels)
{
    if (wallpaper(pixels, 1) != 0)
        return -1;
    // The background is left out when it cannot be drawn.
    skin_layer_over(pixels, history_screen.upper_tiles, sizeof(history_screen.upper_tiles),
        history_screen.maps + kHistoryUpperMapOffset, history_screen.upper_pal, sizeof(history_screen.upper_pal));
    mode_heading(pixels, kHistoryHeading);
    const uint32_t total = history_medal_total();
    history_icon(pixels, 192, 72, front_art.medal_tiles, front_art.medal_palettes);
    selector_map_name(pixels, 208, 72, 48, Text_Get(kHistoryMedalText));
    result_stats_number(pixels, 208, 88, total);
    selector_map_name(pixels, 216, 88, 8, "/");
    result_stats_number(pixels, 240, 88, kHistoryMedalMax);
    const uint32_t level = history_level(total);
    if (level >= 1) {
        const uint8_t* palette = history_screen.obj_pal + kFrontPaletteBytes * (4 + level);
        // Five figures of 1536 bytes fill the first 7680 bytes of upper_obj and five banners of
        // 2048 follow, ending at 17920, the size of the array. The palettes are split likewise: 0
        // to 4 for figures, 5 to 9 for banners.
        const uint32_t banner = 7680 + 2048 * (level - 1);
        sprite(pixels, 64, 72, 64, 32, history_screen.upper_obj + banner, palette);
        sprite(pixels, 128, 72, 64, 32, history_screen.upper_obj + banner + 1024, palette);
        // One figure for each level, 48 pixels apart, cut into a 32 x 64 piece and two 16 x 32
        // pieces on its right, 1024 + 256 + 256 bytes.
        for (uint32_t i = 0; i < level; ++i) {
            const uint8_t* figure = history_screen.upper_obj + 1536 * i;
            const uint8_t* figure_palette = history_screen.obj_pal + kFrontPaletteBytes * i;
            const int32_t x = 8 + 48 * static_cast<int32_t>(i);
            sprite(pixels, x, 104, 32, 64, figure, figure_palette);
            sprite(pixels, x + 32, 104, 16, 32, figure + 1024, figure_palette);
            sprite(pixels, x + 32, 136, 16, 32, figure + 1280, figure_palette);
        }
    }
    history_draw_help(pixels);
    return 0;
}

// The art of the three files; false on the first failure.
bool history_load_art()
{
    FrontFile history;
    FrontFile language;
    FrontFile medals;
    // Each map has 2048 bytes of room and decoding fills 1536 of them; the rest has to be zero.
    std::memset(history_screen.maps, 0, sizeof(history_screen.maps));
    // The size tests also cover the plain palettes copied at the end, which are read straight from
    // the file data.
    if (!history.read("pelmar/res_history") || history.size < kHistoryFileMinBytes
        || !history.decode(kHistoryLowerMapAt, history_screen.maps, kHistoryMapBytes)
        || !history.decode(kHistoryUpperMapAt, history_screen.maps + kHistoryUpperMapOffset, kHistoryMapBytes))
        return false;
    if (!language.read("pelmar/res_history_lang_E") || language.size < kHistoryLanguageMinBytes
        || !language.decode(kHistoryTabsAt, history_screen.tabs, sizeof(history_screen.tabs))
        || !language.decode(kHistoryUpperObjAt, history_screen.upper_obj, sizeof(history_screen.upper_obj))
        || !language.decode(kHistoryUpperTilesAt, history_screen.upper_tiles, sizeof(history_screen.upper_tiles)))
        return false;
    if (!medals.read("pelmar/res_history_medal") || medals.size < kHistoryMedalFileMinBytes
        || !medals.decode(kHistoryItemTilesAt, history_screen.item_tiles, sizeof(history_screen.item_tiles)))
        return false;
    // Reached only when all three files decoded. An earlier failure can leave part of the art
    // written, but loaded then stays 0 and the next history_open reads everything again.
    std::memcpy(history_screen.tab_pal, history.data + kHistoryTabPaletteAt, sizeof(history_screen.tab_pal));
    std::memcpy(history_screen.upper_pal, history.data + kHistoryUpperPaletteAt, sizeof(history_screen.upper_pal));
    std::memcpy(history_screen.obj_pal, language.data + kHistoryObjPaletteAt, sizeof(history_screen.obj_pal));
    std::memcpy(history_screen.item_palette, medals.data + kHistoryItemPaletteAt, sizeof(history_screen.item_palette));
    return true;
}

} // namespace

uint32_t history_counter(uint32_t n)
{
    // Out of range reads as 0, the same as a counter that has not moved.
    if (n >= kHistoryCounters)
        return 0;
    uint32_t value = 0;
    std::memcpy(&value, save_records_state.gPlayRecords + kPlayRecordsCounters + sizeof(value) * n, sizeof(value));
    return value;
}

uint32_t history_medals(uint32_t record)
{
    if (record >= kHistoryRecords)
        return 0;
    const HistoryRecord& r = kHistoryTable[record];
    const uint32_t value = history_counter(r.counter);
    if (value == 0)
        return 0;
    uint32_t medals = 0;
    // 1500 against 500, 1000 and 3000 gives 2, bronze and silver. Reaching a threshold exactly is
    // enough.
    for (uint32_t threshold : r.thresholds)
        medals += value >= threshold ? 1 : 0;
    return medals;
}

uint32_t history_medal_total()
{
    uint32_t total = 0;
    // 100 records of up to three medals make the 300 of kHistoryMedalMax, which has to follow if
    // the table grows.
    for (uint32_t n = 0; n < kHistoryRecords; ++n)
        total += history_medals(n);
    return total;
}

uint32_t history_level(uint32_t total)
{
    if (total >= kHistoryMedalMax)
        return kHistoryTopLevel;
    uint32_t level = 0;
    // 120 medals pass 10, 50 and 100 and give level 3; 299 still gives 4, as level 5 needs the
    // full total tested above.
    while (level < std::size(kHistoryLevelMedals) && total >= kHistoryLevelMedals[level])
        ++level;
    return level;
}

void history_clamp()
{
    const uint32_t entries = history_page_entries();
    // Pages differ in length: row 8 of a full page becomes row 6 on the 7 records of tab 3. An
    // empty page leaves the row alone, since entries - 1 would wrap.
    if (entries != 0 && history_screen.row >= entries)
        history_screen.row = entries - 1;
}

void history_page(int32_t step)
{
    const uint32_t pages = history_tab_pages(history_screen.tab);
    // Adding pages first lets step -1 wrap in unsigned arithmetic: page 0 of 5 becomes 0 + 5 - 1 =
    // 4. A tab with one page stays on page 0.
    history_screen.pages[history_screen.tab]
        = (history_screen.pages[history_screen.tab] + pages + static_cast<uint32_t>(step)) % pages;
    history_clamp();
}

int history_open()
{
    if (history_screen.loaded == 0) {
        if (!history_load_art()) {
            port_diagnostic("History resources unavailable");
            return -1;
        }
        history_screen.loaded = 1;
    }
    history_screen.tab = 0;
    history_screen.row = 0;
    history_screen.col = 0;
    std::memset(history_screen.pages, 0, sizeof(history_screen.pages));
    // Set last, so that a failure above leaves the current screen in place.
    front_state.screen = FRONT_HISTORY;
    return 0;
}

int32_t history_keys()
{
    if (gKeypad == nullptr)
        return LAUNCH_NONE;
    const uint16_t pressed = gKeypad->pressed;
    const uint16_t repeated = gKeypad->repeat;
    // B leaves at once, and the other keys of the same frame are dropped.
    if ((pressed & kKeyB) != 0) {
        history_leave();
        return LAUNCH_NONE;
    }
    // Up then Down, Left then Right: each key held acts in turn, also together in one frame.
    if ((repeated & kKeyUp) != 0 && history_screen.row > 0)
        --history_screen.row;
    // Rows stop at both ends instead of wrapping, and the cursor keeps off the slots past the last
    // record. A hidden record's row can still be chosen.
    if ((repeated & kKeyDown) != 0 && history_screen.row + 1 < history_page_entries())
        ++history_screen.row;
    // Columns do wrap: + 3 modulo 4 is one step left, from 0 to 3.
    if ((repeated & kKeyLeft) != 0)
        history_screen.col = (history_screen.col + 3) % 4;
    if ((repeated & kKeyRight) != 0)
        history_screen.col = (history_screen.col + 1) % 4;
    // L and R, then Y and X, each act when pressed, also together in one frame (each step clamps the row).
    if ((pressed & kKeyL) != 0) {
        // The new tab brings its own remembered page, which may be shorter than the row the cursor
        // is on.
        history_screen.tab = (history_screen.tab + kHistoryTabs - 1) % kHistoryTabs;
        history_clamp();
    }
    if ((pressed & kKeyR) != 0) {
        history_screen.tab = (history_screen.tab + 1) % kHistoryTabs;
        history_clamp();
    }
    if ((pressed & kKeyY) != 0)
        history_page(-1);
    if ((pressed & kKeyX) != 0)
        history_page(1);
    return LAUNCH_NONE;
}

int32_t history_click(int32_t x, int32_t y)
{
    if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight)
        return LAUNCH_NONE;
    if (y < 32) {
        history_screen.tab = static_cast<uint32_t>(x / 64);
        history_clamp();
        return LAUNCH_NONE;
    }
    // The whole button column ends here, so a tap between rows 32 and 95 does nothing and never
    // reaches the list.
    if (x >= kHistoryButtonX) {
        if (y >= 96 && y < 128)
            history_page(-1);
        else if (y >= 128 && y < 160)
            history_page(1);
        else if (y >= 160)
            history_leave();
        return LAUNCH_NONE;
    }
    if (y < kHistoryListTop || y > 183)
        return LAUNCH_NONE;
    // Nine rows of 16 pixels from 40 end at 183, the limit tested above; y 75 gives 35 / 16 = row
    // 2.
    const uint32_t row = static_cast<uint32_t>((y - kHistoryListTop) / kHistoryRowHeight);
    if (row >= history_page_entries())
        return LAUNCH_NONE;
    history_screen.row = row;
    // Left of 176 is the record itself; from there each 16 pixels is a medal, so x 200 gives 24 /
    // 16 + 1 = column 2. The button test above keeps x below 224 and the result at most 3.
    history_screen.col = x < kHistoryMedalLeft ? 0 : static_cast<uint32_t>((x - kHistoryMedalLeft) / 16 + 1);
    return LAUNCH_NONE;
}

int history_draw(uint32_t* pixels, int upper)
{
    return upper != 0 ? history_draw_upper(pixels) : history_draw_lower(pixels);
}

void front_draw_medals(uint32_t* pixels)
{
    const uint32_t total = history_medal_total();
    // The panel is drawn as two 64 x 32 halves of 1024 bytes with the second medal palette; the
    // medal on it uses the first.
    sprite(pixels, 128, 144, 64, 32, front_art.medal_panel, front_art.medal_palettes + kFrontPaletteBytes);
    sprite(pixels, 192, 144, 64, 32, front_art.medal_panel + 1024, front_art.medal_palettes + kFrontPaletteBytes);
    history_icon(pixels, 136, 152, front_art.medal_tiles, front_art.medal_palettes);
    front_hooks().port_ui_text(pixels, 152, 152, Text_Get(kHistoryMedalText), kHistoryInk);
    char text[24];
    std::snprintf(text, sizeof(text), "%u/%u", total, kHistoryMedalMax);
    clipped_name(pixels, 198, 152, 54, text, kHistoryInk);
}

uint32_t port_front_history_tab()
{
    return history_screen.tab;
}

uint32_t port_front_history_page()
{
    return history_screen.pages[history_screen.tab];
}

uint32_t port_front_history_cell()
{
    // Row 2, column 3 is cell 11.
    return history_screen.col + 4 * history_screen.row;
}

void port_front_history_reset()
{
    // Also sets loaded back to 0, so the next history_open reads the art again.
    history_screen = HistoryState {};
}

KEST_MODULE_RESET(Subsystem, port_front_history_reset)

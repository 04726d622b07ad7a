/*
 * Draws and steers the Survival front-end screen: the course list, the records view, the prompt to
 * go on to the next map and the end-of-run summary, for both displays. One shared state says which
 * of these is showing. Its notice takes precedence, then its records flag, and drawing, keys and
 * touch all branch on the two in that order, so what is drawn and what reacts stay in step.
 * survival_open loads the artwork once and resets the view. The key and touch handlers then change
 * the state and return a launch code, which is other than LAUNCH_NONE just when a run is to begin
 * or go on.
 */
#include "game/front/survival_screen.h"

#include "game/front/front_assets.h"
#include "game/front/front_hooks.h"
#include "game/front/front_launch.h"
#include "game/front/front_skin.h"
#include "game/front/front_state.h"
#include "game/front/main_menu.h"
#include "game/front/versus.h"
#include "game/front/war_room.h"
#include "game/saves/save_records.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/keypad.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_presentation_tables.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/game_records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// The single instance behind every function here. The artwork lives inside it, so clearing the
// whole struct also forgets that the artwork was loaded.
SurvivalScreenState survival_screen {};

namespace {

// Values of the notice field. Zero means no notice, which leaves the list or the records view in
// charge.
constexpr uint32_t kSurvivalNoticeStart = 1;
constexpr uint32_t kSurvivalNoticeContinue = 2;
constexpr uint32_t kSurvivalNoticeSummary = 3;
constexpr uint32_t kSurvivalCourses = 6;
// Highest CO id accepted by the summary before it indexes the CO table. Id 0 stands for an empty
// slot.
constexpr uint32_t kSurvivalLastCo = 27;
// A course record (8 bytes): its mark and the faces first, the best in its second word. A map record (12 bytes):
// the funds in the first word's low 24 bits, the days in the second's low 10 bits, and per kind a CO pair (5 bits
// each) at bit 10 of the second word (time), in the third (funds), at bit 20 of the second (turns).
constexpr uint32_t kSurvivalCourseRecordBytes = 8;
// Byte offset inside a course record. What the word counts depends on the course: budget left over
// for a normal course, maps cleared for a hard one.
constexpr uint32_t kSurvivalCourseBestAt = 4;
constexpr uint32_t kSurvivalMapRecordBytes = 12;
constexpr uint32_t kSurvivalFundsMask = 0xFFFFFF;
constexpr uint32_t kSurvivalDaysMask = 0x3FF;
constexpr uint32_t kSurvivalTimePairShift = 10;
constexpr uint32_t kSurvivalTurnsPairShift = 20;
constexpr uint32_t kSurvivalCoBits = 5;
constexpr uint32_t kSurvivalCoMask = 0x1F;
// The last cell of the map frame.
constexpr uint32_t kSurvivalLastFrameTile = 53;
// The strip's palettes (8 passes) with colour 12 cycled through 16 colours, 4 frames each.
constexpr uint32_t kSurvivalStripPasses = 8;
constexpr uint32_t kSurvivalCycleFrames = 4;
constexpr uint32_t kSurvivalCycleColours = 16;
// Byte offset of colour 12 in a palette of two-byte colours: 12 x 2 = 24.
constexpr uint32_t kSurvivalCycledAt = 24;
// res_survival: more than 4441 bytes with the mark (27, 7); the labels, record label and strip (LZ77), the
// palettes, the cycle colours and the panel's screen map.
constexpr uint64_t kSurvivalFileMinBytes = 4442;
// The tail of the file is contiguous: 16 cycle colours of two bytes fill 3960 to 3991, the mark
// takes 3992 and 3993, and the panel's 8 x 28 two-byte entries (448 bytes) run from 3994 up to
// 4442, which is the minimum size tested.
constexpr uint32_t kSurvivalMarkAt = 3992;
constexpr uint8_t kSurvivalMark0 = 27;
constexpr uint8_t kSurvivalMark1 = 7;
constexpr uint64_t kSurvivalLabelsAt = 0;
constexpr uint64_t kSurvivalRecordLabelAt = 564;
constexpr uint64_t kSurvivalStripAt = 732;
constexpr uint32_t kSurvivalPalettesAt = 3672;
constexpr uint32_t kSurvivalCycleAt = 3960;
constexpr uint32_t kSurvivalPanelAt = 3994;
// res_result_obj: more than 5547 bytes, the four grade pictures (LZ77) and their palettes.
constexpr uint64_t kSurvivalGradeFileMinBytes = 5548;
constexpr uint32_t kSurvivalGrades = 4;
constexpr uint64_t kSurvivalGradeAt[kSurvivalGrades] = { 0, 1388, 2532, 3412 };
// 128 bytes remain from here to the minimum size of 5548, that is 32 bytes for each of the four
// pictures.
constexpr uint32_t kSurvivalGradePalettesAt = 5420;
// The panel's screen map: 8 rows of 28 entries, stored bottom row first.
constexpr uint32_t kSurvivalPanelRows = 8;
constexpr uint32_t kSurvivalPanelColumns = 28;
constexpr uint32_t kSurvivalSoundConfirm = 0x10006;
// Mode headings by budget kind.
constexpr uint32_t kSurvivalHeadings[3] = { 0x7D00000C, 0x7D00000E, 0x7D00000D };
constexpr uint32_t kSurvivalCaption = 0x7D00000F;
// The summary's texts by budget kind.
constexpr uint32_t kSurvivalSummaryBudget[3] = { 0x79000005, 0x7900000B, 0x79000008 };
constexpr uint32_t kSurvivalSummaryUsed[3] = { 0x79000006, 0x7900000C, 0x79000009 };
constexpr uint32_t kSurvivalSummaryHard = 0x79000002;
constexpr uint32_t kSurvivalSummaryWon = 0x7900000E;
// Records in the play records.
constexpr uint32_t kSurvivalCourseRecords = 3644;
// The three record blocks follow each other without gaps: 6 course records of 8 bytes lead from
// 3644 to 3692, and 17 map records of 12 bytes lead from there to 3896. Changing a count or a
// record size moves what follows it.
constexpr uint32_t kSurvivalMapRecords = 3692;
constexpr uint32_t kSurvivalMapRecordCount = 17;
// One 16-bit best time in whole seconds per map record, found with the same index as the map
// record.
constexpr uint32_t kSurvivalBestTimes = 3896;
// Panel colours of the continue prompt.
constexpr uint32_t kSurvivalWhite = 0xFFFAFAFA;
constexpr uint32_t kSurvivalRed = 0xFFF33B38;
constexpr uint32_t kSurvivalBlue = 0xFF525DFF;
// The wall's rows: 512 pixels, scrolled mod 320; the lower screen starts 192 below the upper.
constexpr uint32_t kSurvivalWallWrap = 320;
// The enemy list's label in the selector's icon bank (a 32 x 16 and a 16 x 16 cell) and its factory icon palette.
constexpr uint32_t kSurvivalEnemyLabelIcon = 203;
constexpr uint32_t kSurvivalEnemyLabelPalette = 3;

constexpr char kSurvivalFile[] = "pelmar/res_survival";
constexpr char kSurvivalRankFile[] = "icon/res_icon1_cg_E";
constexpr char kSurvivalGradeFile[] = "pelmar/res_result_obj";

// Reads three files into the shared artwork and returns false at the first that fails. Fields
// filled before the failure stay filled, but survival_open then leaves the ready flag at 0, so the
// next opening reads everything again.
bool survival_load_art()
{
    SurvivalArt& a = survival_screen.art;
    FrontFile file;
    if (!file.read(kSurvivalFile)) {
        port_diagnostic("Asset read failed: %s", kSurvivalFile);
        return false;
    }
    // The size test has to come first: the short-circuit keeps the mark at 3992 from being read
    // out of a shorter file. The plain copies further down do no checks of their own and rely on
    // this same minimum, so a larger palette or panel field would need a larger minimum too.
    if (file.size < kSurvivalFileMinBytes || file.data[kSurvivalMarkAt] != kSurvivalMark0
        || file.data[kSurvivalMarkAt + 1] != kSurvivalMark1
        || !file.decode(kSurvivalLabelsAt, a.labels, sizeof(a.labels))
        || !file.decode(kSurvivalStripAt, a.strip, sizeof(a.strip))
        || !file.decode(kSurvivalRecordLabelAt, a.record_label, sizeof(a.record_label))) {
        port_diagnostic("Asset data invalid: %s", kSurvivalFile);
        return false;
    }
    std::memcpy(a.palette, file.data + kSurvivalPalettesAt, sizeof(a.palette));
    // Same source offset as the copy above: the general palette and the first strip palette begin
    // with the same bytes. The strip set continues with the palettes of the later passes.
    std::memcpy(a.strip_palettes, file.data + kSurvivalPalettesAt, sizeof(a.strip_palettes));
    std::memcpy(a.cycle, file.data + kSurvivalCycleAt, sizeof(a.cycle));
    std::memcpy(a.panel, file.data + kSurvivalPanelAt, sizeof(a.panel));
    if (load_raw(kSurvivalRankFile, a.ranks, sizeof(a.ranks)) != 0)
        return false;
    FrontFile grades;
    if (!grades.read(kSurvivalGradeFile)) {
        port_diagnostic("Asset read failed: %s", kSurvivalGradeFile);
        return false;
    }
    bool valid = grades.size >= kSurvivalGradeFileMinBytes;
    // Starting from the size test, the loop stops at the first picture that fails to decode, so a
    // short file is not decoded at all.
    for (uint32_t g = 0; g < kSurvivalGrades && valid; ++g)
        valid = grades.decode(kSurvivalGradeAt[g], a.grade_art[g], sizeof(a.grade_art[g]));
    if (!valid) {
        port_diagnostic("Asset data invalid: %s", kSurvivalGradeFile);
        return false;
    }
    std::memcpy(a.grade_pal, grades.data + kSurvivalGradePalettesAt, sizeof(a.grade_pal));
    return true;
}

// Folds the two-row list into one course number: normal courses come first, the hard ones follow.
// With three kinds, base 2 on row 1 gives 1 x 3 + 2 = course 5.
uint32_t survival_course_selected()
{
    return survival_screen.row * kSurvivalKinds + survival_screen.base;
}

bool survival_hard_unlocked(uint32_t base)
{
    return port_progress_flag_test(kFlagsSurvivalHardUnlocked[base % kSurvivalKinds]) != 0;
}

uint32_t survival_map_count(uint32_t course)
{
    return port_survival_map_count(course);
}

// Returns the map id at a position, wrapping round the course's list: with 11 maps, index 13 gives
// entry 2. A missing or empty list gives 0, which the drawing code treats as no map; the count is
// tested before the modulo to avoid dividing by zero.
uint32_t survival_map_at(uint32_t course, uint32_t index)
{
    const uint16_t* list = port_survival_maps(course);
    const uint32_t count = survival_map_count(course);
    return list != nullptr && count != 0 ? list[index % count] : 0;
}

// For a normal course this is the budget that was left, so a higher value is better and the amount
// used has to be derived from it. For a hard course it is the number of maps cleared.
uint32_t survival_course_best(uint32_t course)
{
    return byte_cursor::load_u32le(save_records_state.gPlayRecords + kSurvivalCourseRecords
        + kSurvivalCourseRecordBytes * course + kSurvivalCourseBestAt);
}

// The record's first byte is the id of the CO who set it. Zero there means that no record exists,
// and the best value should then not be shown.
bool survival_course_has_record(uint32_t course)
{
    return save_records_state.gPlayRecords[kSurvivalCourseRecords + kSurvivalCourseRecordBytes * course] != 0;
}

// Maps of the records view: the course's map count, for a hard course no more than its best maps cleared.
uint32_t survival_browsable(uint32_t course)
{
    // A normal course can be browsed in full even without a record. A hard course with 11 maps and
    // a best of 4 shows 4, with a best of 25 it shows 11, and with no record it shows none.
    const uint32_t count = survival_map_count(course);
    if (course < kSurvivalKinds)
        return count;
    return survival_course_has_record(course) ? std::min(count, survival_course_best(course)) : 0;
}

// Leaves base and row alone, so the list comes back on the course that was just shown.
void survival_back_to_list()
{
    survival_screen.records = 0;
    survival_screen.notice = 0;
    front_state.block_confirm = 1;
}

// Returns to page 9 of the main menu, unlike port_front_survival_exit, which goes to page 0. The
// buttons are bound again because the page has just been rebuilt.
void survival_leave_to_menu()
{
    front_state.screen = FRONT_MAIN_MENU;
    MainMenu_BuildPage9();
    bind_buttons();
}

// The cursor goes back to the first map because courses differ in how many maps can be browsed; a
// position kept from another course could lie past the end.
void survival_select_records()
{
    survival_screen.cursor = 0;
    survival_screen.records = 1;
}

// --- Drawing helpers ----------------------------------------------------------------------------------------------

void survival_put(uint32_t* buffer, int32_t x, int32_t y, uint32_t pixel)
{
    // Pixels off the screen are dropped here, so callers may pass shapes that partly overhang an
    // edge. The buffer must hold a full screen of kScreenWidth x kScreenHeight pixels.
    if (x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight)
        buffer[y * kScreenWidth + x] = pixel;
}

// Inherits the clipping of survival_put. A zero or negative width or height paints nothing.
void survival_fill(uint32_t* buffer, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t pixel)
{
    for (int32_t row = y; row < y + h; ++row)
        for (int32_t column = x; column < x + w; ++column)
            survival_put(buffer, column, row, pixel);
}

void survival_text(uint32_t* buffer, int32_t x, int32_t y, uint32_t width, const char* text)
{
    selector_map_name(buffer, x, y, width, text);
}

// Turns a missing text into an empty string, so that callers can measure or draw the result
// without a null test; survival_caption passes it straight to strlen.
const char* survival_text_of(uint32_t id)
{
    const char* text = Text_Get(id);
    return text != nullptr ? text : "";
}

// A budget value formatted by kind: time "m:ss" from frames, funds "nG", turns "n".
void survival_format(char* out, size_t size, uint32_t kind, uint32_t value)
{
    // Both divisions truncate, so a part of a second is dropped. Frames worth 754 seconds give 754
    // / 60 = 12 minutes and 34 seconds, shown as "12:34"; the two-digit padding turns 5 seconds
    // into ":05".
    if (kind == kSurvivalTimeCourse)
        std::snprintf(out, size, "%u:%02u", value / (kSurvivalFramesPerSecond * kSurvivalSecondsPerMinute),
            value / kSurvivalFramesPerSecond % kSurvivalSecondsPerMinute);
    else if (kind == kSurvivalFundsCourse)
        std::snprintf(out, size, "%uG", value);
    else
        std::snprintf(out, size, "%u", value);
}

void survival_tile(uint32_t* buffer, int32_t x, int32_t y, uint32_t tile)
{
    // Tile 0 is an empty cell and leaves the background showing. The upper bound keeps a wrong
    // entry in a screen map from reading past the frame tiles.
    if (tile == 0 || tile > kSurvivalLastFrameTile)
        return;
    sprite(buffer, x, y, 8, 8, front_skin.map_frame_tiles + kCell4Bytes * tile, front_art.ui_palette);
}

// A CO's small face (its 32 x 16 and 16 x 16 parts) at (x, y), as the War Room draws it; nothing for an id outside
// 1..27.
void survival_face(uint32_t* buffer, uint32_t co, int32_t x, int32_t y)
{
    war_face(buffer, x, y, co, 0);
}

// One cell of a framed window from a 16-bit tile entry of the window-frame tables (tile number in the low 10 bits).
void survival_frame_cell(uint32_t* buffer, int32_t x, int32_t y, uint16_t entry)
{
    survival_tile(buffer, x, y, entry & kMapEntryTileMask);
}

// A framed window of `width` x `height` cells at (x, y) with its bottom border row below them, at y + 8 * height.
// The cells come from the window-frame tables: the top row's corners and edge, the side edges and the fill of the
// rows below it, and the bottom row's corners and edge.
void survival_frame(uint32_t* buffer, int32_t x, int32_t y, uint32_t width, uint32_t height)
{
    const uint16_t* top_corners = art_data_02158748_u16; // left, right
    const uint16_t* top_and_fill = art_data_0215874c_u16; // top edge, fill
    const uint16_t* sides = art_data_02158754_u16; // left, right
    const uint16_t* bottom_corners = art_data_02158758_u16; // left, right
    const uint16_t* bottom_edge = art_gWindowFrameBottomTiles_u16; // the bottom row's cells between the corners
    // The loop includes row `height` itself, which is the bottom border. A height of 9 therefore
    // paints 10 rows, 80 pixels: the top border, 8 rows of fill and the bottom border.
    for (uint32_t row = 0; row <= height; ++row) {
        const int32_t cy = y + 8 * static_cast<int32_t>(row);
        for (uint32_t column = 0; column < width; ++column) {
            const int32_t cx = x + 8 * static_cast<int32_t>(column);
            // 0 is the left end, 1 the right end and 2 anything between. The first two double as
            // indices into the corner and side tables. The left end is tested first, so a window
            // one cell wide gets left pieces.
            const uint32_t end = column == 0 ? 0 : (column + 1 == width ? 1 : 2);
            uint16_t entry = 0;
            if (row == 0)
                entry = end < 2 ? top_corners[end] : top_and_fill[0];
            else if (row == height)
                entry = end < 2 ? bottom_corners[end] : bottom_edge[0];
            else
                entry = end < 2 ? sides[end] : top_and_fill[1];
            survival_frame_cell(buffer, cx, cy, entry);
        }
    }
}

// The course panel of `course` at (x, y).
void survival_course_panel(uint32_t* buffer, int32_t x, int32_t y, uint32_t course)
{
    // Draws a 224 x 64 panel: the tile map first, then the labels over it, then the record if
    // there is one. The course number picks the budget and the record, its remainder by kind picks
    // the wording and the value format.
    const SurvivalArt& a = survival_screen.art;
    for (uint32_t row = 0; row < kSurvivalPanelRows; ++row)
        for (uint32_t column = 0; column < kSurvivalPanelColumns; ++column) {
            // Undoes the bottom-first storage: screen row 0 reads stored row 7, which starts 2 x 7
            // x 28 = 392 bytes into the map. The bits above the tile number are masked off.
            const uint32_t stored = kSurvivalPanelRows - 1 - row;
            const uint32_t entry
                = byte_cursor::load_u16le(a.panel + 2 * (stored * kSurvivalPanelColumns + column)) & kMapEntryTileMask;
            survival_tile(buffer, x + 8 * static_cast<int32_t>(column), y + 8 * static_cast<int32_t>(row), entry);
        }
    const bool hard = course >= kSurvivalKinds;
    // A 128 x 16 picture at 4 bits per pixel takes 1024 bytes, so the hard label starts right
    // after the normal one.
    sprite(buffer, x + 48, y + 6, 128, 16, a.labels + (hard ? 1024 : 0), a.palette);
    const uint32_t kind = course % kSurvivalKinds;
    char text[32];
    if (hard)
        std::snprintf(text, sizeof(text), "Infinite");
    else
        std::snprintf(text, sizeof(text), "%u Maps", survival_map_count(course));
    survival_text(buffer, x + 8, y + 24, 76, text);
    static constexpr const char* kBudgetLabels[3] = { "Time", "Funds", "Turns" };
    static constexpr const char* kUsedLabels[3] = { "Time used", "Spent", "Turns used" };
    survival_text(buffer, x + 96, y + 24, 64, kBudgetLabels[kind]);
    // Indexed by the full course number, not by kind, since a hard course has its own budget
    // entry.
    const uint32_t budget = presentation_tables.gSurvivalModeBudgets[course];
    survival_format(text, sizeof(text), kind, budget);
    survival_text(buffer, x + 144, y + 24, 72, text);
    survival_text(buffer, x + 96, y + 40, 64, hard ? "Maps clrd." : kUsedLabels[kind]);
    // Stops before the best value, the rank icon and the faces, none of which mean anything
    // without a record.
    if (!survival_course_has_record(course)) {
        survival_text(buffer, x + 184, y + 40, 32, "----");
        return;
    }
    const uint32_t best = survival_course_best(course);
    if (hard) {
        std::snprintf(text, sizeof(text), "%u Maps", best);
    } else {
        // The record keeps what was left, while the panel shows what was used: a budget of 20
        // turns with 6 left reads 14. The subtraction is signed and floored at 0, so a stored best
        // above the budget shows 0 and not a huge unsigned number.
        const auto used = static_cast<int32_t>(budget) - static_cast<int32_t>(best);
        survival_format(text, sizeof(text), kind, static_cast<uint32_t>(std::max(used, 0)));
    }
    survival_text(buffer, x + 144, y + 40, 64, text);
    // Four icons of 128 bytes each (16 x 16 at 4 bits per pixel) can be picked. The cap keeps a
    // larger result from the hook on the last one.
    const uint32_t icon = std::min<uint32_t>(front_hooks().SurvivalRecord_GetRankIcon(course), 3);
    sprite(buffer, x + 200, y + 40, 16, 16, a.ranks + 128 * icon, a.palette);
    // The byte that marks the record as present is also the first CO's id, and the next byte is
    // the partner's. A record without a partner leaves the second face blank.
    survival_face(buffer, save_records_state.gPlayRecords[kSurvivalCourseRecords + kSurvivalCourseRecordBytes * course],
        x + 8, y + 40);
    survival_face(buffer,
        save_records_state.gPlayRecords[kSurvivalCourseRecords + kSurvivalCourseRecordBytes * course + 1], x + 40,
        y + 40);
}

// The strip's palette of pass n with the cycled colour 12.
void survival_strip_palette(uint8_t out[kFrontPaletteBytes], uint32_t pass)
{
    // Works on a copy so that the loaded palettes keep their own colour 12. Passes past the eighth
    // start over: pass 9 uses palette 1.
    std::memcpy(out, survival_screen.art.strip_palettes + kFrontPaletteBytes * (pass % kSurvivalStripPasses),
        kFrontPaletteBytes);
    // A full cycle takes 4 x 16 = 64 frames. At frame 70, 70 / 4 = 17 and 17 mod 16 selects colour
    // 1.
    const uint32_t entry = front_state.frame / kSurvivalCycleFrames % kSurvivalCycleColours;
    out[kSurvivalCycledAt] = survival_screen.art.cycle[2 * entry];
    out[kSurvivalCycledAt + 1] = survival_screen.art.cycle[2 * entry + 1];
}

// The progress strip of `count` positions with `large` highlighted; position k uses palette pass_of(k).
template <class Pass> void survival_strip(uint32_t* buffer, uint32_t count, uint32_t large, Pass pass_of)
{
    // Layout of the strip picture: the 8 x 8 connector at 0, fifteen 32 x 32 cells of 512 bytes
    // from 64, fifteen 16 x 16 cells of 128 bytes from 7744 (64 + 15 x 512), then the digits from
    // 9664. The limit of 15 in the loop keeps one group of cells from running into the next.
    const SurvivalArt& a = survival_screen.art;
    for (uint32_t k = 0; k < count && k < 15; ++k) {
        uint8_t palette[kFrontPaletteBytes];
        survival_strip_palette(palette, pass_of(k));
        const auto x = static_cast<int32_t>(16 * k);
        if (k == large)
            sprite(buffer, x, 0, 32, 32, a.strip + 64 + 512 * k, palette);
        else
            sprite(buffer, x, 8, 16, 16, a.strip + 7744 + 128 * k, palette);
        // A connector follows each position that has a successor. After the large cell it sits 16
        // pixels further right, because that cell is 32 pixels wide and not 16.
        if (k + 1 < count)
            sprite(buffer, x + (k == large ? 29 : 13), 16, 8, 8, a.strip, palette);
    }
}

// The preview of `map` centred on the lower screen; false when the map has none.
bool survival_preview(uint32_t* buffer, uint32_t map)
{
    // Fills the shared preview record as well as drawing it. survival_enemies and the map name
    // read their data from that record, so this has to run before either of them for the same map.
    SurvivalArt& a = survival_screen.art;
    if (map == 0 || port_survival_preview(map, &a.preview, a.tiles, sizeof(a.tiles)) == 0)
        return false;
    // Points the preview at the tile buffer stored beside it, which versus_minimap_pixel then
    // reads through this pointer.
    a.preview.cells = a.tiles;
    const auto w = static_cast<int32_t>(a.preview.width);
    const auto h = static_cast<int32_t>(a.preview.height);
    for (int32_t i = 0; i < h; ++i)
        for (int32_t j = 0; j < w; ++j)
            for (uint32_t py = 0; py < 4; ++py)
                for (uint32_t px = 0; px < 4; ++px) {
                    // Each map cell becomes 4 x 4 pixels, centred on (128, 96). A map of 30 x 20
                    // cells starts at x = 128 - 60 = 68 and y = 96 - 40 = 56, and covers 120 x 80
                    // pixels.
                    const int32_t x = 128 - 2 * w + 4 * j + static_cast<int32_t>(px);
                    const int32_t y = 96 - 2 * h + 4 * i + static_cast<int32_t>(py);
                    // Rows from 176 down are left free of the preview. Rows above the screen are
                    // not tested here, since survival_put drops them.
                    if (y >= 176 || x < 0 || x > 255)
                        continue;
                    const uint32_t pixel = versus_minimap_pixel(
                        a.preview, static_cast<uint32_t>(j) * 4 + px, static_cast<uint32_t>(i) * 4 + py);
                    // A zero pixel is transparent and lets the wall show through.
                    if (pixel != 0)
                        survival_put(buffer, x, y, pixel);
                }
    return true;
}

// The enemy armies' faces of the previewed map, player 2 lowest.
void survival_enemies(uint32_t* buffer, uint32_t map)
{
    // Comes from the last preview loaded. Player 1 is not an enemy, so a count of 1 or less draws
    // nothing.
    const uint32_t players = survival_screen.art.preview.player_count;
    if (players <= 1)
        return;
    uint64_t offset = 0;
    // The label needs 256 bytes for its wide cell and 128 for its narrow one, 384 together. If the
    // bank cannot supply them the label is left out, but the faces below are still drawn.
    if (selector_icon_offset(kSurvivalEnemyLabelIcon, &offset) && offset + 384 <= sizeof(front_skin.map_icon_bank)) {
        // Puts the label one row above the topmost face. With 4 players it lies at 16 x (12 - 4) =
        // 128, and player 4's face at 208 - 64 = 144; with 2 players the two are at 160 and 176.
        const int32_t y = 16 * (12 - static_cast<int32_t>(std::min<uint32_t>(players, 12)));
        const uint8_t* palette = reinterpret_cast<const uint8_t*>(battle_art.factory_icon_palettes)
            + kFrontPaletteBytes * kSurvivalEnemyLabelPalette;
        sprite(buffer, 0, y, 32, 16, front_skin.map_icon_bank + offset, palette);
        sprite(buffer, 32, y, 16, 16, front_skin.map_icon_bank + offset + 256, palette);
    }
    // Up to three enemies are listed, each with two CO slots 32 pixels apart. An empty slot draws
    // nothing.
    for (uint32_t p = 2; p <= players && p <= 4; ++p)
        for (uint32_t s = 0; s < 2; ++s)
            survival_face(buffer, port_survival_enemy_co(map, p, s), static_cast<int32_t>(32 * s),
                static_cast<int32_t>(208 - 16 * p));
}

// The corner button: the back button of every front-end screen (common controls byte 512, controls palette).
// The continue prompt's "next" and the summary's "close" button draw it too: no picture of their own is loaded.
void survival_back_button(uint32_t* buffer)
{
    front_back_button(buffer);
}

// The white label panel with red top and blue bottom rows.
void survival_panel_box(uint32_t* buffer, int32_t x, int32_t y, int32_t w, int32_t h)
{
    survival_fill(buffer, x, y, w, h, kSurvivalWhite);
    survival_fill(buffer, x, y, w, 3, kSurvivalRed);
    survival_fill(buffer, x, y + h - 3, w, 3, kSurvivalBlue);
}

// Draws the list or, on the lower screen, the records view in its place. The upper screen carries
// the mode heading and, in the records view, the panel of the chosen course. Returns -1 when the
// wallpaper cannot be drawn.
int survival_draw_list(uint32_t* buffer, int upper)
{
    if (wallpaper(buffer, upper) != 0)
        return -1;
    const uint32_t base = survival_screen.base;
    const uint32_t course = survival_course_selected();
    if (upper != 0) {
        mode_heading(buffer, kSurvivalHeadings[base]);
        if (survival_screen.records != 0)
            survival_course_panel(buffer, 16, 80, course);
        return 0;
    }
    if (survival_screen.records != 0) {
        const uint32_t count = survival_browsable(course);
        const uint32_t best = survival_course_best(course);
        const uint32_t maps = survival_map_count(course);
        // A hard course repeats its maps, so its best can exceed the map count. Just then does the
        // strip need two palettes and a pass number.
        const bool passes = course >= kSurvivalKinds && maps != 0 && best > maps;
        // With 11 maps and a best of 25, n is 24 / 11 = 2. The remainder 25 mod 11 = 3 gives the
        // first three positions palette 2 and the other eight palette 1, and the number drawn is n
        // + 1 = 3.
        const uint32_t n = passes ? (best - 1) / maps : 0;
        survival_strip(buffer, count, survival_screen.cursor,
            [&](uint32_t k) { return !passes ? 0u : (k < best % maps ? n : n - 1); });
        if (passes) {
            survival_text(buffer, 220, 10, 32, "x");
            uint32_t value = n + 1;
            // Writes the number from its last digit leftwards, 8 pixels per digit, ending beside
            // the "x" at 220. The value is at least 2 here, so at least one digit appears. Each
            // digit is two tiles tall, 64 bytes, and the first starts at tile 151.
            for (int32_t x = 212; value != 0; x -= 8, value /= 10)
                sprite(buffer, x, 10, 8, 16, survival_screen.art.strip + 64 * (151 + value % 10),
                    survival_screen.art.palette);
        }
        // With nothing to browse the map stays 0, so the preview is skipped and the dashes are
        // drawn instead of a name.
        const uint32_t map = count != 0 ? survival_map_at(course, survival_screen.cursor) : 0;
        if (survival_preview(buffer, map))
            survival_enemies(buffer, map);
        sprite(buffer, 104, 136, 32, 16, survival_screen.art.record_label, survival_screen.art.palette);
        sprite(buffer, 136, 136, 32, 16, survival_screen.art.record_label + 256, survival_screen.art.palette);
        if (map == 0) {
            survival_text(buffer, 104, 152, 112, "----");
        } else {
            survival_text(buffer, 104, 152, 64, survival_text_of(survival_screen.art.preview.name_text_id));
            // An index outside the 17 map records is taken as no record: the text keeps its dashes
            // and both CO ids stay 0, which draws no faces.
            const uint32_t r = front_hooks().Survival_GetRecordIndex(course, survival_screen.cursor);
            char text[32] = "----";
            uint32_t co = 0;
            uint32_t partner = 0;
            if (r < kSurvivalMapRecordCount) {
                const uint8_t* record
                    = save_records_state.gPlayRecords + kSurvivalMapRecords + kSurvivalMapRecordBytes * r;
                const uint32_t w0 = byte_cursor::load_u32le(record);
                const uint32_t w1 = byte_cursor::load_u32le(record + 4);
                const uint32_t w2 = byte_cursor::load_u32le(record + 8);
                const uint32_t kind = course % kSurvivalKinds;
                // Shifts the pair of this course kind down to bit 0. Higher bits may still be set
                // above it, which is why both ids are masked below. A pair value of 163 splits
                // into CO 3 (163 and 31) and partner 5 (163 >> 5).
                const uint32_t pair = kind == kSurvivalTimeCourse
                    ? w1 >> kSurvivalTimePairShift
                    : (kind == kSurvivalFundsCourse ? w2 : w1 >> kSurvivalTurnsPairShift);
                co = pair & kSurvivalCoMask;
                partner = pair >> kSurvivalCoBits & kSurvivalCoMask;
                // Each kind has its own pair, so a map may hold a record for one kind and none for
                // another. A first CO of 0 keeps the dashes.
                if (co != 0) {
                    // Already in seconds, unlike the course budgets, which count frames. That is
                    // why survival_format is not used for it.
                    const uint32_t seconds
                        = byte_cursor::load_u16le(save_records_state.gPlayRecords + kSurvivalBestTimes + 2 * r);
                    if (kind == kSurvivalTimeCourse)
                        std::snprintf(text, sizeof(text), "%u:%02u", seconds / kSurvivalSecondsPerMinute,
                            seconds % kSurvivalSecondsPerMinute);
                    else if (kind == kSurvivalFundsCourse)
                        std::snprintf(text, sizeof(text), "%uG", w0 & kSurvivalFundsMask);
                    else
                        std::snprintf(text, sizeof(text), "%u Days", w1 & kSurvivalDaysMask);
                }
            }
            survival_text(buffer, 128, 168, 48, text);
            survival_face(buffer, co, 168, 152);
            survival_face(buffer, partner, 168, 168);
        }
        survival_back_button(buffer);
        return 0;
    }
    // The panels start at 32 and 96, a step of 64 pixels. survival_click divides by the same step
    // and starts from the same 32, so a change here has to be made there too.
    survival_course_panel(buffer, 0, 32, base);
    if (survival_hard_unlocked(base))
        survival_course_panel(buffer, 0, 96, base + kSurvivalKinds);
    const auto y = static_cast<int32_t>(32 + 64 * survival_screen.row);
    selector_corners(buffer, 0, 216, y, y + 56);
    // The records button: the first touch icon, in the controls palette like every touch icon of the front end.
    sprite(buffer, 224, 128, 32, 32, front_art.tp_icons, art_data_02138c68_u8);
    survival_back_button(buffer);
    // Drawn last so that it covers the list. Its two captions lie inside the touch areas that
    // survival_click tests while this notice is up: x 40 to 127 for start and 128 to 215 for
    // cancel, both at y 120 to 151.
    if (survival_screen.notice == kSurvivalNoticeStart) {
        selector_window(buffer, 24, 48, 26, 14);
        survival_text(buffer, 32, 64, 192, "Start a new Survival run?");
        survival_text(buffer, 32, 80, 192, "Saving or finishing a map");
        survival_text(buffer, 32, 96, 192, "replaces the previous run.");
        survival_text(buffer, 48, 128, 80, "A: Start");
        survival_text(buffer, 136, 128, 80, "B: Cancel");
    }
    return 0;
}

// The large mode letters of a caption centred on x = 128 at row y: a letter (either case), '*' or '-' is its 16 x 32
// picture of the mode letters (256 bytes each), the pen then advancing by its width from the letter width table minus
// 2; any other character leaves a 14-pixel gap. The width centred is the mode heading's: the characters' widths (16
// for any other character) less 2 between each two.
void survival_caption(uint32_t* buffer, int32_t y, const char* text)
{
    constexpr size_t kCaptionMaxChars = 40;
    constexpr uint32_t kLetterBytes = 256;
    constexpr int32_t kOtherWidth = 16;
    constexpr int32_t kOverlap = 2;
    constexpr int32_t kCentre = 128;
    // Gives the index of a character's picture, which is also its index in the width table: 0 to
    // 25 for letters, 26 and 27 for the two signs, -1 for a character without a picture.
    const auto picture = [](char c) -> int32_t {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a';
        if (c == '*')
            return 26;
        if (c == '-')
            return 27;
        return -1;
    };
    const auto width_of = [&picture](char c) {
        const int32_t k = picture(c);
        return k < 0 ? kOtherWidth : static_cast<int32_t>(art_data_02159814_u8[k]);
    };
    const size_t length = std::min(std::strlen(text), kCaptionMaxChars);
    int32_t total = 0;
    for (size_t i = 0; i < length; ++i)
        total += width_of(text[i]);
    // Three characters 14, 12 and 14 wide total 40, less two overlaps of 2 makes 36, and the pen
    // starts at 128 - 18 = 110. Empty text is handled apart because length - 1 would wrap round.
    const int32_t width = length == 0 ? 0 : total - kOverlap * static_cast<int32_t>(length - 1);
    int32_t pen = kCentre - width / 2;
    for (size_t i = 0; i < length; ++i) {
        const int32_t k = picture(text[i]);
        if (k >= 0)
            sprite(buffer, pen, y, 16, 32, front_art.mode_letters + kLetterBytes * static_cast<uint32_t>(k),
                front_art.mode_palettes);
        pen += width_of(text[i]) - kOverlap;
    }
}

// Takes course, map and position from the run in progress through the hooks, not from the list
// selection, which may differ.
int survival_draw_continue(uint32_t* buffer, int upper, uint32_t age)
{
    if (survival_wall_at(buffer, upper, age) != 0)
        return -1;
    FrontHooks& hooks = front_hooks();
    const uint32_t course = hooks.port_survival_course_mode();
    const uint32_t count = survival_map_count(course);
    const uint32_t map = hooks.port_survival_current_map();
    // Guards the table lookups by kind and the division by count below. When it fails, the wall
    // alone is shown and the call still counts as a success.
    if (course >= kSurvivalCourses || count == 0 || map == 0)
        return 0;
    const uint32_t kind = course % kSurvivalKinds;
    const auto index = static_cast<uint32_t>(hooks.port_survival_map_index());
    char text[32];
    if (upper != 0) {
        mode_heading(buffer, kSurvivalHeadings[kind]);
        survival_caption(buffer, 48, survival_text_of(kSurvivalCaption));
        survival_panel_box(buffer, 68, 116, 120, 24);
        static constexpr const char* kLeftLabels[3] = { "Time left", "Funds left", "Turns left" };
        survival_text(buffer, 72, 122, 64, kLeftLabels[kind]);
        survival_format(text, sizeof(text), kind, hooks.port_survival_remaining());
        survival_text(buffer, 144, 122, 44, text);
        return 0;
    }
    // The map index keeps counting across passes. With 11 maps, index 24 is pass 2 at position 2.
    const uint32_t pass = index / count;
    // During the first pass the strip grows with the run: index 3 shows four positions with the
    // last one large. From the second pass on the whole course is shown, in that pass's palette.
    survival_strip(buffer, std::min(count, index + 1), index % count, [pass](uint32_t) { return pass; });
    // The number is counted from 1 and appears from the second pass on, so pass 2 reads "x3".
    if (pass + 1 > 1) {
        std::snprintf(text, sizeof(text), "x%u", pass + 1);
        survival_text(buffer, 220, 10, 36, text);
    }
    if (survival_preview(buffer, map))
        survival_enemies(buffer, map);
    survival_panel_box(buffer, 92, 164, 72, 24);
    survival_text(buffer, 96, 170, 68, survival_text_of(survival_screen.art.preview.name_text_id));
    survival_back_button(buffer);
    return 0;
}

// The upper screen shows the budget, the outcome, the experience awarded and the grade. The lower
// one shows up to two panels with each CO's experience and rank. Everything comes from the summary
// record, without which just the wall is drawn.
int survival_draw_summary(uint32_t* buffer, int upper, uint32_t age)
{
    if (survival_wall_at(buffer, upper, age) != 0)
        return -1;
    const SurvivalSummary* summary = front_hooks().port_survival_summary();
    if (summary == nullptr || summary->course >= kSurvivalCourses)
        return 0;
    const SurvivalSummary& s = *summary;
    const uint32_t kind = s.course % kSurvivalKinds;
    char text[48];
    if (upper != 0) {
        mode_heading(buffer, kSurvivalHeadings[kind]);
        survival_frame(buffer, 8, 80, 30, 9);
        if (s.course >= kSurvivalKinds)
            survival_text(buffer, 16, 88, 64, survival_text_of(kSurvivalSummaryHard));
        else {
            std::snprintf(text, sizeof(text), "%u Maps", survival_map_count(s.course));
            survival_text(buffer, 16, 88, 64, text);
        }
        survival_text(buffer, 64, 88, 96, survival_text_of(kSurvivalSummaryBudget[kind]));
        survival_format(text, sizeof(text), kind, s.budget);
        survival_text(buffer, 152, 88, 88, text);
        // A cleared run is measured by how much of the budget it used, any other by the number of
        // maps won.
        if (s.cleared != 0) {
            survival_text(buffer, 64, 104, 96, survival_text_of(kSurvivalSummaryUsed[kind]));
            // Signed and floored at 0 for the same reason as in the course panel.
            const auto used = static_cast<int32_t>(s.budget) - s.budget_left;
            survival_format(text, sizeof(text), kind, static_cast<uint32_t>(std::max(used, 0)));
        } else {
            survival_text(buffer, 64, 104, 96, survival_text_of(kSurvivalSummaryWon));
            std::snprintf(text, sizeof(text), "%u", s.maps_won);
        }
        survival_text(buffer, 152, 104, 88, text);
        survival_text(buffer, 16, 128, 112, "Experience");
        std::snprintf(text, sizeof(text), "%u", s.awarded);
        survival_text(buffer, 152, 128, 64, text);
        // The pictures run from best to worst grade value: grade 5 takes picture 0, 4 takes 1, 3
        // takes 2 and 2 takes 3. Any other grade also takes picture 3, which keeps the index
        // within the four pictures.
        const uint32_t picture = s.grade >= 2 && s.grade <= 5 ? 5 - s.grade : 3;
        sprite(
            buffer, 184, 128, 64, 64, survival_screen.art.grade_art[picture], survival_screen.art.grade_pal[picture]);
        return 0;
    }
    const uint32_t cos[2] = { s.co, s.partner };
    const uint32_t before[2] = { s.co_before, s.partner_before };
    const uint32_t after[2] = { s.co_after, s.partner_after };
    for (uint32_t k = 0; k < 2; ++k) {
        const uint32_t co = cos[k];
        // Leaves out the whole panel for an empty slot, and keeps the id inside the CO table,
        // which is indexed below.
        if (co < 1 || co > kSurvivalLastCo)
            continue;
        const int32_t x = k == 0 ? 16 : 144;
        survival_frame(buffer, x - 8, 48, 15, 11);
        survival_face(buffer, co, x, 56);
        survival_text(buffer, x, 76, 104, survival_text_of(co_tables.gCoTable[co].name_text));
        std::snprintf(text, sizeof(text), "EXP +%u", after[k] - before[k]);
        survival_text(buffer, x, 88, 104, text);
        std::snprintf(text, sizeof(text), "%u > %u", before[k], after[k]);
        survival_text(buffer, x, 104, 104, text);
        // Ranks are derived from the experience totals before and after, and "UP!" appears when
        // the rank itself rose. Gaining experience within one rank does not show it.
        const int32_t rank = ExperienceToRank(static_cast<int32_t>(after[k]));
        std::snprintf(text, sizeof(text), "Rank %d%s", rank,
            rank > ExperienceToRank(static_cast<int32_t>(before[k])) ? " UP!" : "");
        survival_text(buffer, x, 120, 104, text);
    }
    survival_back_button(buffer);
    return 0;
}

uint32_t survival_age()
{
    // The signed difference catches a frame counter that is behind the origin: origin 500 at frame
    // 498 gives -2, which becomes 0 and holds the wall at its start instead of jumping far ahead.
    const auto age = static_cast<int32_t>(front_state.frame - survival_screen.wall_origin);
    return age < 0 ? 0u : static_cast<uint32_t>(age);
}

} // namespace

// Reduces any course number to its kind and shows the list on its normal row. On a load failure it
// returns -1 before touching the view or the current screen, so the caller remains where it was.
int survival_open(uint32_t base)
{
    if (survival_screen.ready == 0) {
        if (map_skin_load() != 0 || !survival_load_art())
            return -1;
        // Set after both loads have succeeded, so a partial load is tried again on the next call.
        survival_screen.ready = 1;
    }
    survival_screen.base = base % kSurvivalKinds;
    survival_screen.cursor = 0;
    survival_screen.row = 0;
    survival_screen.notice = 0;
    survival_screen.records = 0;
    front_state.screen = FRONT_SURVIVAL;
    return 0;
}

// Shared by the keys and the touch input for both prompts that can launch. A continue prompt
// belongs to a run that already exists and just launches it; otherwise a new run is started for
// the selected course.
int32_t survival_confirm()
{
    if (survival_screen.notice == kSurvivalNoticeContinue) {
        front_hooks().Sound_PlaySe(kSurvivalSoundConfirm);
        survival_screen.notice = 0;
        return LAUNCH_SURVIVAL;
    }
    // The prompt closes whether or not the run can be started. If the hook returns anything but 1,
    // the player is back on the list.
    survival_screen.notice = 0;
    return front_hooks().port_survival_start(survival_course_selected()) == 1 ? LAUNCH_SURVIVAL : LAUNCH_NONE;
}

// Handles one frame of key input. A notice takes all input for itself, then the records view, then
// the list, so a key press acts on one layer at a time.
int32_t survival_keys()
{
    if (gKeypad == nullptr)
        return LAUNCH_NONE;
    const uint16_t pressed = gKeypad->pressed;
    // The repeat set drives cursor movement; confirming and cancelling use the pressed set.
    const uint16_t repeated = gKeypad->repeat;
    SurvivalScreenState& s = survival_screen;
    switch (s.notice) {
    case kSurvivalNoticeSummary:
        if ((pressed & (kKeyA | kKeyB)) != 0)
            survival_back_to_list();
        return LAUNCH_NONE;
    case kSurvivalNoticeContinue:
        return (pressed & (kKeyA | kKeyB | kKeyStart)) != 0 ? survival_confirm() : LAUNCH_NONE;
    case kSurvivalNoticeStart:
        if ((pressed & kKeyA) != 0)
            return survival_confirm();
        if ((pressed & kKeyB) != 0)
            s.notice = 0;
        return LAUNCH_NONE;
    default: break;
    }
    if (s.records != 0) {
        // B is tested first, so it wins over a direction reported in the same frame. Comparing
        // cursor + 1 with the count, rather than cursor with count - 1, stays correct when nothing
        // can be browsed and the unsigned count is 0.
        if ((pressed & kKeyB) != 0)
            s.records = 0;
        else if ((repeated & kKeyRight) != 0 && s.cursor + 1 < survival_browsable(survival_course_selected()))
            ++s.cursor;
        else if ((repeated & kKeyLeft) != 0 && s.cursor > 0)
            --s.cursor;
        return LAUNCH_NONE;
    }
    if ((pressed & kKeyB) != 0) {
        survival_leave_to_menu();
        return LAUNCH_NONE;
    }
    // With two rows, up and down do the same: both switch to the other one. While the hard course
    // is locked the row stays where it is.
    if ((repeated & (kKeyUp | kKeyDown)) != 0 && survival_hard_unlocked(s.base))
        s.row ^= 1;
    if ((pressed & kKeyR) != 0)
        survival_select_records();
    // Asks first: the previous run is not replaced until survival_confirm starts the new one.
    if ((pressed & kKeyA) != 0)
        s.notice = kSurvivalNoticeStart;
    return LAUNCH_NONE;
}

// Touch counterpart of survival_keys, with the same order of layers. The corner area is the back
// button's place and acts as back, close or next depending on what is showing.
int32_t survival_click(int32_t x, int32_t y)
{
    SurvivalScreenState& s = survival_screen;
    const bool corner = x > 223 && y > 159;
    switch (s.notice) {
    case kSurvivalNoticeSummary:
        if (corner)
            survival_back_to_list();
        return LAUNCH_NONE;
    case kSurvivalNoticeContinue: return corner ? survival_confirm() : LAUNCH_NONE;
    case kSurvivalNoticeStart:
        if (y >= 120 && y <= 151 && x >= 40 && x <= 127)
            return survival_confirm();
        if (y >= 120 && y <= 151 && x >= 128 && x <= 215)
            s.notice = 0;
        return LAUNCH_NONE;
    default: break;
    }
    if (s.records != 0) {
        if (corner)
            s.records = 0;
        return LAUNCH_NONE;
    }
    if (corner) {
        survival_leave_to_menu();
        return LAUNCH_NONE;
    }
    // Matches the 32 x 32 records button drawn at (224, 128).
    if (x > 223 && y >= 128 && y <= 159) {
        survival_select_records();
        return LAUNCH_NONE;
    }
    // With the hard course locked the area ends at 95, the last line of the first panel, so row 1
    // cannot be reached by touch.
    const int32_t bottom = survival_hard_unlocked(s.base) ? 159 : 95;
    if (x <= 223 && y >= 32 && y <= bottom) {
        // y = 95 gives 63 / 64 = row 0 and y = 100 gives 68 / 64 = row 1. The first touch on a
        // panel selects it, and a touch on the selected panel opens the start prompt.
        const auto row = static_cast<uint32_t>((y - 32) / 64);
        if (row == s.row)
            s.notice = kSurvivalNoticeStart;
        else
            s.row = row;
    }
    return LAUNCH_NONE;
}

int survival_wall_at(uint32_t* pixels, int upper, uint32_t age)
{
    // The skin stays loaded once its wallpaper is: only a skin not (fully) loaded is read again.
    if (front_skin.map_wall.tile_bytes == 0 && map_skin_load() != 0)
        return -1;
    // The wall moves one pixel every two frames, and the lower screen continues it 192 rows
    // further on. At age 300 the upper screen starts at row 150 and the lower at 342 mod 320 = 22.
    const uint32_t scroll = (age / 2 + (upper != 0 ? 0 : 192)) % kSurvivalWallWrap;
    return map_wall_render(pixels, scroll);
}

// The start prompt falls under the default, because it is drawn as a window over the list and not
// as a screen of its own.
int survival_draw(uint32_t* pixels, int upper)
{
    switch (survival_screen.notice) {
    case kSurvivalNoticeContinue: return survival_draw_continue(pixels, upper, survival_age());
    case kSurvivalNoticeSummary: return survival_draw_summary(pixels, upper, survival_age());
    default: return survival_draw_list(pixels, upper);
    }
}

// Shows the prompt between two maps and restarts the wall's scroll from 0. It does not load
// anything, so the strip and its palettes must already be there from an earlier survival_open.
void port_front_survival_next()
{
    front_state.screen = FRONT_SURVIVAL;
    survival_screen.notice = kSurvivalNoticeContinue;
    survival_screen.records = 0;
    survival_screen.wall_origin = front_state.frame;
    front_state.block_confirm = 1;
}

void port_front_survival_summary()
{
    const SurvivalSummary* summary = front_hooks().port_survival_summary();
    const uint32_t course = summary != nullptr ? summary->course : 0;
    // Has to run before the fields below are set, since it clears row and notice. Without a
    // summary, course 0 is opened. If the artwork cannot be loaded, a fault is raised and the
    // current screen is kept.
    if (survival_open(course % kSurvivalKinds) != 0) {
        port_task_fault("Survival summary artwork unavailable");
        return;
    }
    // Splits the course back into list terms: course 4 is base 1 on row 1, so closing the summary
    // returns to the course that was played.
    survival_screen.row = course / 3 != 0 ? 1 : 0;
    survival_screen.notice = kSurvivalNoticeSummary;
    survival_screen.wall_origin = front_state.frame;
    front_state.block_confirm = 1;
}

// Goes straight to the first page of the main menu with its opening state cleared, wherever in the
// Survival screen it was called. Base and row are kept, but survival_open resets them on the next
// visit.
void port_front_survival_exit()
{
    survival_screen.records = 0;
    survival_screen.notice = 0;
    front_state.wallpaper_origin = front_state.frame;
    front_state.opening = 0;
    front_state.intro_translate = 0;
    front_state.intro_scale = 4096;
    front_state.block_confirm = 1;
    front_state.screen = FRONT_MAIN_MENU;
    // Keeps the low three bits of the counter, bringing it into 0 to 7: 13 becomes 5. The records
    // may not exist yet, hence the null test.
    if (game_records.data_021599d0 != nullptr)
        game_records.data_021599d0[kMainMenuFlipCounter] &= 7;
    front_state.cursors[0] = 3;
    MainMenu_BuildPage0();
    bind_buttons();
    front_hooks().port_input_init();
}

int port_front_survival_intro_wall(uint32_t* pixels, uint32_t age)
{
    return survival_wall_at(pixels, 1, age);
}

// Gives the full course number, 0 to 5, which tells a hard course from a normal one, and not just
// the kind.
uint32_t port_front_survival_mode()
{
    return survival_course_selected();
}

uint32_t port_front_survival_records()
{
    return survival_screen.records;
}

// Reports the map under the records cursor, or 0 when the course has none to browse. It does not
// check whether the records view is open.
uint32_t port_front_survival_map()
{
    const uint32_t course = survival_course_selected();
    return survival_browsable(course) != 0 ? survival_map_at(course, survival_screen.cursor) : 0;
}

// Reopens the list without the reset in survival_open: base, row and the loaded artwork stay as
// they were.
void port_front_survival_return()
{
    front_state.screen = FRONT_SURVIVAL;
    survival_screen.records = 0;
    survival_screen.notice = 0;
    front_state.block_confirm = 1;
}

// Also clears the ready flag along with the artwork, so the next survival_open reads the files
// again.
void port_front_survival_reset()
{
    survival_screen = SurvivalScreenState {};
}

KEST_MODULE_RESET(Subsystem, port_front_survival_reset)

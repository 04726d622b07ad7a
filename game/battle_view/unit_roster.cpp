/*
 * Turns the current player's unit slots into a flat, indented list and runs the page that shows
 * it. roster_rebuild gathers and sorts the units standing on the map and passes each to
 * roster_add, which appends it with its cargo behind it. Input, pointer and drawing code then work
 * on a window of that list: visible row r is entry roster_top + r. They share one state object, so
 * a change of sort or direction shows in the list after the next rebuild, while scrolling just
 * moves roster_top. Confirming a row maps it back to a unit slot and moves the map cursor there.
 */
#include "game/battle_view/unit_roster.h"

#include "game/battle_view/battle_menu.h"
#include "game/battle_view/battle_view_hooks.h"
#include "game/battle_view/co_info.h"
#include "game/battle_view/co_text.h"
#include "game/battle_view/map_camera.h"
#include "game/battle_view/menu_buttons.h"
#include "game/battle_view/menu_draw.h"
#include "game/battle_view/ui_text.h"
#include "game/battle_view/view_common.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/rules_cells.h"
#include "game/rules/transport.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/keypad.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_ui.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using view_common::front;
using view_common::kArmyIconBase;
using view_common::sound;

// Slots of a player's block that the list looks at (first slot + 1 .. + 63), and the deepest nesting.
constexpr uint32_t kRosterSlotSpan = 63;
// roster_add lists a unit at this depth but does not look into its cargo, which bounds the
// recursion.
constexpr int32_t kRosterMaxDepth = 2;
// Sort keys.
constexpr uint32_t kHpTenths = 10;
constexpr uint32_t kKeyTop = 255;
// One more than the largest key an ammunition count can give (255 - 0), so unarmed units sort
// behind those that have run out.
constexpr uint32_t kKeyNoWeapon = 256;

// The page's background.
constexpr char kRosterBackgroundFile[] = "/pelmar/res_unitlist_sc";
constexpr uint32_t kRosterBackgroundBytes = 1536;
// Texts and colours of the page.
constexpr uint32_t kTextArmyName = 0xc000002c;
// This table and the next two are parallel and indexed by sort column, so their order must match
// the kRosterSort values.
constexpr uint32_t kColumnTitles[4] = { 0xc00000b5, 0xc00000b6, 0xc00000b7, 0xc00000b8 };
constexpr int32_t kColumnX[4] = { 72, 136, 160, 208 };
constexpr int32_t kUnderlineLength[4] = { 68, 16, 40, 32 };
constexpr uint32_t kUnderlineColour = 0xff46648a;
constexpr uint32_t kNameColour = 0xff17241c;
constexpr uint32_t kCarriedColour = 0xff687682;
constexpr uint32_t kTextNoAmmoWeapon = 0xc00000a8;
constexpr uint32_t kTextNoWeapon = 0xc00000ac;
// Names start at x 72, so 63 pixels end at 134, just before the HP column's title at 136.
constexpr int32_t kNameWidth = 63;
constexpr uint32_t kNameChars = 79;
constexpr int32_t kCountIcon = 1;
constexpr int32_t kRowTop = 64;
// Six rows from y 64 fill 64 to 159 and end right above the scroll-down area, which starts at 160.
constexpr int32_t kRowHeight = 16;

// What the page keeps between frames. The default initialisers double as the reset values, because
// the reset assigns a freshly built object.
struct UnitRosterState {
    // The roster's state.
    UnitRoster roster {};
    // The page's background map.
    uint8_t roster_background[kRosterBackgroundBytes] {};
    // 1 once the background map is loaded.
    int roster_background_loaded = 0;
};
UnitRosterState unit_roster_state;

// Smaller keys come first, so each value is subtracted from a maximum to put the highest values on
// top. HP is compared in displayed tenths: 95 HP gives 10 - 10 = 0 and 41 HP gives 10 - 5 = 5, and
// units with equal tenths tie. Sorting by type returns 0 for every unit, which leaves the stable
// sort with the order the candidates were gathered in.
uint32_t sort_key(const UnitRecord& unit)
{
    const UnitTypeStats& stats = presentation_tables.Ov000_gUnitStats[unit.type];
    switch (unit_roster_state.roster.roster_sort) {
    case kRosterSortHp: return kHpTenths - (rules::unit_hp(unit) + 9) / 10;
    case kRosterSortFuel: return kKeyTop - rules::unit_fuel(unit);
    case kRosterSortAmmo:
        // The low four bits hold the maximum ammunition. When they are 0, a unit that can attack
        // without ammunition gets key 0 and leads the list, while one without a weapon gets 256
        // and ends it.
        if ((stats.max_ammo & 0x0F) != 0)
            return kKeyTop - rules::unit_ammo(unit);
        return stats.direct_without_ammo != 0 ? 0 : kKeyNoWeapon;
    default: return 0;
    }
}

// Linear search of the entries added so far. It relies on roster_count having been set to 0 at the
// start of a rebuild, or old entries would block new ones.
bool listed(uint32_t slot)
{
    for (uint32_t index = 0; index < unit_roster_state.roster.roster_count; ++index)
        if (unit_roster_state.roster.roster_slots[index] == slot)
            return true;
    return false;
}

void open_page()
{
    battle_menu_open(MENU_ROSTER);
}

// Picks a sort column from its title: the active one reverses the list, another sorts in the normal direction.
void pick_column(int32_t column)
{
    // Unlike the left and right keys, which keep the direction, choosing another title drops back
    // to the normal one. The list is not rebuilt here; the page is reopened instead.
    if (column == unit_roster_state.roster.roster_sort) {
        unit_roster_state.roster.roster_reverse = unit_roster_state.roster.roster_reverse != 0 ? 0 : 1;
    } else {
        unit_roster_state.roster.roster_sort = column;
        unit_roster_state.roster.roster_reverse = 0;
    }
    open_page();
}

// The row whose button holds the point, else -1.
int row_at(int32_t x, int32_t y)
{
    // Button index and visible row are the same number. Both edges are inclusive, so a button at x
    // 10 with width 5 covers 10 to 14, and disabled buttons are passed over.
    for (uint32_t row = 0; row < unit_roster_state.roster.roster_rows; ++row) {
        const MenuButton& button = menu_buttons_state.gMenuButtons[row];
        if (button.enabled != 0 && x >= button.x && x <= button.x + button.width - 1 && y >= button.y
            && y <= button.y + button.height - 1)
            return static_cast<int>(row);
    }
    return -1;
}

// The short glyph string of a cargo branch mark.
const uint8_t* branch_mark(int32_t mark)
{
    // Marks 5 and 6 reuse the glyphs of 1 and 2; draw_row tells them apart by drawing marks from 5
    // on 8 pixels further right. An unlisted mark yields null and nothing is drawn.
    switch (mark) {
    case 1:
    case 5: return art_data_02167c74_u8;
    case 2:
    case 6: return art_data_02167c78_u8;
    case 3: return art_data_02167c84_u8;
    case 4: return art_data_02167c7c_u8;
    default: return nullptr;
    }
}

// The row must be below roster_rows, since the entry is used as an index unchecked. The number
// printed is the list position counted from 1, so with roster_top 4 the first visible row shows 5.
void draw_row(uint32_t* pixels, uint32_t row)
{
    const BattleState& battle = front();
    const uint32_t entry = unit_roster_state.roster.roster_top + row;
    const uint32_t slot = unit_roster_state.roster.roster_slots[entry];
    const int32_t depth = unit_roster_state.roster.roster_depth[entry];
    const UnitRecord& unit = battle.units_ptr[slot];
    const UnitTypeStats& stats = presentation_tables.Ov000_gUnitStats[unit.type];
    const int32_t y = kRowTop + kRowHeight * static_cast<int32_t>(row);

    menu_number_right(pixels, entry + 1, 24, y);
    if (depth > 0) {
        // The branch lookup takes a slot relative to the player's block, not the global slot used
        // for units_ptr.
        const int32_t mark = UnitList_GetCargoBranch(slot - battle.current_first_slot);
        const uint8_t* glyphs = branch_mark(mark);
        if (glyphs != nullptr) {
            // The glyph string is copied as exactly four bytes; the zeroed fifth byte guarantees
            // the terminator.
            char text[5] = {};
            std::memcpy(text, glyphs, 4);
            port_ui_text(pixels, mark >= 5 ? 48 : 40, y, text, kCarriedColour);
        }
    }
    // Each level of nesting shifts the icon by 8 pixels: x 40 on the map, 48 carried, 56 carried
    // by a carried unit. The name stays at x 72 and shows nesting by colour instead.
    co_unit_icon(pixels, rules::slot_owner(slot), unit.type, 40 + 8 * depth, y);
    const char* name = Text_Get(stats.name_text_id);
    if (name != nullptr)
        port_ui_text(pixels, 72, y, menu_cut_to_width(name, kNameWidth, kNameChars).c_str(),
            depth > 0 ? kCarriedColour : kNameColour);
    menu_number_right(pixels, (rules::unit_hp(unit) + 9) / 10, 144, y);
    char text[24];
    std::snprintf(text, sizeof(text), "%u/%u", rules::unit_fuel(unit), static_cast<uint32_t>(stats.max_fuel & 0x7F));
    co_text(pixels, 160, y, text);
    // Tests the same four bits as sort_key, so the units shown with a label instead of a count are
    // those the ammunition sort puts at either end.
    if ((stats.max_ammo & 0x0F) != 0) {
        std::snprintf(
            text, sizeof(text), "%u/%u", rules::unit_ammo(unit), static_cast<uint32_t>(stats.max_ammo & 0x0F));
        co_text(pixels, 208, y, text);
    } else {
        const char* label = Text_Get(stats.direct_without_ammo != 0 ? kTextNoAmmoWeapon : kTextNoWeapon);
        co_text(pixels, 208, y, label != nullptr ? label : "");
    }
}

} // namespace

UnitRoster& port_unit_roster()
{
    return unit_roster_state.roster;
}

void roster_rebuild()
{
    BattleState& battle = front();
    const uint32_t first = battle.current_first_slot;
    // Must precede the roster_add calls, which append at roster_count and use it to detect
    // duplicates.
    unit_roster_state.roster.roster_count = 0;
    std::vector<uint32_t> candidates;
    // Entries 1..26 of the display order table are the unit types in list order.
    for (uint32_t order = kTypeFirst; order <= kTypeLast; ++order) {
        const int32_t type = art_data_ov000_022b3850_s8[order];
        // Gathering type by type, then by rising slot, sets the order that equal sort keys keep.
        for (uint32_t slot = first + 1; slot <= first + kRosterSlotSpan && slot < kUnitSlotCount; ++slot) {
            const UnitRecord& unit = battle.units_ptr[slot];
            // Carried units are left out here because roster_add places them behind their
            // transport. The test against 0 keeps empty slots out even if the order table yields
            // 0.
            if (unit.type != 0 && unit.type == type && (unit.flags & rules::kFlagCarried) == 0)
                candidates.push_back(slot);
        }
    }
    // A stable order by key: each candidate after every earlier one with an equal or smaller key.
    std::stable_sort(candidates.begin(), candidates.end(),
        [&](uint32_t a, uint32_t b) { return sort_key(battle.units_ptr[a]) < sort_key(battle.units_ptr[b]); });
    if (candidates.empty()) {
        unit_roster_state.roster.roster_rows = 0;
        unit_roster_state.roster.roster_top = 0;
        return;
    }
    // Reversing the walk, rather than the finished list, keeps cargo below its transport. It also
    // reverses the order among units with equal keys.
    if (unit_roster_state.roster.roster_reverse == 0) {
        for (uint32_t slot : candidates)
            roster_add(slot, 0);
    } else {
        for (auto at = candidates.rbegin(); at != candidates.rend(); ++at)
            roster_add(*at, 0);
    }
    // Keeps the last page full after the list shrinks. With 20 entries the highest top is 14, so a
    // top of 17 becomes 14 and 6 rows show; with 4 entries the top is 0 and 4 rows show.
    const uint32_t lowest = unit_roster_state.roster.roster_count > kRosterPageRows
        ? unit_roster_state.roster.roster_count - kRosterPageRows
        : 0;
    unit_roster_state.roster.roster_top = std::min(unit_roster_state.roster.roster_top, lowest);
    unit_roster_state.roster.roster_rows
        = std::min(unit_roster_state.roster.roster_count - unit_roster_state.roster.roster_top, kRosterPageRows);
}

// Adds the unit, handles the first cargo slot by recursion and the second by going round the loop
// one level deeper. A transport T carrying A and B, where A carries C, gives T 0, A 1, C 2, B 1.
void roster_add(uint32_t slot, int32_t depth)
{
    const BattleState& battle = front();
    const uint32_t first = battle.current_first_slot;
    for (;;) {
        // The range tests come before the read of units_ptr, so an empty cargo slot of 0 or one
        // outside the player's block ends this branch. A full list of 63 entries ends it too.
        if (slot <= first || slot > first + kRosterSlotSpan || slot >= kUnitSlotCount
            || unit_roster_state.roster.roster_count > kRosterCapacity - 1 || battle.units_ptr[slot].type == 0)
            return;
        // A unit reached a second time ends the branch, so damaged or circular cargo links cannot
        // list it twice.
        if (listed(slot))
            return;
        unit_roster_state.roster.roster_slots[unit_roster_state.roster.roster_count] = slot;
        unit_roster_state.roster.roster_depth[unit_roster_state.roster.roster_count] = depth;
        ++unit_roster_state.roster.roster_count;
        const UnitRecord& unit = battle.units_ptr[slot];
        if (depth == kRosterMaxDepth || (unit.flags & rules::kFlagHasCargo) == 0)
            return;
        roster_add(unit.cargo[0], depth + 1);
        slot = unit.cargo[1];
        depth = depth + 1;
    }
}

// Changes just the view settings; the entries and roster_rows stay as they were until the next
// roster_rebuild.
void roster_reset_view()
{
    unit_roster_state.roster.roster_reverse = 0;
    unit_roster_state.roster.roster_sort = kRosterSortType;
    unit_roster_state.roster.roster_top = 0;
}

void roster_input(int32_t row)
{
    const uint16_t repeated = gKeypad->repeat;
    const uint16_t pressed = gKeypad->pressed;
    // B is tested before A, and both return, so neither is combined with sorting or moving in the
    // same frame.
    if ((pressed & kKeyB) != 0) {
        Menu_CancelSelected();
        return;
    }
    if ((pressed & kKeyA) != 0) {
        MenuButton_Confirm(gMenuCursor->selected_button);
        return;
    }
    // Adding 3 modulo 4 steps one column left without going negative: column 0 becomes 3. Left and
    // right react to key repeat, while reversing needs a fresh press, so holding the key does not
    // flip the list back and forth.
    bool changed = true;
    if ((repeated & kKeyLeft) != 0)
        unit_roster_state.roster.roster_sort = (unit_roster_state.roster.roster_sort + 3) % 4;
    else if ((repeated & kKeyRight) != 0)
        unit_roster_state.roster.roster_sort = (unit_roster_state.roster.roster_sort + 1) % 4;
    else if ((pressed & (kKeySelect | kKeyStart)) != 0)
        unit_roster_state.roster.roster_reverse = unit_roster_state.roster.roster_reverse != 0 ? 0 : 1;
    else
        changed = false;
    if (changed) {
        roster_rebuild();
        sound(kMenuSoundCursor);
    }
    // Scrolling starts one row before the edge, so the neighbouring entry stays visible. Going up,
    // the selection rests on row 1 while roster_top falls to 0, then moves to row 0.
    if ((repeated & kKeyUp) != 0) {
        if (row > 1)
            MenuButton_Select(static_cast<uint8_t>(row - 1));
        else if (unit_roster_state.roster.roster_top > 0)
            --unit_roster_state.roster.roster_top;
        else if (row == 1)
            MenuButton_Select(0);
    } else if ((repeated & kKeyDown) != 0) {
        // With 10 entries the selection rests on row 4 while roster_top rises from 0 to 4; then
        // nothing is left below and it moves to row 5.
        if (row > 3 && unit_roster_state.roster.roster_top + kRosterPageRows < unit_roster_state.roster.roster_count)
            ++unit_roster_state.roster.roster_top;
        else if (static_cast<uint32_t>(row + 1) < unit_roster_state.roster.roster_rows)
            MenuButton_Select(static_cast<uint8_t>(row + 1));
    }
}

// The hot spots are tested before the rows. An arrow's area counts only while the list can scroll
// that way; otherwise the point falls through to the row test.
int roster_pointer_row(int32_t x, int32_t y)
{
    if (x >= 224 && y >= 160)
        return kRosterBack;
    if (x >= 112 && x <= 143) {
        if (y >= 16 && y <= 47 && unit_roster_state.roster.roster_top > 0)
            return kRosterScrollUp;
        if (y >= 160 && y <= 191
            && unit_roster_state.roster.roster_top + kRosterPageRows < unit_roster_state.roster.roster_count)
            return kRosterScrollDown;
    }
    if (y >= 48 && y <= 63) {
        if (x >= 56 && x <= 135)
            return kRosterSortFirst + kRosterSortType;
        if (x >= 136 && x <= 159)
            return kRosterSortFirst + kRosterSortHp;
        if (x >= 160 && x <= 207)
            return kRosterSortFirst + kRosterSortFuel;
        if (x >= 208)
            return kRosterSortFirst + kRosterSortAmmo;
    }
    return row_at(x, y);
}

void roster_choose(int32_t row, int32_t confirm)
{
    // Hot spot codes start at 32, well above the six row numbers, so one integer carries both.
    // They act on confirmation alone; a mere touch changes nothing.
    if (row >= kRosterBack) {
        if (confirm == 0)
            return;
        if (row == kRosterBack)
            Menu_CancelSelected();
        else if (row == kRosterScrollUp && unit_roster_state.roster.roster_top > 0)
            --unit_roster_state.roster.roster_top;
        else if (row == kRosterScrollDown
            && unit_roster_state.roster.roster_top + kRosterPageRows < unit_roster_state.roster.roster_count)
            ++unit_roster_state.roster.roster_top;
        else if (row >= kRosterSortFirst && row <= kRosterSortFirst + kRosterSortAmmo)
            pick_column(row - kRosterSortFirst);
        return;
    }
    // The cast turns -1, the pointer's answer for no hit, into a huge number, so this test rejects
    // it along with rows past the end.
    if (static_cast<uint32_t>(row) >= unit_roster_state.roster.roster_rows
        || menu_buttons_state.gMenuButtons[row].enabled == 0)
        return;
    MenuButton* button = MenuButton_Select(static_cast<uint8_t>(row));
    if (confirm != 0 && button != nullptr)
        MenuButton_Confirm(button);
}

void roster_confirm_row(int32_t row)
{
    if (row < 0 || static_cast<uint32_t>(row) >= unit_roster_state.roster.roster_rows) {
        battle_menu_back_to_intel(kIntelRoster);
        return;
    }
    BattleState& battle = front();
    const UnitRecord& unit
        = battle.units_ptr[unit_roster_state.roster
                               .roster_slots[unit_roster_state.roster.roster_top + static_cast<uint32_t>(row)]];
    // The cursor is stored before the camera call, which is there to bring the view to the new
    // position.
    battle.cursor_x = unit.x;
    battle.cursor_y = unit.y;
    port_map_camera_follow(0);
}

void roster_draw(uint32_t* pixels)
{
    if (popup_load() == 0)
        return;
    if (menu_background_load(
            unit_roster_state.roster_background, &unit_roster_state.roster_background_loaded, kRosterBackgroundFile)
        == 0)
        return;
    menu_background_draw(pixels, unit_roster_state.roster_background);
    const BattleState& battle = front();
    const uint8_t army = battle.players_ptr[battle.current_player].army;
    // Army numbers outside 1 to 5 get no badge and use the base text id without an offset.
    const bool known = army >= 1 && army <= 5;
    if (known)
        port_front_icon(pixels, kArmyIconBase + army, 8, 8);
    const char* armyName = Text_Get(kTextArmyName + (known ? army : 0));
    co_text(pixels, 40, 8, armyName != nullptr ? armyName : "");
    port_front_icon(pixels, kCountIcon, 208, 8);
    battle_view_hooks().port_power_draw_upper_number(pixels, unit_roster_state.roster.roster_count, 240, 8);

    for (uint32_t column = 0; column < 4; ++column) {
        const char* title = Text_Get(kColumnTitles[column]);
        co_text(pixels, kColumnX[column], 48, title != nullptr ? title : "");
    }
    // The remainder keeps the index inside the four-entry column tables.
    const uint32_t sort = static_cast<uint32_t>(unit_roster_state.roster.roster_sort) % 4;
    for (int32_t x = 0; x < kUnderlineLength[sort]; ++x)
        pixels[58 * kScreenWidth + kColumnX[sort] + x] = kUnderlineColour;

    for (uint32_t row = 0; row < unit_roster_state.roster.roster_rows; ++row)
        draw_row(pixels, row);
    if (unit_roster_state.roster.roster_rows > 0 && MenuCursor_HasSelection() != 0) {
        const int32_t selected = gMenuCursor->selected_id;
        // Row tops lie at 16 * (row + 4), so the cursor sits 4 pixels above its row: y 60 for row
        // 0 and 140 for row 5.
        menu_cursor_draw(pixels, 0, 248, 16 * (selected + 4) - 4);
    }
    menu_back_button_draw(pixels);
    // The arrows appear under the same conditions, and at the same corners, as the scroll areas in
    // roster_pointer_row; change both together.
    if (unit_roster_state.roster.roster_top > 0)
        battle_view_hooks().port_front_roster_arrow(pixels, 112, 16, 0);
    if (unit_roster_state.roster.roster_top + kRosterPageRows < unit_roster_state.roster.roster_count)
        battle_view_hooks().port_front_roster_arrow(pixels, 112, 160, 1);
}

void port_unit_roster_reset()
{
    // Also clears the loaded flag along with the background bytes, so the next roster_draw does
    // not take the zeroed map for a loaded one.
    unit_roster_state = UnitRosterState {};
}

KEST_MODULE_RESET(Subsystem, port_unit_roster_reset)

/*
 * Runs the map list of the versus screens: it filters the catalogue into a list, groups it into
 * tabs by category, and turns keys, taps and drags into a chosen entry. Opening the list fills it
 * and resets the positions; input then moves the choice, and a pick either launches, goes on to
 * setup, or, in a two-map battle, stores the first map and waits for the second. All of it works
 * on the one shared versus_list, whose choice must stay in step with the current tab. The last
 * part answers map queries from other screens and prepares both fronts of a two-map battle.
 */
#include "game/front/front_hooks.h"
#include "game/front/front_launch.h"
#include "game/front/front_shell.h"
#include "game/front/front_skin.h"
#include "game/front/front_state.h"
#include "game/front/versus.h"
#include "game/front/war_room.h"
#include "game/rules/map_load.h"
#include "game/rules/powers.h"
#include "game/saves/game_flag_ranges.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/keypad.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pointer_event.h"
#include "game/shell/runtime/screen_context_record.h"
#include "game/shell/runtime/task_runtime.h"

#include <algorithm>
#include <cstring>

// Two kinds of position live here. The choice is an index into maps across all tabs, while saved
// and single_map_first count from the start of a tab, so code moving between them adds or
// subtracts the tab's first.
VersusListState versus_list;

namespace {

// The campaign screen's missions are maps 224 + mission.
constexpr uint32_t kFrontCampaignFirstMap = 224;

// The battle-type page's buttons.
constexpr uint32_t kVersusTwoMapId = 30;
// The two-map list: 2-player maps of categories 2..6.
constexpr uint32_t kVersusQvPlayers = 2;
constexpr uint32_t kVersusQvLastCategory = 6;
// Also the offset between a tab number and a map's group: playlist 0 shows group 2, playlist 4
// shows group 6.
constexpr uint32_t kVersusFirstCategory = 2;
// The one-screen list's rows: x 6..89, 19 pixels a row.
constexpr int32_t kVersusRowLeft = 6;
constexpr int32_t kVersusRowRight = 89;
constexpr int32_t kVersusRowHeight = 19;
// The two-screen grid: x 0..215, y 40..183, columns 72 and rows 16 pixels, 9 rows a column.
constexpr int32_t kVersusGridRight = 215;
constexpr int32_t kVersusGridTop = 40;
constexpr int32_t kVersusGridBottom = 183;
constexpr int32_t kVersusGridColumn = 72;
constexpr int32_t kVersusGridRow = 16;
// The smallest thumb, and the thumb-height numerator (5 rows x 95 pixels).
constexpr int32_t kVersusThumbMin = 5;
constexpr int32_t kVersusThumbArea = 475;
// Default armies of a two-map battle.
constexpr uint32_t kQvCo1 = 20;
constexpr uint32_t kQvPartner1 = 21;
constexpr uint32_t kQvCo2 = 22;
constexpr uint32_t kQvPartner2 = 17;

uint32_t versus_page_size()
{
    return front_state.dual_layout != 0 ? kVersusGridPage : kVersusListRows;
}

void versus_reset_positions()
{
    versus_list.choice = 0;
    versus_list.playlist = 0;
    versus_list.single_map_first = 0;
    std::memset(versus_list.saved, 0, sizeof(versus_list.saved));
}

// The back action of the screen: undo the first pick, else back to the battle-type page.
void versus_list_back()
{
    // A first map id of 0 means that no first map has been taken yet, so back then leaves the
    // list.
    if (versus_list.qv != 0 && versus_list.qv_first_map != 0)
        versus_back();
    else
        front_state.screen = FRONT_VERSUS_TYPE;
}

// A tap on an entry: the chosen one is picked, another becomes the chosen one.
int32_t versus_tap_entry(int32_t index)
{
    if (static_cast<uint32_t>(index) == versus_list.choice)
        return versus_pick() != 0 ? LAUNCH_VERSUS : LAUNCH_NONE;
    versus_list.choice = static_cast<uint32_t>(index);
    return LAUNCH_NONE;
}

bool versus_on_track(int32_t x, int32_t y)
{
    // The right edge belongs to the track, the bottom edge does not: the last row of pixels is top
    // + height - 1.
    return x >= kVersusTrackLeft && x <= kVersusTrackRight && y >= kVersusTrackTop
        && y < kVersusTrackTop + kVersusTrackHeight;
}

} // namespace

// Scans the listed maps for the current tab's category and returns where it starts and how many
// there are. Callers treat the result as one unbroken run, first to first + count - 1, so maps of
// a group must lie side by side in the list. An empty tab gives 0 and 0, and callers must test
// count before dividing by it.
VersusTab versus_tab()
{
    const uint32_t category = versus_list.playlist + kVersusFirstCategory;
    VersusTab tab { 0, 0 };
    bool found = false;
    for (uint32_t i = 0; i < versus_list.visible_count; ++i) {
        if (versus_list.maps[i].group != category)
            continue;
        if (!found)
            tab.first = i;
        found = true;
        ++tab.count;
    }
    return tab;
}

const VersusCatalogEntry* versus_chosen()
{
    // The choice can point past the end, for instance 0 in an empty list, so callers have to
    // handle a null entry.
    if (versus_list.visible_count == 0 || versus_list.choice >= versus_list.visible_count)
        return nullptr;
    return &versus_list.maps[versus_list.choice];
}

int versus_map_flag(uint32_t row)
{
    return GameFlagRange_IsSet(kFlagsMapNameFirstColour, row);
}

void versus_list_init()
{
    versus_list.visible_count = 0;
    // visible_count doubles as the write index, so it has to be zero before the copy starts. No
    // filter applies here; the two-map filter belongs to versus_open_list.
    for (const VersusCatalogEntry& entry : map_tables.port_versus_catalog)
        versus_list.maps[versus_list.visible_count++] = entry;
    versus_list.qv = 0;
    versus_list.qv_first_choice = 0;
    versus_list.qv_first_map = 0;
    versus_reset_positions();
}

// Rebuilds the list for the pressed battle-type button and shows it. If the catalogue does not
// load, the screen still opens, with an empty list.
void versus_open_list(uint32_t id)
{
    versus_list.qv_first_choice = 0;
    versus_list.qv_first_map = 0;
    versus_list.qv = id == kVersusTwoMapId ? 1 : 0;
    versus_setup.setup_blocked = 0;
    versus_list.visible_count = 0;
    if (port_versus_catalog_load() != 0) {
        for (const VersusCatalogEntry& entry : map_tables.port_versus_catalog) {
            if (versus_list.qv != 0
                && (entry.player_count != kVersusQvPlayers || entry.group < kVersusFirstCategory
                    || entry.group > kVersusQvLastCategory))
                continue;
            versus_list.maps[versus_list.visible_count++] = entry;
        }
    }
    if (versus_list.qv != 0) {
        // Armies 1 and 2 get default COs and distinct partners where they lack them.
        if (versus_setup.co[0] == 0)
            versus_setup.co[0] = kQvCo1;
        // The CO is settled first, so the partner is compared with the final one. CO 21 without a
        // partner gets 20, since the usual partner 21 would be the same officer; CO 20 gets 21.
        if (versus_setup.partner[0] == 0 || versus_setup.partner[0] == versus_setup.co[0])
            versus_setup.partner[0] = versus_setup.co[0] == kQvPartner1 ? kQvCo1 : kQvPartner1;
        if (versus_setup.co[1] == 0)
            versus_setup.co[1] = kQvCo2;
        // Same rule for the second army: CO 17 gets partner 20, while another CO gets 17.
        if (versus_setup.partner[1] == 0 || versus_setup.partner[1] == versus_setup.co[1])
            versus_setup.partner[1] = versus_setup.co[1] == kQvPartner2 ? kQvCo1 : kQvPartner2;
    }
    versus_reset_positions();
    front_skin.map_origin = front_state.frame;
    front_state.screen = FRONT_MAP_LIST;
}

// Moves to the next tab that has maps and returns to the position last held there. Only the lowest
// bit of direction counts: odd goes forward, even goes back.
void versus_cycle(int direction)
{
    const VersusTab current = versus_tab();
    // Stored relative to the tab: with first 12 and choice 15, the saved position is 3.
    versus_list.saved[versus_list.playlist]
        = current.count != 0 ? versus_list.choice - current.first : versus_list.choice;
    // Going back adds kVersusTabs - 1, which modulo kVersusTabs equals one step down without an
    // unsigned value dropping below zero.
    const uint32_t step = (direction & 1) != 0 ? 1 : kVersusTabs - 1;
    uint32_t tab = versus_list.playlist;
    const uint32_t start = versus_list.playlist;
    for (uint32_t tries = 0; tries < kVersusTabs; ++tries) {
        tab = (tab + step) % kVersusTabs;
        // versus_tab reads playlist, so each candidate has to be written there before it can be
        // tested. An empty one is undone below, which leaves the starting tab in place if no other
        // has maps.
        versus_list.playlist = tab;
        if (versus_tab().count != 0)
            break;
        versus_list.playlist = start;
    }
    versus_list.single_map_first = 0;
    versus_list.choice = versus_tab().first + versus_list.saved[versus_list.playlist];
}

// Moves a whole page and keeps the place within it, wrapping at both ends. With 12 maps, pages of
// 5 and position 8, forward goes to page 2 and position 13, which is cut to 11, the last map. Back
// from page 0 adds pages - 1 and lands on the last page.
void versus_page(int forward)
{
    const VersusTab tab = versus_tab();
    if (tab.count == 0)
        return;
    const uint32_t size = versus_page_size();
    const uint32_t pos = versus_list.choice - tab.first;
    const uint32_t pages = (tab.count + size - 1) / size;
    const uint32_t new_page = (pos / size + (forward != 0 ? 1 : pages - 1)) % pages;
    uint32_t next = pos % size + size * new_page;
    if (next >= tab.count)
        next = tab.count - 1;
    versus_list.choice = tab.first + next;
}

// Returns the tab position of the top row and also stores it, scrolling just enough to keep the
// choice in view. With 12 maps the top row can be at most 7; if it was 3 and the choice moves to
// position 9, it becomes 5, putting the choice on the bottom row.
uint32_t single_map_visible_start()
{
    const VersusTab tab = versus_tab();
    if (tab.count == 0) {
        versus_list.single_map_first = 0;
        return 0;
    }
    const uint32_t last = tab.count > kVersusListRows ? tab.count - kVersusListRows : 0;
    const uint32_t pos = versus_list.choice - tab.first;
    uint32_t first = std::min(versus_list.single_map_first, last);
    if (pos < first)
        first = pos;
    else if (pos >= first + kVersusListRows)
        first = pos - (kVersusListRows - 1);
    versus_list.single_map_first = std::min(first, last);
    return versus_list.single_map_first;
}

// Needs an up-to-date single_map_first, which single_map_visible_start provides. With 12 maps the
// thumb is 475 / 12 = 39 pixels high and has 56 to travel, so top row 7 puts it at the very end.
// The minimum height takes over from 96 maps on.
void single_map_thumb(int32_t* top, int32_t* height)
{
    const VersusTab tab = versus_tab();
    // A list that fits fills the whole track; returning here also keeps the divisor below above
    // zero.
    if (tab.count <= kVersusListRows) {
        *top = kVersusTrackTop;
        *height = kVersusTrackHeight;
        return;
    }
    const int32_t n = static_cast<int32_t>(tab.count);
    const int32_t h = std::max(kVersusThumbMin, kVersusThumbArea / n);
    const int32_t travel = kVersusTrackHeight - h;
    *height = h;
    *top = kVersusTrackTop
        + travel * static_cast<int32_t>(versus_list.single_map_first) / (n - static_cast<int32_t>(kVersusListRows));
}

void single_map_scroll_begin(int32_t y)
{
    single_map_visible_start();
    int32_t top = 0;
    int32_t height = 0;
    single_map_thumb(&top, &height);
    // Grabbing the thumb keeps the grip point, so it does not jump. A press elsewhere on the track
    // takes the middle of the thumb as the grip and scrolls there at once.
    const int32_t offset = y - top;
    if (offset >= 0 && offset < height) {
        versus_list.single_map_drag_anchor = offset;
        return;
    }
    versus_list.single_map_drag_anchor = height / 2;
    single_map_scroll_to(y);
}

void single_map_scroll_to(int32_t y)
{
    const uint32_t old = single_map_visible_start();
    const VersusTab tab = versus_tab();
    if (tab.count <= kVersusListRows)
        return;
    int32_t top = 0;
    int32_t height = 0;
    single_map_thumb(&top, &height);
    const int32_t travel = kVersusTrackHeight - height;
    const int32_t p = std::clamp(y - kVersusTrackTop - versus_list.single_map_drag_anchor, 0, travel);
    const int32_t span = static_cast<int32_t>(tab.count - kVersusListRows);
    // The inverse of the thumb position, rounded to the nearest row. With 12 maps, travel 56 and
    // span 7, an offset of 28 gives (196 + 28) / 56 = 4, and 27 gives 3. The clamp keeps the
    // result within span.
    const uint32_t first = static_cast<uint32_t>((p * span + travel / 2) / travel);
    versus_list.single_map_first = first;
    // The choice shifts by as much as the window, so it stays on the same visible row: from top
    // row 5 to 2, choice 9 becomes 6. When first is below old the unsigned difference wraps, and
    // the sum still comes out right.
    versus_list.choice = versus_list.choice + first - old;
}

// Turns a point into an index into maps, or -1 when no entry lies under it. In the one-screen
// layout it may also scroll the list, through single_map_visible_start.
int32_t versus_pointer_index(int32_t x, int32_t y)
{
    const VersusTab tab = versus_tab();
    uint32_t position = 0;
    if (front_state.dual_layout != 0) {
        if (x < 0 || x > kVersusGridRight || y < kVersusGridTop || y > kVersusGridBottom)
            return -1;
        const uint32_t column = static_cast<uint32_t>(x / kVersusGridColumn);
        const uint32_t row = static_cast<uint32_t>((y - kVersusGridTop) / kVersusGridRow);
        const uint32_t pos = tab.count != 0 ? versus_list.choice - tab.first : 0;
        // The page shown is the one holding the choice, and columns fill from top to bottom. Point
        // 80, 75 is column 1, row 2, so 9 + 2 = 11 entries after the start of the page.
        position = pos / kVersusGridPage * kVersusGridPage + kVersusGridRows * column + row;
    } else {
        if (x < kVersusRowLeft || x > kVersusRowRight || y < kVersusTrackTop
            || y >= kVersusTrackTop + kVersusTrackHeight)
            return -1;
        position = single_map_visible_start() + static_cast<uint32_t>((y - kVersusTrackTop) / kVersusRowHeight);
    }
    // Blank cells after the last map, and an empty tab, give -1.
    return position < tab.count ? static_cast<int32_t>(tab.first + position) : -1;
}

// Undoes the first pick: the choice returns to that map, and the tab is worked out from its group
// because the pick had reset both.
void versus_back()
{
    versus_list.qv_first_map = 0;
    versus_list.choice = versus_list.qv_first_choice;
    if (versus_list.choice < versus_list.visible_count)
        versus_list.playlist = versus_list.maps[versus_list.choice].group - kVersusFirstCategory;
}

// Returns 1 only when the battle can launch straight away. A 0 covers the rest: nothing chosen,
// the first of two maps stored, or the pick handed on to setup.
int versus_pick()
{
    const VersusCatalogEntry* entry = versus_chosen();
    if (entry == nullptr)
        return 0;
    if (versus_list.qv != 0 && versus_list.qv_first_map == 0) {
        // Must be saved before versus_reset_positions clears the choice, or versus_back would have
        // nothing to return to.
        versus_list.qv_first_choice = versus_list.choice;
        versus_list.qv_first_map = entry->map_id;
        versus_reset_positions();
        return 0;
    }
    if (versus_list.qv == 0 && versus_setup.enabled == 0)
        return 1;
    setup_prepare_for_pick();
    return 0;
}

// Handles one frame of keys. B, L and R each end the frame and come before the empty-tab test, so
// they still work when the tab has no maps.
int32_t versus_list_keys()
{
    const uint16_t newly = gKeypad->pressed;
    const uint16_t repeated = gKeypad->repeat;
    if ((newly & kKeyB) != 0) {
        versus_list_back();
        return LAUNCH_NONE;
    }
    if ((newly & kKeyL) != 0) {
        versus_cycle(0);
        return LAUNCH_NONE;
    }
    if ((newly & kKeyR) != 0) {
        versus_cycle(1);
        return LAUNCH_NONE;
    }
    const VersusTab tab = versus_tab();
    if (tab.count == 0)
        return LAUNCH_NONE;
    const uint32_t n = tab.count;
    uint32_t pos = versus_list.choice - tab.first;
    // The grid moves on repeat in all four directions and stays on its page. The one-screen list
    // repeats only Up and Down; Left and Right jump a full window per press, and Left reduces the
    // jump modulo n first so that a tab shorter than the window cannot push the unsigned position
    // below zero.
    if (front_state.dual_layout != 0) {
        const uint32_t base = pos - pos % kVersusGridPage;
        uint32_t column = pos % kVersusGridPage / kVersusGridRows;
        uint32_t row = pos % kVersusGridRows;
        // The last page may be part full: 20 maps left make 3 columns, the third holding 2.
        const uint32_t count = std::min(n - base, kVersusGridPage);
        const uint32_t columns = (count + kVersusGridRows - 1) / kVersusGridRows;
        if ((repeated & kKeyRight) != 0)
            column = (column + 1) % columns;
        else if ((repeated & kKeyLeft) != 0)
            column = (column + columns - 1) % columns;
        // A shorter column pulls the row up to its last map: row 5 moved into a column of 2
        // becomes row 1. This comes before Up and Down so that they wrap within the column's real
        // length.
        const uint32_t in_column = std::min(count - kVersusGridRows * column, kVersusGridRows);
        if (row >= in_column)
            row = in_column - 1;
        if ((repeated & kKeyDown) != 0)
            row = (row + 1) % in_column;
        else if ((repeated & kKeyUp) != 0)
            row = (row + in_column - 1) % in_column;
        versus_list.choice = tab.first + base + kVersusGridRows * column + row;
    } else {
        // One move a frame, Down before Up before Right before Left: all four move the one position, so keys held
        // together never add up (Down with Right would jump six rows, Down with Up cancel out).
        if ((repeated & kKeyDown) != 0)
            pos = (pos + 1) % n;
        else if ((repeated & kKeyUp) != 0)
            pos = (pos + n - 1) % n;
        else if ((newly & kKeyRight) != 0)
            pos = (pos + kVersusListRows) % n;
        else if ((newly & kKeyLeft) != 0)
            pos = (pos + n - kVersusListRows % n) % n;
        versus_list.choice = tab.first + pos;
    }
    // X and Y pressed together both page: forward, then back.
    if ((newly & kKeyX) != 0)
        versus_page(1);
    if ((newly & kKeyY) != 0)
        versus_page(0);
    // The choice may have left the window, so the top row is brought along.
    if (front_state.dual_layout == 0)
        single_map_visible_start();
    // Tested after the moves, so A together with a direction picks the entry just moved to.
    if ((newly & kKeyA) != 0)
        return versus_pick() != 0 ? LAUNCH_VERSUS : LAUNCH_NONE;
    return LAUNCH_NONE;
}

// Follows one press from start to end. A press belongs to the scroll track, to an entry or to the
// general click handler, and later events go by scroll_drag and list_press. An entry is picked
// only if it was already the choice when pressed and the pointer stayed on it until release.
int32_t versus_list_pointer(int32_t type, int32_t x, int32_t y)
{
    if (type == kPointerPress) {
        versus_list.list_press = -1;
        versus_list.scroll_drag = 0;
        if (front_state.dual_layout == 0 && versus_on_track(x, y)) {
            versus_list.scroll_drag = 1;
            single_map_scroll_begin(y);
            return LAUNCH_NONE;
        }
        const int32_t index = versus_pointer_index(x, y);
        if (index >= 0) {
            versus_list.list_press = index;
            // Has to be read before the next line overwrites the choice, or a first press would
            // already count as a confirmation.
            versus_list.confirm_on_release = static_cast<uint32_t>(index) == versus_list.choice ? 1 : 0;
            versus_list.choice = static_cast<uint32_t>(index);
            return LAUNCH_NONE;
        }
        return port_front_click(x, y);
    }
    if (versus_list.scroll_drag != 0) {
        // A cancel ends the drag without a last scroll.
        if (front_state.dual_layout == 0 && (type == kPointerDrag || type == kPointerRelease))
            single_map_scroll_to(y);
        if (type == kPointerRelease || type == kPointerCancel)
            versus_list.scroll_drag = 0;
        return LAUNCH_NONE;
    }
    if (versus_list.list_press < 0)
        return LAUNCH_NONE;
    if (type == kPointerCancel) {
        versus_list.list_press = -1;
        return LAUNCH_NONE;
    }
    const int32_t index = versus_pointer_index(x, y);
    // Once the pointer has left the pressed entry the confirmation is gone, even if it comes back.
    // The choice still follows the pointer over other entries.
    if (index != versus_list.list_press)
        versus_list.confirm_on_release = 0;
    if (index >= 0)
        versus_list.choice = static_cast<uint32_t>(index);
    if (type == kPointerRelease) {
        versus_list.list_press = -1;
        if (versus_list.confirm_on_release != 0 && index >= 0)
            return versus_pick() != 0 ? LAUNCH_VERSUS : LAUNCH_NONE;
    }
    return LAUNCH_NONE;
}

// Tests the fixed buttons of each layout first and treats the rest as a tap on an entry. Only a
// tap on the entry already chosen can launch; the buttons return LAUNCH_NONE.
int32_t versus_list_click(int32_t x, int32_t y)
{
    if (front_state.dual_layout != 0) {
        if (y <= 31 && x >= 32 && x <= 63) {
            versus_cycle(0);
            return LAUNCH_NONE;
        }
        if (y <= 31 && x >= 192 && x <= 223) {
            versus_cycle(1);
            return LAUNCH_NONE;
        }
        if (x >= 224 && y >= 96 && y <= 127) {
            versus_page(0);
            return LAUNCH_NONE;
        }
        if (x >= 224 && y >= 128 && y <= 159) {
            versus_page(1);
            return LAUNCH_NONE;
        }
        if (x >= 224 && y >= 160) {
            versus_list_back();
            return LAUNCH_NONE;
        }
    } else {
        if (y >= 40 && y <= 71 && x <= 19) {
            versus_cycle(0);
            return LAUNCH_NONE;
        }
        if (y >= 40 && y <= 71 && x >= 84 && x <= 103) {
            versus_cycle(1);
            return LAUNCH_NONE;
        }
        if (x >= 224 && y >= 160) {
            versus_list_back();
            return LAUNCH_NONE;
        }
        if (versus_on_track(x, y)) {
            single_map_scroll_begin(y);
            return LAUNCH_NONE;
        }
    }
    const int32_t index = versus_pointer_index(x, y);
    return index >= 0 ? versus_tap_entry(index) : LAUNCH_NONE;
}

namespace {
// The map id of the chosen Versus entry, 0 without one.
uint32_t versus_chosen_map()
{
    const VersusCatalogEntry* entry = versus_chosen();
    return entry != nullptr ? entry->map_id : 0;
}
} // namespace

uint32_t port_front_map_id()
{
    if (front_state.screen == FRONT_WAR_ROOM)
        return port_front_war_map();
    if (front_state.screen == FRONT_SURVIVAL)
        return front_hooks().port_survival_current_map();
    // Mission 3, for example, is map 227.
    if (front_state.screen == FRONT_CAMPAIGN)
        return kFrontCampaignFirstMap + front_hooks().port_front_campaign_mission();
    return versus_chosen_map();
}

// Leaving the list does not clear qv, so the campaign screen has to be excluded here by name.
int port_front_two_maps()
{
    return versus_list.qv != 0 && front_state.screen != FRONT_CAMPAIGN ? 1 : 0;
}

uint32_t port_front_first_map()
{
    return versus_list.qv != 0 ? versus_list.qv_first_map : 0;
}

uint32_t port_front_second_map()
{
    // Until the first map is taken, the chosen entry is still a candidate for the first place, so
    // there is no second map.
    return versus_list.qv != 0 && versus_list.qv_first_map != 0 ? versus_chosen_map() : 0;
}

uint32_t port_front_map_count()
{
    // Counts the maps of all tabs together, not just the current one.
    return versus_list.visible_count;
}

void setup_apply_fronts()
{
    set_current_front(0);
    setup_apply_current(0);
    // The first front's equipped skills (the first half of each player's record) outlive the second front's CO
    // choice, which clears the whole record before the second front's skills go into its second half.
    uint8_t firstFront[kPlayerCount][kSkillSetBytes];
    // Player p uses record p + 1; record 0 is left alone.
    for (uint32_t p = 0; p < kPlayerCount; ++p)
        std::memcpy(firstFront[p], powers_state.data_022a72c8[p + 1], kSkillSetBytes);
    set_current_front(1);
    setup_apply_current(1);
    for (uint32_t p = 0; p < kPlayerCount; ++p)
        std::memcpy(powers_state.data_022a72c8[p + 1], firstFront[p], kSkillSetBytes);
    // Leaves the first front current, as callers find it after both have been applied.
    set_current_front(0);
}

// Returns 1 when both maps are ready to play and 0 otherwise. Both ids are checked before anything
// is prepared, and the skill sets are committed before setup_apply_fronts copies each front's
// share.
int port_front_prepare_two_maps()
{
    if (versus_list.qv == 0 || versus_list.qv_first_map == 0)
        return 0;
    const uint32_t first = versus_list.qv_first_map;
    // The chosen entry's row itself: the front end's map query answers for the screen shown.
    const uint32_t second = versus_chosen_map();
    if (port_battle_versus_qv_map(first) == 0 || port_battle_versus_qv_map(second) == 0)
        return 0;
    // Here a nonzero result means failure, the reverse of the map checks above.
    if (port_battle_prepare_two_maps(first, second) != 0)
        return 0;
    setup_commit_skill_sets();
    setup_apply_fronts();
    if (front_hooks().port_map_view_init_pair() != 0)
        port_task_fault("selected QV map graphics could not be loaded");
    // The answer comes from the halt state, so a halt raised in an earlier step gives 0 as well.
    return PortTask_IsHalted() != 0 ? 0 : 1;
}

void port_front_versus_list_reset()
{
    // Replaces the whole state, including press and drag fields that versus_list_init leaves
    // alone, and does not refill the list from the catalogue.
    versus_list = VersusListState {};
}
KEST_MODULE_RESET(Subsystem, port_front_versus_list_reset)

/*
 * Runs a Combat game from a menu entry to the arena and back, all in the one record cm_state.
 * cm_open fills that record, then cm_keys and cm_click route input by cm_state.page and share the
 * same helpers for page changes. A stage starts through cm_finish, which loads the map first
 * because ca_begin builds the arena from it, from the setup and from the losses in cm_state.dead.
 * When a stage is won, cm_commit stores the progress before the next stage is started.
 */
#include "game/combat/combat_screen.h"

#include "game/combat/combat_art.h"
#include "game/combat/combat_hooks.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/keypad.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/lz77.h"
#include "game/shell/runtime/native_data.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// The screen as the program starts: a run returns to the main menu's Combat page.
CombatScreenState cm_screen_start()
{
    // Everything else starts at zero, which also means the CO page, stage 0 and no art loaded.
    CombatScreenState start {};
    start.return_page = kCmMenuCombatPage;
    return start;
}

} // namespace

CombatScreenState cm_state = cm_screen_start();

namespace {

constexpr uint32_t kCmUnlockableCos = 4;
// The progress flags of Combat COs 3..6.
constexpr GameFlag kCmUnlockFlags[kCmUnlockableCos]
    = { kFlagCombatCo0Unlocked, kFlagCombatCo1Unlocked, kFlagCombatCo2Unlocked, kFlagCombatCo3Unlocked };
// The loader accepts stages 0..9, a wider range than the 0..5 a run plays.
constexpr uint32_t kCmStageFiles = 10;
constexpr uint32_t kCmCellIdLimit = 1024;
constexpr uint32_t kCmCursorSound = 0x10002;
constexpr uint32_t kCmItemSound = 244;
// The lower screen's tap areas.
constexpr int32_t kCmCornerX = 223;
// Both corner limits are exclusive: the corner begins at (224, 160).
constexpr int32_t kCmCornerY = 159;
constexpr int32_t kCmGridLeft = 48;
constexpr int32_t kCmGridRight = 215;
constexpr int32_t kCmGridTop = 64;
constexpr int32_t kCmGridBottom = 135;
// The grid spans 168 x 72 pixels, limits included, so 56 x 24 cells make three columns and three
// rows, cells 0..8.
constexpr int32_t kCmGridCellWidth = 56;
constexpr int32_t kCmGridCellHeight = 24;
constexpr int32_t kCmGridColumns = 3;
constexpr int32_t kCmCornerButtonTop = 128; // the next and start buttons above the corner
constexpr int32_t kCmShopLeft = 8;
constexpr int32_t kCmShopRight = 119;
constexpr int32_t kCmShopTop = 24;
constexpr int32_t kCmShopBottom = 87;
// The 64 pixels from 24 to 87 hold four rows of 16, one for each shop_kind.
constexpr int32_t kCmShopRow = 16;
constexpr int32_t kCmRefundLeft = 216;
constexpr int32_t kCmRefundRight = 251;
constexpr int32_t kCmRefundTop = 88;
constexpr int32_t kCmRefundBottom = 107;
constexpr int32_t kCmDeployLeft = 215; // the deploy button: taps right of and below these
constexpr int32_t kCmDeployTop = 151;
constexpr int32_t kCmPowerX = 240;
constexpr int32_t kCmPowerY = 176;
// The square of a 24-pixel radius, so the tap test needs no square root.
constexpr int32_t kCmPowerRadius2 = 576;
// The arena view is centred on the player's unit, else on the HQ tile's corner shifted by (8, 8).
constexpr int32_t kCmViewHalfWidth = kCmViewTilesWide * kArenaTilePixels / 2;
constexpr int32_t kCmViewHalfHeight = kCmViewTilesHigh * kArenaTilePixels / 2;
constexpr int32_t kCmViewHqShift = kArenaTilePixels / 2;

void cm_leave(uint32_t page)
{
    combat_hooks().port_front_leave_combat(page);
}

void cm_open_shop()
{
    cm_state.page = kCmPageShop;
    // Entering from the CO page starts at the first column; B in the arena sets the page directly
    // and so keeps the column.
    cm_state.shop_kind = 0;
}

// Leaves a run from the arena: the main menu's Combat page, which the run's menu page becomes.
void cm_leave_arena()
{
    cm_state.return_page = kCmMenuCombatPage;
    cm_leave(kCmMenuCombatPage);
}

// B on the shop, or its refund tap in the corner: the last unit back, or the CO page when there is none.
void cm_shop_back()
{
    if (port_cm_refund(&cm_state.setup) == 0)
        cm_state.page = kCmPageCos;
    // Cleared on both paths, so the mark of a failed start does not outlast a step back.
    cm_state.map_error = 0;
}

// Commits a won stage once: the checkpoint of the next stage, or the run's clear after the last.
bool cm_commit()
{
    // A repeated call after a successful commit writes nothing more; cm_finish clears the mark
    // when the next arena is ready.
    if (cm_state.result_saved != 0)
        return true;
    const CombatArena& arena = cm_state.arena;
    // Every used roster entry counts as lost except the selected one while its actor still lives.
    // With entries 0 and 1 used and 1 selected, the mask is 1 if the unit lives and 3 if it fell.
    // Losses of earlier stages stay in the mask because ca_begin marks them used from the start.
    const bool alive = arena.actors[0].hp != 0;
    uint32_t lost = 0;
    for (uint32_t i = 0; i < arena.roster_count && i < kCombatMaxUnits; ++i)
        if (arena.used[i] != 0 && !(alive && i == arena.selected))
            lost |= 1u << i;
    CombatHooks& hooks = combat_hooks();
    bool written = false;
    if (cm_state.stage >= kCmLastStage) {
        // The last stage hands over no checkpoint but the difficulty that was cleared; earlier
        // stages hand over a checkpoint and -1 as the difficulty.
        written = hooks.port_combat_checkpoint_commit(nullptr, static_cast<int32_t>(cm_state.difficulty)) != 0;
    } else {
        uint8_t checkpoint[kCombatCheckpointBytes] = {};
        // The checkpoint names the stage to play next, while cm_state.stage still holds the one
        // just won; the caller raises it afterwards. A failed encode stops the && before anything
        // is committed.
        written
            = port_cm_checkpoint_encode(checkpoint, &cm_state.setup, cm_state.stage + 1, cm_state.difficulty, lost) != 0
            && hooks.port_combat_checkpoint_commit(checkpoint, -1) != 0;
    }
    if (!written) {
        port_diagnostic("Combat checkpoint write failed; previous save retained");
        return false;
    }
    // The state changes after the write has succeeded, so a failure leaves result_saved at 0 and a
    // later call tries again. The next ca_begin reads the new losses from dead.
    cm_state.dead = lost;
    cm_state.result_saved = 1;
    return true;
}

void cm_arena_keys(const KeypadState& keys)
{
    CombatArena& arena = cm_state.arena;
    // Tested before the state branches, so B ends a stage in play without placing a unit or
    // stepping the arena that frame. Nothing is committed here. Stage 0 goes back to the shop,
    // later stages to the menu.
    if ((arena.state == kArenaDeploying || arena.state == kArenaRunning) && (keys.pressed & kKeyB) != 0) {
        // Back in the shop the cursor stays on the column it was on.
        if (cm_state.stage == 0)
            cm_state.page = kCmPageShop;
        else
            cm_leave_arena();
        return;
    }
    if (arena.state == kArenaDeploying) {
        static constexpr struct {
            uint16_t key;
            uint32_t direction;
        } kSelectKeys[] = { { kKeyUp, kArenaSelectPrevious }, { kKeyDown, kArenaSelectNext },
            { kKeyLeft, kArenaSelectRowUp }, { kKeyRight, kArenaSelectRowDown } };
        // Directions are applied in table order, so two keys repeating in one frame both move the
        // selection. The sound depends on cm_arena_select's nonzero answer, not on the key.
        for (const auto& entry : kSelectKeys)
            if ((keys.repeat & entry.key) != 0 && cm_arena_select(&arena, entry.direction) != 0)
                combat_hooks().port_unit_audio_effect(kCmCursorSound);
        if ((keys.pressed & (kKeyA | kKeyY)) != 0)
            cm_arena_place(&arena);
        return;
    }
    if (arena.state == kArenaRunning) {
        // A and Y appear twice: the frame of the press sets both kArenaFireHeld and kArenaFire,
        // later frames of the same hold set kArenaFireHeld alone.
        static constexpr struct {
            bool held; // held, else newly pressed
            uint16_t keys;
            uint32_t bit;
        } kArenaKeys[] = { { true, kKeyLeft, kArenaLeft }, { true, kKeyRight, kArenaRight }, { true, kKeyUp, kArenaUp },
            { true, kKeyDown, kArenaDown }, { true, kKeyA | kKeyY, kArenaFireHeld },
            { false, kKeyA | kKeyY, kArenaFire }, { false, kKeyL, kArenaPower } };
        uint32_t input = 0;
        for (const auto& entry : kArenaKeys)
            if (((entry.held ? keys.held : keys.pressed) & entry.keys) != 0)
                input |= entry.bit;
        // The count is compared across the step, so several items taken in one step still make one
        // sound.
        const uint32_t taken = arena.items_taken;
        cm_arena_step(&arena, input);
        if (arena.items_taken != taken)
            combat_hooks().Sound_PlaySe(kCmItemSound);
        return;
    }
    // From here the stage is neither deploying nor running; its result stays up until A or B is
    // pressed.
    if ((keys.pressed & (kKeyA | kKeyB)) == 0)
        return;
    if (arena.state == kArenaWon) {
        // A failed commit keeps the result on screen, and the next A or B tries the write again.
        if (!cm_commit())
            return;
        if ((keys.pressed & kKeyA) != 0 && cm_state.stage < kCmLastStage) {
            // cm_finish returns nothing, so success is read from the page: it is first moved off
            // the arena, and finding it still off afterwards means the stage did not start. The
            // stage is raised before the call because cm_finish loads cm_state.stage. Leaving at
            // that point loses no progress, as the checkpoint for this stage is already written.
            cm_state.page = kCmPageShop;
            ++cm_state.stage;
            cm_finish();
            if (cm_state.page != kCmPageArena)
                cm_leave_arena();
            return;
        }
    }
    // Reached after a stage that was not won, after B on a committed win, and after either key on
    // the last stage's committed win.
    cm_leave_arena();
}

void cm_screen_reset()
{
    // The loaded marks are cleared too, so the art is loaded again at the next use.
    cm_state = cm_screen_start();
}

} // namespace

uint32_t cm_unlocks()
{
    // The flags are read again at each call, so a newly set flag counts at once. Flags 0 and 2 set
    // give the mask 5.
    uint32_t mask = 0;
    for (uint32_t i = 0; i < kCmUnlockableCos; ++i)
        if (combat_hooks().GameFlag_IsSet(kCmUnlockFlags[i]) != 0)
            mask |= 1u << i;
    return mask;
}

int cm_load_menu()
{
    if (cm_state.menu_loaded != 0)
        return 0;
    if (cm_load_menu_art() != 0)
        return -1;
    // Set after a successful load, so a failed one is tried again the next time the menu art is
    // needed.
    cm_state.menu_loaded = 1;
    return 0;
}

int cm_open(uint32_t entry)
{
    if (entry == kCmEntryNew || (entry >= kCmEntryEasy && entry <= kCmEntryHard)) {
        // The art is loaded before the run's fields are touched, so a failure leaves the setup and
        // stage as they were.
        if (cm_load_menu() != 0) {
            // Fixed: New (or a difficulty) with the screen's files missing kept the menu and said why in the log
            // only; the first such failure names the file (the loader's last line) on standard error too.
            port_report_line(
                cm_state.menu_failure_shown == 0 ? 1 : 0, "Combat resources unavailable: %s", port_diagnostic_last());
            cm_state.menu_failure_shown = 1;
            return 0;
        }
        const bool chosen = entry != kCmEntryNew;
        port_cm_reset(&cm_state.setup);
        cm_state.page = kCmPageCos;
        cm_state.shop_kind = 0;
        // The entries are consecutive: 25, 26 and 27 give difficulty 0, 1 and 2. A plain new run
        // gets 0.
        cm_state.difficulty = chosen ? entry - kCmEntryEasy : 0;
        cm_state.stage = 0;
        cm_state.dead = 0;
        cm_state.result_saved = 0;
        cm_state.map_error = 0;
        cm_state.return_page = chosen ? kCmMenuDifficultyPage : kCmMenuCombatPage;
        return 1;
    }
    if (entry == kCmEntryContinue) {
        uint8_t checkpoint[kCombatCheckpointBytes] = {};
        // The checkpoint is decoded into locals and copied to cm_state once the read, the art and
        // the decode have all succeeded, so a bad checkpoint does not leave a half-filled run.
        CombatSetup setup {};
        uint32_t stage = 0;
        uint32_t difficulty = 0;
        uint32_t lost = 0;
        if (combat_hooks().port_combat_checkpoint_read(checkpoint) == 0 || cm_load_menu() != 0
            || port_cm_checkpoint_decode(&setup, &stage, &difficulty, &lost, checkpoint) == 0) {
            port_diagnostic("Combat checkpoint unavailable");
            return 0;
        }
        cm_state.setup = setup;
        cm_state.stage = stage;
        cm_state.difficulty = difficulty;
        cm_state.dead = lost;
        cm_state.return_page = kCmMenuCombatPage;
        cm_state.map_error = 0;
        // The page is moved off the arena so that the test after cm_finish can tell a started
        // stage from a failed one. On success the run resumes in the arena, not in the shop.
        cm_state.page = kCmPageShop;
        cm_finish();
        if (cm_state.page != kCmPageArena) {
            port_diagnostic("Combat checkpoint unavailable");
            return 0;
        }
        return 1;
    }
    if (entry == kCmEntryManual) {
        // The manual has its own art and mark, so it opens without the menu art, and the run's
        // setup, stage and losses are left alone.
        if (cm_state.manual_loaded == 0) {
            if (cm_load_manual_art() != 0) {
                port_diagnostic("Combat manual resources unavailable");
                return 0;
            }
            cm_state.manual_loaded = 1;
        }
        cm_state.return_page = kCmMenuCombatPage;
        cm_state.page = kCmPageManual;
        return 1;
    }
    return 0;
}

int cm_stage_map_decode(const uint8_t* file, uint64_t size, CombatMap* map)
{
    static uint8_t decoded[kCmMapFileBytes];
    uint64_t written = 0;
    uint64_t used = 0;
    // The buffer is static, so without this the bytes of an earlier, longer map would remain
    // behind a shorter one.
    std::memset(decoded, 0, sizeof(decoded));
    // port_lz77 reports success as 0, while the map decoders here report it as nonzero; the two
    // tests look opposite for that reason.
    if (port_lz77(file, size, decoded, sizeof(decoded), &written, &used) != 0)
        return 0;
    CombatMap unpacked;
    if (port_cm_map_decode(&unpacked, decoded, written) == 0)
        return 0;
    // size packs the width in its low bits and the height above kCombatMapHeightShift; their
    // product limits the check to the cells the map uses.
    const uint32_t cells
        = static_cast<uint32_t>(unpacked.size & kCombatMapWidthMask) * (unpacked.size >> kCombatMapHeightShift);
    for (uint32_t i = 0; i < cells; ++i)
        if (unpacked.cells[i] >= kCmCellIdLimit)
            return 0;
    *map = unpacked;
    return 1;
}

int cm_load_map(uint32_t stage)
{
    if (stage >= kCmStageFiles)
        return -1;
    char path[32];
    // The stage becomes three hex digits: stage 5 reads "combat/005".
    std::snprintf(path, sizeof(path), "combat/%03x", stage);
    uint8_t* data = nullptr;
    uint64_t size = 0;
    if (!cm_read(path, &data, &size)) {
        port_diagnostic("Asset read failed: %s", path);
        return -1;
    }
    static CombatMap map;
    bool good = cm_stage_map_decode(data, size, &map) != 0;
    // Freed before the result is tested, so the failure path returns without leaking the file.
    std::free(data);
    if (!good) {
        port_diagnostic("Asset data invalid: %s", path);
        return -1;
    }
    static constexpr const char* kTerrainPath = "combat/res_combat_pnl";
    if (!cm_read(kTerrainPath, &data, &size)) {
        port_diagnostic("Asset read failed: %s", kTerrainPath);
        return -1;
    }
    static uint8_t terrain[kArenaTerrainBytes];
    good = cm_unpack(data, size, 0, terrain, sizeof(terrain), sizeof(terrain)) == 0;
    std::free(data);
    if (!good) {
        port_diagnostic("Asset data invalid: %s", kTerrainPath);
        return -1;
    }
    // Both files have passed by now. Copying them together keeps cm_state from pairing a new map
    // with the terrain table of an earlier load.
    cm_state.map = map;
    std::memcpy(cm_state.terrain, terrain, sizeof(cm_state.terrain));
    return 0;
}

// Needs cm_state.map and cm_state.terrain already loaded for cm_state.stage; cm_finish calls
// cm_load_map first for this.
int ca_begin()
{
    static uint8_t bytes[kArenaFileBytes];
    uint64_t length = 0;
    static CombatArenaRules rules;
    if (cm_arena_file_read(bytes, &length) != 1
        || cm_arena_rules_decode(&rules, bytes, sizeof(bytes), cm_state.stage) == 0)
        return -1;
    if (cm_state.arena_loaded == 0) {
        if (ca_load_art() != 0)
            return -1;
        cm_state.arena_loaded = 1;
    }
    CombatArena& arena = cm_state.arena;
    if (cm_arena_init(&arena, &cm_state.map, cm_state.terrain, &rules, &cm_state.setup) == 0)
        return -1;
    // cm_arena_init is given neither the difficulty nor the losses, so both are put into the arena
    // after it.
    arena.difficulty = static_cast<uint8_t>(cm_state.difficulty);
    if (arena.roster_count == 0)
        return -1;
    // The roster count stands for "none found". With three entries and dead equal to 3, entries 0
    // and 1 become used and 2 is selected. With dead equal to 7 nothing is left to deploy and the
    // start fails.
    uint32_t first = arena.roster_count;
    for (uint32_t i = 0; i < arena.roster_count; ++i) {
        arena.used[i] = static_cast<uint8_t>((cm_state.dead >> i) & 1u);
        if (arena.used[i] == 0 && first == arena.roster_count)
            first = i;
    }
    if (first == arena.roster_count)
        return -1;
    arena.selected = static_cast<uint8_t>(first);
    return 0;
}

void cm_finish()
{
    // An army that is not ready changes nothing, not even map_error. Callers learn the outcome
    // from cm_state.page.
    if (port_cm_ready(&cm_state.setup) == 0)
        return;
    if (cm_load_map(cm_state.stage) != 0) {
        cm_state.map_error = 1;
        port_diagnostic("Combat map resources unavailable");
        return;
    }
    if (ca_begin() != 0) {
        cm_state.map_error = 1;
        port_diagnostic("Combat arena resources unavailable; rerun ROM setup");
        return;
    }
    // Reset once the arena is complete, so that this stage's win can be committed in its turn.
    cm_state.result_saved = 0;
    cm_state.page = kCmPageArena;
}

void cm_keys()
{
    if (gKeypad == nullptr)
        return;
    const KeypadState& keys = *gKeypad;
    switch (cm_state.page) {
    case kCmPageCos: {
        static constexpr uint16_t kMoveKeys[] = { kKeyLeft, kKeyRight, kKeyUp, kKeyDown };
        // Several directions repeating in one frame are applied one after another, in this order.
        for (uint32_t direction = 0; direction < std::size(kMoveKeys); ++direction)
            if ((keys.repeat & kMoveKeys[direction]) != 0)
                port_cm_move(&cm_state.setup, cm_unlocks(), direction);
        // A or Start wins over B when both are pressed in the same frame.
        if ((keys.pressed & (kKeyA | kKeyStart)) != 0)
            cm_open_shop();
        else if ((keys.pressed & kKeyB) != 0)
            cm_leave(cm_state.return_page);
        return;
    }
    case kCmPageShop: {
        if ((keys.repeat & kKeyUp) != 0)
            cm_state.shop_kind = (cm_state.shop_kind + kCombatShopColumns - 1) % kCombatShopColumns;
        if ((keys.repeat & kKeyDown) != 0)
            cm_state.shop_kind = (cm_state.shop_kind + 1) % kCombatShopColumns;
        // A buys; only a Start pressed without A starts the stage.
        const bool buy = (keys.pressed & kKeyA) != 0;
        const bool start = !buy && (keys.pressed & kKeyStart) != 0;
        if (buy)
            port_cm_buy(&cm_state.setup, cm_state.shop_kind);
        if (start)
            cm_finish();
        else if ((keys.pressed & kKeyB) != 0)
            cm_shop_back();
        return;
    }
    case kCmPageManual:
        if ((keys.pressed & (kKeyA | kKeyB | kKeyStart)) != 0)
            cm_leave(cm_state.return_page);
        return;
    case kCmPageArena: cm_arena_keys(keys); return;
    default: return;
    }
}

void cm_click(int32_t x, int32_t y)
{
    // The corner tap means "back" on each page but the arena, so it is tested before the areas of
    // the single pages.
    if (cm_state.page != kCmPageArena) {
        if (x > kCmCornerX && y > kCmCornerY) {
            if (cm_state.page == kCmPageShop)
                cm_shop_back();
            else
                cm_leave(cm_state.return_page);
            return;
        }
        if (cm_state.page == kCmPageCos) {
            if (x >= kCmGridLeft && x <= kCmGridRight && y >= kCmGridTop && y <= kCmGridBottom) {
                // Row times three plus column, both by integer division: a tap at (110, 90) is row
                // 26 / 24 = 1 and column 62 / 56 = 1, so cell 4. The range test above keeps both
                // differences from being negative.
                const uint32_t cell = static_cast<uint32_t>(
                    (y - kCmGridTop) / kCmGridCellHeight * kCmGridColumns + (x - kCmGridLeft) / kCmGridCellWidth);
                if (port_cm_co_available(cm_unlocks(), cell) == 0)
                    return;
                // The first tap on a CO selects it, a tap on the one already selected goes on to
                // the shop.
                if (cell == cm_state.setup.co)
                    cm_open_shop();
                else
                    port_cm_select(&cm_state.setup, cm_unlocks(), cell);
            } else if (x > kCmCornerX && y >= kCmCornerButtonTop && y <= kCmCornerY) {
                cm_open_shop();
            }
            return;
        }
        if (cm_state.page == kCmPageShop) {
            if (x >= kCmShopLeft && x <= kCmShopRight && y >= kCmShopTop && y <= kCmShopBottom) {
                // One tap both moves the cursor to the row and buys there: y = 60 gives 36 / 16 =
                // 2.
                cm_state.shop_kind = static_cast<uint32_t>((y - kCmShopTop) / kCmShopRow);
                port_cm_buy(&cm_state.setup, cm_state.shop_kind);
            } else if (x >= kCmRefundLeft && x <= kCmRefundRight && y >= kCmRefundTop && y <= kCmRefundBottom) {
                // Unlike the corner tap, this one stays in the shop even when there is no unit to
                // give back.
                port_cm_refund(&cm_state.setup);
            } else if (x > kCmCornerX && y >= kCmCornerButtonTop && y <= kCmCornerY) {
                cm_finish();
            }
        }
        return;
    }
    CombatArena& arena = cm_state.arena;
    if (arena.state == kArenaDeploying) {
        if (x > kCmDeployLeft && y > kCmDeployTop)
            cm_arena_place(&arena);
        return;
    }
    if (arena.state != kArenaRunning)
        return;
    const int32_t dx = x - kCmPowerX;
    const int32_t dy = y - kCmPowerY;
    // A tap at (250, 190) has 100 + 196 = 296 and lies inside the circle. If the power is not
    // activated, the same tap goes on as an aiming tap.
    if (dx * dx + dy * dy <= kCmPowerRadius2 && cm_arena_activate_power(&arena, 1) != 0)
        return;
    int32_t view_x = 0;
    int32_t view_y = 0;
    cm_arena_view(&arena, &view_x, &view_y);
    // The tap is relative to the view, so the view's origin is added before the pixels are scaled
    // to arena units.
    cm_arena_aim(&arena, (view_x + x) * kArenaPixelUnits, (view_y + y) * kArenaPixelUnits);
}

void cm_arena_view(const CombatArena* arena, int32_t* view_x, int32_t* view_y)
{
    const CombatArenaActor& unit = arena->actors[0];
    int32_t x = 0;
    int32_t y = 0;
    if (unit.hp != 0) {
        // A unit at pixel 300 puts the left edge at 300 - 128 = 172, before the limits below.
        x = unit.x / kArenaPixelUnits - kCmViewHalfWidth;
        y = unit.y / kArenaPixelUnits - kCmViewHalfHeight;
    } else {
        // No unit on the field: the view starts from the HQ, its centre on the HQ tile's corner shifted by
        // kCmViewHqShift on each axis, as the lower screen draws the arena, so a tap aims at the cell shown under it;
        // the arena keeps no cursor cell on its map to start from.
        x = arena->hq_x * kArenaTilePixels - (kCmViewHalfWidth - kCmViewHqShift);
        y = arena->hq_y * kArenaTilePixels - (kCmViewHalfHeight - kCmViewHqShift);
    }
    const int32_t width = arena->map.size & kCombatMapWidthMask;
    const int32_t height = arena->map.size >> kCombatMapHeightShift;
    // The far edge is limited first and zero last, and the order matters for small maps. A map 20
    // tiles wide limits x to 64; one 10 tiles wide gives -96, which the final test turns into 0,
    // so the origin is never negative.
    if (x > (width - kCmViewTilesWide) * kArenaTilePixels)
        x = (width - kCmViewTilesWide) * kArenaTilePixels;
    if (y > (height - kCmViewTilesHigh) * kArenaTilePixels)
        y = (height - kCmViewTilesHigh) * kArenaTilePixels;
    *view_x = x < 0 ? 0 : x;
    *view_y = y < 0 ? 0 : y;
}

KEST_MODULE_RESET(Subsystem, cm_screen_reset)

// The player's hand on the battle map, driven through the battle input with scripted keys and pointer events on
// battles of the kit's builder: selection, routes, walks, cancelling, pointer taps, fire-mode cycling and the
// computer player's recorded moves.
#include "game/battle_view/map_camera.h"
#include "game/battle_view/projection.h"
#include "tests/game/battle_view/command_test_support.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/battle_art_writer.h"

#include <string>
#include <utility>
#include <vector>

namespace battle_command_test {
namespace {

using kit::kFoot;
using kit::kTank;

using CommandTest = command_test::Fixture<>;
using command_test::hook_log;

// --- Routes --------------------------------------------------------------------------------------------------------

struct RouteCase {
    const char* name;
    int32_t unit_x, unit_y, to_x, to_y;
    std::vector<std::string> cells; // the walk's cells, start first, shown every 4 frames (step 4: 4 frames a cell)
    std::vector<std::string> steps; // direction (0 west, 1 east, 2 south, 3 north) / facing at the same frames
};

// On an open 3 x 3 plain every cell costs 1. From (0, 0) to (2, 2) the route is traced back from (2, 2): left (1, 2)
// and up (2, 1) tie at 3, left wins; at (1, 2) left (0, 2) and up (1, 1) tie at 2, left wins; then up to (0, 1)
// and (0, 0). From (2, 2) to (0, 0): at (0, 0) right (1, 0) and down (0, 1) tie at 3, right wins; at (1, 0) right
// (2, 0) and down (1, 1) tie at 2, right wins; then down.
const RouteCase kRouteCases[] = {
    { "LeftBeforeUp", 0, 0, 2, 2, { "0.0,0.0", "0.0,1.0", "0.0,2.0", "1.0,2.0" }, { "2/0", "2/0", "1/1", "1/1" } },
    { "RightBeforeDown", 2, 2, 0, 0, { "2.0,2.0", "2.0,1.0", "2.0,0.0", "1.0,0.0" }, { "3/0", "3/0", "0/-1", "0/-1" } },
};

// Pairs the battle fixture with a table row, so one test body runs against each route and reads
// its case through table_row().
class RouteTest : public command_test::Fixture<kest_test::TableTest<RouteCase>> { };

// The first A selects the tank and the second starts the walk. The samples cover the start and the
// cells passed, not the destination: the route has five cells but the lists hold four, and the
// last cell is checked through drawn() after the loop.
KEST_TABLE_TEST(RouteTest, TiesResolvedLeftUpRightDown)
{
    const RouteCase& c = table_row();
    kit::BattleBuilder b = battle({ "...", "...", "..." });
    b.unit(1, kTank, c.unit_x, c.unit_y);
    build(kit::CombatData(), b);
    const uint32_t slot = b.slot(0);

    a_on(c.unit_x, c.unit_y);
    ASSERT_EQ(port_battle_selection_active(), 1);
    a_on(c.to_x, c.to_y);
    ASSERT_EQ(port_battle_motion_active(), 1);

    // Writes the walk's direction and the sprite's facing as one string, so a mismatch shows both.
    // With no walk running it reads "-1/0", which is checked after the loop.
    auto step = [&]() {
        return std::to_string(port_battle_motion_direction(slot)) + "/"
            + std::to_string(port_battle_motion_facing(slot));
    };
    // Sampled before any frame runs, so the first entry is the start cell together with the
    // direction of the first leg.
    std::vector<std::string> cells { drawn(slot) };
    std::vector<std::string> steps { step() };
    while (port_battle_motion_active() != 0) {
        frame(0);
        // At four frames a cell, a clock divisible by 4 finds the unit exactly on a cell, hence
        // the ".0" positions. Motion is tested again because the frame just run may have ended the
        // walk, and the arrival is not part of the lists.
        if (port_battle_motion_active() != 0 && port_battle_motion_clock() % 4 == 0) {
            cells.push_back(drawn(slot));
            steps.push_back(step());
        }
    }
    EXPECT_EQ(cells, c.cells);
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(step(), "-1/0") << "no walk";
    EXPECT_EQ(unit(slot).x, c.unit_x) << "the record stays on the start cell while the menu is open";
    EXPECT_EQ(port_battle_preview_active(), 1);
    // The drawn position and the unit record differ during the preview: in the first case the tank
    // is drawn at (2, 2) while its record still has x = 0.
    EXPECT_EQ(drawn(slot), std::to_string(c.to_x) + ".0," + std::to_string(c.to_y) + ".0");
}

KEST_TABLE(Command, RouteTest, kest_test::table_rows(kRouteCases), rules_test::CaseName());

// --- Selection ---------------------------------------------------------------------------------------------------

TEST_F(CommandTest, AOnTheUnitsOwnCellOpensTheMenuWithoutAWalk)
{
    kit::BattleBuilder b = battle({ "....", "...." });
    b.unit(1, kTank, 1, 1);
    build(kit::CombatData(), b);
    const uint32_t slot = b.slot(0);

    a_on(1, 1);
    frame(0);
    ASSERT_EQ(port_battle_selection_active(), 1);
    EXPECT_EQ(port_battle_selected_unit_slot(), static_cast<int>(slot));
    // The expected mark equals the plain steps from the tank: (1, 1) to (3, 1) is two. The array
    // is indexed through cell() with x first, then y.
    EXPECT_EQ(cell(state().map_grid_ptr->range_marks, 3, 1), 2) << "the movement map is shown";
    EXPECT_EQ(port_menu_active(), 0);

    // The destination is the unit's own cell, so there is nothing to walk and the preview with its
    // menu must be there at once, without frames in between.
    a_on(1, 1);
    EXPECT_EQ(port_battle_motion_active(), 0);
    EXPECT_EQ(port_battle_preview_active(), 1);
    EXPECT_EQ(port_menu_active(), 1) << "the command menu";
    EXPECT_EQ(port_menu_attack_confirmation_active(), 0);
    EXPECT_EQ(hook_log().unit_sounds, std::vector<std::string> {}) << "no walk sound";

    // The menu's Wait: the unit is marked acted where it stands.
    EXPECT_EQ(confirm(0), 1);
    // Bit 0 of the flags is the acted mark. The next test sets the same bit up front to get a unit
    // that refuses selection.
    EXPECT_EQ(unit(slot).flags & 1, 1);
    EXPECT_EQ(unit(slot).x, 1);
    EXPECT_EQ(port_battle_selection_active(), 0);
}

TEST_F(CommandTest, AnActedUnitIsNotSelectedAndAnEnemyShowsItsMovesUntilTheSecondA)
{
    kit::BattleBuilder b = battle({ ".....", "....." });
    b.unit(1, kTank, 0, 0).flags(1).unit(2, kFoot, 4, 0);
    build(kit::CombatData(), b);

    a_on(0, 0);
    frame(0);
    EXPECT_EQ(port_battle_selection_active(), 0) << "acted";

    a_on(4, 0);
    frame(0);
    EXPECT_EQ(port_battle_selection_active(), 0);
    // An enemy gets a range preview instead of a selection. The two states are separate, so both
    // are checked: a preview must not let the player command the unit.
    EXPECT_EQ(port_battle_range_preview_active(), 1);
    EXPECT_EQ(cell(state().map_grid_ptr->range_marks, 1, 0), 3) << "the foot unit's three moves";
    EXPECT_EQ(hook_log().effects.back(), 0x10007u);
    a_on(4, 0);
    EXPECT_EQ(port_battle_range_preview_active(), 0) << "the second A hides it";
}

// --- Walks ---------------------------------------------------------------------------------------------------------

struct WalkCase {
    const char* name;
    // Copied into the rules before the walk starts. 0 doubles the table step, 1 leaves it as it
    // is.
    uint8_t animations;
    int32_t frames; // frames after the A that started the walk
    std::vector<std::string> sounds; // unit sounds with the frame they came in
};

// A three-cell walk with a table step of 4 pixels per frame: at setting 1 a cell takes (4 + 15) / 4 = 4 frames, the
// walk 2 x 4 = 8, and the middle cell's step sound comes in the frame that begins with tick 4 (the fifth); at
// double step (8) a cell takes (8 + 15) / 8 = 2 frames, the walk 4, the step sound in the third frame.
const WalkCase kWalkCases[] = {
    { "AnimationsOne", 1, 8, { "0: move", "5: step 1,0", "8: stop" } },
    { "DoubleStep", 0, 4, { "0: move", "3: step 1,0", "4: stop" } },
};

class WalkTest : public command_test::Fixture<kest_test::TableTest<WalkCase>> { };

KEST_TABLE_TEST(WalkTest, ThreeCellWalkTiming)
{
    const WalkCase& c = table_row();
    kit::BattleBuilder b = battle({ "....", "...." });
    b.unit(1, kFoot, 0, 0);
    build(kit::CombatData(), b);
    state().rules.battle_animations = c.animations;
    a_on(0, 0);
    frame(0);
    // The cursor is moved apart from the A, and the log cleared after it, so that sounds from
    // selecting and moving do not get into frame 0 of the walk.
    cursor_to(2, 0);
    hook_log().unit_sounds.clear();

    std::vector<std::string> sounds;
    // Moves the logged sounds into the list under the given frame number and empties the log, so
    // each sound is counted once, in the frame it came in.
    auto note = [&](int32_t at) {
        for (const std::string& s : hook_log().unit_sounds)
            sounds.push_back(std::to_string(at) + ": " + s);
        hook_log().unit_sounds.clear();
    };
    frame(kKeyA);
    note(0);
    int32_t frames = 0;
    // The limit of 50 keeps a walk that does not end from hanging the test; the frame count then
    // fails against 8 or 4.
    while (port_battle_motion_active() != 0 && frames < 50) {
        frame(0);
        // Counts before noting, so the first frame after the A is 1. The frame that begins with
        // tick 4 is therefore noted as 5.
        note(++frames);
    }
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(sounds, c.sounds);
    EXPECT_EQ(port_menu_active(), 1) << "the walk ends in the command menu";
}

KEST_TABLE(Command, WalkTest, kest_test::table_rows(kWalkCases), rules_test::CaseName());

TEST_F(CommandTest, HiddenEnemyCutsTheWalkIntoAForcedWait)
{
    // The foot unit of player 2 in the forest (2, 0) is not seen by the tank on (0, 0) under fog.
    kit::BattleBuilder b = battle({ "..F..", "....." });
    b.fog(true).unit(1, kTank, 0, 0).unit(2, kFoot, 2, 0);
    build(kit::CombatData(), b);
    const uint32_t tank = b.slot(0);
    ASSERT_EQ(visible(2, 0), 0u) << "the enemy is hidden";

    a_on(0, 0);
    frame(0);
    a_on(4, 0);
    ASSERT_EQ(port_battle_motion_active(), 1);
    // The forced wait is known as soon as the walk starts, not on arrival. The route along the top
    // row meets the hidden unit on (2, 0), so the walk is shortened to the single step to (1, 0).
    EXPECT_EQ(port_battle_forced_wait(), 1);
    EXPECT_EQ(state().cursor_x, 1) << "the cursor moves to the cell before the enemy";
    frame(kKeyB);
    EXPECT_EQ(port_battle_motion_active(), 1) << "B does not stop a cut walk";
    EXPECT_EQ(walk_out(), 3) << "one cell of 4 frames, the B frame counted before";

    EXPECT_EQ(port_menu_active(), 0) << "no menu";
    EXPECT_EQ(port_battle_selection_active(), 0);
    // A cut walk writes the unit's cell, its acted mark and the occupancy by itself. An uncut walk
    // leaves all of these alone until the menu's Wait is confirmed.
    EXPECT_EQ(unit(tank).x, 1);
    EXPECT_EQ(unit(tank).flags & 1, 1) << "its turn ends there";
    EXPECT_EQ(any(0, 0), 0u);
    EXPECT_EQ(any(1, 0), tank);
}

TEST_F(CommandTest, BDuringAWalkToTheMenuPutsTheUnitBackStillSelected)
{
    kit::BattleBuilder b = battle({ "....", "...." });
    b.unit(1, kTank, 0, 0);
    build(kit::CombatData(), b);
    const uint32_t tank = b.slot(0);
    a_on(0, 0);
    frame(0);
    a_on(3, 0);
    frame(0);
    frame(0);
    ASSERT_EQ(port_battle_motion_active(), 1);

    // Two idle frames have passed and three cells take 3 x 4 = 12, so this B comes while the tank
    // is still between start and destination.
    frame(kKeyB);
    EXPECT_EQ(port_battle_motion_active(), 0);
    EXPECT_EQ(port_battle_selection_active(), 1);
    EXPECT_EQ(port_battle_preview_active(), 0);
    EXPECT_EQ(port_menu_active(), 0);
    EXPECT_EQ(state().cursor_x, 0);
    EXPECT_EQ(unit(tank).x, 0);
    EXPECT_EQ(unit(tank).flags & 1, 0);
    EXPECT_EQ(any(0, 0), tank);

    // B again in move selection deselects.
    frame(0);
    // The idle frame before this lets the key go up, so that this is a second press and not the
    // first one still held.
    press(kKeyB);
    EXPECT_EQ(port_battle_selection_active(), 0);
}

TEST_F(CommandTest, WaitAfterTheWalkWritesTheMove)
{
    kit::BattleBuilder b = battle({ "....", "...." });
    b.unit(1, kTank, 0, 0).fuel(50);
    build(kit::CombatData(), b);
    const uint32_t tank = b.slot(0);
    a_on(0, 0);
    frame(0);
    a_on(3, 1);
    walk_out();
    ASSERT_EQ(port_battle_preview_active(), 1);
    EXPECT_EQ(any(0, 0), tank) << "not written yet";

    EXPECT_EQ(confirm(0), 1);
    EXPECT_EQ(unit(tank).x, 3);
    EXPECT_EQ(unit(tank).y, 1);
    // The fuel is read from the low seven bits. From (0, 0) to (3, 1) is 3 + 1 = 4 steps, so 50 -
    // 4 = 46.
    EXPECT_EQ(unit(tank).fuel & 0x7F, 46) << "four cells of plain";
    EXPECT_EQ(any(0, 0), 0u);
    EXPECT_EQ(any(3, 1), tank);
    EXPECT_EQ(port_battle_selection_active(), 0);
}

// --- Pointer -------------------------------------------------------------------------------------------------------

class PointerTest : public CommandTest {
protected:
    // Pointer events carry screen points, so these tests need a real camera. The projection is
    // filled before Camera_BuildMatrices, which takes it as input, and the preset is set before
    // the view matrix is updated from it.
    void SetUp() override
    {
        CommandTest::SetUp();
        // The kit's camera preset 1.
        const kit::CameraPresetValues& preset = kit::kCameraPresetValues[1];
        Camera_Set(&map_camera_state.data_022a7d5c, preset.x, preset.y, preset.z, preset.angle_x, preset.angle_y,
            preset.angle_z);
        Mtx44 projection;
        G3i_PerspectiveW_(2048, 3547, 5461, 1, 8192, 4096, 0, projection);
        Camera_UpdateViewMatrix(&map_camera_state.data_022a7d5c);
        Camera_BuildMatrices(&map_camera_state.data_022a7d5c, projection);
        invert_ground();
    }
    // The screen point of a cell's centre.
    std::pair<int32_t, int32_t> screen(int32_t x, int32_t y)
    {
        int32_t sx = 0;
        int32_t sy = 0;
        // A cell is 16 map units wide and the 8 moves to its centre, away from the borders where
        // rounding could pick a neighbour: cell (3, 2) gives the map point (56, 40).
        port_map_camera_point(16.0f * x + 8.0f, 16.0f * y + 8.0f, &sx, &sy);
        return { sx, sy };
    }
    void pointer(int32_t type, int32_t x, int32_t y)
    {
        auto [sx, sy] = screen(x, y);
        port_battle_pointer(PointerEvent { type, sx, sy });
    }
};

TEST_F(PointerTest, PressAndReleaseOnDifferentCellsOnlyMovesTheCursor)
{
    kit::BattleBuilder b = battle({ ".....", ".....", "....." });
    b.unit(1, kTank, 1, 1);
    build(kit::CombatData(), b);
    int32_t cx = -1;
    int32_t cy = -1;
    auto [sx, sy] = screen(1, 1);
    // Checks the way back from screen to cell on the 5 x 3 map first, so that a camera set up
    // wrongly is not mistaken for a fault in the pointer handling.
    ASSERT_EQ(port_camera_screen_tile(sx, sy, 5, 3, &cx, &cy), 1) << sx << "," << sy;
    // Both coordinates in one number: 1 x 10 + 1 = 11. With y below 3 no other cell gives it.
    ASSERT_EQ(cx * 10 + cy, 11);

    pointer(kPointerPress, 1, 1);
    pointer(kPointerDrag, 3, 2);
    pointer(kPointerRelease, 3, 2);
    EXPECT_EQ(state().cursor_x, 3);
    EXPECT_EQ(state().cursor_y, 2);
    EXPECT_EQ(port_battle_selection_active(), 0);
    EXPECT_EQ(port_menu_active(), 0);

    pointer(kPointerPress, 1, 1);
    pointer(kPointerRelease, 1, 1);
    EXPECT_EQ(state().cursor_x, 1);
    EXPECT_EQ(port_battle_selection_active(), 1) << "a tap on the unit acts like A";
}

// --- Fire mode -----------------------------------------------------------------------------------------------------

TEST_F(CommandTest, FireModeCyclesTargetsInReadingOrder)
{
    // The tank on (1, 1) of a 3 x 3 map with enemies around it, given in the order (2, 1), (1, 0), (1, 2), (0, 1):
    // the lowest slot stands on (2, 1).
    kit::BattleBuilder b = battle({ "...", "...", "..." });
    b.unit(1, kTank, 1, 1).unit(2, kFoot, 2, 1).unit(2, kFoot, 1, 0).unit(2, kFoot, 1, 2).unit(2, kFoot, 0, 1);
    kit::CombatData data;
    data.chart(kTank, 0, kFoot, 50);
    build(data, b);
    a_on(1, 1);
    frame(0);
    a_on(1, 1);
    frame(0);
    ASSERT_EQ(port_menu_active(), 1);
    ASSERT_EQ(port_battle_destination_can_fire(), 1);
    // Fire mode is entered by a direct call after closing the menu, so the test does not depend on
    // which row holds the fire command.
    port_menu_close();
    port_battle_target_fire();
    ASSERT_EQ(port_battle_targeting_active(), 1);

    std::vector<std::string> cursor;
    auto note = [&]() { cursor.push_back(std::to_string(state().cursor_x) + "," + std::to_string(state().cursor_y)); };
    // Noted before any key, so six keys give seven entries. The first is (2, 1), the lowest slot's
    // cell, although (1, 0) comes first in reading order.
    note();
    // Right and Down go forward, Left and Up back. Numbering the targets 0 to 3 in reading order,
    // the cursor goes 2, 3, then wraps to 0, then 1, 2, 1, 0.
    for (uint16_t key : { kKeyRight, kKeyRight, kKeyRight, kKeyDown, kKeyLeft, kKeyUp }) {
        press(key);
        note();
    }
    // Reading order of the targets: (1, 0), (0, 1), (2, 1), (1, 2).
    EXPECT_EQ(cursor, (std::vector<std::string> { "2,1", "1,2", "1,0", "0,1", "2,1", "0,1", "1,0" }));
    EXPECT_EQ(hook_log().effects.back(), 0x1000Bu);

    press(kKeyB);
    EXPECT_EQ(port_battle_targeting_active(), 0);
    EXPECT_EQ(port_battle_selection_active(), 1) << "B leaves fire mode, the unit stays selected";
    EXPECT_EQ(state().cursor_x, 1);
    // The cursor was last on (1, 0), so it is y going from 0 to 1 that proves the return to the
    // tank.
    EXPECT_EQ(state().cursor_y, 1);
}

// --- Recorded moves -----------------------------------------------------------------------------------------------

struct Done {
    // The -1 defaults stand apart from real results, since a cut of 0 and a coordinate of 0 are
    // both valid answers.
    int calls = 0;
    int cut = -1;
    int32_t x = -1;
    int32_t y = -1;
};

// The context must point to a Done that outlives the walk, because an accepted walk reports back
// during a later frame.
void record_done(int cut, int32_t x, int32_t y, void* context)
{
    Done* done = static_cast<Done*>(context);
    ++done->calls;
    done->cut = cut;
    done->x = x;
    done->y = y;
}

struct RecordedCase {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> cells;
    // The expected return value: 1 when the walk is accepted, 0 when it is refused.
    int want;
};

// An 18 x 2 map with the unit on (0, 0).
std::vector<std::pair<int32_t, int32_t>> row_of(int32_t n)
{
    // n cells include the start, so 17 cells are 16 steps and end at x = 16. The map has 18
    // columns, so the 18-cell path still fits and is refused for its length, not for leaving the
    // map.
    std::vector<std::pair<int32_t, int32_t>> cells;
    for (int32_t x = 0; x < n; ++x)
        cells.push_back({ x, 0 });
    return cells;
}

const RecordedCase kRecordedCases[] = {
    { "SeventeenCells", row_of(17), 1 },
    { "EighteenCells", row_of(18), 0 },
    { "TwoApart", { { 0, 0 }, { 2, 0 } }, 0 },
    { "Diagonal", { { 0, 0 }, { 1, 1 } }, 0 },
    { "NotFromTheUnitsCell", { { 1, 0 }, { 2, 0 } }, 0 },
    { "OffTheMap", { { 0, 0 }, { 0, -1 } }, 0 },
};

class RecordedTest : public command_test::Fixture<kest_test::TableTest<RecordedCase>> { };

KEST_TABLE_TEST(RecordedTest, LongOrBrokenPathsAreRefused)
{
    const RecordedCase& c = table_row();
    kit::BattleBuilder b = battle({ "..................", ".................." });
    b.unit(1, kit::kSpecial, 0, 0);
    build(kit::CombatData(), b);
    const uint32_t slot = b.slot(0);
    std::vector<int32_t> xs;
    std::vector<int32_t> ys;
    for (auto [x, y] : c.cells) {
        xs.push_back(x);
        ys.push_back(y);
    }
    Done done;
    const int result
        = port_battle_play_recorded(slot, xs.data(), ys.data(), static_cast<uint32_t>(xs.size()), record_done, &done);
    EXPECT_EQ(result, c.want);
    // A refusal must leave no trace: no motion, no callback and no acting slot, so the caller
    // cannot wait for a walk that did not start.
    if (c.want == 0) {
        EXPECT_EQ(port_battle_motion_active(), 0);
        EXPECT_EQ(done.calls, 0);
        EXPECT_EQ(state().acting_slot, 0) << "nothing changes";
        return;
    }
    int32_t frames = 0;
    while (port_battle_motion_active() != 0 && frames < 1000) {
        // A recorded walk is advanced through the computer player's input call, not through the
        // frame() helper that the player's walks use.
        port_battle_input_ai(0);
        ++frames;
    }
    // 17 cells are 16 steps of 4 frames, 64 in all.
    EXPECT_EQ(frames, 16 * 4);
    EXPECT_EQ(done.calls, 1);
    EXPECT_EQ(done.cut, 0);
    EXPECT_EQ(done.x, 16);
    EXPECT_EQ(unit(slot).x, 0) << "the playback writes the move itself";
}

KEST_TABLE(Command, RecordedTest, kest_test::table_rows(kRecordedCases), rules_test::CaseName());

} // namespace
} // namespace battle_command_test

// The unload presentation: the start's checks, the walk out of the transport pixel by pixel, the order of two
// cargos, the blocked drop under the held popup, and the pose the map renderer reads.
#include "game/ai/cpu_turn.h"
#include "game/effects/cargo_view.h"
#include "game/effects/effect_files.h"
#include "game/effects/effects_hooks.h"
#include "game/rules/rules_cells.h"
#include "game/shell/runtime/screen_context.h"
#include "tests/game/rules/combat_fixture.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/combat_data.h"

#include <gtest/gtest.h>
#include <vector>

namespace cargo_view_test {
namespace {

// The map step the tests' units walk at, and the held popup's state.
uint32_t gStep = 3;
int gHeldPending = 0;
std::vector<std::pair<int32_t, int32_t>> gHeldCells;
// Pixel positions the map view was scrolled to.
std::vector<std::pair<int32_t, int32_t>> gScrolls;

uint32_t test_step(uint32_t type, uint32_t mode)
{
    (void)type;
    (void)mode;
    return gStep;
}

int test_held_start(int32_t x, int32_t y)
{
    gHeldCells.emplace_back(x, y);
    gHeldPending = 1;
    return 1;
}

int test_held_pending()
{
    return gHeldPending;
}

void test_scroll(int32_t x, int32_t y)
{
    gScrolls.emplace_back(x, y);
}

class CargoViewTest : public combat_test::Fixture<> {
protected:
    void SetUp() override
    {
        combat_test::Fixture<>::SetUp();
        // The unload directions of cargo.bin (another test may have cleared the loaded effect files).
        ASSERT_EQ(port_native_cargo_load(), 1);
        EffectsHooks hooks = effects_hooks();
        hooks.port_unit_show_step = test_step;
        hooks.PortRetailAi_HeldStart = test_held_start;
        hooks.PortRetailAi_HeldPending = test_held_pending;
        hooks.MapView_ScrollToPixel = test_scroll;
        effects_install_hooks(&hooks);
        gScrolls.clear();
        gStep = 3;
        gHeldPending = 0;
        gHeldCells.clear();
    }
    // A 5 x 3 plain map; player 1's transport at (tx, 1) with a foot unit aboard, and a second foot unit too
    // when asked. The transport acts and stays where it is.
    void build_battle(uint32_t tx, bool two)
    {
        kit::BattleBuilder battle({ ".....", ".....", "....." });
        battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
        battle.unit(1, kit::kTank, tx, 1).unit(1, kit::kFoot, 0, 0);
        if (two)
            battle.unit(1, kit::kHeavyFoot, 4, 0);
        build(kit::CombatData(), battle);
        transport_ = battle.slot(0);
        first_ = battle.slot(1);
        carry(first_, 0);
        if (two) {
            second_ = battle.slot(2);
            carry(second_, 1);
        }
        state().acting_unit = &unit(transport_);
        state().acting_slot = static_cast<uint8_t>(transport_);
        state().destination_x = static_cast<uint16_t>(tx);
        state().destination_y = 1;
    }
    void carry(uint32_t cargo, uint32_t index)
    {
        unit(transport_).cargo[index] = static_cast<uint8_t>(cargo);
        unit(transport_).flags |= rules::kFlagHasCargo;
        unit(cargo).flags |= rules::kFlagCarried;
        unit(cargo).x = unit(transport_).x;
        unit(cargo).y = unit(transport_).y;
    }
    uint32_t transport_ = 0;
    uint32_t first_ = 0;
    uint32_t second_ = 0;
};

TEST_F(CargoViewTest, NoDropsStartAnEmptyPresentation)
{
    build_battle(2, false);
    EXPECT_EQ(PortCargo_StartDirections(0, 0), 1);
    EXPECT_EQ(PortCargo_Active(), 1);
    EXPECT_EQ(PortRetailAi_CargoPending(), 0);
    int32_t type = 0, player = 0, x = 0, y = 0, direction = 0, frame = 0;
    EXPECT_EQ(PortRetailAi_CargoPose(0, &type, &player, &x, &y, &direction, &frame), 0);
    EXPECT_EQ(PortCargo_StartDirections(4, 0), 0) << "one presentation at a time";
}

TEST_F(CargoViewTest, TheDecisionRecordGivesTheTwoDirections)
{
    build_battle(0, false);
    UnitAction action {};
    action.argument1 = 4; // left of column 0
    EXPECT_EQ(PortRetailAi_CargoStart(&action), 0);
    action.argument1 = 2;
    EXPECT_EQ(PortRetailAi_CargoStart(&action), 1);
    EXPECT_EQ(unit(first_).x, 1);
}

// Starts that are refused and change nothing.
struct RefuseCase {
    const char* name;
    uint32_t transport_x;
    uint32_t first;
    uint32_t second;
};

const RefuseCase kRefuseCases[] = {
    { "DropLeftOfTheEdge", 0, 4, 0 }, // direction 4 is left: column -1
    { "DropRightOfTheEdge", 4, 2, 0 },
    { "DirectionAboveFive", 2, 6, 0 },
    { "EmptySecondSlot", 2, 4, 1 },
};

class CargoRefuseTest : public CargoViewTest, public kest_test::TableRow<RefuseCase> { };

KEST_TABLE_TEST(CargoRefuseTest, RefusedStartsChangeNothing)
{
    const RefuseCase& c = table_row();
    build_battle(c.transport_x, false);
    EXPECT_EQ(PortCargo_StartDirections(c.first, c.second), 0);
    EXPECT_EQ(PortCargo_Active(), 0);
    EXPECT_EQ(unit(transport_).cargo[0], first_);
    EXPECT_EQ(state().cargo_presentation, 0);
}

KEST_TABLE(Starts, CargoRefuseTest, kest_test::table_rows(kRefuseCases), rules_test::CaseName());

TEST_F(CargoViewTest, ASpeedOfThreeEndsTheStepExactlyOnTheNextCell)
{
    build_battle(2, false);
    ASSERT_EQ(PortCargo_StartDirections(2, 0), 1); // right, onto (3, 1)
    EXPECT_EQ(unit(first_).x, 3) << "the cargo leaves the transport at the start";
    EXPECT_EQ(unit(transport_).cargo[0], 0);
    EXPECT_EQ(state().cargo_presentation, 1);
    const UnitShowSlot& s = PortCargo_Slot(0);
    EXPECT_EQ(s.x, 32);
    EXPECT_EQ(s.speed, 3);

    // The first frame waits for the camera; then 3, 6, 9, 12, 15 and 18 -> 16 pixels.
    std::vector<int32_t> xs;
    for (int frame = 0; frame < 8; ++frame) {
        PortRetailAi_CargoTick();
        xs.push_back(s.x);
    }
    EXPECT_EQ(xs, (std::vector<int32_t> { 32, 35, 38, 41, 44, 47, 48, 48 }));
    EXPECT_EQ(s.state, kCargoStopped);
    EXPECT_EQ(PortRetailAi_CargoPending(), 0);
    EXPECT_EQ(state().cargo_presentation, 0);

    int32_t type = 0, player = 0, x = 0, y = 0, direction = 0, frame = 0;
    ASSERT_EQ(PortRetailAi_CargoPose(0, &type, &player, &x, &y, &direction, &frame), 1);
    EXPECT_EQ(type, kit::kFoot);
    EXPECT_EQ(player, 1);
    EXPECT_EQ(x, 48);
    EXPECT_EQ(y, 16);
    EXPECT_EQ(direction, 1);
}

// A side that does not see the map (vision mask bit 1 clear) places a walking cargo only on a cell of the viewer's
// visibility layer, whatever its own layer holds: the first placement at the start clears the not-yet-shown flag.
struct SightCase {
    const char* name;
    uint8_t own; // the current side's layer at the cell
    uint8_t viewer; // the viewer's layer at the cell
    int32_t not_shown;
};

const SightCase kSightCases[] = {
    { "SeenByTheViewer", 0, 1, 0 },
    { "SeenOnlyByTheActingSide", 1, 0, 1 },
};

class CargoSightTest : public CargoViewTest, public kest_test::TableRow<SightCase> { };

KEST_TABLE_TEST(CargoSightTest, TheViewersLayerDecides)
{
    const SightCase& c = table_row();
    build_battle(2, false);
    state().players_ptr[state().current_player].vision_mask &= ~2u;
    uint32_t cell = 0;
    ASSERT_TRUE(rules::cell_index(state(), 2, 1, &cell)); // the transport's cell, where the walk starts
    state().map_grid_ptr->vision[0][cell] = c.own;
    state().map_grid_ptr->vision[1][cell] = c.viewer;
    ASSERT_EQ(PortCargo_StartDirections(2, 0), 1);
    EXPECT_EQ(PortCargo_Slot(0).not_shown, c.not_shown);
}

KEST_TABLE(Layers, CargoSightTest, kest_test::table_rows(kSightCases), rules_test::CaseName());

TEST_F(CargoViewTest, TheSecondCargoWalksInSlotOneAndIsUnloadedFirst)
{
    build_battle(2, true);
    ASSERT_EQ(PortCargo_StartDirections(1, 3), 1); // first up onto (2, 0), second down onto (2, 2)
    EXPECT_EQ(PortCargo_Slot(1).cargo_slot, second_);
    EXPECT_EQ(PortCargo_Slot(0).cargo_slot, first_);
    EXPECT_EQ(unit(second_).y, 2);
    EXPECT_EQ(unit(first_).y, 0);
    EXPECT_EQ(unit(transport_).cargo[0], 0);
    EXPECT_EQ(unit(transport_).cargo[1], 0);
}

TEST_F(CargoViewTest, ABlockedDropStandsUnderTheHeldPopupUntilItEnds)
{
    build_battle(2, false);
    ASSERT_EQ(PortCargo_StartDirections(5, 0), 1);
    EXPECT_EQ(unit(transport_).cargo[0], first_) << "a blocked cargo stays aboard";
    PortRetailAi_CargoTick(); // the camera
    PortRetailAi_CargoTick(); // the blocked command
    EXPECT_EQ(PortCargo_Slot(0).state, kCargoBlocked);
    EXPECT_EQ(gHeldCells, (std::vector<std::pair<int32_t, int32_t>> { { 2, 1 } }));
    EXPECT_EQ(PlayRecords_Read(kPlayBlockedUnloads), 1u);
    for (int frame = 0; frame < 5; ++frame)
        PortRetailAi_CargoTick();
    EXPECT_EQ(PortRetailAi_CargoPending(), 1);

    gHeldPending = 0;
    PortRetailAi_CargoTick(); // the popup has ended: wait 0
    EXPECT_EQ(PortRetailAi_CargoPending(), 1);
    PortRetailAi_CargoTick(); // the stop command
    EXPECT_EQ(PortCargo_Slot(0).state, kCargoStopped);
    EXPECT_EQ(PortCargo_Slot(0).x, 32);
    EXPECT_EQ(PortRetailAi_CargoPending(), 0);

    PortRetailAi_CargoReset();
    EXPECT_EQ(PortCargo_Active(), 0);
}

// The other front's flat view shows a slot only while its position + 8 less the view's scroll lies within 0..264 x
// 0..200; the slot starts at pixel (32, 16). The main view does not look at the scroll.
struct FlatViewCase {
    const char* name;
    bool flat_view;
    int16_t scroll_x;
    int16_t scroll_y;
    bool shown;
};

const FlatViewCase kFlatViewCases[] = {
    { "MainViewAnyScroll", false, 41, 0, true },
    { "LeftEdge", true, 40, 0, true }, // 32 - 40 + 8 = 0
    { "PastTheLeftEdge", true, 41, 0, false },
    { "RightEdge", true, -224, 0, true }, // 32 + 224 + 8 = 264
    { "PastTheRightEdge", true, -225, 0, false },
    { "TopEdge", true, 0, 24, true }, // 16 - 24 + 8 = 0
    { "AboveTheTop", true, 0, 25, false },
    { "BottomEdge", true, 0, -176, true }, // 16 + 176 + 8 = 200
    { "BelowTheBottom", true, 0, -177, false },
};

class CargoFlatViewTest : public CargoViewTest, public kest_test::TableRow<FlatViewCase> {
protected:
    void TearDown() override
    {
        Screen_SetCurrent(screen_contexts.data_027c0288[0]);
        set_current_front(0);
        CargoViewTest::TearDown();
    }
};

KEST_TABLE_TEST(CargoFlatViewTest, ASlotOutsideTheFlatViewIsSkipped)
{
    const FlatViewCase& c = table_row();
    build_battle(2, false);
    if (c.flat_view) {
        // The secondary context with the fronts crossed: front 1 through it is the battle built on front 0.
        Screen_SetCurrent(screen_contexts.data_027c0288[1]);
        set_current_front(1);
        ASSERT_EQ(&state(), screen_contexts.data_027c0288[0]->battle[0]);
    }
    state().map_header_ptr->scroll_x = c.scroll_x;
    state().map_header_ptr->scroll_y = c.scroll_y;
    ASSERT_EQ(PortCargo_StartDirections(2, 0), 1); // right, onto (3, 1)
    PortRetailAi_CargoTick(); // the camera is still: the walk starts

    const UnitShowSlot& s = PortCargo_Slot(0);
    int32_t type = 0, player = 0, x = 0, y = 0, direction = 0, frame = 0;
    EXPECT_EQ(PortRetailAi_CargoPose(0, &type, &player, &x, &y, &direction, &frame), c.shown ? 1 : 0);
    EXPECT_EQ(s.frame, c.shown ? 2 : 0) << "placed at the start and in the tick";
    EXPECT_EQ(gScrolls.size(), c.shown ? 1u : 0u) << "only a shown walk moves the view";
    // Shown or not, the walk goes on: 3, 6, .. 15, 18 -> 16 pixels, then the stop command.
    for (int n = 0; n < 7; ++n)
        PortRetailAi_CargoTick();
    EXPECT_EQ(s.x, 48);
    EXPECT_EQ(s.state, kCargoStopped);
}

KEST_TABLE(Views, CargoFlatViewTest, kest_test::table_rows(kFlatViewCases), rules_test::CaseName());

// Footsteps of foot units by terrain kind and environment.
struct FootstepCase {
    const char* name;
    uint32_t kind;
    uint32_t environment;
    uint32_t sound;
};

const FootstepCase kFootstepCases[] = {
    { "PlainDefault", 1, 0, 89 },
    { "PlainOne", 1, 1, 90 },
    { "PlainTwo", 1, 2, 95 },
    { "PlainThree", 1, 3, 94 },
    { "Sea", 2, 0, 92 },
    { "Mountain", 3, 0, 91 },
    { "Forest", 4, 0, 88 },
    { "Road", 5, 0, 93 },
    { "City", 6, 0, 89 },
    { "Shoal", 13, 0, 95 },
    { "Reef", 19, 0, 92 },
    { "Silo", 17, 0, 0 },
};

class FootstepTest : public kest_test::TableTest<FootstepCase> { };

KEST_TABLE_TEST(FootstepTest, FootUnitsStepByTheTerrain)
{
    const FootstepCase& c = table_row();
    EXPECT_EQ(PortCargo_UnitShowTask_GetTerrainSound(c.kind, c.environment), c.sound);
}

KEST_TABLE(Terrain, FootstepTest, kest_test::table_rows(kFootstepCases), rules_test::CaseName());

} // namespace
} // namespace cargo_view_test

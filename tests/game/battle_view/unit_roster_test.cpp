// The unit roster: list order, cargo nesting, the sorts, paging with the keys and the pointer, the scroll arrows,
// and a row chosen moving the map cursor.
#include "battle_menu_fixture.h"
#include "game/battle_view/menu_draw.h"
#include "game/battle_view/unit_roster.h"
#include "game/rules/rules_cells.h"

#include <string>
#include <vector>

namespace unit_roster_test {
namespace {

using Slots = std::vector<uint32_t>;

class UnitRosterTest : public menu_fixture::Fixture<> {
protected:
    // Player 1's units of the given types, one per cell along the rows of a 10 x 4 map, in slots 1, 2, ...
    void units(const std::vector<uint8_t>& types)
    {
        kit::BattleBuilder b({ "H.........", "..........", "..........", ".........H" });
        b.player(1, kit::kHuman, 0).player(2, kit::kHuman, 1).owner(0, 0, 1).owner(9, 3, 2);
        for (uint32_t n = 0; n < types.size(); ++n)
            b.unit(1, types[n], n % 10, 1 + n / 10);
        build(kit::TurnData(), b);
    }
    UnitRoster& roster() { return port_unit_roster(); }
    Slots listed() { return Slots(roster().roster_slots, roster().roster_slots + roster().roster_count); }
    std::vector<int32_t> depths()
    {
        return std::vector<int32_t>(roster().roster_depth, roster().roster_depth + roster().roster_count);
    }
    // Opens the roster from the intelligence menu's row, as the player does.
    void open_roster()
    {
        battle_menu_open(MENU_INTEL);
        MenuButton_Select(1);
        tap(kKeyA);
        ASSERT_EQ(menu().battle, MENU_ROSTER);
    }
    // The page drawn on a blank screen.
    static std::vector<uint32_t> page()
    {
        std::vector<uint32_t> screen(256 * 192, 0);
        port_menu_draw(screen.data());
        return screen;
    }
    // The scroll arrows drawn by the page: "up" and "down".
    std::vector<std::string> arrows()
    {
        static std::vector<std::string> drawn;
        drawn.clear();
        battle_view_hooks().port_front_roster_arrow = [](uint32_t*, int32_t x, int32_t y, int which) {
            drawn.push_back(std::string(which == 0 ? "up " : "down ") + std::to_string(x) + "," + std::to_string(y));
            return 0;
        };
        page();
        return drawn;
    }
};

TEST_F(UnitRosterTest, ListsUnitsInTypeOrderThenSlotOrder)
{
    units({ kit::kTank, kit::kFoot, kit::kTank, kit::kScout });
    roster_rebuild();
    EXPECT_EQ(listed(), (Slots { 2, 4, 1, 3 }));
    EXPECT_EQ(roster().roster_rows, 4u);
}

TEST_F(UnitRosterTest, TransportInTransportIsListedThreeDeep)
{
    // Slot 1 carries slot 2, which carries slot 3, which carries slot 4; slot 5 stands on the map.
    units({ 5, 17, kit::kFoot, kit::kFoot, kit::kArtillery });
    BattleState& b = state();
    b.units_ptr[1].cargo[0] = 2;
    b.units_ptr[1].flags |= rules::kFlagHasCargo;
    b.units_ptr[2].cargo[0] = 3;
    b.units_ptr[2].flags |= rules::kFlagHasCargo | rules::kFlagCarried;
    b.units_ptr[3].cargo[0] = 4;
    b.units_ptr[3].flags |= rules::kFlagHasCargo | rules::kFlagCarried;
    b.units_ptr[4].flags |= rules::kFlagCarried;
    roster_rebuild();
    EXPECT_EQ(listed(), (Slots { 1, 2, 3, 5 })) << "the third level's cargo is not listed";
    EXPECT_EQ(depths(), (std::vector<int32_t> { 0, 1, 2, 0 }));
    roster().roster_reverse = 1;
    roster_rebuild();
    EXPECT_EQ(listed(), (Slots { 5, 1, 2, 3 })) << "reversing keeps each transport's cargo under it";
}

TEST_F(UnitRosterTest, SortsByAmmunition)
{
    // Slots: 1 carrier (no ammunition, no weapon without it), 2 tank with 9, 3 tank with 2, 4 foot (no ammunition,
    // a weapon without it), 5 heavy foot with 3 of 3.
    units({ 5, kit::kTank, kit::kTank, kit::kFoot, kit::kHeavyFoot });
    BattleState& b = state();
    b.units_ptr[3].status = static_cast<uint16_t>((b.units_ptr[3].status & ~rules::kStatusAmmoMask) | 2u << 7);
    roster().roster_sort = kRosterSortAmmo;
    roster_rebuild();
    // Keys: foot 0, tank 255 - 9 = 246, heavy foot 255 - 3 = 252, tank 255 - 2 = 253, carrier 256.
    EXPECT_EQ(listed(), (Slots { 4, 2, 5, 3, 1 }));
}

// A row shows the type's maximum fuel and ammunition, the low 7 and 4 bits of their bytes: the page drawn from the
// kit's bytes (bits set above both maxima) is the page drawn from the bare maxima, and another maximum shows.
TEST_F(UnitRosterTest, RowsShowTheMaximaOfTheLowBits)
{
    units({ kit::kTank, kit::kFoot });
    open_roster();
    UnitTypeStats& tank = presentation_tables.Ov000_gUnitStats[kit::kTank];
    UnitTypeStats& foot = presentation_tables.Ov000_gUnitStats[kit::kFoot];
    const UnitTypeStats keptTank = tank;
    const UnitTypeStats keptFoot = foot;
    ASSERT_NE(tank.max_fuel & 0x80, 0);
    ASSERT_NE(foot.max_ammo & 0xF0, 0);
    const std::vector<uint32_t> kitBytes = page();
    for (UnitTypeStats* stats : { &tank, &foot }) {
        stats->max_fuel &= 0x7F;
        stats->max_ammo &= 0x0F;
    }
    const std::vector<uint32_t> bare = page();
    tank.max_fuel = 69;
    const std::vector<uint32_t> other = page();
    tank = keptTank;
    foot = keptFoot;
    EXPECT_TRUE(kitBytes == bare);
    EXPECT_FALSE(bare == other) << "the maximum fuel is shown";
}

TEST_F(UnitRosterTest, SortsByHitPointsAndFuel)
{
    units({ kit::kTank, kit::kTank, kit::kTank });
    BattleState& b = state();
    b.units_ptr[1].status = static_cast<uint16_t>((b.units_ptr[1].status & ~rules::kStatusHpMask) | 41u); // 5 tenths
    b.units_ptr[2].status = static_cast<uint16_t>((b.units_ptr[2].status & ~rules::kStatusHpMask) | 50u); // 5 tenths
    b.units_ptr[3].fuel = 10;
    roster().roster_sort = kRosterSortHp;
    roster_rebuild();
    EXPECT_EQ(listed(), (Slots { 3, 1, 2 })) << "10 tenths first; equal tenths keep their order";
    roster().roster_sort = kRosterSortFuel;
    roster_rebuild();
    EXPECT_EQ(listed(), (Slots { 1, 2, 3 }));
}

TEST_F(UnitRosterTest, SixUnitsShowNoArrowsAndDownStopsOnTheLastRow)
{
    units(std::vector<uint8_t>(6, kit::kTank));
    open_roster();
    EXPECT_EQ(menu().popup.count, 6);
    EXPECT_EQ(arrows(), std::vector<std::string> {});
    for (int press = 0; press < 8; ++press)
        tap(kKeyDown);
    EXPECT_EQ(row(), 5);
    EXPECT_EQ(roster().roster_top, 0u);
}

TEST_F(UnitRosterTest, SevenUnitsScrollWithAMarginOfTwoRowsAtTheBottom)
{
    units(std::vector<uint8_t>(7, kit::kTank));
    open_roster();
    EXPECT_EQ(arrows(), (std::vector<std::string> { "down 112,160" }));
    for (int press = 0; press < 4; ++press)
        tap(kKeyDown);
    ASSERT_EQ(row(), 4);
    tap(kKeyDown);
    EXPECT_EQ(row(), 4) << "the list scrolls, the cursor stays";
    EXPECT_EQ(roster().roster_top, 1u);
    EXPECT_EQ(arrows(), (std::vector<std::string> { "up 112,16" }));
    tap(kKeyDown);
    EXPECT_EQ(row(), 5);
    tap(kKeyUp);
    tap(kKeyUp);
    tap(kKeyUp);
    tap(kKeyUp);
    EXPECT_EQ(row(), 1);
    tap(kKeyUp);
    EXPECT_EQ(row(), 1) << "the list scrolls back first";
    EXPECT_EQ(roster().roster_top, 0u);
    tap(kKeyUp);
    EXPECT_EQ(row(), 0);
}

TEST_F(UnitRosterTest, ShrinkingListPullsTheTopRowBack)
{
    units(std::vector<uint8_t>(10, kit::kTank));
    roster_rebuild();
    roster().roster_top = 4;
    for (uint32_t slot : { 8u, 9u, 10u })
        state().units_ptr[slot].type = kTypeNone;
    roster_rebuild();
    EXPECT_EQ(roster().roster_count, 7u);
    EXPECT_EQ(roster().roster_top, 1u);
    EXPECT_EQ(roster().roster_rows, 6u);
}

TEST_F(UnitRosterTest, TappingTheActiveColumnReversesAndAnotherSortsForward)
{
    units({ kit::kFoot, kit::kTank, kit::kScout });
    open_roster();
    ASSERT_EQ(listed(), (Slots { 1, 3, 2 }));
    const int typeTitle = port_menu_pointer_row(72, 50);
    ASSERT_EQ(typeTitle, kRosterSortFirst + kRosterSortType);
    port_menu_choose_row(typeTitle, 0);
    EXPECT_EQ(roster().roster_reverse, 0) << "a press alone does not pick";
    port_menu_choose_row(typeTitle, 1);
    EXPECT_EQ(roster().roster_reverse, 1);
    EXPECT_EQ(listed(), (Slots { 2, 3, 1 }));
    const int hpTitle = port_menu_pointer_row(140, 60);
    ASSERT_EQ(hpTitle, kRosterSortFirst + kRosterSortHp);
    port_menu_choose_row(hpTitle, 1);
    EXPECT_EQ(roster().roster_sort, kRosterSortHp);
    EXPECT_EQ(roster().roster_reverse, 0);
    EXPECT_EQ(port_menu_pointer_row(230, 170), kRosterBack);
    EXPECT_EQ(port_menu_pointer_row(120, 30), -1) << "no up arrow at the top: the point falls to the rows";
    EXPECT_EQ(port_menu_pointer_row(120, 82), 1);
}

TEST_F(UnitRosterTest, SortKeysCycleAndSelectReverses)
{
    units({ kit::kFoot, kit::kTank });
    open_roster();
    sounds().clear();
    tap(kKeyLeft);
    EXPECT_EQ(roster().roster_sort, kRosterSortAmmo);
    tap(kKeyRight);
    EXPECT_EQ(roster().roster_sort, kRosterSortType);
    tap(kKeySelect);
    EXPECT_EQ(roster().roster_reverse, 1);
    EXPECT_EQ(sounds(), (std::vector<uint32_t> { 0x10002, 0x10002, 0x10002 }));
}

TEST_F(UnitRosterTest, ChoosingARowMovesTheMapCursorToTheUnit)
{
    units({ kit::kFoot, kit::kTank, kit::kScout });
    open_roster();
    tap(kKeyDown);
    tap(kKeyDown); // slot 2, the tank on (1, 1)
    tap(kKeyA);
    EXPECT_EQ(menu().active, 0);
    EXPECT_EQ(state().cursor_x, 1);
    EXPECT_EQ(state().cursor_y, 1);
}

} // namespace
} // namespace unit_roster_test

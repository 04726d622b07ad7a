/*
 * Builds small battles from maps drawn as text and checks the rules for map objects, the layers
 * derived from the terrain, effects on units, and the choice of a strike's cell. A test describes
 * its map and units with a kit builder, hands that to build() of the shared fixture, then calls
 * the rule functions and reads the results back from the current battle. Table tests run one body
 * over rows of inputs and hand-worked results. The functions under test work on global state: the
 * current battle, the fault latch, the range-mark buffer, the random generator and the strike
 * scorers. Each test therefore has to set up the parts it uses, in order, before it calls them.
 */
#include "combat_fixture.h"
#include "game/campaign/campaign_events.h"
#include "game/campaign/event_script_state.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/map_load.h"
#include "game/rules/map_objects.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/strike_target.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/runtime/pinned_values.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/object_data.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace map_objects_test {
namespace {

using rules_test::CaseName;

// Terrain attribute bytes the tests place by hand (no picture character stands for them).
constexpr uint8_t kCrystalCell = 23;
// Both cell values are below 32 and so stand for unowned cells. An owner adds 32 per player number
// to the attribute byte, which is why the range test writes kCrystalCell + 32 for a crystal that
// player 1 owns.
constexpr uint8_t kObeliskCell = 29;

// Width comes first here, but the result is indexed by row first, so a cell is read as rows[y][x].
// plain_map(16, 2) gives two strings of 16 dots.
std::vector<std::string> plain_map(uint32_t width, uint32_t height)
{
    return std::vector<std::string>(height, std::string(width, '.'));
}

// Base is a parameter so that plain tests and table tests share one setup: TEST_F classes take the
// default, table tests pass kest_test::TableTest with their row type. Because the parent depends
// on Base, its members have to be named with the full qualifier or through this.
template <class Base = ::testing::Test> class ObjectFixture : public combat_test::Fixture<Base> {
protected:
    void SetUp() override
    {
        combat_test::Fixture<Base>::SetUp();
        // A fatal assertion in the parent's SetUp returns only from that function, so the failure
        // has to be asked for here. Without the check, setup would go on with a fixture that was
        // not fully made.
        if (::testing::Test::HasFatalFailure())
            return;
        kit::ObjectData::bind();
        // Faults raised by the rule code from here on are recorded in this fixture's latch, where
        // latched() reads them. Tests compare the text with "" to show that a call raised none.
        port_fault_set_current(&latch_);
    }
    void TearDown() override
    {
        // The latch is a member of the fixture and dies with it, so the global pointer to it has
        // to be dropped first. The steps undo SetUp in reverse order.
        port_fault_set_current(nullptr);
        kit::ObjectData::clear();
        combat_test::Fixture<Base>::TearDown();
    }
    // Builds the battle with the kit's neutral combat data.
    void build(const kit::BattleBuilder& battle)
    {
        // data_ is handed over at this point, so a test that changes costs or ranges has to do so
        // before it calls build(). AttackKindTest and StrikeTest both follow that order.
        combat_test::Fixture<Base>::build(data_, battle);
        Map_RebuildVision();
    }
    // Looks the battle up afresh on each call, so it follows whatever build() made current. It is
    // usable only after build(), since it dereferences the pointer without a check.
    BattleState& state() { return *port_current_battle(); }
    UnitRecord& unit(uint32_t slot) { return state().units_ptr[slot]; }
    // The start of a row comes from the grid's own table, not from y times the width, so callers
    // need not know the row stride. Neither coordinate is checked, so both must lie on the map.
    uint32_t index(uint32_t x, uint32_t y) { return state().map_grid_ptr->row_starts[y] + x; }
    // The status word also carries ammunition and capture progress, so the HP has to be masked out
    // before it is compared.
    uint32_t hp(uint32_t slot) { return unit(slot).status & rules::kStatusHpMask; }
    // A null text counts as no fault, so the result can always be made into a string. A latch
    // whose flag is set but whose text is null also reads as "".
    std::string latched() const { return latch_.flag != 0 && latch_.text != nullptr ? latch_.text : ""; }
    // The current map's cells as rows: 'X' where `marked(x, y)` holds, '.' elsewhere.
    std::vector<std::string> shape(const std::function<bool(int32_t, int32_t)>& marked)
    {
        // The result has the same layout as the map pictures, rows first and x running left to
        // right, so an expected area can be written as a drawing and a failed comparison shows
        // both drawings.
        std::vector<std::string> rows;
        for (int32_t y = 0; y < state().map_header_ptr->height; ++y) {
            std::string row;
            for (int32_t x = 0; x < state().map_header_ptr->width; ++x)
                row += marked(x, y) ? 'X' : '.';
            rows.push_back(row);
        }
        return rows;
    }
    // The range-mark layer as rows: 'X' where it holds value.
    std::vector<std::string> marks(uint8_t value)
    {
        // Reads through the buffer last given to RangeMap_SetBuffer, so a test must set that
        // buffer after build() and before it asks for marks. The comparison is exact: marks(0)
        // gives the untouched cells after a fill with 0.
        return shape([&](int32_t x, int32_t y) { return RangeMap_Get(x, y) == value; });
    }

    kit::CombatData data_;
    FaultLatch latch_ {};
};

class MapObjectsTest : public ObjectFixture<> { };

// --- Kinds: anchors, target cells, destructible kinds ---------------------------------------------------------------

struct KindCase {
    const char* name;
    uint32_t kind;
    bool destructible;
    // Offset of the anchor from the object's top-left cell. With an anchor of (1, 1), a black
    // cannon created for (7, 7) is stored at (6, 6).
    int32_t anchor_dx, anchor_dy;
    // Tells whether the kind has one cell on which it can be attacked. In the table this is true
    // for the same kinds as destructible.
    bool has_target;
    int32_t target_dx, target_dy; // from the top-left cell
};
// The kinds 0 to 10 bits of meaning are best read by example: a black cannon stored at (2, 1) has
// its target offset (1, 2), so it is attacked at (3, 3), the middle of its bottom row. One-cell
// kinds are attacked on their own cell.
const KindCase kKindCases[] = {
    { "LineGun", 1, true, 0, 0, true, 0, 0 },
    { "Volcano", 2, false, 1, 2, false, 0, 0 },
    { "BlackCannon", 3, true, 1, 1, true, 1, 2 },
    { "Minicannon", 4, true, 0, 0, true, 0, 0 },
    { "ColumnGun", 5, true, 1, 1, true, 1, 2 },
    { "PipeSeam", 6, false, 0, 0, false, 0, 0 },
    { "Seven", 7, false, 0, 0, false, 0, 0 },
    { "Blocked", 8, false, 1, 2, false, 0, 0 },
    { "Crystal", 9, true, 0, 0, true, 0, 0 },
    { "Obelisk", 10, true, 1, 1, true, 1, 2 },
    { "WeakPoint0", 11, true, 0, 0, true, 0, 0 },
    { "WeakPoint1", 12, true, 0, 0, true, 0, 0 },
    { "WeakPoint2", 13, true, 0, 0, true, 0, 0 },
    { "Fourteen", 14, false, 0, 0, false, 0, 0 },
};

class ObjectKindTest : public ObjectFixture<kest_test::TableTest<KindCase>> { };

KEST_TABLE_TEST(ObjectKindTest, AnchorTargetAndStanding)
{
    const KindCase& c = table_row();
    build(kit::BattleBuilder(plain_map(8, 8)));
    // No row expects -9, so a call that left the outputs alone would fail. Kinds without an anchor
    // offset must still write 0, 0.
    int32_t dx = -9, dy = -9;
    MapObject_GetKindOffset(c.kind, &dx, &dy);
    EXPECT_EQ(dx, c.anchor_dx);
    EXPECT_EQ(dy, c.anchor_dy);
    EXPECT_EQ(MapObject_IsDestructibleKind(c.kind), c.destructible ? 1 : 0);

    // The arguments after the kind are HP, countdown, period, direction and shot damage, and the
    // call returns the damage. The object starts with HP 0 so that the checks below can compare a
    // destroyed object with a standing one.
    ASSERT_EQ(Map_AddObject(2, 1, 3, 3, c.kind, 0, 0, 0, 0, 7), 7);
    MapObject* object = &state().map_objects[0];
    // The value -5 shows whether the outputs were written: a kind without a target must leave both
    // alone. The lookups below then ask for (-5, -5), which is off the map and must give null as
    // well.
    int32_t x = -5, y = -5;
    EXPECT_EQ(MapObject_GetTargetTile(object, &x, &y), c.has_target ? 1 : 0);
    EXPECT_EQ(x, c.has_target ? 2 + c.target_dx : -5);
    EXPECT_EQ(y, c.has_target ? 1 + c.target_dy : -5);

    // HP 0 stands only for the kinds that are not destructible.
    EXPECT_EQ(MapObject_IsStanding(object), c.destructible ? 0 : 1);
    EXPECT_EQ(Map_GetObjectAt(x, y), nullptr) << "HP 0 is never a target";
    // One HP is enough to stand and to be a target. For the kinds that are not destructible this
    // changes nothing, as they stood at HP 0 already.
    object->hp = 1;
    EXPECT_EQ(MapObject_IsStanding(object), 1);
    EXPECT_EQ(Map_GetObjectAt(x, y), c.has_target ? object : nullptr);
}

KEST_TABLE(Kinds, ObjectKindTest, kest_test::table_rows(kKindCases), CaseName());

TEST_F(MapObjectsTest, KindZeroNeverStands)
{
    build(kit::BattleBuilder(plain_map(4, 4)));
    MapObject empty {};
    // HP alone does not make an object stand. Kind 0 marks a free entry, so a record with HP 99
    // left in it must still count as absent.
    empty.hp = 99;
    EXPECT_EQ(MapObject_IsStanding(&empty), 0);
}

// --- Creation and the list
// --------------------------------------------------------------------------------------------

TEST_F(MapObjectsTest, CreationCallsWriteTheirRecords)
{
    build(kit::BattleBuilder(plain_map(12, 12)));
    // The cannon calls return the shot damage they stored, 30 and 50. The crystal and the obelisk
    // do not shoot, so theirs is 0, which is also what a refused creation returns.
    EXPECT_EQ(Map_AddMinicannonObject(2, 3, 4, 5, 2), 30);
    EXPECT_EQ(Map_AddBlackCannonObject(7, 7, 3, 3, 1, 6, 1), 50);
    EXPECT_EQ(Map_AddBlackCrystalObject(9, 1), 0);
    EXPECT_EQ(Map_AddBlackObeliskObject(5, 5), 0);

    const MapObject* list = state().map_objects;
    // Minicannon: 1 x 1, kind 4, period 5, direction 2, HP 99, both countdowns 4, damage 30.
    EXPECT_EQ(list[0].x, 2);
    EXPECT_EQ(list[0].y, 3);
    // The shape word packs the two sizes in bits 0-2 and 3-5, the kind in bits 6-9, the period in
    // bits 10-13 and the direction in bits 14-15. Here that is 1 + 8 + 256 + 5120 + 32768 = 38153.
    EXPECT_EQ(list[0].shape, 1 | 1 << 3 | 4 << 6 | 5 << 10 | 2 << 14);
    EXPECT_EQ(list[0].hp, 99);
    EXPECT_EQ(list[0].first_countdown, 4);
    EXPECT_EQ(list[0].countdown, 4);
    EXPECT_EQ(list[0].shot_damage, 30);
    // Black cannon: top-left one up and left of the given cell.
    EXPECT_EQ(list[1].x, 6);
    EXPECT_EQ(list[1].y, 6);
    // The same packing for the cannon gives 3 + 24 + 192 + 6144 + 16384 = 22747: size 3 by 3, kind
    // 3, period 6, direction 1.
    EXPECT_EQ(list[1].shape, 3 | 3 << 3 | 3 << 6 | 6 << 10 | 1 << 14);
    EXPECT_EQ(list[1].countdown, 1);
    EXPECT_EQ(list[1].shot_damage, 50);
    EXPECT_EQ(list[2].shape, 1 | 1 << 3 | 9 << 6);
    EXPECT_EQ(list[2].hp, 99);
    EXPECT_EQ(MapObject_Kind(list[4]), 0u) << "the list ends after four objects";

    // The obelisk created for (5, 5) occupies 4..6 x 4..6 and is attacked at (5, 6).
    const MapObject* obelisk = &list[3];
    // The search is by kind because the black cannon also covers (6, 6) and stands earlier in the
    // list. A search for whatever covers a cell would miss the obelisk's lower right corner.
    EXPECT_EQ(shape([&](int32_t x, int32_t y) { return Map_FindObjectOfKindCovering(x, y, 10) == obelisk; }),
        (std::vector<std::string> { "............", "............", "............", "............", "....XXX.....",
            "....XXX.....", "....XXX.....", "............", "............", "............", "............",
            "............" }));
    EXPECT_EQ(Map_FindObjectCovering(6, 6), &list[1]) << "the black cannon, earlier in the list, covers (6, 6)";
    // The obelisk's top-left cell is (4, 4) and its target offset (1, 2), which gives (5, 6). The
    // other cells it covers, its anchor (5, 5) among them, are no target.
    EXPECT_EQ(Map_GetObjectAt(5, 6), obelisk);
    EXPECT_EQ(Map_GetObjectAt(5, 5), nullptr);
    EXPECT_EQ(Map_GetObjectAt(4, 4), nullptr);
}

TEST_F(MapObjectsTest, AppendKeepsTheFiringBitsOfTheFreeEntry)
{
    build(kit::BattleBuilder(plain_map(6, 6)));
    // 0xFC00 sets bits 10 to 15, the period and the direction, and leaves the kind bits 0. The
    // entry therefore still reads as the end of the list and is the one the next append takes.
    state().map_objects[0].shape = 0xFC00; // kind 0: a free entry with stale firing bits
    MapObject* object = MapObject_Append(1, 2, 2, 1, kObjectVolcano, 0);
    ASSERT_EQ(object, &state().map_objects[0]);
    // Only the low ten bits, the sizes and the kind, are written, so the result is 0xFC8A. A
    // caller that needs a certain period or direction has to set them afterwards, as Map_AddObject
    // does in the second half of this test.
    EXPECT_EQ(object->shape, 0xFC00 | 2 | 1 << 3 | 2 << 6);
    EXPECT_EQ(object->hp, 0);

    state().map_objects[1].shape = 0xFC00;
    ASSERT_EQ(Map_AddObject(0, 0, 1, 1, kObjectMinicannon, 99, 2, 3, 1, 30), 30);
    // Period 3 and direction 1 replace the stale 15 and 3. The object lands in entry 1 because
    // entry 0 now holds a volcano.
    EXPECT_EQ(state().map_objects[1].shape, 1 | 1 << 3 | 4 << 6 | 3 << 10 | 1 << 14) << "period and direction replaced";
}

TEST_F(MapObjectsTest, FifteenObjectsFillTheListAndASixteenthIsRefused)
{
    // The map is 16 cells wide so that the refused sixteenth gun has a valid cell of its own. The
    // refusal can then only come from the list being full.
    build(kit::BattleBuilder(plain_map(16, 2)));
    for (int32_t n = 0; n < 15; ++n)
        ASSERT_EQ(Map_AddMinicannonObject(n, 0, 1, 1, 0), 30) << n;
    EXPECT_EQ(latched(), "");
    // The list has 16 entries, but the last one stays free as the end mark that searches stop at.
    // The sixteenth creation therefore returns 0 and latches a fault that names the kind and the
    // cell.
    EXPECT_EQ(Map_AddMinicannonObject(15, 0, 1, 1, 0), 0);
    EXPECT_EQ(latched(), "too many map objects (all 15 slots in use; kind 4 at 15,0 not added)");
    EXPECT_EQ(MapObject_Kind(state().map_objects[15]), 0u) << "the end entry stays";
    EXPECT_EQ(Map_FindObjectCovering(15, 0), nullptr);
    EXPECT_EQ(Map_FindObjectCovering(14, 0), &state().map_objects[14]);
}

TEST_F(MapObjectsTest, RemovingMovesTheFollowingEntriesDown)
{
    build(kit::BattleBuilder(plain_map(8, 8)));
    Map_AddMinicannonObject(0, 0, 1, 1, 0);
    Map_AddBlackCrystalObject(1, 0);
    Map_AddMinicannonObject(2, 0, 1, 1, 0);
    // Closing the gap changes what later pointers mean: the gun from entry 2 is now in entry 1.
    // Code that holds a pointer into the list must not keep using it for the same object after a
    // removal.
    MapObject_Remove(&state().map_objects[1]);
    EXPECT_EQ(state().map_objects[0].x, 0);
    EXPECT_EQ(state().map_objects[1].x, 2);
    EXPECT_EQ(MapObject_Kind(state().map_objects[1]), 4u);
    EXPECT_EQ(MapObject_Kind(state().map_objects[2]), 0u);
    EXPECT_EQ(Map_FindObjectCovering(1, 0), nullptr);

    // A pointer outside the list changes nothing.
    MapObject outside {};
    MapObject_Remove(&outside);
    EXPECT_EQ(MapObject_Kind(state().map_objects[1]), 4u);

    // A full list of 16 loses its last entry, which becomes the end.
    for (uint32_t n = 0; n < kMapObjectSlots; ++n)
        state().map_objects[n]
            = MapObject { static_cast<uint8_t>(n), 5, static_cast<uint16_t>(1 | 1 << 3 | 9 << 6), 99, 0, 0, 0 };
    // The entries were written directly because the creation calls stop at 15. With all 16 in use
    // there is no free entry to copy down into the last place, so the removal has to clear it
    // itself, or the list would have no end.
    MapObject_Remove(&state().map_objects[0]);
    EXPECT_EQ(state().map_objects[0].x, 1);
    EXPECT_EQ(state().map_objects[14].x, 15);
    EXPECT_EQ(MapObject_Kind(state().map_objects[15]), 0u);
}

TEST_F(MapObjectsTest, CoveringFindsTheFirstInListOrderAndByKind)
{
    build(kit::BattleBuilder(plain_map(8, 8)));
    // The blocked area covers (1, 1) to (3, 3), so the crystal added next at (2, 2) lies inside
    // it. The cell (4, 1) is the first one past its right edge.
    Map_AddObject(1, 1, 3, 3, kObjectBlocked, 0, 0, 0, 0, 0);
    Map_AddBlackCrystalObject(2, 2);
    EXPECT_EQ(Map_FindObjectCovering(2, 2), &state().map_objects[0]);
    EXPECT_EQ(Map_FindObjectOfKindCovering(2, 2, kObjectBlackCrystal), &state().map_objects[1]);
    EXPECT_EQ(Map_FindObjectOfKindCovering(1, 1, kObjectBlackCrystal), nullptr);
    EXPECT_EQ(Map_FindObjectCovering(4, 1), nullptr);
    // The crystal's own target cell is hidden behind the blocked area, which has no target.
    EXPECT_EQ(Map_GetObjectAt(2, 2), nullptr);
}

// --- Countdowns -----------------------------------------------------------------------------------------------------

struct CountdownCase {
    const char* name;
    uint32_t kind;
    uint32_t current; // current player; player 2 has army 5
    uint16_t day;
    uint8_t countdown;
    uint32_t period;
    uint8_t want;
};
// Volcanoes tick on player 1's turn once the day is not 0; at 0 they start again at period - 1, so
// period 4 gives 3 and period 0 wraps to 255 in the byte. Cannons tick on the turn of a player
// with the invader army and do not reload here: 0 becomes 255. Other kinds keep their value.
const CountdownCase kCountdownCases[] = {
    { "VolcanoCountsDownOnPlayerOne", 2, 1, 3, 3, 4, 2 },
    { "VolcanoReloadsWithPeriodLessOne", 2, 1, 3, 0, 4, 3 },
    { "VolcanoWaitsOnDayZero", 2, 1, 0, 0, 4, 0 },
    { "VolcanoRestsOnOtherTurns", 2, 2, 3, 3, 4, 3 },
    { "VolcanoPeriodZeroWraps", 2, 1, 3, 0, 0, 255 },
    { "MinicannonOnInvaderTurn", 4, 2, 3, 2, 4, 1 },
    { "CannonWrapsBelowZero", 3, 2, 3, 0, 4, 255 },
    { "LineGunOnInvaderTurn", 1, 2, 3, 5, 4, 4 },
    { "ColumnGunOnInvaderTurn", 5, 2, 3, 1, 4, 0 },
    { "CannonRestsOnOtherArmies", 3, 1, 3, 2, 4, 2 },
    { "CrystalUntouched", 9, 2, 3, 2, 4, 2 },
};

class CountdownTest : public ObjectFixture<kest_test::TableTest<CountdownCase>> { };

KEST_TABLE_TEST(CountdownTest, OneTurn)
{
    const CountdownCase& c = table_row();
    kit::BattleBuilder battle(plain_map(6, 6));
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).current(c.current);
    build(battle);
    // Army and day are fields of the battle itself, so they can only be written once build() has
    // made it.
    state().players_ptr[2].army = kArmyInvader;
    state().day = c.day;
    Map_AddObject(1, 1, 1, 1, c.kind, 99, 0, c.period, 0, 10);
    // Creation was given 0 and writes both countdown fields. Overwriting only the running one
    // makes the two differ, so the last check can tell a change to the first countdown from a tick
    // of the running one.
    state().map_objects[0].countdown = c.countdown;
    MapObjects_TickCountdowns();
    EXPECT_EQ(state().map_objects[0].countdown, c.want);
    EXPECT_EQ(state().map_objects[0].first_countdown, 0) << "the first countdown is never changed";
}

KEST_TABLE(Kinds, CountdownTest, kest_test::table_rows(kCountdownCases), CaseName());

// --- Layers ---------------------------------------------------------------------------------------------------------

TEST_F(MapObjectsTest, TileHpIsNinetyNineOnUnownedSeams)
{
    kit::BattleBuilder battle({ "#.#", "..#" });
    // The seam in the lower right corner is given to player 3. It looks the same in the picture
    // but has an owner in its attribute byte, which takes it out of the seams that get HP.
    battle.owner(2, 1, 3);
    build(battle);
    // 0x85 is range bit 0x80 plus HP 5. The initial pass must write the whole byte on cells that
    // are not seams, since this layer holds both values.
    state().tile_hp[index(1, 0)] = 0x85; // stale HP and range bit
    Map_InitTileHp();
    std::vector<std::string> want = { "X.X", "..." };
    EXPECT_EQ(shape([&](int32_t x, int32_t y) { return state().tile_hp[index(x, y)] == 99; }), want);
    EXPECT_EQ(state().tile_hp[index(1, 0)], 0);
    EXPECT_EQ(state().tile_hp[index(2, 1)], 0) << "an owned seam has no HP";
}

TEST_F(MapObjectsTest, SiteListsFollowTheMapRowByRow)
{
    kit::BattleBuilder battle({ "C.XI", "HT.B", "#IC." });
    battle.owner(0, 0, 1).owner(0, 1, 1).owner(1, 1, 2).owner(3, 1, 4);
    build(battle);
    state().players_ptr[3].property_total = 9; // stale totals are cleared
    // One call fills the site list, the index from cell to site, the property totals and the
    // terrain list. The checks below read all four, so they also show that the parts agree with
    // each other.
    func_020c4448();

    struct Site {
        uint8_t kind, x, y;
    };
    const Site want[] = { { kit::kCity, 0, 0 }, { kit::kSilo, 2, 0 }, { kit::kHq, 0, 1 }, { kit::kTower, 1, 1 },
        { kit::kBase, 3, 1 }, { kit::kCity, 2, 2 } };
    for (uint32_t n = 0; n < 6; ++n) {
        const SiteEntry& entry = state().sites_ptr[n];
        EXPECT_EQ(entry.kind, want[n].kind) << n;
        EXPECT_EQ(entry.x, want[n].x) << n;
        EXPECT_EQ(entry.y, want[n].y) << n;
        EXPECT_EQ(entry.claims, 0) << n;
        // The index leads from a cell back to its entry in the site list; 255 stands for a cell
        // without one, and the same value ends the list as a kind.
        EXPECT_EQ(state().map_grid_ptr->site_index[index(want[n].x, want[n].y)], n);
    }
    EXPECT_EQ(state().sites_ptr[6].kind, 255);
    EXPECT_EQ(shape([&](int32_t x, int32_t y) { return state().map_grid_ptr->site_index[index(x, y)] == 255; }),
        (std::vector<std::string> { ".X.X", "..X.", "XX.X" }));
    // Totals count properties (not the silo) by owner.
    EXPECT_EQ(state().players_ptr[0].property_total, 1);
    // Player 1 owns the city at (0, 0) and the headquarters at (0, 1). The unowned city at (2, 2)
    // counts for record 0, while the unowned silo is in the site list but in no total.
    EXPECT_EQ(state().players_ptr[1].property_total, 2);
    EXPECT_EQ(state().players_ptr[2].property_total, 1);
    EXPECT_EQ(state().players_ptr[3].property_total, 0);
    EXPECT_EQ(state().players_ptr[4].property_total, 1);

    // The terrain list holds the kit's marked kinds (pipes and towers), row by row.
    const TerrainEntry* list = state().terrain_list;
    EXPECT_EQ(list[0].attribute, kit::kPipe);
    EXPECT_EQ(list[0].x, 3);
    EXPECT_EQ(list[0].y, 0);
    // An attribute holds the terrain kind in its low five bits and the owner above them, so player
    // 2's tower is the kind plus 2 x 32.
    EXPECT_EQ(list[1].attribute, kit::kTower + 2 * 32);
    EXPECT_EQ(list[1].x, 1);
    EXPECT_EQ(list[1].y, 1);
    EXPECT_EQ(list[2].attribute, kit::kPipe);
    EXPECT_EQ(list[2].x, 1);
    EXPECT_EQ(list[2].y, 2);
    EXPECT_EQ(list[3].attribute, 255);

    // In game kind 4 the seams join the terrain list.
    state().rules.game_kind = kGameKindOther;
    // The seam at (0, 2) comes before the pipe at (1, 2) in row order, so the pipe moves from
    // entry 2 to entry 3 and the end mark from 3 to 4. The rebuild writes the same array, so the
    // list pointer taken earlier stays good.
    func_020c4448();
    EXPECT_EQ(list[2].attribute, kit::kSeam);
    EXPECT_EQ(list[2].x, 0);
    EXPECT_EQ(list[2].y, 2);
    EXPECT_EQ(list[3].x, 1);
    EXPECT_EQ(list[4].attribute, 255);

    // A capture changes the attribute; the refresh reads it again.
    state().map_grid_ptr->terrain[index(1, 1)] = static_cast<uint8_t>(kit::kTower + 3 * 32);
    MapSiteList_RefreshTiles();
    EXPECT_EQ(list[1].attribute, kit::kTower + 3 * 32);
}

TEST_F(MapObjectsTest, SiteAndTerrainListsStopWhenFull)
{
    // 100 cities and 100 pipes: 91 sites and 92 terrain entries fit.
    std::vector<std::string> rows(10, "CCCCCCCCCCIIIIIIIIII");
    build(kit::BattleBuilder(rows));
    func_020c4448();
    // The total still counts all 100 cities although only 91 have a list entry, so totals must not
    // be worked out from the list.
    EXPECT_EQ(state().players_ptr[0].property_total, 100);
    EXPECT_EQ(state().sites_ptr[90].x, 0);
    EXPECT_EQ(state().sites_ptr[90].y, 9);
    // The site list keeps room for its end mark. Entries 0 to 90 take the cities of nine full rows
    // and the first of the tenth, (0, 9); the next city, (1, 9), gets index 255 as if it were no
    // site.
    EXPECT_EQ(state().sites_ptr[91].kind, 255);
    EXPECT_EQ(state().map_grid_ptr->site_index[index(0, 9)], 90);
    EXPECT_EQ(state().map_grid_ptr->site_index[index(1, 9)], 255);
    // The last terrain entry is the 92nd pipe in row order, with no end mark after it.
    EXPECT_EQ(state().terrain_list[91].attribute, kit::kPipe);
    // Entry 91 is pipe 1 of row 9, counting both from 0, and the pipes begin at x = 10, hence x =
    // 11. A reader of a full terrain list has to stop at 92 entries, because no end mark will stop
    // it.
    EXPECT_EQ(state().terrain_list[91].x, 11);
    EXPECT_EQ(state().terrain_list[91].y, 9);
}

TEST_F(MapObjectsTest, CrystalAndObeliskRangesSetBitSeven)
{
    build(kit::BattleBuilder(plain_map(12, 9)));
    state().map_grid_ptr->terrain[index(2, 2)] = kCrystalCell;
    state().map_grid_ptr->terrain[index(8, 4)] = kObeliskCell;
    state().map_grid_ptr->terrain[index(0, 8)] = kCrystalCell + 32; // owned: no range
    // The cell gets 40 HP before the ranges are marked, to show that marking adds bit 7 and leaves
    // the low seven bits alone. The highest HP used here, 99, fits in those bits.
    state().tile_hp[index(3, 2)] = 40;
    state().tile_hp[index(11, 8)] = 0x80 | 7; // a stale mark far away
    func_020c4448();

    // The crystal's diamond of radius 2 around (2, 2) and the obelisk's of radius 4 around (8, 4).
    const std::vector<std::string> in_range = { "..X.....X...", ".XXX...XXX..", "XXXXX.XXXXX.", ".XXX.XXXXXXX",
        "..X.XXXXXXXX", ".....XXXXXXX", "......XXXXX.", ".......XXX..", "........X..." };
    // Only bit 7 is tested, so the picture shows the ranges whatever HP a cell has. Cells past the
    // right edge, such as (12, 4) for the obelisk, are simply dropped.
    EXPECT_EQ(shape([&](int32_t x, int32_t y) { return (state().tile_hp[index(x, y)] & 0x80) != 0; }), in_range);
    EXPECT_EQ(state().tile_hp[index(3, 2)], 0x80 | 40) << "the HP bits are kept";
    EXPECT_EQ(state().tile_hp[index(11, 8)], 7);
}

// --- Cones and fire ranges -----------------------------------------------------------------------------------------

struct ConeCase {
    const char* name;
    uint32_t direction;
    // Apex cell and number of steps. The apex may lie off the map, and a length of 0 or less marks
    // nothing.
    int32_t x, y, length;
    std::vector<std::string> want; // 'X' for the cells of the cone
};
// Step i from the apex covers the 2i + 1 cells across; directions down, up, left, right.
const ConeCase kConeCases[] = {
    { "Down", 0, 4, 2, 3,
        { ".........", ".........", "....X....", "...XXX...", "..XXXXX..", ".........", ".........", ".........",
            "........." } },
    { "Up", 1, 4, 6, 4,
        { ".........", ".........", ".........", ".XXXXXXX.", "..XXXXX..", "...XXX...", "....X....", ".........",
            "........." } },
    { "Left", 2, 6, 4, 3,
        { ".........", ".........", "....X....", "....XX...", "....XXX..", "....XX...", "....X....", ".........",
            "........." } },
    { "Right", 3, 1, 3, 5,
        { "....XX...", "...XXX...", "..XXXX...", ".XXXXX...", "..XXXX...", "...XXX...", "....XX...", ".....X...",
            "........." } },
    { "DownClipped", 0, 0, 7, 4,
        { ".........", ".........", ".........", ".........", ".........", ".........", ".........", "X........",
            "XX......." } },
    { "RightOffMapStart", 3, -2, 4, 4,
        { ".........", ".X.......", "XX.......", "XX.......", "XX.......", "XX.......", "XX.......", ".X.......",
            "........." } },
    { "LengthZero", 0, 4, 4, 0, plain_map(9, 9) },
    { "LengthNegative", 2, 4, 4, -3, plain_map(9, 9) },
};

// Clipping works on single cells, not on the whole cone. With the apex at (-2, 4) facing right,
// steps 0 and 1 fall off the map, step 2 marks y = 2 to 6 in column 0, and step 3 marks y = 1 to 7
// in column 1.
class ConeTest : public ObjectFixture<kest_test::TableTest<ConeCase>> { };

KEST_TABLE_TEST(ConeTest, WidensByOneCellPerStep)
{
    const ConeCase& c = table_row();
    build(kit::BattleBuilder(plain_map(9, 9)));
    // The buffer belongs to the battle just built, so it must be set again in each test, before
    // the fill and the cone write through it.
    RangeMap_SetBuffer(state().map_grid_ptr->range_marks);
    RangeMap_Fill(0);
    RangeMap_FillCone(c.x, c.y, c.direction, c.length, 7);
    EXPECT_EQ(marks(7), c.want);
    // The first check would not notice a cell that got some other value than 7. Asking for 0 on
    // the remaining cells does.
    EXPECT_EQ(marks(0), shape([&](int32_t x, int32_t y) { return c.want[y][x] != 'X'; })) << "nothing else written";
}

KEST_TABLE(Directions, ConeTest, kest_test::table_rows(kConeCases), CaseName());

TEST_F(MapObjectsTest, AConeWithoutADirectionWritesNothing)
{
    build(kit::BattleBuilder(plain_map(5, 5)));
    RangeMap_SetBuffer(state().map_grid_ptr->range_marks);
    RangeMap_Fill(0);
    // Directions run from 0 to 3. The apex and length given here would mark cells for any of
    // those, so an empty layer shows that the direction 4 was refused.
    RangeMap_FillCone(2, 2, 4, 3, 7);
    EXPECT_EQ(marks(0), shape([](int32_t, int32_t) { return true; }));
}

struct FireCase {
    const char* name;
    uint32_t kind;
    uint32_t direction;
    int32_t x, y; // top-left cell
    // What the marking call returns: 1 when the object fired, 0 when the kind does not fire or the
    // object is destroyed.
    int result;
    std::vector<std::string> marked; // 'X' for the marked cells
};

// Shot origins of the kit: the black cannon (1, 3) below its top-left cell and (1, -1) above it, cones of 10
// steps; the minicannon (0, 1), (0, -1), (-1, 0), (1, 0), cones of 4 steps.
const FireCase kFireCases[] = {
    // The row and the column of the gun, not its own cell.
    { "LineGunRowAndColumn", 1, 0, 3, 4, 1,
        { "...X......", "...X......", "...X......", "...X......", "XXX.XXXXXX", "...X......", "...X......",
            "...X......", "...X......", "...X......", "...X......", "...X......" } },
    // Apex (2 + 1, 1 + 3) = (3, 4).
    { "BlackCannonDown", 3, 0, 2, 1, 1,
        { "..........", "..........", "..........", "..........", "...X......", "..XXX.....", ".XXXXX....",
            "XXXXXXX...", "XXXXXXXX..", "XXXXXXXXX.", "XXXXXXXXXX", "XXXXXXXXXX" } },
    // Apex (3 + 1, 9 - 1) = (4, 8).
    { "BlackCannonUp", 3, 1, 3, 9, 1,
        { "XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXX.", ".XXXXXXX..", "..XXXXX...",
            "...XXX....", "....X.....", "..........", "..........", ".........." } },
    // Apex (4, 2 + 1) = (4, 3).
    { "MinicannonDown", 4, 0, 4, 2, 1,
        { "..........", "..........", "..........", "....X.....", "...XXX....", "..XXXXX...", ".XXXXXXX..",
            "..........", "..........", "..........", "..........", ".........." } },
    // Apex (4, 8 - 1) = (4, 7).
    { "MinicannonUp", 4, 1, 4, 8, 1,
        { "..........", "..........", "..........", "..........", ".XXXXXXX..", "..XXXXX...", "...XXX....",
            "....X.....", "..........", "..........", "..........", ".........." } },
    // Apex (8 - 1, 5) = (7, 5).
    { "MinicannonLeft", 4, 2, 8, 5, 1,
        { "..........", "..........", "....X.....", "....XX....", "....XXX...", "....XXXX..", "....XXX...",
            "....XX....", "....X.....", "..........", "..........", ".........." } },
    // Apex (1 + 1, 5) = (2, 5).
    { "MinicannonRight", 4, 3, 1, 5, 1,
        { "..........", "..........", ".....X....", "....XX....", "...XXX....", "..XXXX....", "...XXX....",
            "....XX....", ".....X....", "..........", "..........", ".........." } },
    // Its three columns from three rows below it down.
    { "ColumnGunBelow", 5, 0, 6, 2, 1,
        { "..........", "..........", "..........", "..........", "..........", "......XXX.", "......XXX.",
            "......XXX.", "......XXX.", "......XXX.", "......XXX.", "......XXX." } },
    // Only the column left on the map.
    { "ColumnGunAtTheEdge", 5, 0, 9, 2, 1,
        { "..........", "..........", "..........", "..........", "..........", ".........X", ".........X",
            ".........X", ".........X", ".........X", ".........X", ".........X" } },
    { "CrystalDoesNotFire", 9, 0, 4, 4, 0, plain_map(10, 12) },
    { "VolcanoDoesNotFire", 2, 0, 4, 4, 0, plain_map(10, 12) },
};

class FireRangeTest : public ObjectFixture<kest_test::TableTest<FireCase>> { };

KEST_TABLE_TEST(FireRangeTest, MarksTheComingFire)
{
    const FireCase& c = table_row();
    build(kit::BattleBuilder(plain_map(10, 12)));
    RangeMap_SetBuffer(state().map_grid_ptr->range_marks);
    RangeMap_Fill(0);
    // The size is 1 by 1 for all kinds, so the marked cells follow from the kind, the direction
    // and the top-left cell alone. The column gun still marks three columns: at (6, 2) it fills x
    // = 6 to 8 from row 2 + 3 = 5 down.
    Map_AddObject(c.x, c.y, 1, 1, c.kind, 99, 1, 1, c.direction, 30);
    EXPECT_EQ(MapObject_MarkFireRange(&state().map_objects[0], 9), c.result);
    EXPECT_EQ(marks(9), c.marked);
    EXPECT_EQ(latched(), "");

    // A destroyed object marks nothing.
    RangeMap_Fill(0);
    // The layer was filled with 0 again before this, so leftovers of the first call cannot hide a
    // mark made for an object without HP.
    state().map_objects[0].hp = 0;
    EXPECT_EQ(MapObject_MarkFireRange(&state().map_objects[0], 9), 0);
    EXPECT_EQ(marks(0), shape([](int32_t, int32_t) { return true; }));
}

KEST_TABLE(Kinds, FireRangeTest, kest_test::table_rows(kFireCases), CaseName());

TEST_F(MapObjectsTest, ShotOriginsComeFromTheKindsTables)
{
    build(kit::BattleBuilder(plain_map(4, 4)));
    for (uint32_t direction = 0; direction < 4; ++direction) {
        EXPECT_EQ(MapObject_GetShotOriginX(kObjectMinicannon, direction), kit::kMinicannonOrigins[direction][0]);
        EXPECT_EQ(MapObject_GetShotOriginY(kObjectMinicannon, direction), kit::kMinicannonOrigins[direction][1]);
    }
    // Kinds 1, 3 and 5 share the black cannon's table. It has entries for directions 0 and 1 only,
    // so the checks stay within those two.
    for (uint32_t kind : { 1u, 3u, 5u }) {
        EXPECT_EQ(MapObject_GetShotOriginX(kind, 1), kit::kBlackCannonOrigins[1][0]);
        EXPECT_EQ(MapObject_GetShotOriginY(kind, 0), kit::kBlackCannonOrigins[0][1]);
    }
    EXPECT_EQ(latched(), "");
}

// The black cannon's table holds two directions: left and right are refused rather than read past it.
TEST_F(MapObjectsTest, ABlackCannonFacingSidewaysHasNoShotOrigin)
{
    build(kit::BattleBuilder(plain_map(10, 10)));
    RangeMap_SetBuffer(state().map_grid_ptr->range_marks);
    RangeMap_Fill(0);
    // A refused direction gives an offset of 0 and latches a fault. As 0 is also a normal offset,
    // the latch is what tells the two apart.
    EXPECT_EQ(MapObject_GetShotOriginX(kObjectBlackCannon, kDirectionLeft), 0);
    EXPECT_EQ(latched(), "no cannon shot origin for direction 2 of object kind 3");

    // A fresh latch gives the second fault a record of its own, whatever the fixture's latch
    // already holds. The pointer goes back to the member below because this one is a local and
    // ends with the test body.
    FaultLatch second {};
    port_fault_set_current(&second);
    EXPECT_EQ(MapObject_GetShotOriginY(kObjectMinicannon, 4), 0);
    EXPECT_STREQ(second.text, "no cannon shot origin for direction 4 of object kind 4");
    port_fault_set_current(&latch_);
}

// --- Effects on units
// -------------------------------------------------------------------------------------------------

struct DamageCase {
    const char* name;
    uint8_t type;
    uint8_t hp;
    uint8_t flags;
    int32_t damage;
    uint8_t want;
};
// The new HP is the larger of 1 and HP minus damage: 100 - 30 = 70, while 40 - 50 would be -10 and
// becomes 1. Damage of 0 or less is ignored, so a negative value cannot heal. Carried units and
// the special type are left out altogether.
const DamageCase kDamageCases[] = {
    { "LeavesOneHp", kit::kTank, 40, 0, 50, 1 },
    { "EqualDamageLeavesOne", kit::kTank, 30, 0, 30, 1 },
    { "OneMoreThanDamage", kit::kTank, 31, 0, 30, 1 },
    { "Subtracts", kit::kTank, 100, 0, 30, 70 },
    { "CarriedIsSpared", kit::kTank, 40, rules::kFlagCarried, 50, 40 },
    { "SpecialIsSpared", kit::kSpecial, 40, 0, 50, 40 },
    { "NoDamage", kit::kTank, 40, 0, 0, 40 },
    { "NegativeDamageHealsNothing", kit::kTank, 40, 0, -20, 40 },
};

class AreaDamageTest : public ObjectFixture<kest_test::TableTest<DamageCase>> { };

KEST_TABLE_TEST(AreaDamageTest, NeverDestroys)
{
    const DamageCase& c = table_row();
    kit::BattleBuilder battle(plain_map(4, 4));
    battle.player(1, kit::kHuman, 0).unit(1, c.type, 2, 1).hp(c.hp).ammo(5);
    build(battle);
    uint32_t slot = battle.slot(0);
    unit(slot).flags = c.flags;
    state().map_grid_ptr->all_units[index(2, 1)] = static_cast<uint8_t>(slot); // carried units stand on the layer here
    Unit_DamageAtTile(2, 1, c.damage);
    EXPECT_EQ(hp(slot), c.want);
    // HP and ammunition share the status word, so writing the reduced HP must not disturb the
    // neighbouring bits.
    EXPECT_EQ(rules::unit_ammo(unit(slot)), 5u) << "the other status bits are kept";
}

KEST_TABLE(Units, AreaDamageTest, kest_test::table_rows(kDamageCases), CaseName());

TEST_F(MapObjectsTest, AreaDamageIgnoresEmptyAndOffMapCells)
{
    kit::BattleBuilder battle(plain_map(3, 3));
    battle.player(1, kit::kHuman, 0).unit(1, kit::kTank, 0, 0).hp(50);
    build(battle);
    Unit_DamageAtTile(1, 1, 30);
    // These three cells lie just past the left, bottom and right edges of the 3 by 3 map. The call
    // has to refuse them before it looks anything up, as a row start plus x would otherwise lead
    // to some other place in the layer.
    Unit_DamageAtTile(-1, 0, 30);
    Unit_DamageAtTile(0, 3, 30);
    Unit_DamageAtTile(3, 0, 30);
    EXPECT_EQ(hp(battle.slot(0)), 50u);
}

TEST_F(MapObjectsTest, TileOffsetsFollowThePinnedPatterns)
{
    build(kit::BattleBuilder(plain_map(3, 3)));
    for (uint32_t pattern = 0; pattern <= 5; ++pattern) {
        const std::vector<kit::TileOffset>& want = kit::tile_pattern(pattern);
        uint32_t n = 0;
        for (;; ++n) {
            // The position is reset for each n because the call adds the offset to what it is
            // given. It returns 0 once the pattern has no n-th offset, and that ends the loop.
            int32_t x = 10, y = 20;
            if (!Map_AddTileOffset(&x, &y, pattern, n))
                break;
            // Guards the reads of want[n] below and also ends the test if a pattern never reports
            // its end.
            ASSERT_LT(n, want.size()) << pattern;
            EXPECT_EQ(x, 10 + want[n].dx) << pattern << " " << n;
            EXPECT_EQ(y, 20 + want[n].dy) << pattern << " " << n;
        }
        EXPECT_EQ(n, want.size()) << pattern;
    }
    EXPECT_EQ(latched(), "");
}

struct PinCase {
    const char* name;
    const char* text; // nullptr: not pinned
};
// Lists are parted by a bar and the two numbers of an offset by a comma. The first two texts have
// the wrong number of lists; the last three have three lists but one bad offset each: a letter,
// the value 127, or a missing comma. One bad offset makes the whole text invalid.
const PinCase kPinCases[] = {
    { "NotPinned", nullptr },
    { "TwoLists", "0,0|1,1" },
    { "FourLists", "0,0|1,1|2,2|3,3" },
    { "NotANumber", "0,0|x,1|2,2" },
    { "EndMarkAsOffset", "0,0|127,0|2,2" },
    { "MissingComma", "0,0|1 1|2,2" },
};

class PatternPinTest : public ObjectFixture<kest_test::TableTest<PinCase>> { };

KEST_TABLE_TEST(PatternPinTest, InvalidPatternsFault)
{
    const PinCase& c = table_row();
    kit::BattleBuilder battle(plain_map(3, 3));
    battle.player(1, kit::kHuman, 0).unit(1, kit::kTank, 1, 1).hp(50);
    build(battle);
    if (c.text == nullptr)
        port_pin_clear(kTilePatternsKey);
    else
        ASSERT_TRUE(port_pin_set(kTilePatternsKey, c.text));
    int32_t x = 1, y = 1;
    // Pattern 0 has no offsets and is answered before the pinned text is read, so even an invalid
    // text raises no fault here.
    EXPECT_EQ(Map_AddTileOffset(&x, &y, 0, 0), 0) << "pattern 0 needs no patterns";
    EXPECT_EQ(latched(), "");
    // Pattern 1 does need the text. The tank stands on the centre cell, so its unchanged 50 HP
    // shows that nothing is damaged when the patterns cannot be read. An invalid text gives the
    // same message as one that is absent.
    Units_DamageAroundTile(1, 1, 30, 1);
    EXPECT_EQ(latched(), "map_objects.tile_patterns not pinned");
    EXPECT_EQ(hp(battle.slot(0)), 50u);
    EXPECT_EQ(x, 1);
}

KEST_TABLE(Texts, PatternPinTest, kest_test::table_rows(kPinCases), CaseName());

TEST_F(MapObjectsTest, DamageAroundATileHitsThePattern)
{
    kit::BattleBuilder battle(plain_map(5, 5));
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    // Pattern 1: the cell and its four neighbours; the diagonal and the far cell are spared.
    battle.unit(1, kit::kTank, 2, 2).hp(100).unit(2, kit::kTank, 2, 1).hp(20).unit(1, kit::kFoot, 3, 2).hp(60);
    battle.unit(2, kit::kTank, 3, 3).hp(100).unit(2, kit::kTank, 4, 2).hp(100);
    build(battle);
    // The damage makes no difference between players: both of player 1's units and player 2's tank
    // within the pattern lose 50. They go from 100 to 50, from 60 to 10, and from 20 to 1, since
    // area damage never destroys.
    Units_DamageAroundTile(2, 2, 50, 1);
    EXPECT_EQ(hp(battle.slot(0)), 50u);
    EXPECT_EQ(hp(battle.slot(1)), 1u);
    EXPECT_EQ(hp(battle.slot(2)), 10u);
    EXPECT_EQ(hp(battle.slot(3)), 100u);
    EXPECT_EQ(hp(battle.slot(4)), 100u);

    // At the map's corner the cells off the map are skipped.
    Units_DamageAroundTile(4, 4, 10, 4);
    EXPECT_EQ(hp(battle.slot(4)), 90u) << "(4, 2) is two steps up";
    EXPECT_EQ(latched(), "");
}

TEST_F(MapObjectsTest, ParalysisMarksActedOnlyForTheNamedPlayer)
{
    kit::BattleBuilder battle(plain_map(4, 2));
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    battle.unit(1, kit::kTank, 0, 0).unit(2, kit::kTank, 1, 0).unit(2, kit::kTank, 2, 0).unit(2, kit::kSpecial, 3, 0);
    build(battle);
    // Flags are set on the record after build(). This unit is on the map layer but marked as
    // carried, and the call must go by the flag.
    unit(battle.slot(2)).flags = rules::kFlagCarried;
    for (int32_t x = 0; x < 4; ++x)
        Unit_ParalyseAtTile(x, 0, 2);
    Unit_ParalyseAtTile(0, 1, 2); // an empty cell
    EXPECT_EQ(unit(battle.slot(0)).flags, rules::kFlagParalysed);
    // The last argument names the player whose units are also marked as having acted. Player 1's
    // tank is paralysed by the same call but does not get that second flag.
    EXPECT_EQ(unit(battle.slot(1)).flags, rules::kFlagParalysed | rules::kFlagActed);
    EXPECT_EQ(unit(battle.slot(2)).flags, rules::kFlagCarried) << "carried";
    EXPECT_EQ(unit(battle.slot(3)).flags, 0) << "category 6";
}

TEST_F(MapObjectsTest, HealTaskRepairsInvaderUnitsFromItsStep)
{
    kit::BattleBuilder battle(plain_map(5, 5));
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    // Pattern 1 around (2, 2): offsets (0,0), (0,-1), (-1,0), (1,0), (0,1).
    battle.unit(2, kit::kTank, 2, 2).hp(45).ammo(0).fuel(1); // offset 0: before the step, not healed
    battle.unit(2, kit::kTank, 1, 2).hp(45).ammo(0).fuel(1); // offset 2
    battle.unit(1, kit::kTank, 3, 2).hp(45).ammo(0).fuel(1); // offset 3: not an invader
    battle.unit(2, kit::kSpecial, 2, 3).hp(45); // offset 4: category 6
    battle.unit(2, kit::kTank, 2, 1).hp(45).ammo(0).fuel(1); // offset 1: before the step
    build(battle);
    state().players_ptr[2].army = kArmyInvader;
    // The task starts at step 2, so offsets 0 and 1 are passed over. Steps 2, 3 and 4 visit three
    // units, of which only the invader's tank is repaired; the try that finds no offset 5 still
    // adds one, which leaves the step at 6.
    ObjectHealTask task { 2, 2, 1, 2, 2 };
    ObjectHealTask_RepairUnits(&task);
    EXPECT_EQ(task.step, 6u) << "five offsets and one more at the end";
    const kit::RulesUnitType& tank = kit::rules_unit_types()[kit::kTank];
    // Two free steps of 10 HP, rounded up to a whole shown HP: 45 + 20 = 65 -> 70.
    EXPECT_EQ(hp(battle.slot(1)), 70u);
    EXPECT_EQ(rules::unit_ammo(unit(battle.slot(1))), tank.max_ammo);
    EXPECT_EQ(rules::unit_fuel(unit(battle.slot(1))), tank.max_fuel);
    for (uint32_t n : { 0u, 2u, 4u }) {
        EXPECT_EQ(hp(battle.slot(n)), 45u) << n;
        EXPECT_EQ(rules::unit_ammo(unit(battle.slot(n))), 0u) << n;
    }
    EXPECT_EQ(hp(battle.slot(3)), 45u);
    EXPECT_EQ(state().players_ptr[2].funds, 0u) << "free of charge";

    // A second call only counts the end again.
    ObjectHealTask_RepairUnits(&task);
    EXPECT_EQ(task.step, 7u);
    EXPECT_EQ(hp(battle.slot(1)), 70u);
}

TEST_F(MapObjectsTest, CannonAndSiloSkills)
{
    kit::BattleBuilder battle(plain_map(2, 2));
    // Each player has just one of the two skills, so the zero checks show that the cannon bonus
    // and the silo bonus do not answer to each other's skill.
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).skill(1, 43).skill(2, 42);
    build(battle);
    EXPECT_EQ(DamageFromCannons(1, 0), 20);
    EXPECT_EQ(DamageFromCannons(2, 0), 0);
    EXPECT_EQ(DamageFromCannons(1, 1), 0) << "the partner slot has no skills";
    EXPECT_EQ(DamageFromSilos(2, 0), 10);
    EXPECT_EQ(DamageFromSilos(1, 0), 0);
    // There is no player 7. The call must answer 0 for it and not read past the player records.
    EXPECT_EQ(DamageFromSilos(7, 0), 0);
}

// --- Production and computer-player questions ---------------------------------------------------------------------

struct AttackKindCase {
    const char* name;
    uint8_t type;
    uint8_t attack_kind, max_range; // the type's ranges in the kit's data
    int32_t want;
};
// The range is looked at first and the type only when there is none: the special type with a range
// counts as direct, and without one as special. A copter without a range likewise gets a kind of
// its own and is not taken as unarmed.
const AttackKindCase kAttackKindCases[] = {
    { "Direct", kit::kTank, 1, 1, kAttackDirect },
    { "Indirect", kit::kArtillery, 2, 3, kAttackIndirect },
    { "Unarmed", 5, 0, 0, kAttackUnarmed },
    { "CopterWithoutRange", kit::kCopter, 0, 0, kAttackCopter },
    { "SpecialWithoutRange", kit::kSpecial, 0, 0, kAttackSpecial },
    { "SpecialWithRange", kit::kSpecial, 1, 1, kAttackDirect },
};

class AttackKindTest : public ObjectFixture<kest_test::TableTest<AttackKindCase>> { };

KEST_TABLE_TEST(AttackKindTest, ByTheCurrentPlayersRange)
{
    const AttackKindCase& c = table_row();
    // The ranges have to be in data_ before build() passes it on; a change after that would come
    // too late for the battle.
    data_.ranges(c.type, c.attack_kind, c.max_range);
    kit::BattleBuilder battle(plain_map(3, 3));
    battle.player(1, kit::kHuman, 0).unit(1, c.type, 1, 1);
    build(battle);
    EXPECT_EQ(UnitType_GetAttackKind(c.type), c.want);
    UnitRecord& record = unit(battle.slot(0));
    // Only the unarmed kind makes a unit harmless. A copter or a special unit without a range does
    // not count as such.
    EXPECT_EQ(Unit_IsHarmless(&record), c.want == kAttackUnarmed ? 1 : 0);
    record.cargo[0] = 3;
    EXPECT_EQ(Unit_IsHarmless(&record), 0) << "a loaded unit is never harmless";
}

KEST_TABLE(Types, AttackKindTest, kest_test::table_rows(kAttackKindCases), CaseName());

struct InvaderCase {
    const char* name;
    uint8_t armies[5]; // by player
    uint8_t teams[5];
    uint32_t current;
    int want;
};
// The teams put players 1 and 3 against players 2 and 4. In the last row the neutral record 0 has
// both the invader's army and team 0, the current player's team, so a loop that began at 0 instead
// of 1 would wrongly answer 0.
const InvaderCase kInvaderCases[] = {
    { "NoInvader", { 0, 1, 2, 3, 4 }, { 0, 0, 1, 0, 1 }, 1, 1 },
    { "CurrentIsInvader", { 0, 5, 2, 3, 4 }, { 0, 0, 1, 0, 1 }, 1, 0 },
    { "TeammateIsInvader", { 0, 1, 2, 5, 4 }, { 0, 0, 1, 0, 1 }, 1, 0 },
    { "EnemyIsInvader", { 0, 1, 5, 3, 4 }, { 0, 0, 1, 0, 1 }, 1, 1 },
    { "NeutralRecordNotCounted", { 5, 1, 2, 3, 4 }, { 0, 0, 1, 0, 1 }, 1, 1 },
};

class InvaderTest : public ObjectFixture<kest_test::TableTest<InvaderCase>> { };

KEST_TABLE_TEST(InvaderTest, TeamOfTheCurrentPlayer)
{
    const InvaderCase& c = table_row();
    build(kit::BattleBuilder(plain_map(2, 2)));
    for (uint32_t p = 0; p <= 4; ++p) {
        state().players_ptr[p].army = c.armies[p];
        state().players_ptr[p].team = c.teams[p];
    }
    state().current_player = static_cast<uint16_t>(c.current);
    EXPECT_EQ(Player_TeamHasNoInvader(), c.want);
}

KEST_TABLE(Armies, InvaderTest, kest_test::table_rows(kInvaderCases), CaseName());

struct DeployCase {
    const char* name;
    uint8_t kind;
    uint32_t owner;
    uint32_t skill; // 0 none
    uint32_t power_state;
    int want;
};
// A base counts when the current player owns it; an airport does not. A city counts only with a
// skill: skill 2 at any time, skill 74 only in power state 2. Neither helps on an enemy's city.
const DeployCase kDeployCases[] = {
    { "OwnBase", kit::kBase, 1, 0, 0, 1 },
    { "EnemyBase", kit::kBase, 2, 0, 0, 0 },
    { "NeutralBase", kit::kBase, 0, 0, 0, 0 },
    { "OwnAirport", kit::kAirport, 1, 0, 0, 0 },
    { "OwnCity", kit::kCity, 1, 0, 0, 0 },
    { "CityWithSkillTwo", kit::kCity, 1, 2, 0, 1 },
    { "CityWithSkill74", kit::kCity, 1, 74, 0, 0 },
    { "CityWithSkill74InSuperPower", kit::kCity, 1, 74, 2, 1 },
    { "EnemyCityWithSkillTwo", kit::kCity, 2, 2, 0, 0 },
};

class DeployTest : public ObjectFixture<kest_test::TableTest<DeployCase>> { };

KEST_TABLE_TEST(DeployTest, OwnDeployCells)
{
    const DeployCase& c = table_row();
    kit::BattleBuilder battle(plain_map(2, 2));
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1).co(1, 1, c.power_state);
    if (c.skill != 0)
        battle.skill(1, c.skill);
    build(battle);
    // The argument is a whole attribute byte, kind plus 32 per owner, not a position. The answer
    // therefore depends on the cell's kind, its owner and the current player's skills.
    EXPECT_EQ(DeployCity(c.kind + 32 * c.owner), c.want);
}

KEST_TABLE(Cells, DeployTest, kest_test::table_rows(kDeployCases), CaseName());

// --- Map scripts
// --------------------------------------------------------------------------------------------------------

TEST_F(MapObjectsTest, EventScriptSlotsAndSkipState)
{
    build(kit::BattleBuilder(plain_map(2, 2)));
    // The script slots are global and not part of the battle that build() makes, so they are
    // emptied first. They are emptied again below because they point at the local commands array.
    for (EventScriptSlot& slot : event_script.data_022977f0)
        slot = EventScriptSlot {};
    EventCommand commands[2] {};
    event_script.data_022977f0[0].start = &commands[0];
    event_script.data_022977f0[3].start = &commands[1];
    EXPECT_EQ(EventScript_FindSlot(&commands[1]), 3);
    EXPECT_EQ(EventScript_FindSlot(&commands[0]), 0);
    // A free slot is one whose start is null, so looking for null finds the first free one. Slot 0
    // is taken, hence 1; with no slot free the answer is -1, the same as for a command that is not
    // running.
    EXPECT_EQ(EventScript_FindSlot(nullptr), 1) << "the first free slot";
    for (EventScriptSlot& slot : event_script.data_022977f0)
        slot.start = &commands[0];
    EXPECT_EQ(EventScript_FindSlot(nullptr), -1);
    EXPECT_EQ(EventScript_FindSlot(&commands[1]), -1);
    for (EventScriptSlot& slot : event_script.data_022977f0)
        slot = EventScriptSlot {};

    event_script.gEventSkipState = 3;
    func_02014c50();
    EXPECT_EQ(event_script.gEventSkipState, 0);
}

TEST_F(MapObjectsTest, MapScriptsComeFromTheCatalogRow)
{
    build(kit::BattleBuilder(plain_map(2, 2)));
    const MapCatalogRow* row = MapHeader_Get(1);
    ASSERT_NE(row, nullptr);
    // The script comes from the catalog row of the battle's map id, which the kit's battle is
    // expected to have as 1.
    EXPECT_EQ(MapScript_Get(), row->event_record);
    EXPECT_EQ(MapScript_RunList0c(nullptr), 0) << "no trigger list runs yet";
    state().rules.game_kind = kGameKindOther;
    EXPECT_EQ(MapScript_Get(), nullptr);
    state().rules.game_kind = kGameKindCampaign;
    // The game kind is valid again here, so the null results below come from the map id alone. An
    // id past the catalog must give no script and must not be used as an index.
    state().map_header_ptr->map_id = 0xFFFF; // past the catalog
    EXPECT_EQ(MapScript_Get(), nullptr);
    EXPECT_EQ(MapScript_RunList0c(nullptr), 0);
}

// --- Strikes
// ------------------------------------------------------------------------------------------------------------

// Invented costs / 10 of the types the strikes score.
constexpr uint16_t kTankCost = 700;
constexpr uint16_t kFootCost = 100;
constexpr uint16_t kCarrierCost = 500;
constexpr uint8_t kCarrier = 5; // unarmed in the kit's data

class StrikeTest : public ObjectFixture<> {
protected:
    void SetUp() override
    {
        ObjectFixture<>::SetUp();
        // Costs are set in SetUp so that they are in data_ before a test calls build().
        // UnitScoreTest has a different parent and therefore sets the same costs itself.
        data_.cost(kit::kTank, kTankCost).cost(kit::kFoot, kFootCost).cost(kCarrier, kCarrierCost);
    }
    // A battle of player 1 (team 0) against player 2 (team 1) on a plain map.
    kit::BattleBuilder battle(uint32_t width, uint32_t height)
    {
        kit::BattleBuilder b(plain_map(width, height));
        b.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
        return b;
    }
    // The unit scorer applied to slot n of the battle.
    UnitRecord& nth(const kit::BattleBuilder& b, uint32_t n) { return unit(b.slot(n)); }
};

struct UnitScoreCase {
    const char* name;
    StrikeUnitScorer scorer;
    uint8_t type;
    uint8_t hp;
    bool capturing;
    // 1 when the unit belongs to the side the strike is aimed at, 0 when it is on the striking
    // side.
    uint32_t enemy;
    int32_t hit;
    int32_t want;
};
// The loss is the smaller of the hit and HP - 1, so HP 25 loses 24 to a hit of 30. The funds
// scorer multiplies it by the cost. An own unarmed unit counts half, rounded down: 35 / 2 = 17.
// The infantry scorer multiplies an enemy foot unit by 4 and any capturing enemy by 2: 19 x 4 x 2
// = 152. Low HP or an enemy unarmed unit gives a token score, 2 for funds and 1 otherwise.
const UnitScoreCase kUnitScoreCases[] = {
    { "FundsTank", StrikeScore_FundsDamage, kit::kTank, 100, false, 1, 30, kTankCost * 30 },
    { "FundsHp25RemovesOnly24", StrikeScore_FundsDamage, kit::kTank, 25, false, 1, 30, kTankCost * 24 },
    { "FundsOwnTank", StrikeScore_FundsDamage, kit::kTank, 100, false, 0, 80, kTankCost * 80 },
    { "FundsLowHp", StrikeScore_FundsDamage, kit::kTank, 10, false, 1, 30, 2 },
    { "FundsSpecial", StrikeScore_FundsDamage, kit::kSpecial, 100, false, 1, 30, 0 },
    { "FundsEnemyUnarmed", StrikeScore_FundsDamage, kCarrier, 100, false, 1, 30, 2 },
    { "FundsOwnUnarmedHalved", StrikeScore_FundsDamage, kCarrier, 100, false, 0, 30, kCarrierCost * 30 / 2 },
    { "HpTank", StrikeScore_HpDamage, kit::kTank, 100, false, 1, 30, 30 },
    { "HpHp25", StrikeScore_HpDamage, kit::kTank, 25, false, 1, 30, 24 },
    { "HpLowHp", StrikeScore_HpDamage, kit::kTank, 7, false, 0, 30, 1 },
    { "HpSpecial", StrikeScore_HpDamage, kit::kSpecial, 100, false, 0, 30, 0 },
    { "HpEnemyUnarmed", StrikeScore_HpDamage, kCarrier, 100, false, 1, 30, 1 },
    { "HpOwnUnarmedHalved", StrikeScore_HpDamage, kCarrier, 100, false, 0, 35, 17 },
    { "InfantryEnemyFoot", StrikeScore_InfantryDamage, kit::kFoot, 100, false, 1, 30, 120 },
    { "InfantryCapturingFoot", StrikeScore_InfantryDamage, kit::kFoot, 100, true, 1, 30, 240 },
    { "InfantryCapturingHeavyFoot", StrikeScore_InfantryDamage, kit::kHeavyFoot, 20, true, 1, 30, 152 },
    { "InfantryEnemyTank", StrikeScore_InfantryDamage, kit::kTank, 100, false, 1, 30, 30 },
    { "InfantryCapturingTank", StrikeScore_InfantryDamage, kit::kTank, 100, true, 1, 30, 60 },
    { "InfantryOwnFoot", StrikeScore_InfantryDamage, kit::kFoot, 100, true, 0, 30, 30 },
    { "InfantryEnemyUnarmed", StrikeScore_InfantryDamage, kCarrier, 100, false, 1, 30, 1 },
    { "InfantryOwnUnarmed", StrikeScore_InfantryDamage, kCarrier, 100, false, 0, 30, 15 },
    { "InfantryLowHp", StrikeScore_InfantryDamage, kit::kFoot, 10, true, 1, 30, 1 },
    { "InfantrySpecial", StrikeScore_InfantryDamage, kit::kSpecial, 100, false, 1, 30, 0 },
};

class UnitScoreTest : public ObjectFixture<kest_test::TableTest<UnitScoreCase>> { };

KEST_TABLE_TEST(UnitScoreTest, Scores)
{
    const UnitScoreCase& c = table_row();
    data_.cost(kit::kTank, kTankCost).cost(kit::kFoot, kFootCost).cost(kCarrier, kCarrierCost);
    kit::BattleBuilder battle(plain_map(3, 3));
    battle.player(1, kit::kHuman, 0).unit(1, c.type, 1, 1).hp(c.hp);
    build(battle);
    UnitRecord& record = unit(battle.slot(0));
    // Progress of 5 is written into the capture bits of the status word; the HP in the same word
    // is kept by the OR. The cast is needed because the expression is wider than the 16-bit field.
    if (c.capturing)
        record.status = static_cast<uint16_t>(record.status | 5u << rules::kStatusCaptureShift);
    EXPECT_EQ(c.scorer(&record, c.hit, c.enemy), c.want);
}

KEST_TABLE(Units, UnitScoreTest, kest_test::table_rows(kUnitScoreCases), CaseName());

struct SiteScoreCase {
    const char* name;
    StrikeSiteScorer scorer;
    int32_t own, enemy, want;
};
// Net funds are enemy minus own and count only from 9000 up: 10000 - 1001 = 8999 gives 0. The
// other two subtract the own losses 2 or 4 times, 100 - 4 x 10 = 60, and may go below 0. With no
// enemy losses they return -2147483647, so a cell that hits no enemy ranks below one that does.
const SiteScoreCase kSiteScoreCases[] = {
    { "NetFundsWorthIt", StrikeSiteScore_NetFunds, 1000, 10000, 9000 },
    { "NetFundsBelowFloor", StrikeSiteScore_NetFunds, 1001, 10000, 0 },
    { "NetFundsNegative", StrikeSiteScore_NetFunds, 5000, 100, 0 },
    { "OwnTimesTwo", StrikeSiteScore_OwnTimes2, 10, 100, 80 },
    { "OwnTimesTwoNegative", StrikeSiteScore_OwnTimes2, 60, 100, -20 },
    { "OwnTimesTwoNoEnemy", StrikeSiteScore_OwnTimes2, 0, 0, -2147483647 },
    { "OwnTimesFour", StrikeSiteScore_OwnTimes4, 10, 100, 60 },
    { "OwnTimesFourNoEnemy", StrikeSiteScore_OwnTimes4, 10, 0, -2147483647 },
};

// The site scorers work on two numbers only, so this test needs neither a battle nor the object
// fixture.
class SiteScoreTest : public kest_test::TableTest<SiteScoreCase> { };

KEST_TABLE_TEST(SiteScoreTest, Scores)
{
    const SiteScoreCase& c = table_row();
    EXPECT_EQ(c.scorer(c.own, c.enemy), c.want);
}

KEST_TABLE(Sites, SiteScoreTest, kest_test::table_rows(kSiteScoreCases), CaseName());

// Best cells on small maps, worked out by hand for the HP-damage strike (kind 4: hit 30, enemy - 4 x own).
struct BestCase {
    const char* name;
    std::vector<std::string> rows; // 'e' enemy tank, 'o' own tank, '.' empty
    int16_t want_x, want_y;
};
// Cells are tried row by row with x rising, and a later cell has to score more to replace the best
// one, so the first of several equal cells wins. Reach is counted in steps along rows and columns,
// at most 2, and a unit on the centre cell adds 1.
const BestCase kBestCases[] = {
    // Enemies at (1, 1) and (5, 1): only (3, 1) reaches both (30 + 30 = 60); their own cells score 31.
    { "SharedCentre", { ".......", ".e...e.", "......." }, 3, 1 },
    // Enemies at (2, 2) and (4, 2): (2, 2) and (4, 2) both score 61 (the centre's +1); the smaller x wins.
    { "TieInARow", { ".......", ".......", "..e.e..", ".......", "......." }, 2, 2 },
    // Enemies at (2, 1) and (2, 3): (2, 1) and (2, 3) tie at 61; the earlier row wins.
    { "TieAcrossRows", { ".....", "..e..", ".....", "..e..", "....." }, 2, 1 },
    // An own tank at (2, 1) next to the enemy at (1, 1): of the cells within 2 of the enemy only (0, 0) and (0, 2)
    // lie 3 from the own tank and score 30; every other one loses 4 x 30 (the enemy's own cell 31 - 120).
    { "OwnUnitsWeighFour", { "......", ".eo...", "......" }, 0, 0 },
};

class BestSiteTest : public ObjectFixture<kest_test::TableTest<BestCase>> { };

KEST_TABLE_TEST(BestSiteTest, HpStrike)
{
    const BestCase& c = table_row();
    kit::BattleBuilder battle(plain_map(static_cast<uint32_t>(c.rows[0].size()), static_cast<uint32_t>(c.rows.size())));
    battle.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    for (uint32_t y = 0; y < c.rows.size(); ++y)
        for (uint32_t x = 0; x < c.rows[y].size(); ++x)
            if (c.rows[y][x] != '.')
                battle.unit(c.rows[y][x] == 'e' ? 2 : 1, kit::kTank, x, y);
    build(battle);
    // The point (9, 9) is off all of the maps in the table, so the result can only match when the
    // search has written both coordinates.
    int16_t site[2] = { 9, 9 };
    // The arguments are the striking player, the mode and the kind of strike. Mode 0 counts hidden
    // units too, which makes no difference on these maps without fog.
    EXPECT_EQ(Strike_FindBestSite(site, 1, 0, 4), 1);
    EXPECT_EQ(site[0], c.want_x);
    EXPECT_EQ(site[1], c.want_y);
    EXPECT_EQ(strike_scorers.gStrikeUnitScore, nullptr) << "the scorers hold only during the search";
    EXPECT_EQ(strike_scorers.gStrikeSiteScore, nullptr);
}

KEST_TABLE(Maps, BestSiteTest, kest_test::table_rows(kBestCases), CaseName());

TEST_F(StrikeTest, AnEmptyMapChoosesNothing)
{
    build(battle(5, 4));
    // A fixed seed makes the generator's end state known. Comparing that state after the loop
    // shows how many kinds drew a number, which the return values alone would not tell.
    Rng_SetState(77);
    for (uint32_t kind = 0; kind <= 6; ++kind) {
        int16_t site[2] = { 3, 2 };
        EXPECT_EQ(Strike_FindBestSite(site, 1, 0, kind), 0) << kind;
        EXPECT_EQ(site[0], 3) << kind;
        EXPECT_EQ(site[1], 2) << kind;
    }
    // Only kinds 1 and 2 drew a number, each a step s -> ((4s + 3)(4s + 2) mod 2^32) / 4 plus bit 1 of the
    // result: 77 -> 24102 + 1 = 24103 -> 176455304 + 0.
    EXPECT_EQ(hw_rng.gRngState, 176455304u);
    int16_t site[2] = { 0, 0 };
    EXPECT_EQ(Strike_FindBestSite(site, 5, 0, 4), 0) << "no player 5";
    EXPECT_EQ(latched(), "");
}

TEST_F(StrikeTest, KindZeroNeedsNineThousandNetFunds)
{
    // One enemy tank: 700 x 30 = 21000 within reach; one enemy foot: 100 x 30 = 3000, below the floor.
    kit::BattleBuilder b = battle(9, 3);
    b.unit(2, kit::kFoot, 1, 1).unit(2, kit::kTank, 7, 1).hp(100);
    build(b);
    int16_t site[2] = { 0, 0 };
    ASSERT_EQ(Strike_FindBestSite(site, 1, 1, 0), 1);
    // The tank's cell adds the centre's 1: 21001.
    EXPECT_EQ(site[0], 7);
    EXPECT_EQ(site[1], 1);

    // Without the tank nothing is worth a strike, and the site stays.
    nth(b, 1).type = kTypeNone;
    // The unit layer still holds the tank's slot after its type is cleared. The search reads the
    // map through that layer, so it has to be rebuilt for the tank to be gone.
    Map_RebuildUnitTiles();
    int16_t second[2] = { 4, 2 };
    EXPECT_EQ(Strike_FindBestSite(second, 1, 1, 0), 0);
    EXPECT_EQ(second[0], 4);
    EXPECT_EQ(second[1], 2);
}

TEST_F(StrikeTest, KindZeroCountsTheActingUnitOnTheIncomingSite)
{
    // The silo unit (player 1's foot, moving to (2, 1)) counts as own there: 100 x 30 = 3000 off the tank's 21000.
    kit::BattleBuilder b = battle(12, 3);
    // The foot stands at (0, 0), 4 steps from the tank at (3, 1), so it matters there only through
    // the site it is moving to. Tank B's 90 HP still leaves the full 30 to lose, so both tanks are
    // worth the same 21000.
    b.unit(1, kit::kFoot, 0, 0).unit(2, kit::kTank, 3, 1).unit(2, kit::kTank, 9, 1).hp(90);
    build(b);
    state().acting_unit = &nth(b, 0);
    // Tank A at (3, 1): 21001 on its cell, but the acting unit within 2 takes 3000: 18001. Tank B at (9, 1) scores
    // 700 x 30 + 1 = 21001 away from the acting unit. B wins.
    int16_t site[2] = { 2, 1 };
    ASSERT_EQ(Strike_FindBestSite(site, 1, 0, 0), 1);
    EXPECT_EQ(site[0], 9);
    EXPECT_EQ(site[1], 1);

    // Without the acting unit on the site, A (first in row order) ties with B and wins.
    state().acting_unit = nullptr;
    int16_t again[2] = { 2, 1 };
    ASSERT_EQ(Strike_FindBestSite(again, 1, 0, 0), 1);
    EXPECT_EQ(again[0], 3);
}

TEST_F(StrikeTest, KindsOneAndTwoDrawTheirScorer)
{
    // Enemy foot (HP 100) at (1, 1), enemy tank (HP 40) at (7, 1), too far apart to share a centre. By HP damage
    // (hit 80) the foot scores 80 + 1 against the tank's 39 + 1; by funds damage 100 x 80 + 1 against 700 x 39 + 1.
    kit::BattleBuilder b = battle(9, 3);
    b.unit(2, kit::kFoot, 1, 1).unit(2, kit::kTank, 7, 1).hp(40);
    build(b);
    // The draw (a generator step plus bit 1 of its result) is odd for the HP scorer, even for the funds scorer.
    struct Draw {
        uint32_t seed, drawn;
        int16_t site_x;
    };
    for (const Draw& d : { Draw { 1, 11, 1 }, // 10 + 1
             Draw { 2, 28, 7 }, // 27 + 1
             Draw { 3, 52, 7 }, // 52 + 0
             Draw { 4, 85, 1 }, // 85 + 0
             Draw { 5, 127, 1 }, // 126 + 1
             Draw { 6, 176, 7 } }) { // 175 + 1
        // The generator is seeded for each row, so a draw does not depend on the rows before it.
        // Comparing the state afterwards shows that the search drew exactly one number.
        Rng_SetState(d.seed);
        int16_t site[2] = { 0, 0 };
        ASSERT_EQ(Strike_FindBestSite(site, 1, 0, 2), 1) << d.seed;
        EXPECT_EQ(site[0], d.site_x) << d.seed;
        EXPECT_EQ(hw_rng.gRngState, d.drawn) << d.seed;
    }
}

TEST_F(StrikeTest, ModeOneCountsOnlyVisibleUnits)
{
    // Fog: player 1's foot at (0, 1) sees 2 cells; the enemy tank at (7, 1) is hidden, the foot at (2, 1) seen.
    kit::BattleBuilder b = battle(10, 3);
    b.fog(true).unit(1, kit::kFoot, 0, 1).unit(2, kit::kFoot, 2, 1).unit(2, kit::kTank, 7, 1);
    build(b);
    Map_RebuildVision();
    // Both conditions are asserted before the strikes, since the results below mean nothing if the
    // fog does not hide the tank or hides the foot unit.
    ASSERT_EQ(Map_IsTileVisible(7, 1), 0);
    ASSERT_NE(Map_IsTileVisible(2, 1), 0);
    int16_t site[2] = { 0, 0 };
    // Mode 1: the enemy foot at (2, 1): HP strike 30 (+1 on its cell) minus the own foot within 2 (4 x 30).
    // The first cell within 2 of (2, 1) but 3 or more from (0, 1) is (2, 0): 30; no cell does better.
    ASSERT_EQ(Strike_FindBestSite(site, 1, 1, 4), 1);
    EXPECT_EQ(site[0], 2);
    EXPECT_EQ(site[1], 0);
    // Mode 0 counts the tank: its own cell scores 31 (nothing own in reach), every other cell at most 30.
    ASSERT_EQ(Strike_FindBestSite(site, 1, 0, 4), 1);
    EXPECT_EQ(site[0], 7);
    EXPECT_EQ(site[1], 1);
}

TEST_F(StrikeTest, ScoringOutsideASearchFaults)
{
    build(battle(3, 3));
    // The two scorers are set only while Strike_FindBestSite runs. Called on its own, the scoring
    // finds none, and must return 0 with a fault instead of calling through a null pointer.
    EXPECT_EQ(Strike_ScoreSite(1, 1, 1, 2, 30, 0, -1, -1), 0);
    EXPECT_EQ(latched(), "strike scored without a strike search");
}

} // namespace
} // namespace map_objects_test

// Goal tiles of the unit orders, the cannon target list, the indirect-only threat rebuild and the fetch pick of land
// transports.
#include "build_fixture.h"
#include "game/ai/cpu_attack_score.h"
#include "game/ai/cpu_build_pickers.h"
#include "game/ai/cpu_finders.h"
#include "game/ai/cpu_foot.h"
#include "game/ai/cpu_map_query.h"
#include "game/ai/cpu_marks.h"
#include "game/ai/cpu_move.h"
#include "game/ai/cpu_sea.h"
#include "game/ai/cpu_search.h"
#include "game/ai/cpu_threat.h"
#include "game/ai/cpu_tiles.h"
#include "game/ai/cpu_transport.h"
#include "game/rules/transport.h"
#include "game/shell/data/native_map_catalog.h"
#include "tests/param_tables.h"

#include <gtest/gtest.h>

namespace cpu_finders_test {
namespace {

class FindersTest : public build_test::Fixture {
protected:
    // Makes the n-th unit given the acting one, with an order.
    void act(const kit::BattleBuilder& b, uint32_t n, uint8_t order = 0)
    {
        state().acting_slot = static_cast<uint8_t>(b.slot(n));
        state().acting_unit = &unit(b.slot(n));
        unit(b.slot(n)).computer_order = order;
        cpu_profile_state.gAiActiveUnitProfile = &cpu_profile_state.gAiProfile->units[unit(b.slot(n)).type - 1];
    }
    int16_t out_[2] = { -1, -1 };
};

// The list keeps the slot first and the damage second; a full list takes no more.
TEST_F(FindersTest, CannonTargetList)
{
    AiTargetList_Add(1, 1, 1, 1);
    AiTargetList_Clear();
    AiTargetList_Add(7, 9, 70, 45);
    ASSERT_EQ(transport_state.data_022a6dd4, 1);
    EXPECT_EQ(cpu_finders_state.data_022a6dd8[0].slot, 70);
    EXPECT_EQ(cpu_finders_state.data_022a6dd8[0].damage, 45);
    EXPECT_EQ(cpu_finders_state.data_022a6dd8[0].x, 7);
    EXPECT_EQ(cpu_finders_state.data_022a6dd8[0].y, 9);
    transport_state.data_022a6dd4 = 152;
    AiTargetList_Add(1, 2, 3, 4);
    EXPECT_EQ(transport_state.data_022a6dd4, 152) << "Fixed: no entry past the list";
}

// A unit in service mode 2 keeps it at 60 HP and returns to mode 0 at 61; the rest of its target word stays.
TEST_F(FindersTest, RepairModeEndsAbove60Hp)
{
    kit::BattleBuilder b = two_armies({ "....", "...." });
    b.unit(1, kit::kTank, 0, 0).hp(60).unit(1, kit::kTank, 1, 0).hp(61).unit(2, kit::kTank, 3, 1);
    build_army(kit::TurnData(), b);
    for (uint32_t n = 0; n < 2; ++n) {
        nth(b, n).computer_target = 0xA123;
        func_0208d3fc(&nth(b, n));
    }
    EXPECT_EQ(nth(b, 0).computer_target, 0xA123);
    EXPECT_EQ(nth(b, 1).computer_target, 0x8123);
}

// The indirect-only rebuild: both layers cleared, the coming map-object fire (only while the current player uses threat
// maps), then every enemy's indirect fire, in AI mode 0 too.
struct IndirectRebuildCase {
    const char* name;
    uint8_t ai_mode;
    std::vector<std::vector<int>> rows; // the indirect layer, row by row
};

class IndirectRebuild : public FindersTest, public kest_test::TableRow<IndirectRebuildCase> { };

KEST_TABLE_TEST(IndirectRebuild, ObjectFireThenEveryEnemysIndirectFire)
{
    const IndirectRebuildCase& c = table_row();
    // An enemy artillery (range 2..3, threat 50) on (0, 0), an enemy tank on (5, 0), the acting tank on (5, 2), and a
    // gun on (4, 1) that fires its row and column at the next turn start.
    kit::TurnData data;
    data.combat().chart(kit::kArtillery, 0, kit::kTank, 50).chart(kit::kTank, 0, kit::kTank, 50);
    kit::BattleBuilder b = two_armies({ "......", "......", "......" });
    b.unit(1, kit::kTank, 5, 2).unit(2, kit::kArtillery, 0, 0).unit(2, kit::kTank, 5, 0);
    build_army(data, b);
    act(b, 0);
    player(1).computer_mode = c.ai_mode;
    MapObject& gun = state().map_objects[0];
    gun = MapObject {};
    gun.x = 4;
    gun.y = 1;
    gun.shape = static_cast<uint16_t>(1u << kObjectKindShift | 1u | 1u << kObjectHeightShift);
    gun.hp = 50;
    gun.countdown = 1;
    cpu_turn_state.gAiTurnState[kAiTurnFlags] = kAiTurnObjectTargets;
    uint8_t* direct = state().map_grid_ptr->ai_maps[kDirectThreatLayer];
    uint8_t* indirect = state().map_grid_ptr->ai_maps[kIndirectThreatLayer];
    std::fill(direct, direct + kMapMaxCells, uint8_t { 9 });
    std::fill(indirect, indirect + kMapMaxCells, uint8_t { 9 });
    state().viewing_player = 1;
    func_0209c1f8();
    for (uint32_t y = 0; y < 3; ++y) {
        std::vector<int> indirect_row;
        std::vector<int> direct_row;
        for (uint32_t x = 0; x < 6; ++x) {
            indirect_row.push_back(cell(indirect, x, y));
            direct_row.push_back(cell(direct, x, y));
        }
        EXPECT_EQ(indirect_row, c.rows[y]) << "row " << y;
        EXPECT_EQ(direct_row, std::vector<int>(6, 0)) << "row " << y << ": the enemy tank adds nothing";
    }
    EXPECT_EQ(state().viewing_player, 1);
}

// Mode 2: the gun's row 1 and column 4 (not its own cell) at 255, the artillery's cells 2..3 from (0, 0) at 50,
// saturating where they meet. Mode 0: the artillery alone.
KEST_TABLE(Finders, IndirectRebuild,
    kest_test::table_values(
        IndirectRebuildCase {
            "Mode2", 2, { { 0, 0, 50, 50, 255, 0 }, { 255, 255, 255, 255, 0, 255 }, { 50, 50, 0, 0, 255, 0 } } },
        IndirectRebuildCase { "Mode0", 0, { { 0, 0, 50, 50, 0, 0 }, { 0, 50, 50, 0, 0, 0 }, { 50, 50, 0, 0, 0, 0 } } }),
    rules_test::CaseName());

// An enemy army that has lost its HQ no longer counts, whatever units it keeps.
TEST_F(FindersTest, EnemyHqLeft)
{
    kit::BattleBuilder b = two_armies({ "H....H", "......" });
    b.owner(0, 0, 1).owner(5, 0, 2).unit(1, kit::kTank, 1, 0).unit(2, kit::kTank, 4, 0);
    build_army(kit::TurnData(), b);
    player(2).hq_x = 5;
    player(2).hq_y = 0;
    EXPECT_EQ(func_0209dd7c(), 1);
    player(2).hq_x = 0x85;
    EXPECT_EQ(func_0209dd7c(), 0);
}

// Breakable terrain is a target in every free battle; in the other kinds only on a map whose catalog row leaves
// its map-type flag (bit 0) clear.
TEST_F(FindersTest, BreakableTerrainByGameKindAndMapType)
{
    kit::BattleBuilder b = two_armies({ "....", "...." });
    b.unit(1, kit::kTank, 0, 0).unit(2, kit::kTank, 3, 1);
    build_army(kit::TurnData(), b);
    MapCatalogRow& row = map_tables.Ov000_gMapHeaders[state().map_header_ptr->map_id];
    const uint8_t kept = row.map_type;
    struct Case {
        uint8_t game_kind, map_type;
        int expected;
    };
    const Case cases[] = {
        { kGameKindFreeBattle, 1, 1 }, { kGameKindCampaign, 0, 1 }, { kGameKindCampaign, 1, 0 },
        { GAME_SURVIVAL, 3, 0 }, { kGameKindWarRoom, 2, 1 }, // only bit 0 counts
    };
    for (const Case& c : cases) {
        state().rules.game_kind = c.game_kind;
        row.map_type = c.map_type;
        EXPECT_EQ(func_0209dec0(), c.expected) << int(c.game_kind) << " " << int(c.map_type);
    }
    row.map_type = kept;
}

// Two threatened own cities 2 cells from the tank: the later one in row order is the goal of order 5; order 6
// without an HQ does the same; order 7 holds the unit's cell; a sea unit gets no goal from orders 5 and 6.
TEST_F(FindersTest, OrderGoals)
{
    kit::BattleBuilder b = two_armies({ "C...C.", "......", "......" });
    b.owner(0, 0, 1).owner(4, 0, 1).unit(1, kit::kTank, 2, 0).unit(2, kit::kTank, 2, 2);
    build_army(kit::TurnData(), b);
    act(b, 0, 5);
    ASSERT_EQ(AiUnit_PickOrderSite(out_), 1);
    EXPECT_EQ(out_[0], 4);
    EXPECT_EQ(out_[1], 0);
    act(b, 0, 6);
    player(1).hq_x = 0x80;
    ASSERT_EQ(AiUnit_PickOrderSite(out_), 1);
    EXPECT_EQ(out_[0], 4);
    act(b, 0, 7);
    ASSERT_EQ(AiUnit_PickOrderSite(out_), 1);
    EXPECT_EQ(out_[0], 2);
    EXPECT_EQ(out_[1], 0);
    act(b, 0, 11);
    EXPECT_EQ(AiUnit_PickOrderSite(out_), 0);
}

TEST_F(FindersTest, SeaUnitsGetNoPropertyOrHqGoal)
{
    kit::BattleBuilder b = two_armies({ "C~~~~~", "H~~~~~", "......" });
    b.owner(0, 0, 1).owner(0, 1, 1).unit(1, kit::kCruiser, 2, 0).unit(2, kit::kTank, 2, 2);
    build_army(kit::TurnData(), b);
    for (uint8_t order : { 5, 6 }) {
        act(b, 0, order);
        EXPECT_EQ(AiUnit_PickOrderSite(out_), 0) << "order " << int(order);
    }
}

// A capture-threat limit of 0 makes every capture site too threatened.
// A target cell below the map's last row (a 6 x 2 map, target row 20) is out of reach for the firing orders 8 and
// 10 and the go-to order 9 alike: no goal; a target on the map's last row is still one (order 9 goes to it).
TEST_F(FindersTest, TargetOutsideTheMapGivesNoGoal)
{
    kit::BattleBuilder b = two_armies({ "......", "......" });
    b.unit(1, kit::kTank, 2, 0).unit(2, kit::kTank, 5, 1);
    build_army(kit::TurnData(), b);
    for (uint8_t order : { 8, 9, 10 }) {
        act(b, 0, order);
        unit(b.slot(0)).computer_target = static_cast<uint16_t>(20 << 6 | 3);
        EXPECT_EQ(AiUnit_PickOrderSite(out_), 0) << "order " << int(order);
    }
    act(b, 0, 9);
    unit(b.slot(0)).computer_target = static_cast<uint16_t>(1 << 6 | 3);
    ASSERT_EQ(AiUnit_PickOrderSite(out_), 1);
    EXPECT_EQ(out_[0], 3);
    EXPECT_EQ(out_[1], 1);
}

TEST_F(FindersTest, CaptureSiteNeedsALimitAboveZero)
{
    kit::BattleBuilder b = two_armies({ "C.....", "......" });
    b.unit(1, kit::kFoot, 2, 0).unit(2, kit::kTank, 4, 1); // 5 from the city
    build_army(kit::TurnData(), b);
    act(b, 0, 3);
    cpu_profile_state.gAiProfile->captureThreatLimit = 1;
    ASSERT_EQ(Ai_FindCaptureSiteTile(out_), 1);
    EXPECT_EQ(out_[0], 0);
    cpu_profile_state.gAiProfile->captureThreatLimit = 0;
    EXPECT_EQ(Ai_FindCaptureSiteTile(out_), 0);
}

// Enemy targets: damage 19 is never a target; damage 50 beats a nearer weaker target; a cruiser (type 22) counts a
// submarine (type 24) at a quarter of its cost, 8 / 4 = 2 against 3.
TEST_F(FindersTest, EnemyTargetBands)
{
    {
        kit::TurnData data;
        data.combat()
            .chart(kit::kTank, 0, kit::kFoot, 19)
            .chart(kit::kTank, 0, kit::kScout, 30)
            .chart(kit::kTank, 0, kit::kArtillery, 50);
        kit::BattleBuilder b = two_armies({ "........", "........" });
        b.unit(1, kit::kTank, 0, 0).unit(2, kit::kFoot, 1, 0).unit(2, kit::kScout, 3, 0);
        b.unit(2, kit::kArtillery, 7, 1);
        build_army(data, b);
        act(b, 0);
        ASSERT_EQ(AiUnit_FindEnemyTarget(out_), 1);
        EXPECT_EQ(out_[0], 7) << "the strong target";
        b = two_armies({ "........", "........" });
        b.unit(1, kit::kTank, 0, 0).unit(2, kit::kFoot, 1, 0).unit(2, kit::kScout, 3, 0);
        build_army(data, b);
        act(b, 0);
        ASSERT_EQ(AiUnit_FindEnemyTarget(out_), 1);
        EXPECT_EQ(out_[0], 3) << "the weak target; the infantry (19) is none";
    }
    for (uint8_t attacker : { 22, 21 }) {
        kit::TurnData data;
        data.combat().chart(attacker, 0, 24, 60).chart(attacker, 0, kit::kCruiser, 60);
        kit::BattleBuilder b = two_armies({ "~~~~~~~~~~", "~~~~~~~~~~" });
        b.unit(1, attacker, 0, 0).unit(2, 24, 8, 0).unit(2, kit::kCruiser, 3, 0);
        build_army(data, b);
        act(b, 0);
        ASSERT_EQ(AiUnit_FindEnemyTarget(out_), 1);
        EXPECT_EQ(out_[0], attacker == 22 ? 8 : 3) << "attacker " << int(attacker);
    }
}

// The fetch pick: a foot unit within 5 of an enemy and 4 cells off beats a safe one next to the transport (512
// more); the transport then fetches it and marks it.
TEST_F(FindersTest, FetchPickPrefersFootUnitsNearTheEnemy)
{
    kit::BattleBuilder b = two_armies({ "..........", ".........." });
    b.unit(1, 7, 4, 0).unit(1, kit::kFoot, 3, 0).unit(1, kit::kFoot, 8, 0).unit(2, kit::kTank, 9, 1);
    build_army(kit::TurnData(), b);
    std::fill(std::begin(cpu_transport_state.gAiTransportsSentToUnit),
        std::end(cpu_transport_state.gAiTransportsSentToUnit), 0);
    act(b, 0, 4);
    ASSERT_EQ(AiUnit_PickOrderSite(out_), 1);
    EXPECT_EQ(out_[0], 8);
    EXPECT_EQ(unit(b.slot(2)).computer_order & 0x40, 0x40);
    EXPECT_EQ(unit(b.slot(0)).computer_target & 0x3F, b.slot(2) % 64);
    EXPECT_EQ(cpu_transport_state.gAiTransportsSentToUnit[b.slot(2) % 64], 1);
}

} // namespace
} // namespace cpu_finders_test

namespace cpu_finders_test {
namespace {

class FetchKeepTest : public FindersTest { };

// A transport keeps the foot unit it already fetches at no 256 penalty, but only while that unit still carries the
// transport-sent mark: 12 + 512 beats 2 + 256 + 512 (2 tire points a plain cell); without the mark 2 + 768 beats
// 12 + 768. No enemy stands within 5 of either.
TEST_F(FetchKeepTest, KeepsItsFootUnitWhileMarked)
{
    for (bool marked : { true, false }) {
        kit::BattleBuilder b
            = two_armies({ "..........", "..........", "~~~~~~~~~~", "~~~~~~~~~~", "~~~~~~~~~~", "~~~~~~~~.." });
        b.unit(1, 7, 2, 0).unit(1, kit::kFoot, 3, 0).unit(1, kit::kFoot, 8, 0).unit(2, kit::kTank, 9, 5);
        build_army(kit::TurnData(), b);
        std::fill(std::begin(cpu_transport_state.gAiTransportsSentToUnit),
            std::end(cpu_transport_state.gAiTransportsSentToUnit), 0);
        act(b, 0, 4);
        nth(b, 0).computer_target = static_cast<uint16_t>(0x0FC0 | (b.slot(2) % 64));
        nth(b, 2).computer_order = marked ? 0x40 : 0;
        ASSERT_EQ(AiTransport_PickFootUnit(out_), 1);
        EXPECT_EQ(out_[0], marked ? 8 : 3) << (marked ? "marked" : "unmarked");
    }
}

} // namespace
} // namespace cpu_finders_test

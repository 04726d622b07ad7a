// Land transports of foot units: which foot unit an empty transport drives to and where, and where a loaded one
// puts its cargo down.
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
#include "tests/param_tables.h"

#include <gtest/gtest.h>

namespace cpu_transport_test {
namespace {

class TransportTest : public build_test::Fixture {
protected:
    void act(const kit::BattleBuilder& b, uint32_t n)
    {
        state().acting_slot = static_cast<uint8_t>(b.slot(n));
        state().acting_unit = &unit(b.slot(n));
        std::fill(std::begin(cpu_transport_state.gAiTransportsSentToUnit),
            std::end(cpu_transport_state.gAiTransportsSentToUnit), 0);
        // The turn runner stores the acting unit's movement for the turn; the stand-cell choice reads it.
        cpu_turn_state.gAiTurnState[kAiUsableMovement]
            = static_cast<uint8_t>(Unit_GetUsableMovement(state().acting_unit));
    }
    template <class Step> bool decides(Step step)
    {
        cpu_turn_state.gUnitAction = UnitAction {};
        try {
            step();
        } catch (const AiDecisionExit&) {
            return true;
        }
        return false;
    }
};

struct FetchCase {
    const char* name;
    uint16_t mark_bits; // bits 14-15 of the foot unit's target word
    bool own_base; // an own base on the nearest meeting cell
    bool decides;
    uint8_t want_x;
};

class FetchTest : public TransportTest, public kest_test::TableRow<FetchCase> { };

// An APC fetches only a foot unit walking to a far site (mark 1), and meets it on the free cell it reaches soonest
// within the foot unit's reach: x 1 (2 tire points), or x 2 when an own base stands on x 1.
KEST_TABLE_TEST(FetchTest, ApcGoesToAFootUnit)
{
    const FetchCase& c = table_row();
    kit::BattleBuilder b = two_armies({ c.own_base ? ".B......" : "........", "........", "~~~~~~~~", "~~~~~~.." });
    if (c.own_base)
        b.owner(1, 0, 1);
    b.unit(1, 7, 0, 0).unit(1, kit::kFoot, 4, 0).unit(2, kit::kTank, 7, 3);
    build_army(kit::TurnData(), b);
    nth(b, 1).computer_target = static_cast<uint16_t>(0x0FFF | c.mark_bits);
    nth(b, 1).computer_order = 0;
    act(b, 0);
    ASSERT_EQ(decides(AiEmptyTransport_GoToFootUnit), c.decides);
    if (c.decides) {
        EXPECT_EQ(cpu_turn_state.gUnitAction.kind, 2);
        EXPECT_EQ(cpu_turn_state.gUnitAction.destination_x, c.want_x);
        EXPECT_EQ(cpu_turn_state.gUnitAction.destination_y, 0);
        EXPECT_EQ(cpu_transport_state.gAiTransportsSentToUnit[b.slot(1) % 64], 1);
    }
}

KEST_TABLE(Transport, FetchTest,
    kest_test::table_values(FetchCase { "FarSite", 0x4000, false, true, 1 },
        FetchCase { "Waiting", 0x8000, false, false, 0 }, FetchCase { "NoMark", 0x0000, false, false, 0 },
        FetchCase { "OwnBase", 0x4000, true, true, 2 }),
    rules_test::CaseName());

// Unloading onto a site: the highest range value plus bonus wins, so a base on the ring around the reach (111 + 80)
// beats an HQ at cost 5 (105). The transport stands on the HQ's cell and unloads to the right (2).
TEST_F(TransportTest, UnloadOntoTheRing)
{
    kit::BattleBuilder b = two_armies({ ".====HB.", "~~~~~~~~", "~~~~~~.." });
    b.owner(5, 0, 2).unit(1, 7, 0, 0).unit(1, kit::kFoot, 0, 0).flags(0x08).unit(2, kit::kTank, 7, 2);
    build_army(kit::TurnData(), b);
    nth(b, 0).cargo[0] = static_cast<uint8_t>(b.slot(1));
    nth(b, 0).flags |= 0x10;
    act(b, 0);
    ASSERT_TRUE(decides(AiTransport_UnloadForCapture));
    EXPECT_EQ(cpu_turn_state.gUnitAction.kind, 8);
    EXPECT_EQ(cpu_turn_state.gUnitAction.destination_x, 5);
    EXPECT_EQ(cpu_turn_state.gUnitAction.argument1, 2);
    EXPECT_EQ(nth(b, 1).computer_target & 0x0FFF, 6) << "the cargo's target is the base (6, 0)";
}

} // namespace
} // namespace cpu_transport_test

// A whole computer turn on a generated 20 x 15 battle with a fixed random state and frame number: the list of
// actions the turn hands to the playback is pinned, so that every build (Linux, Windows under Wine) must produce
// the same list.
#include "ai_fixture.h"
#include "game/rules/rules_hooks.h"
#include "game/shell/base/hw_math.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace cpu_replay_test {
namespace {

// One played action: kind, unit slot, destination, arguments.
struct Played {
    int kind, unit, x, y, a1, a2;
    bool operator==(const Played&) const = default;
};

// Printed as {kind, unit, x, y, a1, a2} when a comparison fails.
[[maybe_unused]] std::ostream& operator<<(std::ostream& out, const Played& p)
{
    return out << '{' << p.kind << ", " << p.unit << ", " << p.x << ", " << p.y << ", " << p.a1 << ", " << p.a2 << '}';
}

std::vector<Played> played;

// The playback of the replay: records the action and moves the unit there, marking it acted, so that later
// decisions see it where it went.
int play(UnitAction* action, uint32_t* next_state)
{
    played.push_back(Played { action->kind, action->unit, action->destination_x, action->destination_y,
        action->argument1, action->argument2 });
    BattleState& s = *port_current_battle();
    UnitRecord& unit = s.units_ptr[action->unit];
    unit.x = action->destination_x;
    unit.y = action->destination_y;
    unit.flags = static_cast<uint8_t>((unit.flags & ~0x04) | 0x01);
    Map_RebuildUnitTiles();
    *next_state = 2;
    return 1;
}

const AiPlaybackOps kReplayOps = {
    [] { return 0; },
    play,
    [] { return 1; },
    [](const char*) {},
};

uint32_t fixed_frame()
{
    return 1234;
}

// 20 x 15 cells of plain, forests, a road, mountains, a lake and cities.
std::vector<std::string> replay_map()
{
    std::vector<std::string> rows;
    for (uint32_t y = 0; y < 15; ++y) {
        std::string row;
        for (uint32_t x = 0; x < 20; ++x) {
            const uint32_t mix = (x * 5 + y * 11 + x * y) % 19;
            row += y == 7                     ? '='
                : mix == 0                    ? 'M'
                : mix < 3                     ? 'F'
                : mix == 4 && x > 8 && x < 12 ? '~'
                : mix == 6                    ? 'C'
                                              : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

class ReplayTest : public ai_test::Fixture<> { };

TEST_F(ReplayTest, ComputerTurnOnAGeneratedBattle)
{
    kit::TurnData data;
    for (uint8_t a : { kit::kFoot, kit::kTank, kit::kArtillery, kit::kScout })
        for (uint8_t t : { kit::kFoot, kit::kTank, kit::kArtillery, kit::kScout }) {
            data.combat().chart(a, 0, t, static_cast<uint8_t>(20 + 7 * a + 3 * t));
            data.combat().chart(a, 1, t, static_cast<uint8_t>(10 + 5 * a + 2 * t));
        }
    kit::BattleBuilder b(replay_map());
    b.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1);
    const uint8_t types[] = { kit::kFoot, kit::kTank, kit::kArtillery, kit::kScout, kit::kFoot };
    for (uint32_t n = 0; n < 10; ++n) {
        b.unit(1, types[n % 5], 1 + (n % 5) * 2, 2 + n / 5 * 2);
        b.unit(2, types[(n + 2) % 5], 4 + (n % 5) * 3, 6 + n / 5 * 3);
    }
    build_ai(data, b);
    state().players_ptr[1].computer_mode = 2;
    rules_hooks().MainLoop_GetFrameCount = fixed_frame;
    ASSERT_EQ(AiTurn_BindOperations(&kReplayOps), 1);
    played.clear();
    Rng_SetState(20261215);
    for (uint32_t frame = 0; frame < 2000; ++frame) {
        AiTurn_UpdateResumable();
        if (AiTurn_GetState() == kAiStateSetup && frame > 0)
            break;
    }
    EXPECT_EQ(AiTurn_GetState(), kAiStateSetup) << "the turn ended";
    // Entries {kind, unit slot, destination x, y, argument 1, 2}; player 1's units are slots 1..10 in the order
    // placed (feet 1, 5, 6, 10; tanks 2, 7; artillery 3, 8; scouts 4, 9), player 2's are slots 65... The order
    // follows the phases of the clear table:
    // - the indirect phase: artillery 8 fires from its cell (5, 4) at 65;
    // - the first foot phase (capture first, then attack; all at full HP, so slot order): foot 1 at (1, 2) captures
    //   the city (0, 4) three steps away (kind 3); foot 5 and 6 find nothing to capture or attack and this phase has
    //   no closing wait; foot 10 attacks 67 from (9, 6);
    // - the direct phase, movement ascending (tanks before scouts): tanks 2 and 7 hit 65, scouts 4 and 9 hit 66;
    // - the second foot phase: feet 5 and 6 move and wait (kind 2) at (6, 2) and on the road at (1, 7).
    const std::vector<Played> want = {
        { 4, 8, 5, 4, 65, 0 },
        { 3, 1, 0, 4, 0, 0 },
        { 4, 10, 9, 6, 67, 0 },
        { 4, 2, 5, 6, 65, 0 },
        { 4, 7, 3, 6, 65, 0 },
        { 4, 4, 7, 5, 66, 0 },
        { 4, 9, 8, 6, 66, 0 },
        { 2, 5, 6, 2, 0, 0 },
        { 2, 6, 1, 7, 0, 0 },
    };
    EXPECT_EQ(played, want);
}

} // namespace
} // namespace cpu_replay_test

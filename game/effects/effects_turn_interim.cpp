/*
 * Shows no banner: it only checks the current player's army and, outside 1..5, logs a diagnostic
 * and raises a task fault.
 */
#include "game/effects/effects_turn_interim.h"

#include "game/rules/rules_cells.h"
#include "game/shell/base/fault_latch.h"

using namespace rules;

namespace {

// Armies of the day banner.
constexpr uint8_t kFirstArmy = 1;
constexpr uint8_t kLastArmy = 5;

} // namespace

void port_day_banner_start()
{
    const BattleState& state = battle();
    // An index that is no player gives army 0, below the first army, so it takes the same fault
    // path.
    uint8_t army = is_player(state.current_player) ? state.players_ptr[state.current_player].army : 0;
    if (army < kFirstArmy || army > kLastArmy) {
        port_diagnostic("Day banner: player %u has army %u, not in %u..%u", static_cast<unsigned>(state.current_player),
            static_cast<unsigned>(army), static_cast<unsigned>(kFirstArmy), static_cast<unsigned>(kLastArmy));
        port_task_fault("day banner army invalid");
    }
}

/*
 * Allows every build and answers two questions about who is in the game by scanning players 1 to
 * kPlayerCount in order.
 */
#include "game/campaign/campaign_turn_interim.h"

#include "game/rules/rules_cells.h"
#include "game/rules/units.h"

int Campaign_CanPlayerBuildUnit(uint32_t player, uint32_t type)
{
    (void)player;
    (void)type;
    return 1;
}

int Player1Team_HasPlayerInGame()
{
    const BattleState& state = rules::battle();
    // Player 1 matches its own team, so it counts itself while in the game.
    for (uint32_t player = 1; player <= kPlayerCount; ++player)
        if (Player_IsInGame(player) != 0 && state.players_ptr[player].team == state.players_ptr[1].team)
            return 1;
    return 0;
}

uint32_t Player_GetCurrentOrFirstInGame()
{
    uint32_t current = rules::battle().current_player;
    if (Player_IsInGame(current) != 0)
        return current;
    // The lowest number wins; 0 means nobody is left.
    for (uint32_t player = 1; player <= kPlayerCount; ++player)
        if (Player_IsInGame(player) != 0)
            return player;
    return 0;
}

// Stand-ins of the campaign's services that the turn cycle, production and the victory rules call, until the
// campaign controller and its scores are built (INTERIM.md). No mission script runs: the menu and turn triggers
// start nothing, no mission is on linked maps, the speed score is 0 and the experience panel draws nothing. The
// two player queries are done as the campaign will do them.
#pragma once

#include <cstdint>

struct UnitRecord;

// Runs the mission's menu trigger list with the value and the unit; 1 when a script started. No mission scripts
// exist yet (0).
int port_campaign_menu(uint32_t value, UnitRecord* unit);
// The campaign's start-of-turn scripts of the current map; none exist yet.
void port_campaign_turn();
// 1 while a campaign mission on two linked maps runs; none runs yet (0).
int port_campaign_linked();
// Whether a campaign mission lets the player build a unit type; without mission data every type (1).
int Campaign_CanPlayerBuildUnit(uint32_t player, uint32_t type);
// 1 when a player 1..4 of player 1's team is still in the game.
int Player1Team_HasPlayerInGame();
// The current player when it is in the game, else the first player in the game, else 0.
uint32_t Player_GetCurrentOrFirstInGame();
// The campaign speed score 0..100 of a player; the par days are not built yet (0).
int32_t BattleScore_Speed(uint32_t player);
// Draws the campaign experience panel on the lower (0) or upper (1) screen; nothing yet.
void port_campaign_experience_draw(uint32_t* screen, int upper);

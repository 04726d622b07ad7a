// Stand-ins of the campaign's services that production and the victory rules call, until the campaign controller
// and its scores are built (INTERIM.md): without mission data every unit type may be built, and the two player
// queries are done as the campaign will do them.
//
// No mission script runs yet, so the services of the scripts and scores that the rules and the battle view call
// through their hooks are bound neutral in game/shell/program/program_bindings.cpp:
//   - EventTriggers_Run: runs a trigger list of the campaign's event data for a unit (the map scripts of the rules);
//     1 when a script started. Nothing runs (0).
//   - port_campaign_menu: runs the mission's menu trigger list with a value and a unit; 1 when a script started (0).
//   - port_campaign_turn: the campaign's start-of-turn scripts of the current map; none run.
//   - port_campaign_linked: 1 while a campaign mission on two linked maps runs; none runs (0).
//   - BattleScore_Speed: the campaign speed score 0..100 of a player; the par days are not built (0).
//   - port_campaign_experience_draw: draws the campaign experience panel (battle view); nothing is drawn.
//   - EventScript_IsRunning: 1 while one of the event-script slots runs (the computer player waits for it); none
//     runs (0).
#pragma once

#include <cstdint>

// Whether a campaign mission lets the player build a unit type; without mission data every type (1).
int Campaign_CanPlayerBuildUnit(uint32_t player, uint32_t type);
// 1 when a player 1..4 of player 1's team is still in the game.
int Player1Team_HasPlayerInGame();
// The current player when it is in the game, else the first player in the game, else 0.
uint32_t Player_GetCurrentOrFirstInGame();

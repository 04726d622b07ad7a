// The campaign's services that the rules and the battle view call through their hooks and that wait for the mission
// controller and its scores (INTERIM.md). No mission is run yet, so they are bound neutral in
// game/shell/program/program_bindings.cpp:
//   - port_campaign_menu: runs the mission's menu trigger list with a value and a unit; 1 when a script started (0).
//   - port_campaign_turn: the campaign's start-of-turn scripts of the current map; none run.
//   - port_campaign_linked: 1 while a campaign mission on two linked maps runs; none runs (0).
//   - BattleScore_Speed: the campaign speed score 0..100 of a player; the par days are not built (0).
//   - port_campaign_experience_draw: draws the campaign experience panel (battle view); nothing is drawn.
#pragma once

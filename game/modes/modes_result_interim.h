// Stand-ins of the Versus, War Room and Survival services that the victory rules call, until those modes and their
// result screen are built (INTERIM.md). No Survival budget is ever spent. The front end's result screen has no
// screens yet: it starts, never reaches its scorecard phase, draws nothing, and ends the battle as the result
// panels do (A, B or Start after a frame with no keys).
#pragma once

#include <cstdint>

// Non-zero in a Survival battle whose budget is spent on player 1's turn; no Survival run exists yet (0).
int port_survival_budget_spent();
// Marks the result screen as not started.
void port_front_result_reset();
// Starts the result screen for a finished match; 0 on success.
int port_front_result_start(int32_t winner);
// The result screen's input; non-zero when the battle is to end.
int port_front_result_input(uint16_t keys);
// Non-zero while the result screen is in its scorecard phase; never yet (0).
int port_front_result_scorecard();
// Non-zero once the scorecard's tally is complete.
int port_front_result_score_ready();
// Draws the result screen on the lower (0) or upper (1) screen; nothing yet.
void port_front_result_draw(uint32_t* screen, int upper);
// Draws the scorecard's tally into the lower screen; nothing yet.
void port_front_result_draw_score(uint32_t* screen);

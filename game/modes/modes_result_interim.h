// Stand-ins of the Versus, War Room and Survival services that the victory rules call, until those modes and their
// result screen are built (INTERIM.md). The front end's result screen has no screens yet: it starts and ends the
// battle as the result panels do (A, B or Start after a frame with no keys).
//
// The services with nothing to do yet are bound neutral in game/shell/program/program_bindings.cpp (the rules' and the
// battle view's hooks):
//   - port_survival_budget_spent: non-zero in a Survival battle whose budget is spent on player 1's turn; no
//     Survival run exists yet (0).
//   - port_front_result_scorecard: non-zero while the result screen is in its scorecard phase; never yet (0).
//   - port_front_result_draw (the result screen on the lower or upper screen) and port_front_result_draw_score (the
//     scorecard's tally on the lower screen): draw nothing.
#pragma once

#include <cstdint>

// Marks the result screen as not started.
void port_front_result_reset();
// Starts the result screen for a finished match; 0 on success.
int port_front_result_start(int32_t winner);
// The result screen's input; non-zero when the battle is to end.
int port_front_result_input(uint16_t keys);
// Non-zero once the scorecard's tally is complete.
int port_front_result_score_ready();

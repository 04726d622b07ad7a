// Stand-in of the Survival service that the victory rules call, until Survival is built (INTERIM.md).
//
// It is bound neutral in game/shell/program/program_bindings.cpp (the rules' hooks):
//   - port_survival_budget_spent: non-zero in a Survival battle whose budget is spent on player 1's turn; no
//     Survival run exists yet (0).
#pragma once

// Stand-ins of the two-front control that the turn cycle, CO selection and the game program call, until two-front
// battles are built (INTERIM.md). No two-front battle runs: the control is never active, no front may act through
// it, and a battle state with a linked map or the two-front flag cannot change turns (turn_end_commit faults
// "two-front turns require lifecycle initialization"). Starting and resolving a two-front battle are bound neutral
// by the program (game/shell/program/program_bindings.cpp).
#pragma once

#include <cstdint>

// 1 while a two-front battle runs; none runs yet (0).
int port_two_front_active();
// 1 when this front may act in a running two-front battle; none runs (0).
int port_two_front_can_act();
// 1 while a two-front battle runs and the other front is not decided; none runs (0).
int port_two_front_other_open();
// Moves play to the other front after a turn change when this one is not to play; nothing without a two-front
// battle.
void port_two_front_after_advance();
// The current front (`data_027c0284` of the screen context).
uint32_t port_two_front_current();
// Resets the two-front control; not built yet, nothing to reset.
void port_two_front_reset();

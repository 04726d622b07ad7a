// Stand-ins of the Versus, War Room and Survival services that the game program's main loop and screen
// composition call, until those modes are built (INTERIM.md). No mode runs: the pickers are never open, no setup
// is pending, preparing a War Room or Survival battle latches a runtime fault (the launch then fails with its
// text), and recording a result reports that nothing could be saved.
#pragma once

#include <cstdint>

// --- Versus --------------------------------------------------------------------------------------------------
// The result screen's track (-1: none).
int32_t port_front_result_music();
// Pushes the Versus setup into the current battle.
void port_front_apply_setup();
// Prepares a two-map Versus battle from the two picked maps; non-zero on success, 0 on failure.
int port_front_prepare_two_maps();

// --- War Room ------------------------------------------------------------------------------------------------
// The War Room CO picker: open (non-zero), keys and releases (0 nothing, 1 chosen, -1 closed), drawing on the
// lower (upper = 0) or upper screen (0, or non-zero on failure).
int port_front_war_picker_active();
int port_front_war_picker_input(uint16_t keys);
int port_front_war_picker_click(int32_t x, int32_t y);
int port_front_war_picker_draw(uint32_t* pixels, int upper);
// Returns the front end to the War Room screen after its battle.
void port_front_war_return();
// The War Room table 0..3 chosen.
uint32_t port_front_war_table();
// Prepares a War Room battle; 0, or -1 on failure.
int port_war_prepare(uint32_t map_id, uint32_t option);
// Records a War Room result and commits; non-zero on success, 0 when saving failed.
int port_war_record_result(int32_t winner);
// 1 while a War Room (or Survival) battle is still in its CO setup phase, else 0.
int port_war_setup_active();

// --- Survival ------------------------------------------------------------------------------------------------
// Back to the main menu after a quit Survival battle; the continue prompt after a won map; the run's summary.
void port_front_survival_exit();
void port_front_survival_next();
void port_front_survival_summary();
// Ends a running Survival attempt, restoring the records from its last snapshot (harmless when none runs).
void port_survival_abandon();
// Counts player 1's elapsed time in a live Survival battle.
void port_survival_tick();
// Records a finished Survival map and commits: 1 next map, 0 run over, -1 when saving failed.
int port_survival_finish(int32_t winner);
// Prepares the Survival run's next map as the battle; 0, or -1 on failure.
int port_survival_prepare();

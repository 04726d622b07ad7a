// Game-wide progress written to the global progress image (the retail save in retail mode, else the native import
// file): the Versus set choices, the War Room's purchases, results and skill sets, the CO colours, the Survival run
// and its suspended battle, the Combat checkpoint and the ending awards. Every operation writes first and reports
// failure through its result; where it changed memory before writing, it puts memory back.
#pragma once

#include <cstdint>

inline constexpr uint32_t kCombatCheckpointSize = 24;

// 1 on success, or when no set choice changed (nothing is written then).
[[nodiscard]] int port_versus_progress_save_set_indices();
// After a shop purchase: the play records and the flag block are written; 1 on success.
[[nodiscard]] int port_war_progress_save();
// After a War Room battle: the same, and the War Room's suspended battle is dropped; 1 on success.
[[nodiscard]] int port_war_progress_finish();
// Stores the War Room skill set of CO 1..27; 1 on success, 0 with the set as it was.
[[nodiscard]] int port_war_progress_save_skills(uint32_t co, uint32_t set);
// Stores the CO colours and pictures (nothing when not changed); 1 on success, also when nothing changed.
[[nodiscard]] int port_co_custom_progress_save(int changed);
// The stored Survival run (20 bytes) into `run`; 1 when a run can be resumed, `suspended` 1 when its battle was
// suspended too.
int port_survival_progress_read(uint8_t* run, uint32_t* suspended);
// Commits the Survival run (active) with its suspended battle record (8,760 bytes, or none), or ends it; 1 on
// success.
[[nodiscard]] int port_survival_progress_commit(const uint8_t* record, int active);
// The stored Combat checkpoint (24 bytes) into `checkpoint`; 1 when one is stored and valid.
int port_combat_checkpoint_read(uint8_t* checkpoint);
// Stores a checkpoint (difficulty -1), or without one counts a Combat clear of difficulty 0..2; 1 on success, 0 for
// an invalid checkpoint or difficulty or a failed write (the records as they were).
[[nodiscard]] int port_combat_checkpoint_commit(const uint8_t* checkpoint, int32_t difficulty);
// The ending's awards: COs (three ids, 0 = none) unlocked and the award flag (0, 61 or 62) set; 1 on success (also
// with nothing to award), 0 for an id or flag out of range or a failed write.
[[nodiscard]] int port_campaign_progress_awards(const uint8_t* cos, uint32_t flag);

// The Survival run: a course of Survival maps fought against the computer with one budget (play time, funds or
// days) that the whole run shares. The run record (data_022a7b80, 20 bytes, stored byte for byte as the survival
// state of the progress image), the course tables of survival.bin, starting, resuming and abandoning a run,
// preparing each course map as a battle, the time count and the budget test during a battle, saving a battle in the
// middle of a map, and the bookkeeping after each map: budget, points, best records, coins, play counters, unlocks,
// grade, experience and the checkpoint.
//
// Every change that reaches the disk is committed first; when the commit fails the records in memory are put back,
// so a failed save loses nothing that was committed before.
#pragma once

#include "game/shell/runtime/game_records.h"

#include <cstdint>

// SurvivalCourse (game_records.h): course mod 3 is the budget kind.
inline constexpr uint32_t kSurvivalCourseCount = 6;

// Fields of the run record (little-endian; the course byte is in game_records.h).
inline constexpr uint32_t kSurvivalRunCo = 0;
inline constexpr uint32_t kSurvivalRunPartner = 1;
inline constexpr uint32_t kSurvivalRunCoCharge = 2;
inline constexpr uint32_t kSurvivalRunPartnerCharge = 4;
inline constexpr uint32_t kSurvivalRunIndex = 6;
inline constexpr uint32_t kSurvivalRunBudgetLeft = 8;
inline constexpr uint32_t kSurvivalRunBudget = 12;
inline constexpr uint32_t kSurvivalRunPoints = 16;

// Survival records in the play records: the counters (maps won, courses cleared), the course records (8 bytes
// each: CO, partner, two bytes kept, u32 best value), the map records (three u32 words each) and the best times
// (u16 seconds).
inline constexpr uint32_t kSurvivalMapsWonTime = 1060;
inline constexpr uint32_t kSurvivalMapsWonTurns = 1064;
inline constexpr uint32_t kSurvivalMapsWonFunds = 1068;
inline constexpr uint32_t kSurvivalClearedTime = 1048;
inline constexpr uint32_t kSurvivalClearedTurns = 1052;
inline constexpr uint32_t kSurvivalClearedFunds = 1056;
inline constexpr uint32_t kSurvivalCourseRecords = 3644;
inline constexpr uint32_t kSurvivalCourseRecordSize = 8;
inline constexpr uint32_t kSurvivalMapRecords = 3692;
inline constexpr uint32_t kSurvivalMapRecordSize = 12;
inline constexpr uint32_t kSurvivalMapRecordCount = 17;
inline constexpr uint32_t kSurvivalBestTimes = 3896;
inline constexpr uint32_t kSurvivalAnimationByte = 18;

// --- Course tables and rules --------------------------------------------------------------------------------------

int32_t Survival_GetModeBudget(uint32_t course);
// The course's map list (null above 5), its map count and the map at index mod count.
const uint16_t* Survival_GetMapList(uint32_t course);
uint32_t Survival_GetMapCount(uint32_t course);
uint32_t Survival_GetMapId(uint32_t course, uint32_t index);
// Frames of play time left on a time course's live map.
int32_t Survival_GetTimeLeft();
// The budget the live map has used.
uint32_t Survival_GetMapCost(uint32_t course);
int Survival_IsBudgetSpent();
void Survival_LoadFunds();
void Survival_RecordMapResult();
// 2 (lowest) .. 5 (highest) by the value left (courses 0-2) or the maps cleared.
uint32_t Survival_GetGrade(uint32_t course, int32_t value);
// 0 (best) .. 3 from the grade of the course record's best value.
uint32_t SurvivalRecord_GetRankIcon(uint32_t course);
uint32_t Survival_GetExperienceBonus();
void Survival_AwardCoExperience();
void Survival_SaveRecord();
// The map record index of a course position (a hard course shares the records of its normal course).
uint32_t Survival_GetRecordIndex(uint32_t course, uint32_t index);

// --- The run --------------------------------------------------------------------------------------------------------

int port_survival_active();
uint32_t port_survival_course_mode();
int port_survival_map_index();
uint32_t port_survival_current_map();
const SurvivalSummary* port_survival_summary();
uint32_t port_survival_remaining();
// 1 started, 0 refused.
int port_survival_start(uint32_t course);
// 0 no valid checkpoint, 1 a run between maps, 2 a run with a suspended battle on its current map.
int port_survival_can_resume();
// Like port_survival_can_resume; on 1 or 2 the run is active.
int port_survival_resume();
void port_survival_saved();
void port_survival_abandon();

// --- Battle side ----------------------------------------------------------------------------------------------------

// 0 prepared, -1 failed.
int port_survival_prepare();
void port_survival_tick();
int port_survival_budget_spent();
// 1 saved, 0 not (the run record is put back).
int port_survival_save_battle(const uint8_t* record);
// 1 next map, 0 run over, -1 result not saved (the records are put back).
int port_survival_finish(int32_t winner);

// The module's reset: no run, the snapshot and summary cleared.
void port_survival_reset();

// Records of the game that several subsystems read and write, kept here, below every layer that uses them (the
// startup scripts' resets in the data layer, the rules, the saves, the modes, the front end, the campaign, the map
// effects and the cutscene): the progress flags 0..31, the map-object presentation's busy word, the Survival run
// record, the map-select record, the main menu state (each with the handheld game's name and byte layout) and the
// last battle map frame. The saves' records (play records, campaign profile, retail slot bookkeeping, loaded save
// record) are in game/saves/save_records.h.
#pragma once

#include "game/shell/base/shared_ids.h"

#include <cstdint>

// Clears gGameFlagsLow.
void func_0210187c();

// Clears data_02297774.
void func_0201d7a8();

// The Survival run record (20 bytes): byte 6 the index of the current map in the course (0 = the first map), byte 7
// the course.
inline constexpr uint32_t kSurvivalRunSize = 20;
inline constexpr uint32_t kSurvivalRunMapIndex = 6;
inline constexpr uint32_t kSurvivalRunCourse = 7;
// SurvivalCourse: course mod 3 is the budget kind.
enum SurvivalCourse : uint8_t {
    SURVIVAL_TIME = 0,
    SURVIVAL_FUNDS = 1,
    SURVIVAL_TURNS = 2,
    SURVIVAL_HARD_TIME = 3,
    SURVIVAL_HARD_FUNDS = 4,
    SURVIVAL_HARD_TURNS = 5,
};
// The summary of the last finished Survival run (kept by the run, read by the Survival screen): the course, the
// maps won, the course's budget and what was left, the points, the experience bonus and award, the grade 2..5,
// cleared 1 when a normal course was played to its end, and the CO and partner with their experience before and
// after the award.
struct SurvivalSummary {
    uint32_t course;
    uint32_t maps_won;
    uint32_t budget;
    int32_t budget_left;
    uint32_t points;
    uint32_t bonus;
    uint32_t awarded;
    uint32_t grade;
    uint32_t cleared;
    uint32_t co;
    uint32_t partner;
    uint32_t co_before;
    uint32_t co_after;
    uint32_t partner_before;
    uint32_t partner_after;
};

// The map-select record: 256 bytes, then the u32 at 260 and the byte at 264.
inline constexpr uint32_t kMapSelectRecordSize = 268;

// The game's main menu state (32 bytes) and the game pointer that reaches it: bytes 0..13 the per-page cursors,
// byte 14 the pages, byte 15 the flip (its high nibble a value of the game), byte 16 the flip counter, byte 17
// flags.
inline constexpr uint32_t kMainMenuStateSize = 32;
inline constexpr uint32_t kMainMenuCursorBytes = 14;
inline constexpr uint32_t kMainMenuPages = 14;
inline constexpr uint32_t kMainMenuFlip = 15;
inline constexpr uint32_t kMainMenuFlipCounter = 16;
inline constexpr uint32_t kMainMenuFlags = 17;

// The records, all zero at start except the pointer to the main menu state; cleared by port_game_records_reset.
struct GameRecordsState {
    // Progress flags 0..31 (flag n in byte n / 8, bit n mod 8).
    uint8_t gGameFlagsLow[4] = {};
    // A word that the map-object presentation sets while it is busy (1) and clears when idle.
    uint32_t data_02297774 = 0;
    // The Survival run record.
    uint8_t data_022a7b80[kSurvivalRunSize] = {};
    // The map-select record.
    uint8_t data_0229c768[kMapSelectRecordSize] = {};
    // The main menu state and the game pointer that reaches it.
    uint8_t data_0229c720[kMainMenuStateSize] = {};
    uint8_t* data_021599d0 = data_0229c720;
    // The last finished map frame of a battle (its lower screen), which the main loop hands to the CO power
    // presentation and to the cutscene each battle frame: both start from it, and both keep it in this one copy.
    uint32_t battle_map_frame[kScreenPixelCount] = {};
};
extern GameRecordsState game_records;

// The records' reset: all zero (program start and tests).
void port_game_records_reset();

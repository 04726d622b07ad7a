// Records of the game that several subsystems read and write and that live here until the module that owns them
// is built (INTERIM.md): the play records, the progress flags 0..31, the retail save record table, the Survival
// run record, a loaded save record, the map-select record and the main menu state. Each keeps the handheld game's
// name and byte layout.
#pragma once

#include <cstdint>

// The play-records block saved by the saves (4,188 bytes): bytes 8..13 the save-record presence flags (record 2
// at 8, 3 at 9, 4 at 10, 5 at 11, 6 at 12, 1 at 13), byte 16 a menu setting, bytes 843 + 16 x profile the
// summaries of campaign profiles 0..2 (non-zero = in use).
inline constexpr uint32_t kPlayRecordsSize = 4188;
extern uint8_t gPlayRecords[kPlayRecordsSize];

// Progress flags 0..31 (flag n in byte n / 8, bit n mod 8).
extern uint8_t gGameFlagsLow[4];
// Clears gGameFlagsLow.
void func_0210187c();

// A word that the map-object presentation sets while it is busy (1) and clears when idle.
extern uint32_t data_02297774;
// Clears data_02297774.
void func_0201d7a8();

// The retail save record table: 21 record-id bytes (one per retail slot, 0xFF = none), then 84 bytes of which
// byte 42 + i is the flag byte of slot i.
inline constexpr uint32_t kRetailSlotCount = 21;
inline constexpr uint32_t kRetailRecordTableSize = 105;
inline constexpr uint32_t kRetailRecordFlagsAt = 42;
extern uint8_t data_02297f3c[kRetailRecordTableSize];
// Resets it before each battle: the record ids to 0xFF, the rest to 0.
void port_retail_record_table_reset();

// The Survival run record (20 bytes): byte 6 the index of the current map in the course (0 = the first map).
inline constexpr uint32_t kSurvivalRunSize = 20;
inline constexpr uint32_t kSurvivalRunMapIndex = 6;
extern uint8_t data_022a7b80[kSurvivalRunSize];

// The buffer of one loaded save record (a retail battle record: its u16 at 272 and at 376 are map ids).
inline constexpr uint32_t kSaveRecordBufferSize = 8760;
extern uint8_t data_02291774[kSaveRecordBufferSize];

// The map-select record: 256 bytes, then the u32 at 260 and the byte at 264.
inline constexpr uint32_t kMapSelectRecordSize = 268;
extern uint8_t data_0229c768[kMapSelectRecordSize];

// The game's main menu state (32 bytes) and the game pointer that reaches it: bytes 0..13 the per-page cursors,
// byte 14 the pages, byte 15 the flip (its high nibble a value of the game), byte 16 the flip counter, byte 17
// flags.
inline constexpr uint32_t kMainMenuStateSize = 32;
extern uint8_t data_0229c720[kMainMenuStateSize];
extern uint8_t* data_021599d0;

// The records' reset: all zero, the record ids of the retail table 0xFF (program start and tests).
void port_game_records_reset();

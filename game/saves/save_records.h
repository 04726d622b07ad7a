// The saves' records that the battle rules, the start-up scripts and the front end read and write: the play records,
// the active campaign profile, the retail slot bookkeeping and the buffer of one loaded save record. They sit in the
// data layer so that every layer above reads them without reaching up to the saves. Each keeps the handheld game's
// name and byte layout.
#pragma once

#include "game/shell/base/game_flag_ids.h"

#include <cstdint>

// The play-records block (4,188 bytes): u32 points at 0; bytes 8..13 the suspended-battle bytes (campaign profiles
// 1..3 at 8..10, War Room 11, Versus 12, Survival 13); byte 16 a menu setting; byte 17 the active profile; byte 20
// the wallpaper; the CO play records from 56 (28 bytes each); the profile summaries from 840 (16 bytes each);
// the 104 u32 play counters from 892; the u32 CO rank total at 956.
inline constexpr uint32_t kPlayRecordsSize = 4188;

// Offsets within the play records.
inline constexpr uint32_t kPlayRecordsPoints = 0;
inline constexpr uint32_t kPlayRecordsWallpaper = 20;
inline constexpr uint32_t kPlayRecordsCoRecords = 56;
inline constexpr uint32_t kPlayRecordsCoRecordSize = 28;
inline constexpr uint32_t kPlayRecordsCoCount = 28;
// A CO play record's setting byte: byte 3 of the record, the top byte of its first u32 (bits 27..29 of the word,
// bits 3..5 of the byte, the palette variant; bit 30, bit 6 of the byte, the picture variant; bit 31, bit 7 of the
// byte, the CO unlocked: it may be taken in the War Room, in Survival and in the hard campaign's list, and its
// wallpaper is offered on the display screen). The ending's awards set the bit there.
inline constexpr uint32_t kPlayRecordsCoSettingByte = 3;
inline constexpr uint8_t kPlayRecordsCoUnlockedBit = 0x80;
inline constexpr uint32_t kPlayRecordsCounters = 892;
inline constexpr uint32_t kPlayCounterCount = 104;
inline constexpr uint32_t kPlayCounterMax = 999999;
inline constexpr uint32_t kPlayRecordsRankTotal = 956;

// The active campaign profile record (384 bytes): byte 2 marks the hard campaign (battle preparation sets it to the
// hard flag of the last prepared map), byte 3 a started profile, byte 4 the count of its mission entries (0xFF once
// its campaign is finished), byte 5 a suspended campaign battle with its u16 day at 6, u16 map id at 12 and u16 best
// points already recorded at 14, the campaign skill sets of CO 0..27 at 16, the u32 mission entries at 140, the
// per-CO counters at 282 and the profile's game flags 95..158 at 310.
inline constexpr uint32_t kCampaignProfileSize = 384;
inline constexpr uint32_t kCampaignProfileHardByte = 2;
inline constexpr uint32_t kProfileStarted = 3;
inline constexpr uint32_t kProfileEntryCount = 4;
inline constexpr uint32_t kProfileFinished = 0xFF;
inline constexpr uint32_t kProfileEntries = 140;
inline constexpr uint32_t kProfileSuspended = 5;
inline constexpr uint32_t kProfileSuspendedDay = 6;
inline constexpr uint32_t kProfileSuspendedMap = 12;
inline constexpr uint32_t kProfileSuspendedBest = 14;
inline constexpr uint32_t kCampaignProfileSkills = 16;
inline constexpr uint32_t kCampaignProfileCounters = 282;
inline constexpr uint32_t kCampaignProfileFlags = 310;
// The active campaign profile record (data_02290118).
uint8_t* port_campaign_profile();

// The retail slot bookkeeping: per slot 0..20 the record id it holds (0xFF = none) at 0 + slot, its part byte at
// 21 + slot and its flag byte at 42 + slot; the generation of each slot's copy in data_02297fa8.
inline constexpr uint32_t kRetailSlotCount = 21;
inline constexpr uint32_t kRetailRecordTableSize = 105;
inline constexpr uint32_t kRetailRecordPartsAt = 21;
inline constexpr uint32_t kRetailRecordFlagsAt = 42;
// The flag bit of a slot that Save_FindNewestRecord selected as part of the newest copy.
inline constexpr uint8_t kRetailSlotMarked = 0x10;
// Resets the bookkeeping before each battle: the record ids to 0xFF, the rest to 0.
void port_retail_record_table_reset();

// The buffer of one loaded save record (a retail battle record: its u16 at 272 and at 376 are map ids).
inline constexpr uint32_t kSaveRecordBufferSize = 8760;

// The game flags that the saves store: flags 32..94 in gGameFlagsMid (the 86-byte flag block of a progress image;
// flag n in byte (n - 32) / 8, bit (n - 32) mod 8) and the open profile's flags 95..158 in gGameFlagsHigh (flag n
// in byte (n - 95) / 8); flags 0..31 are gGameFlagsLow of the runtime's shared records.
inline constexpr uint32_t kGameFlagsMidSize = 86;
inline constexpr uint32_t kGameFlagsHighSize = 8;

// The records described above, in one record (all zero at program start).
struct SaveRecordsState {
    // The play-records block.
    uint8_t gPlayRecords[kPlayRecordsSize] {};
    // The active campaign profile record.
    uint8_t data_02290118[kCampaignProfileSize] {};
    // The retail slot bookkeeping and the generation of each slot's copy.
    uint8_t data_02297f3c[kRetailRecordTableSize] {};
    uint32_t data_02297fa8[kRetailSlotCount] {};
    // The buffer of one loaded save record.
    uint8_t data_02291774[kSaveRecordBufferSize] {};
    // Game flags 32..94 and 95..158.
    uint8_t gGameFlagsMid[kGameFlagsMidSize] {};
    uint8_t gGameFlagsHigh[kGameFlagsHighSize] {};
};
extern SaveRecordsState save_records_state;

// The setting byte of CO 0..27 (0 for a larger number).
inline uint8_t port_co_setting_byte(uint32_t co)
{
    return co < kPlayRecordsCoCount
        ? save_records_state
              .gPlayRecords[kPlayRecordsCoRecords + kPlayRecordsCoRecordSize * co + kPlayRecordsCoSettingByte]
        : 0;
}

// CO 0..27's unlocked bit (false for a larger number). The campaign's CO picker and its recap test the same bit
// themselves.
inline bool port_co_unlocked(uint32_t co)
{
    return (port_co_setting_byte(co) & kPlayRecordsCoUnlockedBit) != 0;
}

// Sets, clears and tests game flag 0..158 (nothing, or 0, for a larger number).
void port_progress_flag_set(GameFlag flag);
void port_progress_flag_clear(GameFlag flag);
int port_progress_flag_test(GameFlag flag);

// The records' reset: all zero, the record ids of the slot bookkeeping 0xFF (program start and tests).
void port_save_records_reset();

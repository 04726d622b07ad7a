// The decoded progress image as the game uses it: its fields, the native import file that holds one outside the
// retail save, the global progress image that game-wide progress is written to, the progress of one campaign profile
// applied to the game (imported progress), and the open profile merged back into the retail save.
#pragma once

#include "game/saves/retail_save.h"

#include <cstddef>
#include <cstdint>

struct CampaignProgress;

// The native import file: its marker (text and terminating zero), then a whole progress image.
inline constexpr uint32_t kNativeImportMarkerSize = 14;
inline constexpr uint32_t kNativeImportFileSize = kNativeImportMarkerSize + 67476;

// Play-record offsets of the image's fields that the saves change.
inline constexpr uint32_t kPlayRecordsProfileSuspended = 8; // 8, 9, 10: campaign profile 1..3
inline constexpr uint32_t kPlayRecordsWarSuspended = 11;
inline constexpr uint32_t kPlayRecordsVersusSuspended = 12;
inline constexpr uint32_t kPlayRecordsSurvivalSuspended = 13;
inline constexpr uint32_t kPlayRecordsBattleMusic = 14;
inline constexpr uint32_t kPlayRecordsActiveProfile = 17;
inline constexpr uint32_t kPlayRecordsCutscenes = 18;
inline constexpr uint32_t kPlayRecordsSummaries = 840;
inline constexpr uint32_t kPlayRecordsSummarySize = 16;
inline constexpr uint32_t kPlayRecordsBestAverages = 888; // u16 normal, u16 hard

// A profile's campaign state (30 bytes: last mission, current mission, one byte per mission 0..27 with bit 0 =
// cleared); the fields of a campaign profile record are in save_records.h.
inline constexpr uint32_t kCampaignStateSize = 30;
inline constexpr uint32_t kCampaignStateMissions = 2;
// A battle record's day and map id (of its first battlefield), and the first campaign map.
inline constexpr uint32_t kBattleRecordDay = 218;
inline constexpr uint32_t kBattleRecordMap = 376;
inline constexpr uint32_t kProgressFirstCampaignMap = 224;

// Where a profile's record, its campaign state and its suspended battle lie in an image, and that battle's mask bit.
uint8_t* image_profile(uint8_t* image, uint32_t profile);
uint8_t* image_campaign_state(uint8_t* image, uint32_t profile);
uint8_t* image_battle_record(uint8_t* image, uint32_t record);
bool image_has_battle(const uint8_t* image, uint32_t record);
void image_drop_battle(uint8_t* image, uint32_t record);
// The image takes the game's flag block and play records.
void image_take_game(uint8_t* image);

// Accepts a native import file's bytes into an image: marker, exactly one image, design mask below 8 and every
// design map it names valid. False (image untouched) otherwise.
bool native_import_parse(const uint8_t* bytes, size_t length, uint8_t* image);
// 1 when the native import file was read and accepted into the image.
int read_native_seed(uint8_t* image);
// Writes the marker and the image as the native import file; 1 on success.
[[nodiscard]] int write_native_import(const uint8_t* image);
// The native import file's image; a fresh, empty one when the file does not exist; nothing when it exists but
// cannot be read or is refused. `existed` tells whether the file was there.
RetailImagePtr open_global_progress(bool* existed = nullptr);
// The image that game-wide progress is written to: the retail save in retail mode, else the native import file.
RetailImagePtr open_global_image(bool* existed = nullptr);
// Writes it back: the encoded retail save in retail mode, else the native import file; 1 on success.
[[nodiscard]] int write_global_image(const uint8_t* image);

// Makes the image's progress the game's for profile 0..2: play records, flag blocks, the profile record, and the
// imported progress that the campaign merges into its answers.
void retail_progress_apply(const uint8_t* image, uint32_t profile);
// Loads the imported progress of profile 0..2 (start-up and a profile switch); 1 when some was applied.
int port_retail_progress_load(uint32_t profile);
// Merges the open profile's progress (and one mission entry, or none) into the retail save and writes it; 1 on
// success. The game's memory changes only after a successful write.
[[nodiscard]] int write_retail_profile(const CampaignProgress& progress, const uint32_t* entry);

uint32_t port_retail_campaign_mission();
uint32_t port_retail_campaign_done_mask();
// The imported design map of slot 0..2, or nullptr.
const uint8_t* port_retail_design_map(uint32_t slot);
// Stores a valid design map in slot 0..2 of the retail save (every save mode) and of the imported maps; 1 on success.
[[nodiscard]] int port_retail_design_save(uint32_t slot, const uint8_t* record);

// Validates a handheld save and installs it as the imported progress of profile 0..2 ("--import-save"); 1 on
// success, with the retail save text saying what happened either way.
[[nodiscard]] int port_retail_save_install(const char* path, uint32_t profile);

void port_progress_image_reset();

// The handheld game's form of a suspended battle (RetailBattleRecord, 8,760 bytes): a 216-byte header and two
// 4,272-byte battlefields (front 0, and front 1 of a two-front battle). Every suspend in retail mode, every Survival
// suspend and every two-front suspend takes this form, and a battle of a user's handheld save is imported from it.
// This module encodes the live battle into a record, checks a record, decodes it into the live battle, and reads
// and stores the records of the retail progress image and of the native import file.
#pragma once

#include <cstdint>

// Record layout.
inline constexpr uint32_t kRetailBattleHeaderSize = 216;
inline constexpr uint32_t kRetailBattlefieldSize = 4272;
inline constexpr uint32_t kRetailBattlefieldOffset[2] = { 216, 4488 };
namespace retail_battle {
// Header.
inline constexpr uint32_t kCurrentFront = 1;
inline constexpr uint32_t kRng = 4;
inline constexpr uint32_t kGameFlags = 8;
inline constexpr uint32_t kEventState = 12; // 12 bytes
inline constexpr uint32_t kSkillSets = 24; // players 1..4, 32 bytes each
inline constexpr uint32_t kScene = 152; // 16 u32
// Battlefield.
inline constexpr uint32_t kCurrentPlayer = 0;
inline constexpr uint32_t kDay = 2;
inline constexpr uint32_t kCursorX = 4;
inline constexpr uint32_t kCursorY = 6;
inline constexpr uint32_t kRules = 8; // 100 bytes
inline constexpr uint32_t kLinkedMap = 56; // rule bytes 48..49
inline constexpr uint32_t kTwoFront = 58; // rule byte 50
inline constexpr uint32_t kSetupPending = 106; // rule byte 98
inline constexpr uint32_t kHeader = 108; // 64 bytes
inline constexpr uint32_t kHeaderFinished = 156; // header bytes 48..51
inline constexpr uint32_t kPlayers = 172; // players 1..4
inline constexpr uint32_t kUnits = 780; // 4 armies x 51 units
inline constexpr uint32_t kWeather = 3636;
inline constexpr uint32_t kChangedTiles = 3646; // 92 entries of 4 bytes
inline constexpr uint32_t kMapObjects = 4014;
inline constexpr uint32_t kTileHp = 4142; // 130 bytes
inline constexpr uint32_t kUnitsPerArmy = 51;
inline constexpr uint32_t kChangedTileLimit = 91;
inline constexpr uint32_t kTileHpBytes = 130;
inline constexpr uint8_t kTileHpEnd = 0xFF;
} // namespace retail_battle

// The fixed texts of the handheld form.
inline constexpr const char* kRetailBattleNeedsNative = "This battle requires native save format.";
inline constexpr const char* kRetailBattleSlotLimit = "This battle exceeds the retail unit-slot limit.";
inline constexpr const char* kRetailBattleTileLimit = "This battle exceeds the retail changed-tile limit.";
inline constexpr const char* kRetailBattleTileHpValue = "This battle contains tile HP the retail save cannot encode.";
inline constexpr const char* kRetailBattleTileHpLimit = "This battle exceeds the retail tile-HP limit.";
inline constexpr const char* kRetailBattleIncompatible = "Could not write a compatible retail battle.";
inline constexpr const char* kRetailBattleSaved = "Battle saved to retail file.";
inline constexpr const char* kRetailBattleNoMemory = "Not enough memory for retail battle.";
inline constexpr const char* kRetailBattleUnsupported = "Unsupported or invalid retail battlefield.";
inline constexpr const char* kRetailBattleSecond = "Invalid retail second battlefield.";
inline constexpr const char* kRetailBattleSatellite = "Invalid retail satellite state.";
inline constexpr const char* kRetailBattleProperty = "Invalid retail property data.";

// Packs the current front's tile HP layer as a run list into `buffer` (room for width x height + 1 codes); answers
// the number of codes written with the end mark, or 0 when a cell's tile HP has all seven low bits set.
uint32_t TileHp_Pack(uint8_t* buffer);
// Unpacks a run list into the current front's tile HP layer (cells past the runs are cleared).
void TileHp_Unpack(const uint8_t* codes);
// Encodes the current front into a battlefield; answers the number of cells packed.
uint32_t BattleSave_StoreMap(uint8_t* battlefield);
// Decodes a battlefield into the current front.
void BattleSave_LoadMap(const uint8_t* battlefield);
// Copies one 8-byte map object into slot `index` of the current front.
void MapObject_Restore(const uint8_t* entry, uint32_t index);
// 1 when a battlefield passes every check (native rules in their handheld form, changed tiles, tile HP runs, map
// objects).
int validate_retail_map(const uint8_t* battlefield, int is_current_front, int hard);
// Checks a record (check_only) or makes it the live battle; 1 on success, with the battle save text set.
int restore_retail_battle(const uint8_t* record, int check_only, int hard);

// The record of a kind (retail_battle_record_of) and where it is read from and written to.
uint32_t retail_battle_record_of(uint32_t kind, uint32_t profile);
int port_retail_battle_read(uint8_t* record, uint32_t kind);
int port_retail_battle_read_profile(uint8_t* record, uint32_t kind, uint32_t profile, int* hard);
[[nodiscard]] int port_retail_battle_write(const uint8_t* record, uint32_t kind);
// Reads the record of a kind, checks its game kind, and restores (or checks) it; the map id, 0 on failure.
uint32_t read_retail_battle(uint32_t kind, uint32_t profile, int check_only);
// The handheld form of a suspend from the battle menu; 1 when saved.
[[nodiscard]] int retail_battle_suspend();
// Restores an imported record and suspends it again as a native file; 1 on success.
int port_battle_save_import_retail(const uint8_t* record);

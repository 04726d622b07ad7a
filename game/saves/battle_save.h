// Suspending a running battle and continuing it later. Outside retail mode a Versus, campaign or War Room battle is
// written as the native suspend file: a CRC-guarded snapshot of the current front (NativeBattleSave, below). A
// Survival battle, every battle in retail mode and every two-front battle use the handheld battle record instead
// (retail_battle.h). This module chooses between the two forms, answers which map a suspended battle is on, and
// runs the continue step of a Continue launch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Which suspended battle a query or a Continue addresses.
enum BattleSaveKind : uint32_t {
    kBattleSaveVersus = 0,
    kBattleSaveCampaign = 1,
    kBattleSaveWarRoom = 2,
    kBattleSaveSurvival = 3,
};

// The native suspend file: written as kind 3; the shorter kinds 1 and 2 are read too (their missing tail reads 0).
inline constexpr uint32_t kBattleSaveSize = 12132;
inline constexpr uint32_t kBattleSaveSizeKind1 = 12120;
inline constexpr uint32_t kBattleSaveSizeKind2 = 12124;

// Byte positions of NativeBattleSave.
namespace battle_save {
inline constexpr uint32_t kMagic = 0;
inline constexpr uint32_t kKind = 8;
inline constexpr uint32_t kFileSize = 12;
inline constexpr uint32_t kCrc = 16;
inline constexpr uint32_t kRng = 20;
inline constexpr uint32_t kMapId = 24;
inline constexpr uint32_t kWidth = 26;
inline constexpr uint32_t kHeight = 28;
inline constexpr uint32_t kDay = 30;
inline constexpr uint32_t kCurrentPlayer = 32;
inline constexpr uint32_t kCursorX = 34;
inline constexpr uint32_t kCursorY = 36;
inline constexpr uint32_t kRetailCheckpoint = 38;
inline constexpr uint32_t kRules = 40; // 100 bytes, the game kind first
inline constexpr uint32_t kSetupPending = 138; // rule byte 98
inline constexpr uint32_t kHeader = 140; // 64 bytes
inline constexpr uint32_t kHeaderPlayers = 184; // header byte 44
inline constexpr uint32_t kWeather = 204; // 9 bytes
inline constexpr uint32_t kPlayers = 216; // 5 x 152
inline constexpr uint32_t kSkillSets = 976; // 5 x 32
inline constexpr uint32_t kGameFlags = 1136;
inline constexpr uint32_t kUnits = 1140; // 256 x 14
inline constexpr uint32_t kMapObjects = 4724; // 16 x 8
inline constexpr uint32_t kTileCodes = 4852; // 1288 x u16
inline constexpr uint32_t kTerrain = 7428;
inline constexpr uint32_t kTileHp = 8716;
inline constexpr uint32_t kSites = 10004; // 92 x 6
inline constexpr uint32_t kSiteList = 10556; // 92 x 3
inline constexpr uint32_t kSiteIndex = 10832;
inline constexpr uint32_t kCheckpoint = 12120;
inline constexpr uint32_t kChargeFrames = 12124;
inline constexpr uint32_t kMissiles = 12128;
} // namespace battle_save

// The map of the satellite, which a suspend carries.
inline constexpr uint32_t kBattleSaveSatelliteMap = 242;

// The fixed texts of a suspend or continue.
inline constexpr const char* kBattleSaveBusy = "Finish the current action before saving.";
inline constexpr const char* kBattleSaveCustom = "Custom battles do not support suspend yet.";
inline constexpr const char* kBattleSaveTwoFront = "Two-front battles require retail save format.";
inline constexpr const char* kBattleSaveHard = "Hard Campaign suspends require retail save format.";
inline constexpr const char* kBattleSavePathTooLong = "Save path is too long.";
inline constexpr const char* kBattleSaveNoMemory = "Not enough memory to save.";
inline constexpr const char* kBattleSaveCannot = "This battle cannot be suspended.";
inline constexpr const char* kBattleSaveOpenFailed = "Could not open the save file.";
inline constexpr const char* kBattleSaveWriteFailed = "Could not write the save file.";
inline constexpr const char* kBattleSaveReplaceFailed = "Could not replace the previous save.";
inline constexpr const char* kBattleSaveFinishFailed = "Could not finish saving.";
inline constexpr const char* kBattleSaveSaved = "Battle saved. Choose Continue to resume.";
inline constexpr const char* kBattleSaveNotFound = "No saved battle found.";
inline constexpr const char* kBattleSaveInvalid = "Saved battle is invalid or incompatible.";
inline constexpr const char* kBattleSaveLoadNoMemory = "Not enough memory to load.";
inline constexpr const char* kBattleSaveOtherMode = "Saved battle is for a different mode.";
inline constexpr const char* kBattleSaveSizeMismatch = "Saved map dimensions do not match.";
inline constexpr const char* kBattleSaveContinued = "Battle continued.";

// The battle's game kind that a suspend of the kind holds: campaign 0, War Room 1, Survival 3, else Versus 2.
uint32_t battle_save_expected_game_kind(uint32_t kind);
// The CRC-32 of the common reflected polynomial (zlib's), initial value all ones, result complemented.
uint32_t battle_save_crc32(const uint8_t* data, size_t length);
// The name of the suspend file of a kind (campaign: of the active profile `profile` 0..2); "" for Survival.
std::string battle_save_path(uint32_t kind, uint32_t profile);

// Options of the record check: the native file, or a battlefield of a handheld record (a Survival game kind and a
// War Room map of category 8 allowed; the controller rule only for the front that was current; the hard campaign's
// map size).
struct BattleSaveCheck {
    bool retail = false;
    bool current_front = true;
    bool hard = false; // the map size is that of the hard campaign's map
};
// The map, mode, player, cell and unit rules over a whole record (kBattleSaveSize bytes). Also used for the checks
// of a handheld battlefield, copied into a scratch record.
bool battle_save_rules_valid(const uint8_t* record, const BattleSaveCheck& check);
// Why a file's bytes are not a suspend at all (its length, kind and size field, magic or CRC), in a few words; ""
// when they hold (the rules may still refuse the battle).
std::string battle_save_damage(const uint8_t* bytes, size_t length);
// A file's bytes as a record: size and kind, magic, CRC, the linked-map bytes, then the rules above. `record`
// (kBattleSaveSize bytes) receives the bytes, zero beyond the file's length.
bool battle_save_parse(const uint8_t* bytes, size_t length, uint8_t* record);

// Fills a zeroed record from the current front (without checkpoint, satellite and CRC).
void battle_save_fill(uint8_t* record);
// Puts a checked record back into the current front (steps after the map was prepared); the random state too.
void battle_save_apply(const uint8_t* record);

// Suspends the running battle (battle menu); 1 when it was suspended.
[[nodiscard]] int port_battle_save_write();
// Chooses the kind that port_battle_save_map and port_battle_save_load address.
void port_battle_save_select(uint32_t kind);
// The map id of the suspended battle of the selected kind for the active profile, 0 when none.
uint32_t port_battle_save_map();
// The same for a kind, and for a campaign profile 0..2.
int port_battle_save_map_for(uint32_t kind);
int port_battle_save_map_for_profile(uint32_t kind, uint32_t profile);
// Continues the selected suspended battle on the current front; 1 on success.
int port_battle_save_load();
// Deletes the War Room's suspend file; 1 when none is left (retail mode answers 1 at once).
[[nodiscard]] int port_battle_save_clear_war();
// The checkpoint stamp of the continued or last suspended campaign battle (0 = none), the retail checkpoint flag,
// and their clearing when a campaign mission starts.
uint32_t port_battle_campaign_checkpoint();
uint32_t port_battle_campaign_retail_checkpoint();
void port_battle_campaign_checkpoint_reset();
// The last message of a suspend, continue or handheld battle record check.
const char* port_battle_save_message();
// Sets that message (the handheld records' module shares it).
void battle_save_set_message(const char* message);
// The continue step's module state after a handheld record was restored: the checkpoint values.
void battle_save_set_checkpoint(uint32_t stamp, uint32_t retail_flag);

// Forgets the selection, the checkpoint values and the message.
void port_battle_save_reset();

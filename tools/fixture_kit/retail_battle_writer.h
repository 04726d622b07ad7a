// Suspended battles of the handheld form (an 8,760-byte battle record: a 216-byte header and two 4,272-byte
// battlefields, front 0 and front 1 of a two-front battle), written field by field on maps of the standard catalog
// (kit::MapCatalog), and save images that hold them.
//     kit::Bytes record = kit::battle_record(kit::RecordBattle::Versus);
//     kit::write_file(path, kit::battle_save_image(6, record));
#pragma once

#include "tools/fixture_kit/bytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

inline constexpr uint32_t kBattleRecordHeaderSize = 216;
inline constexpr uint32_t kBattlefieldSize = 4272;
inline constexpr uint32_t kBattlefieldAt[2] = { 216, 4488 };

// Byte positions of a battle record's header and of a battlefield.
namespace battle_record_at {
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
inline constexpr uint32_t kRules = 8; // 100 bytes, the game kind first; rule byte n at 8 + n
inline constexpr uint32_t kLinkedMap = 56; // rule bytes 48..49
inline constexpr uint32_t kTwoFront = 58; // rule byte 50
inline constexpr uint32_t kMapHeader = 108; // the first 64 bytes of the map header
inline constexpr uint32_t kWidth = 134;
inline constexpr uint32_t kHeight = 136;
inline constexpr uint32_t kPlayerCount = 152;
inline constexpr uint32_t kFrontFinished = 156; // map header bytes 48..51
inline constexpr uint32_t kMapId = 160;
inline constexpr uint32_t kPlayers = 172; // players 1..4, 152 bytes each
inline constexpr uint32_t kUnits = 780; // army a (1..4): 51 units of 14 bytes from 780 + (a - 1) x 714
inline constexpr uint32_t kWeather = 3636; // 9 bytes
inline constexpr uint32_t kChangedTiles = 3646; // {u8 x, u8 y, u16 code}, ended by code 0xFFFF
inline constexpr uint32_t kMapObjects = 4014; // 16 x 8 bytes
inline constexpr uint32_t kTileHp = 4142; // 130 bytes of runs, ended by 0xFF
} // namespace battle_record_at

// The battles a record holds, each on a map of the standard catalog. Every one has player 1 human and current on
// day 4 with the cursor at (3, 2), random state 0x5EED1234, game flags 0..31 = 0x00008001, player 1's funds 4100 and
// player 2's 3200, a damaged cell (cell 5, tile HP 40), the tile at (1, 0) changed to plain code 1 (and on a
// campaign map, whose catalog map has 134 property cells, property cells changed to plain until 80 are left) and a
// map object at (4, 4) with 50 HP; player 1's slot 1 holds a transport (type 10) at (1, 1) with 90 HP carrying slot 2
// (type 1, 70 HP), and player 2's slot 65 a unit of type 4 at (6, 5) with 45 HP. Player 2 is computer-controlled.
// Player p (1..4) has army p and colour slot p % 4 + 1 (2, 3, 4, 1).
enum class RecordBattle {
    Versus, // map 1 (10 x 8, two players)
    TwoFront, // Versus on maps 1 and 2 (15 x 10), front 1 current (its player 1 current on day 4 too)
    Campaign, // map 224 (30 x 20, four players)
    Satellite, // campaign map 242 (30 x 20, four players): 3 missiles left, 1,200 charge frames
    WarRoom, // map 5 (15 x 10, category 7)
    Survival, // map 188 (12 x 12, category 9)
};
// The handheld record of a battle: 1 Survival, 2 campaign profile 1, 5 War Room, 6 Versus (two fronts too).
uint32_t battle_record_slot(RecordBattle battle);
// The record of a battle.
Bytes battle_record(RecordBattle battle);

// One field changed against one check of a record's reader; `battle` names the record it is made from, `slot` the
// handheld record it is stored as (0: the battle's; a changed game kind goes to the slot of that kind).
struct RecordDamage {
    const char* name;
    RecordBattle battle;
    uint32_t slot;
    void (*damage)(Bytes& record);
};
uint32_t battle_record_damage_slot(const RecordDamage& damage);
// Every damage the kit makes, with the text the reader gives (the record's texts of the handheld form).
struct RecordDamageCase {
    RecordDamage damage;
    const char* message;
};
const std::vector<RecordDamageCase>& battle_record_damages();
// A damaged record by name ("" when no damage has it).
Bytes damaged_battle_record(const std::string& name);

// A save image (262,144 bytes) whose empty progress record stands beside `record` as handheld record `slot` (1..6);
// an empty `record` leaves every battle record absent.
Bytes battle_save_image(uint32_t slot, const Bytes& record);
// A save image with two copies of handheld record `slot`: `newer` of generation 2 in slot `slot` and `older` of
// generation 1 in slot 12; `older_in_table` says whether the slot table still gives slot 12 to the record.
Bytes battle_save_image_generations(uint32_t slot, const Bytes& newer, const Bytes& older, bool older_in_table);

// kest_fixture "retail-battle OUT FORM": a save image with a battle record (versus, two-front, campaign, satellite,
// war-room, survival, empty, a damage's name, newer-generation, stale-generation); "fuzz-seed-retail-battle DIR":
// the record of every battle as fuzz seeds.
int run_retail_battle_command(int argc, char** argv);
int run_fuzz_seed_retail_battle_command(int argc, char** argv);

} // namespace kit

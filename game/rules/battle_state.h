// The battle state of one front: day and current player, cursor and acting unit, the battle's rule block, the map
// header and per-cell layers, map objects, 256 unit slots, five player records, the tile-code table, the computer
// player's site lists and the two fight participants.
//
// Game code reads the current front's record through the current screen context (port_current_battle,
// game/rules/battle_fronts.h). The records are laid out as the handheld game laid them out, with native 8-byte
// pointers; the blocks that the save formats copy (rule block, first 64 bytes of the map header, unit and player
// records) have fixed little-endian byte positions and no hidden padding.
#pragma once

#include "game/shell/base/shared_ids.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

static_assert(std::endian::native == std::endian::little, "save blocks are copied as little-endian bytes");
static_assert(sizeof(void*) == 8, "the battle state keeps the 64-bit layout");

// Player numbers 1..4 are the armies; player record 0 is the neutral owner.
inline constexpr uint32_t kPlayerCount = 4;
// Unit slots per front, and per player block ((player - 1) * 64; slots 1..50 of a block are used).
inline constexpr uint32_t kUnitSlotCount = 256;
inline constexpr uint32_t kUnitSlotsPerPlayer = 64;
inline constexpr uint32_t kUnitSlotsUsedPerPlayer = 50;
// Unit types (27) and terrain kinds (32) are those of the unit and terrain tables.
static_assert(kUnitTypeCount == 27 && kTerrainKindCount == 32);
// Map limits: each side 1..40 cells, at most 1288 cells.
inline constexpr uint32_t kMapMaxSide = 40;
inline constexpr uint32_t kMapMaxCells = 1288;
// Map objects per front (the list ends at the first entry of kind 0, so 15 objects at most).
inline constexpr uint32_t kMapObjectSlots = 16;
// Site list entries (ended by kind 255, so 91 sites at most) and terrain list entries.
inline constexpr uint32_t kSiteListSize = 92;
inline constexpr uint32_t kTerrainListSize = 92;
// Tile codes 0..1023 and the route buffer.
inline constexpr uint32_t kTileCodeCount = 1024;
inline constexpr uint32_t kRouteBufferSize = 20;

// The game kind byte of the rule block.
enum GameKind : uint8_t {
    kGameKindCampaign = 0,
    kGameKindWarRoom = 1,
    kGameKindFreeBattle = 2, // Versus, two-map Versus, Design Room test battles; the default
    GAME_SURVIVAL = 3,
    kGameKindOther = 4, // set by no preparation; some rules still test it (only a restored battle has it)
    kGameKindNoBattle = 5, // both fronts, set by the main menu's preparation
};

// Weather values of the map header.
enum Weather : uint8_t {
    kWeatherClear = 0,
    kWeatherSnow = 1,
    kWeatherRain = 2, // counts as fog
    kWeatherSand = 3,
    kWeatherRandom = 4, // a setting: pick at random
    kWeatherPowerSnow = 254, // the snow of a CO power, two days
};

// The battle's rule block (100 bytes, copied by the saves). Arrays indexed by player use index 1..4; index 0 is a
// reserved byte of the layout.
struct BattleRules {
    uint8_t game_kind; // 0: GameKind
    uint8_t war_room_option; // 1
    uint8_t unk_02; // 2
    uint8_t restored_status; // 3: only a restored battle brings a value
    uint8_t power_meters_on; // 4
    uint8_t co_effects_on; // 5
    uint8_t skills_for_humans; // 6
    uint8_t skills_for_computer; // 7
    uint8_t unk_08[4]; // 8-11
    uint32_t unk_0C[5]; // 12-31: cleared by the defaults, read by nothing
    uint32_t funds_per_property; // 32
    uint32_t time_limit; // 36: 0 = none
    uint8_t day_limit; // 40: 0 = none
    uint8_t property_goal; // 41: 0 = none
    uint8_t battle_animations; // 42: 0..4, 0 = cutscene off
    uint8_t battle_music; // 43
    uint8_t unk_2C; // 44: set to 1 by the defaults, rewritten by a campaign command, read by nothing
    uint8_t no_luck; // 45
    uint8_t transfer_rule; // 46
    uint8_t unk_2F; // 47
    uint16_t linked_map_id; // 48: the other front's map id, 0 = single map
    uint8_t two_front; // 50
    uint8_t unk_33; // 51
    uint8_t computer_level; // 52: 0..3
    uint8_t army[kPlayerCount + 1]; // 53 + p
    PlayerController controller[kPlayerCount + 1]; // 58 + p
    uint8_t co_pair[kPlayerCount + 1][2]; // 63 + 2p, 64 + 2p
    uint8_t team[kPlayerCount + 1]; // 73 + p
    uint8_t unk_4E[4]; // 78-81
    int16_t unk_52[8]; // 82-97: cleared by the defaults, read by nothing
    uint8_t co_select_phase; // 98
    uint8_t unk_63; // 99
};

// The map header; its first 64 bytes are copied by the saves.
struct MapHeader {
    char name[26]; // 0: at most 25 characters and a terminating 0
    uint16_t width; // 26
    uint16_t height; // 28
    int16_t scroll_x; // 30: map pixels
    int16_t scroll_y; // 32
    int16_t scroll_copy_x; // 34
    int16_t scroll_copy_y; // 36
    int16_t scroll_cell_x; // 38
    int16_t scroll_cell_y; // 40
    uint16_t scroll_direction; // 42: edge scroll in progress
    uint8_t player_count; // 44: 2..4
    uint8_t unk_2D[3]; // 45-47
    uint32_t front_finished; // 48
    uint16_t map_id; // 52
    uint8_t unk_36; // 54
    uint8_t victory_rules; // 55: bit 0 no units left, bit 1 headquarters captured
    uint8_t fog; // 56
    uint8_t land; // 57: 0..3
    uint8_t weather; // 58: Weather
    uint8_t random_weather; // 59
    uint8_t next_weather; // 60
    uint8_t base_weather; // 61
    uint8_t unk_3E[122]; // 62-183: the handheld header's remaining bytes; not read by the port
};

// The per-cell layers of a map; cell (x, y) is row_starts[y] + x.
struct MapGrid {
    uint8_t visible_units[kMapMaxCells]; // slot the viewing side sees, 0 = none
    uint8_t all_units[kMapMaxCells]; // slot standing on the cell, 0 = none
    uint16_t tile_codes[kMapMaxCells]; // 0..1023
    uint8_t terrain[kMapMaxCells]; // bits 0-4 kind, bits 5-7 owner 0..4
    uint8_t site_index[kMapMaxCells]; // 255 = not a site
    uint8_t vision[2][kMapMaxCells]; // viewer counts, non-zero = seen
    uint8_t range_marks[kMapMaxCells]; // the default range map
    uint8_t ai_maps[4][kMapMaxCells]; // working maps of the computer player
    uint16_t row_starts[kMapMaxSide];
};

// A map object (8 bytes).
struct MapObject {
    uint8_t x; // top-left cell
    uint8_t y;
    uint16_t shape; // bits 0-2 width, 3-5 height, 6-9 kind, 10-13 firing period, 14-15 direction
    uint8_t hp; // 0 = destroyed
    uint8_t first_countdown;
    uint8_t countdown;
    uint8_t shot_damage;
};

// A unit slot (14 bytes); type 0 is a free slot.
struct UnitRecord {
    UnitTypeByte type; // 0
    uint8_t flags; // 1
    uint8_t x; // 2
    uint8_t y; // 3
    uint8_t cargo[2]; // 4, 5: carried slots, 0 = empty
    uint16_t status; // 6: bits 0-6 HP, 7-10 ammunition, 11-15 capture progress
    uint8_t fuel; // 8: bits 0-6 fuel
    uint8_t unk_09; // 9
    uint16_t computer_target; // 10: bits 0-5 x, 6-11 y, 12-15 marks
    uint8_t computer_order; // 12: bits 0-3 order, bit 4 flag, 5-7 marks
    uint8_t unk_0D; // 13
};

// An army's record (152 bytes); index 0 of the table is the neutral owner.
struct PlayerRecord {
    uint32_t funds; // 0
    uint32_t funds_spent; // 4
    int32_t income; // 8
    uint32_t damage_taken; // 12
    uint8_t bases; // 16
    uint8_t cities; // 17
    uint8_t airports; // 18
    uint8_t ports; // 19
    uint8_t comm_towers; // 20
    uint8_t property_total; // 21
    uint16_t defeat_day; // 22: 0 = in play
    uint8_t defeat_reason; // 24
    uint8_t army; // 25
    PlayerController controller; // 26
    uint8_t vision_mask; // 27
    uint16_t kills_this_turn; // 28
    uint16_t best_kills; // 30
    // 32..36, the five bonus counters the battle score weighs: the map objects the player destroyed, counted by kind
    // (each at most 99), and the special kills. Which counter sits where is the project's own reading: the four object
    // counters take the free places in their listed order (kind 3, kind 4, kind 0 with pipe seams, kind 9), so that
    // the kind 0 and seam counter is the "objects hit" of byte 34 and the weights are 30, 10, 5 and 20 points.
    uint8_t objects_kind3; // 32
    uint8_t objects_kind4; // 33
    uint8_t objects_hit; // 34: kind 0 objects and pipe seams destroyed
    uint8_t special_kills; // 35
    uint8_t objects_kind9; // 36
    uint8_t power_used; // 37
    int16_t firepower_bonus; // 38
    int16_t defence_bonus; // 40
    int8_t terrain_star_change; // 42
    uint8_t move_cost_selector; // 43
    uint8_t team; // 44
    uint8_t colour_slot; // 45
    uint8_t computer_mode; // 46
    uint8_t hq_x; // 47: bit 7 set = no headquarters
    uint8_t hq_y; // 48
    uint8_t saved_cursor_x; // 49
    uint8_t saved_cursor_y; // 50
    uint8_t yield_flag; // 51
    uint8_t hq_lost; // 52
    uint8_t unit_count; // 53
    uint8_t units_built[kUnitTypeCount]; // 54 + t
    uint8_t units_lost[kUnitTypeCount]; // 81 + t
    uint32_t co_slot[2]; // 108, 112: CO id, notices, power state, uses, meter
    uint32_t skills[2][4]; // 116, 132: equipped skill masks of CO slot 1 and 2
    uint32_t time_used; // 148
};

// A site list entry {terrain kind, x, y, 0, two bytes of the computer player}; kind 255 ends the list.
struct SiteEntry {
    TerrainKindByte kind;
    uint8_t x;
    uint8_t y;
    uint8_t claims;
    uint8_t ai[2];
};

// A terrain list entry {terrain attribute byte, x, y}.
struct TerrainEntry {
    uint8_t attribute;
    uint8_t x;
    uint8_t y;
};

// One side of a fight (32 bytes).
struct Combatant {
    UnitRecord* unit;
    TerrainKindHalf terrain_kind;
    int16_t terrain_defence; // tenths of a star
    int16_t hp;
    uint16_t ammunition;
    int16_t damage;
    int16_t defence;
    uint16_t base_damage;
    int16_t hp_lost;
    int16_t damage_value;
    uint16_t weapon; // 0 none, 1 primary, 5 secondary
};

// The weather record of a front (9 bytes).
struct WeatherState {
    uint8_t sand_chance; // 0: percent
    uint8_t rain_chance; // 1
    uint8_t snow_chance; // 2
    uint8_t unk_03; // 3
    uint8_t special_days[kPlayerCount]; // 4..7: days left of a special weather, players 1..4
    uint8_t unk_08; // 8
};

// The terrain attribute byte of every tile code.
using TileCodeTable = uint8_t[kTileCodeCount];

// All state of one battle front.
struct BattleState {
    uint16_t day;
    uint16_t current_player;
    uint16_t current_owner_code; // current player * 32
    uint16_t current_first_slot; // (current player - 1) * 64
    uint8_t presentation_hold;
    uint16_t cargo_presentation;
    uint8_t object_presentation;
    uint16_t game_state;
    uint16_t previous_game_state;
    uint16_t viewing_player;
    uint16_t vision_grid_a;
    uint16_t vision_grid_b;
    int16_t cursor_x;
    int16_t cursor_y;
    int16_t cursor_pixel_x;
    int16_t cursor_pixel_y;
    UnitRecord* acting_unit;
    uint8_t acting_slot;
    uint16_t origin_x;
    uint16_t origin_y;
    uint16_t destination_x;
    uint16_t destination_y;
    uint8_t destination_cost;
    BattleRules rules;
    uint8_t power_panel_side;
    uint32_t power_panel_slide;
    uint8_t corner_panel_side;
    int32_t corner_panel_x;
    uint8_t corner_cell_x;
    uint8_t corner_cell_y;
    uint8_t* range_rows[kMapMaxSide];
    uint8_t route[kRouteBufferSize];
    MapHeader map_header;
    MapHeader* map_header_ptr;
    MapGrid map_grid;
    MapGrid* map_grid_ptr;
    uint8_t tile_hp[kMapMaxCells];
    MapObject map_objects[kMapObjectSlots];
    UnitRecord units[kUnitSlotCount];
    UnitRecord* units_ptr;
    PlayerRecord players[kPlayerCount + 1];
    PlayerRecord* players_ptr;
    TileCodeTable tile_codes;
    uint8_t* tile_codes_ptr;
    SiteEntry sites[kSiteListSize];
    SiteEntry* sites_ptr;
    TerrainEntry terrain_list[kTerrainListSize];
    Combatant fighters[2]; // attacker, defender
};

// Sizes of the save blocks.
inline constexpr size_t kRuleBlockSize = 100;
inline constexpr size_t kMapHeaderSaveSize = 64;
inline constexpr size_t kUnitRecordSize = 14;
inline constexpr size_t kPlayerRecordSize = 152;

static_assert(sizeof(BattleRules) == kRuleBlockSize);
static_assert(sizeof(MapHeader) == 184);
static_assert(sizeof(MapGrid) == 16824);
static_assert(sizeof(MapObject) == 8);
static_assert(sizeof(UnitRecord) == kUnitRecordSize);
static_assert(sizeof(PlayerRecord) == kPlayerRecordSize);
static_assert(sizeof(SiteEntry) == 6);
static_assert(sizeof(TerrainEntry) == 3);
static_assert(sizeof(Combatant) == 32);
static_assert(sizeof(WeatherState) == 9);
static_assert(sizeof(BattleState) == 25256);

// The saved blocks have no hidden padding: every byte is a field or a named reserved byte.
static_assert(std::has_unique_object_representations_v<BattleRules>);
static_assert(std::has_unique_object_representations_v<MapHeader>);
static_assert(std::has_unique_object_representations_v<UnitRecord>);
static_assert(std::has_unique_object_representations_v<PlayerRecord>);
static_assert(std::is_trivially_copyable_v<BattleState>);

// Byte positions of the rule block.
static_assert(offsetof(BattleRules, war_room_option) == 1);
static_assert(offsetof(BattleRules, restored_status) == 3);
static_assert(offsetof(BattleRules, power_meters_on) == 4);
static_assert(offsetof(BattleRules, skills_for_computer) == 7);
static_assert(offsetof(BattleRules, unk_0C) == 12);
static_assert(offsetof(BattleRules, funds_per_property) == 32);
static_assert(offsetof(BattleRules, time_limit) == 36);
static_assert(offsetof(BattleRules, day_limit) == 40);
static_assert(offsetof(BattleRules, property_goal) == 41);
static_assert(offsetof(BattleRules, battle_animations) == 42);
static_assert(offsetof(BattleRules, battle_music) == 43);
static_assert(offsetof(BattleRules, unk_2C) == 44);
static_assert(offsetof(BattleRules, no_luck) == 45);
static_assert(offsetof(BattleRules, transfer_rule) == 46);
static_assert(offsetof(BattleRules, linked_map_id) == 48);
static_assert(offsetof(BattleRules, two_front) == 50);
static_assert(offsetof(BattleRules, computer_level) == 52);
static_assert(offsetof(BattleRules, army) == 53);
static_assert(offsetof(BattleRules, controller) == 58);
static_assert(offsetof(BattleRules, co_pair) == 63);
static_assert(offsetof(BattleRules, team) == 73);
static_assert(offsetof(BattleRules, unk_52) == 82);
static_assert(offsetof(BattleRules, co_select_phase) == 98);

// Byte positions of the saved part of the map header.
static_assert(offsetof(MapHeader, width) == 26);
static_assert(offsetof(MapHeader, height) == 28);
static_assert(offsetof(MapHeader, scroll_x) == 30);
static_assert(offsetof(MapHeader, scroll_y) == 32);
static_assert(offsetof(MapHeader, scroll_copy_x) == 34);
static_assert(offsetof(MapHeader, scroll_copy_y) == 36);
static_assert(offsetof(MapHeader, scroll_cell_x) == 38);
static_assert(offsetof(MapHeader, scroll_cell_y) == 40);
static_assert(offsetof(MapHeader, scroll_direction) == 42);
static_assert(offsetof(MapHeader, player_count) == 44);
static_assert(offsetof(MapHeader, front_finished) == 48);
static_assert(offsetof(MapHeader, map_id) == 52);
static_assert(offsetof(MapHeader, victory_rules) == 55);
static_assert(offsetof(MapHeader, fog) == 56);
static_assert(offsetof(MapHeader, land) == 57);
static_assert(offsetof(MapHeader, weather) == 58);
static_assert(offsetof(MapHeader, random_weather) == 59);
static_assert(offsetof(MapHeader, next_weather) == 60);
static_assert(offsetof(MapHeader, base_weather) == 61);

// Byte positions of a unit record.
static_assert(offsetof(UnitRecord, flags) == 1);
static_assert(offsetof(UnitRecord, x) == 2);
static_assert(offsetof(UnitRecord, y) == 3);
static_assert(offsetof(UnitRecord, cargo) == 4);
static_assert(offsetof(UnitRecord, status) == 6);
static_assert(offsetof(UnitRecord, fuel) == 8);
static_assert(offsetof(UnitRecord, computer_target) == 10);
static_assert(offsetof(UnitRecord, computer_order) == 12);

// Byte positions of a player record.
static_assert(offsetof(PlayerRecord, funds_spent) == 4);
static_assert(offsetof(PlayerRecord, income) == 8);
static_assert(offsetof(PlayerRecord, damage_taken) == 12);
static_assert(offsetof(PlayerRecord, bases) == 16);
static_assert(offsetof(PlayerRecord, comm_towers) == 20);
static_assert(offsetof(PlayerRecord, property_total) == 21);
static_assert(offsetof(PlayerRecord, defeat_day) == 22);
static_assert(offsetof(PlayerRecord, defeat_reason) == 24);
static_assert(offsetof(PlayerRecord, army) == 25);
static_assert(offsetof(PlayerRecord, controller) == 26);
static_assert(offsetof(PlayerRecord, vision_mask) == 27);
static_assert(offsetof(PlayerRecord, kills_this_turn) == 28);
static_assert(offsetof(PlayerRecord, best_kills) == 30);
static_assert(offsetof(PlayerRecord, objects_kind3) == 32);
static_assert(offsetof(PlayerRecord, objects_kind4) == 33);
static_assert(offsetof(PlayerRecord, objects_hit) == 34);
static_assert(offsetof(PlayerRecord, special_kills) == 35);
static_assert(offsetof(PlayerRecord, objects_kind9) == 36);
static_assert(offsetof(PlayerRecord, power_used) == 37);
static_assert(offsetof(PlayerRecord, firepower_bonus) == 38);
static_assert(offsetof(PlayerRecord, defence_bonus) == 40);
static_assert(offsetof(PlayerRecord, terrain_star_change) == 42);
static_assert(offsetof(PlayerRecord, move_cost_selector) == 43);
static_assert(offsetof(PlayerRecord, team) == 44);
static_assert(offsetof(PlayerRecord, colour_slot) == 45);
static_assert(offsetof(PlayerRecord, computer_mode) == 46);
static_assert(offsetof(PlayerRecord, hq_x) == 47);
static_assert(offsetof(PlayerRecord, hq_y) == 48);
static_assert(offsetof(PlayerRecord, saved_cursor_x) == 49);
static_assert(offsetof(PlayerRecord, saved_cursor_y) == 50);
static_assert(offsetof(PlayerRecord, yield_flag) == 51);
static_assert(offsetof(PlayerRecord, hq_lost) == 52);
static_assert(offsetof(PlayerRecord, unit_count) == 53);
static_assert(offsetof(PlayerRecord, units_built) == 54);
static_assert(offsetof(PlayerRecord, units_lost) == 81);
static_assert(offsetof(PlayerRecord, co_slot) == 108);
static_assert(offsetof(PlayerRecord, skills) == 116);
static_assert(offsetof(PlayerRecord, time_used) == 148);

// Places of the embedded records in the 64-bit layout.
static_assert(offsetof(BattleState, acting_unit) == 32);
static_assert(offsetof(BattleState, rules) == 52);
static_assert(offsetof(BattleState, range_rows) == 176);
static_assert(offsetof(BattleState, map_header) == 516);
static_assert(offsetof(BattleState, map_grid) == 712);
static_assert(offsetof(BattleState, units) == 18960);
static_assert(offsetof(BattleState, players) == 22552);
static_assert(offsetof(BattleState, tile_codes) == 23320);
static_assert(offsetof(BattleState, sites) == 24352);
static_assert(offsetof(BattleState, fighters) == 25192);

// Points the state's six internal pointers (map header, map grid, unit table, player table, tile-code table, site
// list) at its own embedded records.
inline void BattleState_WirePointers(BattleState* state)
{
    state->map_header_ptr = &state->map_header;
    state->map_grid_ptr = &state->map_grid;
    state->units_ptr = state->units;
    state->players_ptr = state->players;
    state->tile_codes_ptr = state->tile_codes;
    state->sites_ptr = state->sites;
}

// The save blocks, copied byte for byte. Loading the map header block changes only its first 64 bytes.
void BattleRules_SaveBlock(const BattleRules& rules, std::span<uint8_t, kRuleBlockSize> out);
void BattleRules_LoadBlock(BattleRules& rules, std::span<const uint8_t, kRuleBlockSize> in);
void MapHeader_SaveBlock(const MapHeader& header, std::span<uint8_t, kMapHeaderSaveSize> out);
void MapHeader_LoadBlock(MapHeader& header, std::span<const uint8_t, kMapHeaderSaveSize> in);
void UnitRecord_SaveBlock(const UnitRecord& unit, std::span<uint8_t, kUnitRecordSize> out);
void UnitRecord_LoadBlock(UnitRecord& unit, std::span<const uint8_t, kUnitRecordSize> in);
void PlayerRecord_SaveBlock(const PlayerRecord& player, std::span<uint8_t, kPlayerRecordSize> out);
void PlayerRecord_LoadBlock(PlayerRecord& player, std::span<const uint8_t, kPlayerRecordSize> in);

// Map loading and battle preparation: the rule defaults, loading a catalog map into a front's map header and grid,
// the catalog's rules for each game kind, the per-battle player set-up and the predeployed units; a single map on
// front 0, two linked maps on both fronts, the hard campaign, and maps drawn in the Design Room.
//
// Every map that reaches a front is held to the grid's limits (each side 1..40, at most 1,288 cells, tile codes
// up to 1,023); data that breaks them faults (port_task_fault) and is not written.
#pragma once

#include "game/rules/battle_state.h"

#include <cstdint>

struct MapCatalogRow;

// The map data buffer while a map is loaded (2 + 1,288 x 2 + 2 bytes, from Mem_Alloc); null otherwise.
inline constexpr uint32_t kMapDataBufferSize = 2580;
// The Design Room's record buffer (Map_LoadData of ids 257..268).
inline constexpr uint32_t kDesignRecordBufferSize = 1828;
// The loaded map (one record; port_map_load_reset assigns a default one).
struct MapLoadState {
    // The map data buffer (null while no map is loaded).
    uint8_t* data_0229eadc = nullptr;
    // 1 when the current battle's map came from the Design Room.
    uint8_t design_battle = 0;
};
extern MapLoadState map_load_state;

// Design Room map ids.
inline constexpr uint32_t kDesignMapFirstId = 257;
inline constexpr uint32_t kDesignMapLastId = 268;

// --- Preparation -------------------------------------------------------------------------------------------------

// prepare_map(id, 0).
int port_battle_prepare(uint32_t id);
// Prepares a single catalog map on front 0: services reset, rule defaults, the map and its tile-code table
// loaded, campaign game kind for map 248 or a set hard flag. 0, or -1 after a fault.
int prepare_map(uint32_t id, uint32_t hard);
// prepare_two_maps(first, second, 0): 0, or -1.
int port_battle_prepare_two_maps(uint32_t first, uint32_t second);
// Prepares a linked pair of two-player maps on fronts 0 and 1 (two-front battle). -1 with nothing changed for a
// zero, unsupported or not-two-player id; -1 after a failed load. The current context, graphics context and
// front are restored.
int prepare_two_maps(uint32_t first, uint32_t second, uint32_t hard);
// Prepares a hard campaign mission (its linked second map when it has one). -1 for a map that is not a supported
// campaign map.
int port_battle_prepare_hard_campaign(uint32_t id);
// The linked second map of a supported campaign map when that map is supported, else 0.
uint32_t port_battle_campaign_second_map(uint32_t id);
// 1 when the map is supported, of category 2..6 and has 2 players.
int port_battle_versus_qv_map(uint32_t id);
// Puts a Design Room map given cell by cell (tile code, attribute byte) into the current front. 0 with nothing
// changed for a size or value out of range.
int port_battle_apply_design_cells(const uint16_t* codes, const uint8_t* attributes, uint32_t width, uint32_t height);
// Puts a Design Room map given as brush indexes into a terrain list into the current front. 0 with nothing
// changed for a size, count or index out of range, or a terrain no tile code has.
int port_battle_apply_design_terrain(
    const uint8_t* design_map, const uint8_t* terrains, uint32_t count, uint32_t width, uint32_t height);
// 1 when the current battle's map came from the Design Room.
int port_battle_is_design();
// The number of players of the current battle's map (0 without a map header).
uint8_t Map_GetLoadedPlayerCount();

// The preparation of a direct battle on a catalog map (the "--battle" run and the plain Versus launch, before
// their turn start): the campaign controller reset, port_battle_prepare(id), player 2 made current,
// port_battle_no_co_init, the predeployed units, and players 2 up to the map's player count human. 0, or -1 when
// the preparation failed (a fault is latched).
int port_battle_prepare_direct(uint32_t id);

// --- Rules ---------------------------------------------------------------------------------------------------

// Both fronts' game kind 2 and the current front's defaults.
void Game_ResetSettings();
// The rule defaults of the current front (the weather fields of both fronts); front 0 becomes current.
void MapRules_SetDefaults();
// Teams 0, 1, 2, 3.
void MapRules_SetDefaultTeams();
void Map_SetCoSelectPhase(uint32_t phase);
// 1 when the CO select phase byte is 1.
int Map_IsCoSelectPhase();
// Player 1 human on the current front and computer on the other, players 2..4 computer on both; funds per
// property 1000, no day limit, no property goal.
void VersusTask_SetDefaultRules();
// The catalog's rules for the current game kind.
void SetupMapRules();
// Front-finished word 0; for game kinds 0, 1 and 3 the catalog's teams, armies and fog.
void Map_LoadHeaderSetup(uint32_t id);

// --- Loading -----------------------------------------------------------------------------------------------------

// Loads a catalog map into the current front: size, scroll, name, player count, row starts, tile codes and their
// terrain attributes. 1, or 0 after a fault (nothing of the map is written then).
int Map_LoadIntoState(uint32_t id);
// Decodes a map's data into a new data buffer; the validation result (1 valid, else 0 after its fault).
int Map_LoadData(uint32_t id);
void Map_SetDataBuffer(uint8_t* buffer);
// Frees the map data buffer.
void func_020c3e5c();
// row start[y] = y x width for every row of the current map.
void Map_BuildRowStarts();
// Places the catalog's predeployed units of the current map (the hard list in a hard campaign).
void Map_LoadPredeployedUnits();
// Places a list of predeployed units (13-byte records) for the players it names. A list that does not check
// against the current map faults "invalid native predeployed units" and places nothing.
void Map_PlacePredeployedUnits(const uint8_t* list);
// The catalog name of a map (an empty text when it has none); Design Room ids fault.
const char* Map_GetName(uint32_t id);
// The catalog player count of a map; Design Room ids fault and answer 0.
uint32_t Map_GetPlayerCount(uint32_t id);
// The current map header's name.
const char* Map_GetCurrentName();
// The catalog row of a map id, or null past the table.
const MapCatalogRow* MapHeader_Get(uint32_t id);
// Copies a 0-terminated text into a destination of `capacity` bytes, cut to capacity - 1 characters; a null text
// gives an empty one.
void String_Copy(char* destination, const char* text, uint32_t capacity);
// The hard-mode byte in a campaign game, else 0.
int Campaign_IsHardMode();
// 1 in a campaign game whose front-0 map id is 232, 242 or 248.
int CoExp_IsSpecialMission();
// -1 when progress flag 32 is set, else 1 when flag 33 is set, else 0.
int Shop_HardCampaign();
// Design Room ids through the catalog path: each faults.
int Map_LoadCustomIntoState(uint32_t id);
const char* DesignMap_GetName(uint32_t id);
uint32_t DesignMap_GetPlayerCount(uint32_t id);

// The module's reset: no design battle, no data buffer (new run, each test).
void port_map_load_reset();

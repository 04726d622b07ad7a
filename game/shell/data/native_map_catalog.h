// The map catalog: every battle map of the game (Versus, campaign, War Room and Survival maps, and the "hard"
// versions of some campaign maps) from the prepared file map_catalog.bin.
//
// The file is loaded once, on first use, into the map header table Ov000_gMapHeaders and the catalog's own
// storage; the compressed maps stay together as one read-only area that battle preparation registers as a memory
// blob. The queries below answer what the menus, modes and saves ask about catalog maps; each loads the catalog
// first and answers 0 when it cannot be loaded.
//
// A decoded map is u8 width, u8 height, then width x height little-endian u16 tile codes in row order. Every map
// taken from the catalog is held to the limits of the battle's map grid (each side 1..40, at most 1,288 cells)
// and its decoded length must be exactly 2 + 2 x width x height.
#pragma once

#include <cstddef>
#include <cstdint>

struct MapEventRecord;
struct EventCommand;

// map_catalog.bin: the magic and the payload, and the parts of the payload in their order.
inline constexpr char kMapCatalogMagic[5] = "KEM2";
inline constexpr const char* kMapCatalogFile = "map_catalog.bin";
inline constexpr uint64_t kMapCatalogPayloadSize = 188005;
inline constexpr uint32_t kMapAreaSize = 88552; // the compressed maps
inline constexpr uint32_t kMapListAreaSize = 57165; // lists that rows point to (predeployed units)
inline constexpr uint32_t kMapCatalogRowCount = 257; // handheld rows; row n describes map id n, row 0 unused
inline constexpr uint32_t kMapCatalogRowSize = 160;
inline constexpr uint32_t kMapSmallTableSize = 8;
inline constexpr uint32_t kMapCoTableSize = 136;
inline constexpr uint32_t kMapTileAttributeCount = 1024; // terrain attribute byte of each tile code
static_assert(kMapAreaSize + kMapListAreaSize + kMapCatalogRowCount * kMapCatalogRowSize + kMapSmallTableSize
        + kMapCoTableSize + kMapTileAttributeCount
    == kMapCatalogPayloadSize);

// The handheld addresses of the areas that rows point into (first byte of each).
inline constexpr uint32_t kMapAreaAddress = 0x022B386C;
inline constexpr uint32_t kMapListAreaAddress = 0x022E6548;
inline constexpr uint32_t kMapSmallTableAddress = 0x022DBD20;
inline constexpr uint32_t kMapCoTableAddress = 0x02167CD0;

// Rows of Ov000_gMapHeaders: ids 1..220 and 224..256 come from the catalog, 257..268 are the Design Room's.
inline constexpr uint32_t kMapHeaderRowCount = 269;
inline constexpr uint32_t kMapLastCatalogId = 256;
inline constexpr uint32_t kMapFirstCampaignId = 224;

// Map limits of the battle's map grid, and the size of every decoding buffer.
inline constexpr uint32_t kCatalogMapMaxSide = 40;
inline constexpr uint32_t kCatalogMapMaxCells = 1288;
inline constexpr uint32_t kMapDecodeBufferSize = 2 + 2 * kCatalogMapMaxCells; // 2,578
inline constexpr uint32_t kMapMaxTileCode = 1023;

// Map categories.
inline constexpr uint16_t kMapCategoryCampaign = 0;
inline constexpr uint16_t kMapCategoryVersusFirst = 2;
inline constexpr uint16_t kMapCategoryVersusLast = 8; // counts as group 7 in the Versus catalog
inline constexpr uint16_t kMapCategorySurvival = 9;

// One row of Ov000_gMapHeaders: the handheld row with its nine pointers widened to native pointers and ten
// pointer slots added. The comments give the handheld row offsets.
struct MapCatalogRow {
    const MapEventRecord* event_record; // 0: the map's campaign event record
    const EventCommand* terms_script; // 4: campaign command (terms script of a story mission)
    const EventCommand* hint_script; // 8: campaign command (hint script)
    const uint8_t* small_table; // 12: into the 8-byte table: the name of the map's object graphic ("0a5", "0a6")
    uint16_t linked_map_id; // 16: second map of a campaign mission, 0 = none
    uint8_t unk_12[2]; // 18
    uint32_t name_text_id; // 20
    uint8_t unk_18; // 24
    uint8_t alt_border; // 25: 1 = the map uses the alternative border
    uint8_t land; // 26
    uint8_t weather; // 27: weather setting 0..3
    uint8_t fog; // 28: non-zero = foggy in campaign, War Room and Survival
    uint8_t unk_1d[2]; // 29 (a u16)
    uint8_t unk_1f; // 31
    const uint8_t* co_table; // 32: into the 136-byte table
    uint16_t player_count; // 36 (the low byte is used)
    uint16_t category; // 38: 0 campaign, 2..8 Versus groups, 9 Survival
    // The cannons' parameters: the first countdown and the period of every minicannon and black cannon placed on
    // the map (row bytes 60..63 of this program's row).
    uint16_t cannon_countdown; // 40
    uint16_t cannon_period; // 42
    // Read as the speed score's target days, not as day limits: a mission's day limit is the pair after them.
    uint16_t target_days[2]; // 44: the campaign's target days of the speed score, normal and hard
    uint16_t day_limit[2]; // 48: normal, hard (the low byte is used)
    uint16_t property_goal[2]; // 52: normal, hard (the low byte is used)
    uint8_t unk_38[8]; // 56
    uint8_t unk_40; // 64
    uint8_t cpu_profile_set; // 65: the computer player's profile set (0 = the default set 1)
    uint8_t map_type; // 66: bit 0 = the map-type flag of the computer player's turn
    uint8_t unk_43; // 67
    const uint8_t* map_data; // 68: the map's compressed stream (always set)
    const uint8_t* hard_map_data; // 72: the hard-mode stream, null when there is none
    const uint8_t* predeployed; // 76: predeployed unit list, normal (null when absent)
    const uint8_t* hard_predeployed; // 80: predeployed unit list, hard (null when absent)
    uint8_t cos[5][2]; // 84: first and second CO of players 0..4 (Survival)
    uint16_t unk_5e; // 94
    void* pointer_slots[10]; // 96: ten null pointer slots
    uint8_t unk_88; // 136
    uint8_t army[4]; // 137: armies of players 1..4
    uint8_t unk_8d; // 141
    uint8_t team[4]; // 142: teams of players 1..4
    uint8_t unk_92[2]; // 146
    uint8_t headquarters[4][2]; // 148: headquarters bytes of players 1..4, two each (255 = none)
    uint8_t army_style; // 156: the map's fixed army style (0 = none)
    uint8_t unk_9d[2]; // 157 (a u16)
    uint8_t unk_9f; // 159
};

// Other parts of the game name the row's fields by their byte offsets in the program's row (pointers of 8 bytes):
// keep that layout.
static_assert(sizeof(void*) != 8 || sizeof(MapCatalogRow) == 240);
static_assert(sizeof(void*) != 8 || offsetof(MapCatalogRow, alt_border) == 41);
static_assert(sizeof(void*) != 8 || offsetof(MapCatalogRow, land) == 42);
static_assert(sizeof(void*) != 8 || offsetof(MapCatalogRow, cannon_countdown) == 60);
static_assert(sizeof(void*) != 8 || offsetof(MapCatalogRow, target_days) == 64);
static_assert(sizeof(void*) != 8 || offsetof(MapCatalogRow, cpu_profile_set) == 85);
static_assert(sizeof(void*) != 8 || offsetof(MapCatalogRow, map_type) == 86);
static_assert(sizeof(void*) != 8 || offsetof(MapCatalogRow, army_style) == 236);

// One entry of the Versus catalog (and the record of a Survival preview).
struct VersusCatalogEntry {
    uint32_t map_id;
    uint32_t name_text_id;
    uint32_t width;
    uint32_t height;
    uint32_t group; // 2..7 (9 for a Survival preview)
    uint32_t player_count; // the low byte of the row's player count
    uint8_t* cells; // one terrain attribute byte per cell, in map order
};
inline constexpr uint32_t kVersusCatalogSize = 187;

// The catalog's tables, written by its load and by the Versus catalog's build; port_native_maps_reset leaves them
// (the next load and build write them again).
struct MapCatalogTablesState {
    // The map header table, indexed by map id.
    MapCatalogRow Ov000_gMapHeaders[kMapHeaderRowCount] = {};
    // The Versus catalog and its terrain previews (entry j's cells are preview_tiles + j x 1,288).
    VersusCatalogEntry port_versus_catalog[kVersusCatalogSize] = {};
    uint8_t preview_tiles[kVersusCatalogSize * kCatalogMapMaxCells] = {};
};
extern MapCatalogTablesState map_tables;

// Loads the catalog on first use: 1 when it is loaded, else 0. Nothing is printed beyond the opener's message: the
// reason goes to the diagnostic log, and to standard error only while port_native_maps_print_refusals is on. A
// failed load is tried again by the next call. The rows' campaign records are bound through the campaign event
// layout of the settings table (campaign_events.h); while it is not pinned they stay null.
[[nodiscard]] int port_native_maps_load();
// With `on` non-zero the reason of a refused catalog is printed on standard error as well (once per reset): the
// data check turns it on; off at start and after port_native_maps_reset.
void port_native_maps_print_refusals(int on);
// Forgets the loaded catalog and the built Versus catalog (tests), so that the next call loads again.
void port_native_maps_reset();
// Registers the compressed map area as a read-only memory blob (after each port_memory_reset); answers the blob
// count, or 0 after the blob fault.
uint64_t port_native_register_map_tiles();

// 1 for an id in 1..220 or 224..256 with the catalog loaded, else 0.
int port_battle_map_supported(uint32_t id);
// The low byte of a supported map's player count, else 0.
uint32_t port_battle_map_players(uint32_t id);
// 1 when a supported map's normal stream decodes and checks and has exactly this width and height.
int port_battle_map_size(uint32_t id, uint32_t width, uint32_t height);
// The same test on the hard stream (the normal one when the row has none), for ids 224 and above only.
int port_battle_hard_map_size(uint32_t id, uint32_t width, uint32_t height);
// For a campaign map (ids 224..256, category 0): decodes the hard stream (when `hard` is set and the row has one)
// or the normal one, checks it, writes width and height and then the tile codes (`tiles` holds 1,288 entries).
// 1, or 0 (at the first tile code above 1023 after the earlier ones were written; null outputs).
int port_campaign_recap_tiles(uint32_t id, int hard, uint16_t* tiles, uint32_t* width, uint32_t* height);
// Builds port_versus_catalog once from ids 1..187 by group 2..7 (category 8 counting as 7); 1 when it holds
// exactly 187 entries. Any failure leaves it unbuilt and the next call starts again.
[[nodiscard]] int port_versus_catalog_load();
// For a map of category 9 with id 0..256 (read from the handheld row, so 221..223 count too): writes the terrain
// attribute byte of each cell into `buffer` (at least width x height bytes) and fills `record`; 1, else 0.
int port_survival_preview(uint32_t id, VersusCatalogEntry* record, uint8_t* buffer, uint64_t buffer_length);
// For a map of category 9 (id 0..256): the CO byte of a player 0..4 in slot 0..1; else 0.
uint32_t port_survival_enemy_co(uint32_t id, uint32_t player, uint32_t which);
// The name of a loaded catalog map's object graphic: the NUL-terminated text its row points to in the 8-byte
// table ("0a5", "0a6"); "" for an id outside the table, a row without one, or a text that does not end inside the
// table.
const char* port_map_object_graphic(uint32_t id);

// The terrain attribute byte of each tile code 0..1023 (from the catalog).
const uint8_t* port_native_map_tile_attributes();

// Decodes one catalog map stream (`available` bytes from the stream to the end of its area) into `buffer` and
// checks it: at least the two size bytes, each side 1..40, at most 1,288 cells, decoded length exactly
// 2 + 2 x width x height. 1 with the width and height, else 0. Tile codes are not checked.
int port_native_map_decode(
    const uint8_t* stream, uint64_t available, uint8_t buffer[kMapDecodeBufferSize], uint32_t* width, uint32_t* height);
// The tile code of cell `index` of a decoded map.
uint16_t port_native_map_tile(const uint8_t* decoded, uint32_t index);
// The decoded size that a stream inside the compressed map area declares (bytes 1..3 of its header), or 0 when
// the pointer does not leave a whole header before the area's end.
uint64_t port_native_map_declared_size(const uint8_t* stream);

// Checks a map buffer that battle preparation decoded (`decoded_length` bytes): no buffer, a side of 0 or above
// 40, more than 1,288 cells or a decoded length other than 2 + 2 x width x height faults "invalid native map
// dimensions"; a tile code above 1023 faults "invalid native map tile code". 1 when the data is valid, else 0.
int PortNative_ValidateMapData(const uint8_t* data, uint64_t decoded_length);

// Predeployed unit lists: 13-byte records ended by a record whose first byte is 255; a record whose first byte
// is 254 starts the units of the player in its second byte.
inline constexpr uint32_t kPredeployedRecordSize = 13;
inline constexpr uint8_t kPredeployedEnd = 255;
inline constexpr uint8_t kPredeployedPlayer = 254;
// Checks a predeployed unit list of `available` bytes for a map of width x height: the end record lies inside,
// every player is 1..4, every unit stands on the map and has a unit type below 27, and each cargo index names a
// unit created earlier in the same player's run. 1 when valid; else 0 with a short reason in *problem (may be
// null).
int port_native_predeployed_check(
    const uint8_t* list, uint64_t available, uint32_t width, uint32_t height, const char** problem);
// The same check for a list of the catalog (it must lie in the catalog's list area) on the map now loaded;
// faults "invalid native predeployed units" and answers 0 when it fails, else 1.
int PortNative_ValidatePredeployedUnits(const uint8_t* list, uint32_t width, uint32_t height);

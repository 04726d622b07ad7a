// A synthetic map_catalog.bin: a few small maps of different sizes, LZ77-packed into the compressed map area and
// shared by the 256 catalog rows, predeployed unit lists in the list area, the two small tables and the tile-code
// attribute table. The standard catalog has 187 Versus rows (ids 1..187, categories 2..8), Survival rows
// (188..209 and 221..223), War Room rows (210..220) and campaign rows (224..256; 232 and 252 are a linked pair;
// 224..229 have hard streams, 230 has none; the normal streams of 224..233 and 252 are plain land for the playable
// missions), with the campaign references of a kit::CampaignEvents.
//     kit::MapCatalog catalog;
//     catalog.set_u32(5, kit::map_row::kPointerSlots, 1);   // damage one field of row 5
//     catalog.write(folder);                                   // writes it and pins its digest
#pragma once

#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/campaign_events_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

class PreparedFolder;

// Offsets of the fields of a 160-byte handheld map header row.
namespace map_row {
inline constexpr uint32_t kEventRecord = 0;
inline constexpr uint32_t kTermsScript = 4;
inline constexpr uint32_t kHintScript = 8;
inline constexpr uint32_t kSmallTable = 12;
inline constexpr uint32_t kLinkedMap = 16; // u16
inline constexpr uint32_t kNameText = 20; // u32
inline constexpr uint32_t kAltBorder = 25;
inline constexpr uint32_t kLand = 26;
inline constexpr uint32_t kWeather = 27;
inline constexpr uint32_t kFog = 28;
inline constexpr uint32_t kCoTable = 32;
inline constexpr uint32_t kPlayerCount = 36; // u16
inline constexpr uint32_t kCategory = 38; // u16
// The cannons' first countdown and period, u16 each (offsets 60 and 62 of the program's row).
inline constexpr uint32_t kCannonCountdown = 40;
inline constexpr uint32_t kCannonPeriod = 42;
inline constexpr uint32_t kTargetDays = 44; // u16 normal, u16 hard (offset 64 of the program's row)
inline constexpr uint32_t kDayLimit = 48; // u16 normal, u16 hard
inline constexpr uint32_t kPropertyGoal = 52; // u16 normal, u16 hard
inline constexpr uint32_t kCpuProfileSet = 65;
inline constexpr uint32_t kMapType = 66; // bit 0
inline constexpr uint32_t kMapData = 68;
inline constexpr uint32_t kHardMapData = 72;
inline constexpr uint32_t kPredeployed = 76;
inline constexpr uint32_t kHardPredeployed = 80;
inline constexpr uint32_t kCos = 84; // 2 bytes per player 0..4
inline constexpr uint32_t kPointerSlots = 96; // ten u32 that must be 0
inline constexpr uint32_t kArmies = 137; // players 1..4
inline constexpr uint32_t kTeams = 142; // players 1..4
inline constexpr uint32_t kHeadquarters = 148; // two bytes per player 1..4
inline constexpr uint32_t kArmyStyle = 156;
inline constexpr uint32_t kSize = 160;
} // namespace map_row

// A decoded map: width, height, then width x height u16 tile codes (0..1023) in terrain patches that differ with
// the seed.
Bytes catalog_map(uint32_t width, uint32_t height, uint32_t seed);
// A decoded map of plain cells only (tile code 1: plain, no owner), such as a campaign mission without map objects.
Bytes plain_catalog_map(uint32_t width, uint32_t height);
// The Versus ids with the site map: the first maps of the Versus list's first tab (2, 3, 2 and 4 players).
inline constexpr uint32_t kVersusSiteMapIds[4] = { 7, 14, 21, 28 };
// The decoded 12 x 10 map of those ids: plain land, and for army a (0..3) its headquarters at (2a, a), a base at
// (2a, a + 4) and a city at (2a + 1, a + 4).
Bytes versus_site_map();
// A decoded map of `width` x `height` cells with these tile codes in row order; throws std::invalid_argument when
// their number is not width x height.
Bytes coded_catalog_map(uint32_t width, uint32_t height, const std::vector<uint16_t>& codes);
// Tile codes that no map of the standard catalog holds: MapCatalog::set_tile_attribute gives them the attribute
// bytes the standard table has no code for, such as cells of owner codes 5..7 (which name no player).
inline constexpr uint16_t kSpareTileCodes[4] = { 1020, 1021, 1022, 1023 };
// The tile code of cell `index` of a decoded map.
uint16_t catalog_map_tile(const Bytes& decoded, uint32_t index);
// The map-type byte (row byte 66) of standard row `id`: the map-type flag (bit 0) on the odd ids, beneath high bits
// 0x10..0x30 that a reader of bit 0 alone passes over.
uint8_t standard_map_type(uint32_t id);
// The fixed army style (row byte 156) of standard row `id`: 1..5 on ids 1, 4, 7, ... (map 1 has style 4), 0 (none)
// on the others.
uint8_t standard_army_style(uint32_t id);
// The kit's terrain attribute byte of a tile code (what the standard attribute table holds).
uint8_t catalog_tile_attribute(uint32_t code);

// A predeployed unit list: 13-byte records, a 254 record per player, ended by 255.
class PredeployedList {
public:
    PredeployedList& player(uint32_t player);
    // A unit; cargo1 and cargo2 are 1-based indexes of earlier units of the same run (0 = none).
    PredeployedList& unit(uint32_t x, uint32_t y, uint32_t type, uint32_t cargo1 = 0, uint32_t cargo2 = 0);
    // The list with its end record (none when `terminated` is false).
    Bytes take(bool terminated = true);

private:
    ByteWriter w_;
};

class MapCatalog {
public:
    // Areas of the payload and their handheld addresses.
    static constexpr uint32_t kAreaSize = 88552;
    static constexpr uint32_t kListAreaSize = 57165;
    static constexpr uint32_t kRowCount = 257;
    static constexpr uint32_t kAreaAddress = 0x022B386C;
    static constexpr uint32_t kListAreaAddress = 0x022E6548;
    static constexpr uint32_t kSmallTableAddress = 0x022DBD20;
    static constexpr uint32_t kCoTableAddress = 0x02167CD0;
    static constexpr uint64_t kPayloadSize = 188005;
    static constexpr char kMagic[5] = "KEM2";

    // The maps of the standard catalog (width x height).
    struct StandardMap {
        uint32_t width, height, seed;
    };
    static constexpr StandardMap kVersusSmall { 10, 8, 1 }; // ids with id % 3 == 1
    static constexpr StandardMap kVersusMedium { 15, 10, 2 }; // id % 3 == 2
    static constexpr StandardMap kVersusLarge { 20, 14, 3 }; // id % 3 == 0
    static constexpr StandardMap kSurvival { 12, 12, 4 }; // 188..209, 221..223
    static constexpr StandardMap kWarRoom { 24, 18, 5 }; // 210..220
    static constexpr StandardMap kCampaign { 30, 20, 6 }; // 224..256 but the largest ones
    static constexpr StandardMap kCampaignHard { 28, 21, 7 }; // hard streams of 224..229
    static constexpr StandardMap kCampaignLarge { 40, 32, 8 }; // 240 and 250: 1,280 cells
    // The playable missions 1..10 (maps 224..233, the missions whose events CampaignEvents scripts) and the second
    // front of mission 9 (map 252): plain land of the campaign map's size as their normal stream.
    static constexpr uint32_t kPlayableMissionFirst = CampaignEvents::kFirstMissionMap;
    static constexpr uint32_t kPlayableMissionCount = CampaignEvents::kPlayableMissions;

    // The standard catalog, with the campaign references of `events`.
    explicit MapCatalog(const CampaignEvents& events = CampaignEvents());

    // Appends a map to the compressed area (compressed with lz77_compress) and answers its handheld address.
    uint32_t add_map(const Bytes& decoded);
    // Appends stream bytes as they are (damaged streams) and answers their handheld address.
    uint32_t add_stream(const Bytes& stream);
    // Appends a predeployed unit list to the list area and answers its handheld address.
    uint32_t add_list(const Bytes& list);
    // Addresses of the standard maps.
    uint32_t standard_map_address(const StandardMap& map) const;

    // A field of handheld row `id` (0..256), at an offset of map_row.
    void set_u8(uint32_t id, uint32_t offset, uint32_t value);
    void set_u16(uint32_t id, uint32_t offset, uint32_t value);
    void set_u32(uint32_t id, uint32_t offset, uint32_t value);
    uint32_t u8(uint32_t id, uint32_t offset) const;
    uint32_t u16(uint32_t id, uint32_t offset) const;
    uint32_t u32(uint32_t id, uint32_t offset) const;
    // Gives tile code `code` (0..1023) the attribute byte of terrain `kind` (0..31) owned by owner code `owner` (0..7,
    // in bits 5..7); throws std::invalid_argument outside those ranges.
    void set_tile_attribute(uint32_t code, uint32_t kind, uint32_t owner);
    // The tile-code attribute table (1,024 bytes), the 8-byte and the 136-byte tables.
    Bytes& tile_attributes() { return attributes_; }
    Bytes& small_table() { return small_table_; }
    Bytes& co_table() { return co_table_; }

    // The payload and the file (magic, payload).
    Bytes payload() const;
    Bytes file() const;
    // Writes build/native/map_catalog.bin and pins its digest, and pins the layout of the campaign events the
    // rows refer to; false on failure.
    bool write(const PreparedFolder& folder) const;

private:
    Bytes area_;
    Bytes lists_;
    std::vector<Bytes> rows_;
    Bytes small_table_;
    Bytes co_table_;
    Bytes attributes_;
    CampaignEvents events_;
    std::vector<uint32_t> standard_addresses_;
};

// The standard catalog with a plain 30 x 20 map (no object cells, which the standard maps hold more of than a
// campaign mission may have) as the normal and the hard stream of each of `ids`.
MapCatalog plain_mission_catalog(const CampaignEvents& events, const std::vector<uint32_t>& ids);

// Writes the standard catalog and the standard campaign events into the folder and pins their digests and the
// campaign layout.
bool write_map_catalog(const PreparedFolder& folder);

// Writes the standard map catalog, campaign events and startup scripts into the folder and pins their digests
// and the campaign layout; false on failure.
bool write_catalog_data(const PreparedFolder& folder);
// The settings-table lines ("NAME VALUE") of what write_catalog_data pinned, for KEST_PINNED_VALUES.
std::vector<std::string> catalog_data_pins(const PreparedFolder& folder);

// kest_fixture "fuzz-seed-maps DIR": writes valid and damaged map streams and predeployed lists as fuzz seeds.
int run_fuzz_seed_maps_command(int argc, char** argv);

} // namespace kit

#include "game/shell/data/native_map_catalog.h"

#include "game/campaign/campaign_events.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/memory.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/runtime/lz77.h"
#include "game/shell/runtime/native_data.h"
#include "game/shell/runtime/pinned_values.h"

#include <cstdio>
#include <cstring>
#include <vector>

MapCatalogTablesState map_tables;

namespace {

// Players of a battle.
constexpr uint32_t kCatalogPlayerCount = 4;

// The six parts of the payload, kept for the whole run (the compressed maps first).
struct MapCatalogStorage {
    uint8_t area[kMapAreaSize];
    uint8_t lists[kMapListAreaSize];
    uint8_t rows[kMapCatalogRowCount][kMapCatalogRowSize];
    uint8_t small_table[kMapSmallTableSize];
    uint8_t co_table[kMapCoTableSize];
    uint8_t tile_attributes[kMapTileAttributeCount];
};

// The catalog's payload, kept for the whole run: port_native_maps_reset leaves it (the maps' blob stays registered).
struct MapCatalogKeptState {
    MapCatalogStorage maps;
};
MapCatalogKeptState map_catalog_kept;

// Whether the catalog is loaded and built, cleared by port_native_maps_reset.
struct MapCatalogState {
    // Set once the catalog is loaded, and once the Versus catalog is built.
    bool maps_loaded = false;
    bool versus_built = false;
    // Whether a refusal has been printed on standard error since the last reset: every query loads the catalog on
    // first use, so a refused catalog is refused again, with the same reason, on each of them.
    bool refusal_printed = false;
    // Whether refusals go to standard error too (the data check asks for it).
    bool print_refusals = false;
};
MapCatalogState map_catalog;

// Writes why the catalog (or the Versus catalog built from it) is refused to the diagnostic log and, while the data
// check asks for it, the first such reason since the last reset to standard error.
// Kept: in play a refused catalog prints nothing beyond the opener's message (the reason is in the log); the data
// check prints the reason as well, since saying what is wrong with the folder is all that check is run for.
#define KEST_CATALOG_REFUSE(...)                                                                                       \
    do {                                                                                                               \
        port_report_line(map_catalog.print_refusals && !map_catalog.refusal_printed, __VA_ARGS__);                     \
        map_catalog.refusal_printed = map_catalog.refusal_printed || map_catalog.print_refusals;                       \
    } while (false)

// Handheld row offsets of the fields this module reads itself.
constexpr uint32_t kRowEventRecord = 0;
constexpr uint32_t kRowTermsScript = 4;
constexpr uint32_t kRowHintScript = 8;
constexpr uint32_t kRowSmallTable = 12;
constexpr uint32_t kRowNameText = 20;
constexpr uint32_t kRowCoTable = 32;
constexpr uint32_t kRowPlayerCount = 36;
constexpr uint32_t kRowCategory = 38;
constexpr uint32_t kRowCannonCountdown = 40;
constexpr uint32_t kRowCannonPeriod = 42;
constexpr uint32_t kRowMapData = 68;
constexpr uint32_t kRowHardMapData = 72;
constexpr uint32_t kRowPredeployed = 76;
constexpr uint32_t kRowHardPredeployed = 80;
constexpr uint32_t kRowCos = 84;
constexpr uint32_t kRowPointerSlots = 96;
constexpr uint32_t kRowPointerSlotCount = 10;

bool id_supported(uint32_t id)
{
    return (id >= 1 && id <= 220) || (id >= kMapFirstCampaignId && id <= kMapLastCatalogId);
}

// The native copy of a handheld address inside [base, base + size): the same offset in `copy`, or null.
const uint8_t* bind_area(uint32_t address, uint32_t base, uint32_t size, const uint8_t* copy)
{
    if (address < base || address - base >= size)
        return nullptr;
    return copy + (address - base);
}

// Converts handheld row `id` into Ov000_gMapHeaders[id]; false (with the reason logged) when it fails. Without
// `bind_campaign` the three campaign references stay null.
bool convert_row(uint32_t id, bool bind_campaign)
{
    const uint8_t* raw = map_catalog_kept.maps.rows[id];
    MapCatalogRow& row = map_tables.Ov000_gMapHeaders[id];
    row = MapCatalogRow {};

    row.linked_map_id = byte_cursor::load_u16le(raw + 16);
    std::memcpy(row.unk_12, raw + 18, sizeof(row.unk_12));
    row.name_text_id = byte_cursor::load_u32le(raw + kRowNameText);
    row.unk_18 = raw[24];
    row.alt_border = raw[25];
    row.land = raw[26];
    row.weather = raw[27];
    row.fog = raw[28];
    std::memcpy(row.unk_1d, raw + 29, sizeof(row.unk_1d));
    row.unk_1f = raw[31];
    row.player_count = byte_cursor::load_u16le(raw + kRowPlayerCount);
    row.category = byte_cursor::load_u16le(raw + kRowCategory);
    row.cannon_countdown = byte_cursor::load_u16le(raw + kRowCannonCountdown);
    row.cannon_period = byte_cursor::load_u16le(raw + kRowCannonPeriod);
    row.target_days[0] = byte_cursor::load_u16le(raw + 44);
    row.target_days[1] = byte_cursor::load_u16le(raw + 46);
    row.day_limit[0] = byte_cursor::load_u16le(raw + 48);
    row.day_limit[1] = byte_cursor::load_u16le(raw + 50);
    row.property_goal[0] = byte_cursor::load_u16le(raw + 52);
    row.property_goal[1] = byte_cursor::load_u16le(raw + 54);
    std::memcpy(row.unk_38, raw + 56, sizeof(row.unk_38));
    row.unk_40 = raw[64];
    row.cpu_profile_set = raw[65];
    row.map_type = raw[66];
    row.unk_43 = raw[67];
    std::memcpy(row.cos, raw + kRowCos, sizeof(row.cos));
    row.unk_5e = byte_cursor::load_u16le(raw + 94);
    row.unk_88 = raw[136];
    std::memcpy(row.army, raw + 137, sizeof(row.army));
    row.unk_8d = raw[141];
    std::memcpy(row.team, raw + 142, sizeof(row.team));
    std::memcpy(row.unk_92, raw + 146, sizeof(row.unk_92));
    std::memcpy(row.headquarters, raw + 148, sizeof(row.headquarters));
    row.army_style = raw[156];
    std::memcpy(row.unk_9d, raw + 157, sizeof(row.unk_9d));
    row.unk_9f = raw[159];

    for (uint32_t slot = 0; slot < kRowPointerSlotCount; ++slot) {
        if (byte_cursor::load_u32le(raw + kRowPointerSlots + 4 * slot) != 0) {
            KEST_CATALOG_REFUSE("Map catalog: map %u: reserved pointer word %u is not 0", id, slot);
            return false;
        }
    }

    // Every non-zero handheld pointer must bind; 0 stays null.
    struct Binding {
        uint32_t offset;
        const char* field;
    };
    const Binding bindings[] = {
        { kRowEventRecord, "event record" },
        { kRowTermsScript, "campaign command" },
        { kRowHintScript, "campaign command" },
        { kRowSmallTable, "small table" },
        { kRowCoTable, "CO table" },
        { kRowMapData, "map stream" },
        { kRowHardMapData, "hard map stream" },
        { kRowPredeployed, "predeployed units" },
        { kRowHardPredeployed, "hard predeployed units" },
    };
    for (const Binding& binding : bindings) {
        uint32_t address = byte_cursor::load_u32le(raw + binding.offset);
        bool campaign = binding.offset == kRowEventRecord || binding.offset == kRowTermsScript
            || binding.offset == kRowHintScript;
        if (address == 0 || (campaign && !bind_campaign))
            continue;
        const void* bound = nullptr;
        switch (binding.offset) {
        case kRowEventRecord:
            bound = row.event_record = static_cast<const MapEventRecord*>(port_native_campaign_reference(address, 1));
            break;
        case kRowTermsScript:
            bound = row.terms_script = static_cast<const EventCommand*>(port_native_campaign_reference(address, 0));
            break;
        case kRowHintScript:
            bound = row.hint_script = static_cast<const EventCommand*>(port_native_campaign_reference(address, 0));
            break;
        case kRowSmallTable:
            bound = row.small_table
                = bind_area(address, kMapSmallTableAddress, kMapSmallTableSize, map_catalog_kept.maps.small_table);
            break;
        case kRowCoTable:
            bound = row.co_table
                = bind_area(address, kMapCoTableAddress, kMapCoTableSize, map_catalog_kept.maps.co_table);
            break;
        case kRowMapData:
            bound = row.map_data = bind_area(address, kMapAreaAddress, kMapAreaSize, map_catalog_kept.maps.area);
            break;
        case kRowHardMapData:
            bound = row.hard_map_data = bind_area(address, kMapAreaAddress, kMapAreaSize, map_catalog_kept.maps.area);
            break;
        case kRowPredeployed:
            bound = row.predeployed
                = bind_area(address, kMapListAreaAddress, kMapListAreaSize, map_catalog_kept.maps.lists);
            break;
        default:
            bound = row.hard_predeployed
                = bind_area(address, kMapListAreaAddress, kMapListAreaSize, map_catalog_kept.maps.lists);
            break;
        }
        if (bound == nullptr) {
            KEST_CATALOG_REFUSE("Map catalog: map %u: %s address 0x%08x cannot be bound", id, binding.field, address);
            return false;
        }
    }
    if (row.map_data == nullptr) {
        KEST_CATALOG_REFUSE("Map catalog: map %u has no map stream", id);
        return false;
    }
    // Predeployed units are placed on the battle's grid: their lists are checked against its limits here and
    // against the map's own size when they are placed.
    // Fixed: a list without its end record, or with a unit off the grid, of no unit type or carried by a unit not
    // yet created, was read past its area or placed outside the grid; such a catalog is refused at load.
    const uint8_t* lists[2] = { row.predeployed, row.hard_predeployed };
    for (const uint8_t* list : lists) {
        const char* problem = nullptr;
        if (list != nullptr
            && !port_native_predeployed_check(list,
                static_cast<uint64_t>(map_catalog_kept.maps.lists + kMapListAreaSize - list), kCatalogMapMaxSide,
                kCatalogMapMaxSide, &problem)) {
            KEST_CATALOG_REFUSE("Map catalog: map %u: predeployed units: %s", id, problem);
            return false;
        }
    }
    return true;
}

// The bytes from `at` to the end of an area of `size` bytes, or 0 when the pointer is not inside it (compared as
// integers: the pointer may belong to any object).
uint64_t bytes_left(const uint8_t* at, const uint8_t* area, uint64_t size)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(at);
    uintptr_t first = reinterpret_cast<uintptr_t>(area);
    if (at == nullptr || value < first || value - first >= size)
        return 0;
    return size - (value - first);
}

// The bytes from a stream to the end of the compressed map area, or 0 when the pointer is not in it.
uint64_t area_left(const uint8_t* stream)
{
    return bytes_left(stream, map_catalog_kept.maps.area, kMapAreaSize);
}

// Decodes and checks a stream of the compressed map area.
bool decode_stream(const uint8_t* stream, uint8_t buffer[kMapDecodeBufferSize], uint32_t* width, uint32_t* height)
{
    uint64_t available = area_left(stream);
    return available > 0 && port_native_map_decode(stream, available, buffer, width, height) == 1;
}

// The handheld row's normal stream for the raw-row queries, or null.
const uint8_t* raw_map_stream(uint32_t id)
{
    return bind_area(byte_cursor::load_u32le(map_catalog_kept.maps.rows[id] + kRowMapData), kMapAreaAddress,
        kMapAreaSize, map_catalog_kept.maps.area);
}

} // namespace

int port_native_maps_load()
{
    if (map_catalog.maps_loaded)
        return 1;
    std::vector<uint8_t> staging(kMapCatalogPayloadSize);
    FixedPayloadReport report { 0, 0, 0 };
    FixedPayloadStatus status = port_native_fixed_read(
        kMapCatalogFile, kMapCatalogMagic, staging.data(), staging.size(), kMapCatalogFile, &report);
    if (status != FixedPayloadStatus::Ok) {
        if (status != FixedPayloadStatus::Missing)
            KEST_CATALOG_REFUSE("Map catalog: map_catalog.bin refused: %s", report.why);
        return 0;
    }
    ByteCursor cursor(staging.data(), staging.size());
    bool copied = cursor.copy(map_catalog_kept.maps.area, sizeof(map_catalog_kept.maps.area))
        && cursor.copy(map_catalog_kept.maps.lists, sizeof(map_catalog_kept.maps.lists))
        && cursor.copy(map_catalog_kept.maps.rows, sizeof(map_catalog_kept.maps.rows))
        && cursor.copy(map_catalog_kept.maps.small_table, sizeof(map_catalog_kept.maps.small_table))
        && cursor.copy(map_catalog_kept.maps.co_table, sizeof(map_catalog_kept.maps.co_table))
        && cursor.copy(map_catalog_kept.maps.tile_attributes, sizeof(map_catalog_kept.maps.tile_attributes))
        && cursor.at_end();
    if (!copied)
        return 0;
    // The campaign records are found through the campaign event layout, a value of the settings table. While it
    // is not pinned they cannot be bound: they stay null (campaign and Survival battles are then refused by the
    // campaign event loader) and the rest of the catalog serves.
    bool bind_campaign = port_pin_text(kCampaignEventsLayoutKey).has_value();
    if (!bind_campaign)
        port_diagnostic("Map catalog: campaign event layout not pinned; campaign records of the maps left unbound");
    for (uint32_t id = 1; id <= kMapLastCatalogId; ++id)
        if (id_supported(id) && !convert_row(id, bind_campaign))
            return 0;
    map_catalog.maps_loaded = true;
    return 1;
}

void port_native_maps_print_refusals(int on)
{
    map_catalog.print_refusals = on != 0;
}

void port_native_maps_reset()
{
    map_catalog = MapCatalogState {};
}
KEST_MODULE_RESET(Data, port_native_maps_reset)

uint64_t port_native_register_map_tiles()
{
    return port_memory_blob(map_catalog_kept.maps.area, kMapAreaSize);
}

int port_battle_map_supported(uint32_t id)
{
    return id_supported(id) && port_native_maps_load() ? 1 : 0;
}

uint32_t port_battle_map_players(uint32_t id)
{
    if (!port_battle_map_supported(id))
        return 0;
    return map_tables.Ov000_gMapHeaders[id].player_count & 0xFFu;
}

int port_battle_map_size(uint32_t id, uint32_t width, uint32_t height)
{
    if (!port_battle_map_supported(id))
        return 0;
    uint8_t buffer[kMapDecodeBufferSize];
    uint32_t w, h;
    if (!decode_stream(map_tables.Ov000_gMapHeaders[id].map_data, buffer, &w, &h))
        return 0;
    return w == width && h == height ? 1 : 0;
}

int port_battle_hard_map_size(uint32_t id, uint32_t width, uint32_t height)
{
    if (id < kMapFirstCampaignId || !port_battle_map_supported(id))
        return 0;
    const MapCatalogRow& row = map_tables.Ov000_gMapHeaders[id];
    const uint8_t* stream = row.hard_map_data != nullptr ? row.hard_map_data : row.map_data;
    uint8_t buffer[kMapDecodeBufferSize];
    uint32_t w, h;
    if (!decode_stream(stream, buffer, &w, &h))
        return 0;
    return w == width && h == height ? 1 : 0;
}

int port_campaign_recap_tiles(uint32_t id, int hard, uint16_t* tiles, uint32_t* width, uint32_t* height)
{
    if (tiles == nullptr || width == nullptr || height == nullptr)
        return 0;
    if (id < kMapFirstCampaignId || !port_battle_map_supported(id))
        return 0;
    const MapCatalogRow& row = map_tables.Ov000_gMapHeaders[id];
    if (row.category != kMapCategoryCampaign)
        return 0;
    const uint8_t* stream = hard != 0 && row.hard_map_data != nullptr ? row.hard_map_data : row.map_data;
    uint8_t buffer[kMapDecodeBufferSize];
    uint32_t w, h;
    if (!decode_stream(stream, buffer, &w, &h))
        return 0;
    *width = w;
    *height = h;
    for (uint32_t cell = 0; cell < w * h; ++cell) {
        uint16_t code = port_native_map_tile(buffer, cell);
        if (code > kMapMaxTileCode)
            return 0;
        tiles[cell] = code;
    }
    return 1;
}

int port_versus_catalog_load()
{
    if (map_catalog.versus_built)
        return 1;
    if (!port_native_maps_load())
        return 0;
    uint32_t count = 0;
    for (uint32_t group = 2; group <= 7; ++group) {
        for (uint32_t id = 1; id <= kVersusCatalogSize; ++id) {
            const MapCatalogRow& row = map_tables.Ov000_gMapHeaders[id];
            uint32_t category = row.category == kMapCategoryVersusLast ? 7u : row.category;
            if (category != group)
                continue;
            if (count == kVersusCatalogSize) {
                KEST_CATALOG_REFUSE("Map catalog: more than %u Versus maps", kVersusCatalogSize);
                return 0;
            }
            uint8_t buffer[kMapDecodeBufferSize];
            uint32_t w, h;
            if (!decode_stream(row.map_data, buffer, &w, &h)) {
                KEST_CATALOG_REFUSE("Map catalog: Versus map %u does not decode to a valid map", id);
                return 0;
            }
            VersusCatalogEntry& entry = map_tables.port_versus_catalog[count];
            entry.cells = map_tables.preview_tiles + count * kCatalogMapMaxCells;
            for (uint32_t cell = 0; cell < w * h; ++cell) {
                uint16_t code = port_native_map_tile(buffer, cell);
                if (code > kMapMaxTileCode) {
                    KEST_CATALOG_REFUSE("Map catalog: Versus map %u: tile code %u above %u", id, code, kMapMaxTileCode);
                    return 0;
                }
                entry.cells[cell] = map_catalog_kept.maps.tile_attributes[code];
            }
            entry.map_id = id;
            entry.name_text_id = row.name_text_id;
            entry.width = w;
            entry.height = h;
            entry.group = group;
            entry.player_count = row.player_count & 0xFFu;
            ++count;
        }
    }
    if (count != kVersusCatalogSize) {
        KEST_CATALOG_REFUSE("Map catalog: %u Versus maps, expected %u", count, kVersusCatalogSize);
        return 0;
    }
    map_catalog.versus_built = true;
    return 1;
}

int port_survival_preview(uint32_t id, VersusCatalogEntry* record, uint8_t* buffer, uint64_t buffer_length)
{
    if (record == nullptr || buffer == nullptr || id > kMapLastCatalogId || !port_native_maps_load())
        return 0;
    const uint8_t* raw = map_catalog_kept.maps.rows[id];
    if (byte_cursor::load_u16le(raw + kRowCategory) != kMapCategorySurvival)
        return 0;
    uint8_t decoded[kMapDecodeBufferSize];
    uint32_t w, h;
    if (!decode_stream(raw_map_stream(id), decoded, &w, &h))
        return 0;
    if (buffer_length < static_cast<uint64_t>(w) * h)
        return 0;
    for (uint32_t cell = 0; cell < w * h; ++cell) {
        uint16_t code = port_native_map_tile(decoded, cell);
        if (code > kMapMaxTileCode)
            return 0;
        buffer[cell] = map_catalog_kept.maps.tile_attributes[code];
    }
    *record = VersusCatalogEntry { id, byte_cursor::load_u32le(raw + kRowNameText), w, h, kMapCategorySurvival,
        static_cast<uint32_t>(raw[kRowPlayerCount]), buffer };
    return 1;
}

uint32_t port_survival_enemy_co(uint32_t id, uint32_t player, uint32_t which)
{
    if (id > kMapLastCatalogId || player > kCatalogPlayerCount || which > 1 || !port_native_maps_load())
        return 0;
    const uint8_t* raw = map_catalog_kept.maps.rows[id];
    if (byte_cursor::load_u16le(raw + kRowCategory) != kMapCategorySurvival)
        return 0;
    return raw[kRowCos + 2 * player + which];
}

const uint8_t* port_native_map_tile_attributes()
{
    return map_catalog_kept.maps.tile_attributes;
}

int port_native_map_decode(
    const uint8_t* stream, uint64_t available, uint8_t buffer[kMapDecodeBufferSize], uint32_t* width, uint32_t* height)
{
    uint64_t written = 0, consumed = 0;
    if (port_lz77(stream, available, buffer, kMapDecodeBufferSize, &written, &consumed) != 0 || written < 2)
        return 0;
    uint32_t w = buffer[0], h = buffer[1];
    // Fixed: every query holds a map to the battle grid's 40 columns and 40 rows, not only the recap tiles: a wider
    // map that the size queries accepted would be laid out past the grid's rows when its battle is prepared.
    if (w == 0 || h == 0 || w > kCatalogMapMaxSide || h > kCatalogMapMaxSide || w * h > kCatalogMapMaxCells)
        return 0;
    if (written != 2 + 2 * static_cast<uint64_t>(w) * h)
        return 0;
    *width = w;
    *height = h;
    return 1;
}

uint16_t port_native_map_tile(const uint8_t* decoded, uint32_t index)
{
    return byte_cursor::load_u16le(decoded + 2 + 2 * static_cast<uint64_t>(index));
}

uint64_t port_native_map_declared_size(const uint8_t* stream)
{
    if (area_left(stream) < kLz77HeaderSize)
        return 0;
    return static_cast<uint64_t>(stream[1]) | static_cast<uint64_t>(stream[2]) << 8
        | static_cast<uint64_t>(stream[3]) << 16;
}

int PortNative_ValidateMapData(const uint8_t* data, uint64_t decoded_length)
{
    // Fixed: the width is held to 1..40 as the height is: a battle map's header gives its width as 1..40, which a
    // wider map would break. The decoded length is held to the map's size, so that no cell is read from beyond the
    // decoded bytes.
    if (data == nullptr || decoded_length < 2) {
        port_diagnostic("Map data: %llu decoded bytes, too few for the width and height",
            static_cast<unsigned long long>(data == nullptr ? 0 : decoded_length));
        return port_task_fault("invalid native map dimensions");
    }
    uint32_t w = data[0], h = data[1];
    if (w == 0 || h == 0 || w > kCatalogMapMaxSide || h > kCatalogMapMaxSide || w * h > kCatalogMapMaxCells
        || decoded_length != 2 + 2 * static_cast<uint64_t>(w) * h) {
        port_diagnostic("Map data: width %u, height %u (each 1..%u, at most %u cells) with %llu decoded bytes "
                        "(2 + 2 per cell wanted)",
            w, h, static_cast<unsigned>(kCatalogMapMaxSide), static_cast<unsigned>(kCatalogMapMaxCells),
            static_cast<unsigned long long>(decoded_length));
        return port_task_fault("invalid native map dimensions");
    }
    for (uint32_t cell = 0; cell < w * h; ++cell) {
        uint32_t code = port_native_map_tile(data, cell);
        if (code > kMapMaxTileCode) {
            port_diagnostic("Map data: cell %u (x %u, y %u): tile code %u above %u", cell, cell % w, cell / w, code,
                static_cast<unsigned>(kMapMaxTileCode));
            return port_task_fault("invalid native map tile code");
        }
    }
    return 1;
}

int port_native_predeployed_check(
    const uint8_t* list, uint64_t available, uint32_t width, uint32_t height, const char** problem)
{
    const char* local = nullptr;
    const char*& why = problem != nullptr ? *problem : local;
    why = nullptr;
    ByteCursor cursor(list, available);
    uint32_t run = 0; // units created so far in the current player's run
    for (;;) {
        const uint8_t* record;
        if (cursor.remaining() >= 1 && list[cursor.offset()] == kPredeployedEnd)
            return 1;
        if (!cursor.take(kPredeployedRecordSize, &record)) {
            why = "the list has no end record";
            return 0;
        }
        if (record[0] == kPredeployedPlayer) {
            if (record[1] < 1 || record[1] > kCatalogPlayerCount) {
                why = "player not in 1..4";
                return 0;
            }
            run = 0;
            continue;
        }
        if (record[0] >= width || record[1] >= height) {
            why = "unit outside the map";
            return 0;
        }
        if (record[2] >= kUnitTypeCount) {
            why = "unit type not below 27";
            return 0;
        }
        if (record[7] > run || record[8] > run) {
            why = "cargo names no unit created before it";
            return 0;
        }
        ++run;
    }
}

int PortNative_ValidatePredeployedUnits(const uint8_t* list, uint32_t width, uint32_t height)
{
    uint64_t available = bytes_left(list, map_catalog_kept.maps.lists, kMapListAreaSize);
    const char* problem = "the list lies outside the map lists";
    if (available == 0 || !port_native_predeployed_check(list, available, width, height, &problem))
        return port_task_fault("invalid native predeployed units on a %ux%u map: %s", width, height, problem);
    return 1;
}

const char* port_map_object_graphic(uint32_t id)
{
    if (id >= kMapHeaderRowCount)
        return "";
    const uint8_t* name = map_tables.Ov000_gMapHeaders[id].small_table;
    const uint8_t* end = map_catalog_kept.maps.small_table + kMapSmallTableSize;
    if (name == nullptr || name < map_catalog_kept.maps.small_table || name >= end)
        return "";
    for (const uint8_t* at = name; at < end; ++at)
        if (*at == 0)
            return reinterpret_cast<const char*>(name);
    return "";
}

/*
 * Turns a running battle into the fixed-size handheld battle record and back, and keeps such
 * records in a progress image. Suspending checks each front, stores it, then runs the finished
 * record through the restore code in check-only mode before it is written. Restoring makes its
 * record checks first and only then prepares the maps, loads each front and puts back the scene,
 * flags, random state and skill sets. The store, load and tile HP routines work on the current
 * battle, so a caller must select the front with set_current_front first.
 */
#include "game/saves/retail_battle.h"

#include "game/campaign/event_script_state.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/map_load.h"
#include "game/rules/map_objects.h"
#include "game/rules/powers.h"
#include "game/rules/tile_code_table.h"
#include "game/rules/two_front.h"
#include "game/rules/units.h"
#include "game/rules/victory.h"
#include "game/rules/vision.h"
#include "game/rules/weather.h"
#include "game/saves/battle_save.h"
#include "game/saves/campaign_progress.h"
#include "game/saves/global_progress.h"
#include "game/saves/progress_image.h"
#include "game/saves/retail_image.h"
#include "game/saves/retail_save.h"
#include "game/saves/save_files.h"
#include "game/saves/save_records.h"
#include "game/saves/saves_hooks.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/runtime/game_records.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

namespace rb = retail_battle;

// Scene record words that the header overrides (u32 index = byte offset / 4).
constexpr uint32_t kRetailSceneMissiles = 5; // byte 20
// These word numbers index the scene array that suspending fills; word 5 lies at byte 20 of the
// record's scene block.
constexpr uint32_t kRetailSceneMissileLimit = 6; // byte 24
constexpr uint32_t kRetailSceneArmed = 7; // byte 28
constexpr uint32_t kRetailSceneChargeLimit = 14; // byte 56
constexpr uint32_t kRetailSceneCharge = 15; // byte 60
// The rows of the per-map table of a campaign battle's scene word 0.
constexpr uint32_t kRetailSceneRows = 8;
// Bytes per row: the map id as a signed 32-bit value, then scene word 0 at byte 4; the other 12
// bytes are not read here.
constexpr uint32_t kRetailSceneRowSize = 20;
// Limits.
constexpr uint32_t kRetailMaxCharge = 36000;
constexpr uint32_t kRetailMaxMissiles = 9;
constexpr uint32_t kRetailMaxTerrain = 159;
constexpr uint32_t kRetailMaxProperties = 91;
constexpr uint32_t kRetailMaxObjectKind = 13;
// The end mark stands in the code half of a 4-byte entry (x, y, u16 code), so the coordinates of
// the closing entry mean nothing.
constexpr uint16_t kRetailTileEnd = 0xFFFF;
// A tile HP byte below 0x80 is a run of cells without HP, so 127 is the longest run that one byte
// can hold.
constexpr uint32_t kRetailRunMax = 127;
constexpr uint8_t kRetailHpMark = 0x80;
// The low seven bits carry one cell's HP. The value 127 cannot be packed, which leaves 1 to 126
// and the bytes 0x81 to 0xFE.
constexpr uint8_t kRetailHpMask = 0x7F;
constexpr uint32_t kRetailSurvivalCategory = 9;
constexpr uint32_t kRetailWarCategory = 7;
// The handheld records of the kinds.
constexpr uint32_t kRetailRecordSurvival = 1;
// Campaign profiles 0 to 2 take records 2, 3 and 4, so the next kind has to start at 5.
constexpr uint32_t kRetailRecordCampaign = 2;
constexpr uint32_t kRetailRecordWarRoom = 5;
constexpr uint32_t kRetailRecordVersus = 6;
// These two offsets equal kPlayRecordsWarSuspended and kPlayRecordsVersusSuspended of
// progress_image.h and must stay equal to them.
constexpr uint32_t kRetailPlayRecordsWarSuspended = 11;
constexpr uint32_t kRetailPlayRecordsVersusSuspended = 12;

// A battlefield's map id, width and height (from its copied map header).
uint32_t rbat_map(const uint8_t* bf)
{
    // The record holds the header as a byte copy of the live MapHeader, so its struct offsets are
    // also record offsets; changing the struct's layout changes the save format.
    return byte_cursor::load_u16le(bf + rb::kHeader + offsetof(MapHeader, map_id));
}
uint32_t rbat_width(const uint8_t* bf)
{
    return byte_cursor::load_u16le(bf + rb::kHeader + offsetof(MapHeader, width));
}
uint32_t rbat_height(const uint8_t* bf)
{
    return byte_cursor::load_u16le(bf + rb::kHeader + offsetof(MapHeader, height));
}

bool rbat_design_map(uint32_t map)
{
    // Design maps are not compared with the catalog: they get an empty changed-tile list when
    // stored, and loading leaves the tile codes already in the grid alone.
    return map >= kDesignMapFirstId && map <= kDesignMapLastId;
}

// The catalog map's tile codes of the current front's map (width x height, map order); empty when it cannot load.
std::vector<uint16_t> rbat_catalog_tiles(uint32_t map, uint32_t cells)
{
    std::vector<uint16_t> tiles;
    // The codes are copied out of the shared load buffer before func_020c3e5c runs, and that call
    // is made whether or not the load succeeded.
    if (Map_LoadData(map) != 0 && map_load_state.data_0229eadc != nullptr) {
        tiles.resize(cells);
        for (uint32_t i = 0; i < cells; ++i)
            tiles[i] = port_native_map_tile(map_load_state.data_0229eadc, i);
    }
    func_020c3e5c();
    return tiles;
}

// The cells of the current front whose tile code differs from the catalog map, or -1 when it cannot load.
int32_t rbat_changed_tiles(const BattleState& state)
{
    const MapHeader& header = *state.map_header_ptr;
    // Zero here means nothing to store, whereas -1 below means that no comparison was possible;
    // the caller refuses the latter.
    if (rbat_design_map(header.map_id))
        return 0;
    const uint32_t cells = static_cast<uint32_t>(header.width) * header.height;
    const std::vector<uint16_t> tiles = rbat_catalog_tiles(header.map_id, cells);
    if (tiles.size() != cells)
        return -1;
    int32_t changed = 0;
    // The live grid is addressed through its row starts, the catalog copy as y * width + x.
    for (uint32_t y = 0; y < header.height; ++y)
        for (uint32_t x = 0; x < header.width; ++x)
            if (state.map_grid_ptr->tile_codes[state.map_grid_ptr->row_starts[y] + x] != tiles[y * header.width + x])
                ++changed;
    return changed;
}

// The scene word 0 of a campaign battle from the per-map table; `found` false when the table gives none.
uint32_t rbat_campaign_scene(uint32_t map, bool* found)
{
    const uint8_t* table = port_direct_data_02169ba4;
    *found = false;
    // Looks through rows 0 to 6 for the map; a negative id ends the search early, but the last row
    // is still consulted afterwards.
    for (uint32_t row = 0; row + 1 < kRetailSceneRows; ++row) {
        const auto id = static_cast<int32_t>(byte_cursor::load_u32le(table + row * kRetailSceneRowSize));
        if (id < 0)
            break;
        if (static_cast<uint32_t>(id) == map) {
            *found = true;
            return byte_cursor::load_u32le(table + row * kRetailSceneRowSize + 4);
        }
    }
    // The eighth row, at byte 140, is a default: its id is not compared with the map, and any id
    // that is not negative makes its value apply.
    const uint8_t* last = table + (kRetailSceneRows - 1) * kRetailSceneRowSize;
    if (static_cast<int32_t>(byte_cursor::load_u32le(last)) >= 0) {
        *found = true;
        return byte_cursor::load_u32le(last + 4);
    }
    // With `found` false the zero is no scene value, and the caller keeps the live scene word.
    return 0;
}

// The checks of a battlefield beyond the native rules: changed tiles, tile HP runs and map objects.
bool rbat_layers_valid(const uint8_t* bf, uint32_t width, uint32_t height)
{
    bool ended = false;
    // The list may hold kChangedTileLimit entries plus its end mark, hence the inclusive bound.
    for (uint32_t e = 0; e <= rb::kChangedTileLimit; ++e) {
        const uint8_t* entry = bf + rb::kChangedTiles + 4 * e;
        const uint16_t code = byte_cursor::load_u16le(entry + 2);
        // The mark is tested before the coordinates, because those of the closing entry are not
        // meaningful and could fail the range check.
        if (code == kRetailTileEnd) {
            ended = true;
            break;
        }
        if (entry[0] >= width || entry[1] >= height || code > kMapMaxTileCode)
            return false;
    }
    if (!ended)
        return false;
    ended = false;
    uint32_t cells = 0;
    for (uint32_t i = 0; i < rb::kTileHpBytes; ++i) {
        const uint8_t code = bf[rb::kTileHp + i];
        if (code == rb::kTileHpEnd) {
            ended = true;
            break;
        }
        // A run of zero cells is refused; TileHp_Pack does not write one.
        if (code == 0)
            return false;
        // A run byte covers as many cells as its value, an HP byte one cell. The bytes 5, 0x8A, 3
        // cover 5 + 1 + 3 = 9 cells.
        cells += code < kRetailHpMark ? code : 1;
    }
    // Codes may cover fewer cells than the map has, since unpacking leaves the rest at zero, but
    // not more.
    if (!ended || cells > width * height)
        return false;
    bool empty = false;
    for (uint32_t o = 0; o < kMapObjectSlots; ++o) {
        const uint8_t* object = bf + rb::kMapObjects + 8 * o;
        // Bits 0-2 are the object's width, bits 3-5 its height and bits 6-9 its kind. Shape 0xD3
        // is kind 3, 3 wide and 2 high; at x = 8 on a map 10 wide it ends at 11 and is refused.
        const uint16_t shape = byte_cursor::load_u16le(object + 2);
        const uint32_t kind = (shape >> 6) & 0xF;
        if (kind == 0) {
            empty = true;
            continue;
        }
        if (kind > kRetailMaxObjectKind || object[0] + (shape & 7u) > width || object[1] + ((shape >> 3) & 7u) > height)
            return false;
    }
    // At least one slot must be empty, so a completely filled object table is refused even when
    // each object fits.
    return empty;
}

// The front as it was: put back after a refusal.
struct RetailFrontScope {
    uint32_t front = current_front();
    // Runs on each way out of the scope, so an early return in the middle of the front loop also
    // puts the player's front back.
    ~RetailFrontScope() { set_current_front(front); }
};

// The refusals of one front in the handheld form; nullptr when it can be encoded.
const char* rbat_front_refusal(const BattleState& state)
{
    // A live army has more unit slots than the record keeps, and only the first kUnitsPerArmy are
    // copied. A unit in a later slot would be lost, so the battle is refused instead; type 0 marks
    // an empty slot.
    for (uint32_t army = 0; army < kPlayerCount; ++army)
        for (uint32_t i = rb::kUnitsPerArmy; i < kUnitSlotsPerPlayer; ++i)
            if (state.units_ptr[army * kUnitSlotsPerPlayer + i].type != 0)
                return kRetailBattleSlotLimit;
    const int32_t changed = rbat_changed_tiles(state);
    // A catalog map that could not be loaded (-1) is refused with the same message as too many
    // changes.
    if (changed < 0 || changed > static_cast<int32_t>(rb::kChangedTileLimit))
        return kRetailBattleTileLimit;
    // The worst case is one byte per cell plus the end byte. Packing goes to this larger buffer
    // first, so the length can be measured before anything goes into the record's smaller field.
    std::vector<uint8_t> packed(kMapMaxCells + 1);
    const uint32_t length = TileHp_Pack(packed.data());
    // Zero length means that some cell has an HP of 127; even a map without any HP packs to at
    // least one byte.
    if (length == 0)
        return kRetailBattleTileHpValue;
    if (length > rb::kTileHpBytes)
        return kRetailBattleTileHpLimit;
    return nullptr;
}

// Rebuilds a restored front's terrain from its tile codes; false on bad property data.
bool rbat_rebuild_terrain(BattleState& state)
{
    const MapHeader& header = *state.map_header_ptr;
    const uint32_t cells = static_cast<uint32_t>(header.width) * header.height;
    uint32_t properties = 0;
    for (uint32_t i = 0; i < cells; ++i) {
        // The remainder keeps the lookup inside the table even for a tile code beyond its end.
        const uint8_t attribute = state.tile_codes_ptr[state.map_grid_ptr->tile_codes[i] % kTileCodeCount];
        state.map_grid_ptr->terrain[i] = attribute;
        const uint32_t kind = attribute_kind(attribute);
        // The attribute has already been stored at this point, so a refusal leaves the terrain
        // partly rebuilt and the caller must give up the restore.
        if (attribute > kRetailMaxTerrain)
            return false;
        // A seam counts towards the property limit although it need not be marked in the urban
        // table.
        if (Ov000_gUrbanTerrain[kind] != 0 || kind == kKindSeam)
            ++properties;
    }
    return properties <= kRetailMaxProperties;
}

// The retail progress image that holds the records (the retail save, a fresh one when it is missing), or the
// native import file's.
RetailImagePtr rbat_open_source(uint32_t kind)
{
    const SaveMode mode = port_save_mode();
    // In native mode each kind comes from the native import file. Survival also uses that file in
    // the other modes except retail; everything else comes from the retail save.
    const bool native_file = mode == SaveMode::Native || (kind == kBattleSaveSurvival && mode != SaveMode::Retail);
    if (!native_file)
        return open_retail_image();
    RetailImagePtr image(new (std::nothrow) uint8_t[kRetailProgressImageSize]);
    // Unlike open_global_progress, a missing import file gives no image here, so there is no
    // battle to read.
    if (image == nullptr || read_native_seed(image.get()) == 0)
        return nullptr;
    return image;
}

} // namespace

// Packs the current front's tile HP in cell order and returns the length with the end byte, or 0
// when a value cannot be coded. For example, 130 cells without HP followed by one with HP 20 give
// 127, 3, 0x94 and the end byte.
uint32_t TileHp_Pack(uint8_t* buffer)
{
    const BattleState& state = *port_current_battle();
    const uint32_t cells = static_cast<uint32_t>(state.map_header_ptr->width) * state.map_header_ptr->height;
    uint32_t length = 0;
    uint32_t run = 0;
    for (uint32_t i = 0; i < cells; ++i) {
        // The top bit of the live value is dropped and does not come back when the record is
        // loaded.
        const uint32_t hp = state.tile_hp[i] & kRetailHpMask;
        if (hp == 0) {
            // A full run is written at once and the count starts again, since a larger count would
            // turn into an HP byte.
            if (++run == kRetailRunMax) {
                buffer[length++] = static_cast<uint8_t>(run);
                run = 0;
            }
            continue;
        }
        // HP 127 would become the byte 0xFF, so the whole map is refused; what is already in the
        // buffer must then be ignored.
        if (hp == kRetailHpMask)
            return 0;
        if (run != 0)
            buffer[length++] = static_cast<uint8_t>(run);
        run = 0;
        buffer[length++] = static_cast<uint8_t>(kRetailHpMark + hp);
    }
    // Trailing empty cells are written too, so the codes cover the map exactly; the test avoids a
    // zero byte, which the layer check refuses.
    if (run != 0)
        buffer[length++] = static_cast<uint8_t>(run);
    buffer[length++] = rb::kTileHpEnd;
    return length;
}

// Reverses TileHp_Pack for the current front, whose header must already be loaded because it gives
// the cell count. Reading stops at the end byte, at the end of the field or at the last cell,
// whichever comes first.
void TileHp_Unpack(const uint8_t* codes)
{
    BattleState& state = *port_current_battle();
    const uint32_t cells = static_cast<uint32_t>(state.map_header_ptr->width) * state.map_header_ptr->height;
    std::memset(state.tile_hp, 0, sizeof(state.tile_hp));
    uint32_t cell = 0;
    for (uint32_t i = 0; i < rb::kTileHpBytes && cell < cells; ++i) {
        const uint8_t code = codes[i];
        if (code == rb::kTileHpEnd)
            break;
        if (code < kRetailHpMark) {
            // Skipped cells keep the zero set above. A run may carry the index past the map, and
            // the loop condition then stops before another write.
            cell += code;
            continue;
        }
        state.tile_hp[cell++] = static_cast<uint8_t>(code - kRetailHpMark);
    }
}

// Writes the current front into one battlefield of the record and returns its number of cells. It
// does not report what fails to fit, so rbat_front_refusal must have accepted the front first.
uint32_t BattleSave_StoreMap(uint8_t* bf)
{
    const BattleState& state = *port_current_battle();
    const MapHeader& header = *state.map_header_ptr;
    byte_cursor::store_u16le(bf + rb::kCurrentPlayer, state.current_player);
    byte_cursor::store_u16le(bf + rb::kDay, state.day);
    byte_cursor::store_u16le(bf + rb::kCursorX, static_cast<uint16_t>(state.cursor_x));
    byte_cursor::store_u16le(bf + rb::kCursorY, static_cast<uint16_t>(state.cursor_y));
    std::memcpy(bf + rb::kRules, &state.rules, kRuleBlockSize);
    std::memcpy(bf + rb::kHeader, &header, kMapHeaderSaveSize);
    if (const WeatherState* weather = port_current_weather())
        std::memcpy(bf + rb::kWeather, weather, sizeof(WeatherState));
    uint32_t entries = 0;
    if (!rbat_design_map(header.map_id)) {
        const uint32_t cells = static_cast<uint32_t>(header.width) * header.height;
        const std::vector<uint16_t> tiles = rbat_catalog_tiles(header.map_id, cells);
        // Entries are written column by column, but each carries its own coordinates, so loading
        // does not depend on the order. If the catalog map did not load, the sizes differ and the
        // list stays empty.
        for (uint32_t x = 0; x < header.width && tiles.size() == cells; ++x)
            for (uint32_t y = 0; y < header.height; ++y) {
                const uint16_t code = state.map_grid_ptr->tile_codes[state.map_grid_ptr->row_starts[y] + x];
                // Changes beyond the limit are dropped to keep the slot for the end mark free.
                if (code == tiles[y * header.width + x] || entries >= rb::kChangedTileLimit)
                    continue;
                uint8_t* entry = bf + rb::kChangedTiles + 4 * entries++;
                entry[0] = static_cast<uint8_t>(x);
                entry[1] = static_cast<uint8_t>(y);
                byte_cursor::store_u16le(entry + 2, code);
            }
    }
    // With a full list this is entry kChangedTileLimit, which is why the readers loop up to and
    // including that index.
    byte_cursor::store_u16le(bf + rb::kChangedTiles + 4 * entries + 2, kRetailTileEnd);
    // Player record 0 belongs to no army and is left out; the record starts with player 1.
    std::memcpy(bf + rb::kPlayers, &state.players_ptr[1], kPlayerCount * kPlayerRecordSize);
    // The live array has kUnitSlotsPerPlayer units per army and the record only kUnitsPerArmy, so
    // each army is copied separately with its own stride on each side.
    for (uint32_t army = 0; army < kPlayerCount; ++army)
        std::memcpy(bf + rb::kUnits + army * rb::kUnitsPerArmy * kUnitRecordSize,
            &state.units_ptr[army * kUnitSlotsPerPlayer], rb::kUnitsPerArmy * kUnitRecordSize);
    std::memcpy(bf + rb::kMapObjects, state.map_objects, sizeof(state.map_objects));
    std::vector<uint8_t> packed(kMapMaxCells + 1);
    const uint32_t length = TileHp_Pack(packed.data());
    std::memcpy(bf + rb::kTileHp, packed.data(), std::min(length, rb::kTileHpBytes));
    return static_cast<uint32_t>(header.width) * header.height;
}

namespace {

// A plain byte copy.
void Mem_CopyUnits(void* destination, const void* source, size_t size)
{
    std::memcpy(destination, source, size);
}

} // namespace

void MapObject_Restore(const uint8_t* entry, uint32_t index)
{
    BattleState& state = *port_current_battle();
    // An index outside the table is ignored.
    if (index < kMapObjectSlots)
        Mem_CopyUnits(&state.map_objects[index], entry, sizeof(MapObject));
}

// Loads one battlefield into the current front. The header goes in before the row starts, tiles
// and tile HP, which depend on its size. Terrain is not rebuilt here; restore_retail_battle does
// that straight afterwards.
void BattleSave_LoadMap(const uint8_t* bf)
{
    BattleState& state = *port_current_battle();
    const uint16_t current = byte_cursor::load_u16le(bf + rb::kCurrentPlayer);
    state.current_player = current;
    state.day = byte_cursor::load_u16le(bf + rb::kDay);
    state.cursor_x = static_cast<int16_t>(byte_cursor::load_u16le(bf + rb::kCursorX));
    state.cursor_y = static_cast<int16_t>(byte_cursor::load_u16le(bf + rb::kCursorY));
    // Players count from 1. Player 3 gives owner code 96 and a first slot of 2 *
    // kUnitSlotsPerPlayer.
    state.current_owner_code = static_cast<uint16_t>(current * 32);
    state.current_first_slot = static_cast<uint16_t>((current - 1) * kUnitSlotsPerPlayer);
    state.viewing_player = current;
    std::memcpy(state.map_header_ptr, bf + rb::kHeader, kMapHeaderSaveSize);
    std::memcpy(&state.rules, bf + rb::kRules, kRuleBlockSize);
    // The battle's own animation and music settings replace those in the play records.
    save_records_state.gPlayRecords[kPlayRecordsCutscenes] = state.rules.battle_animations;
    save_records_state.gPlayRecords[kPlayRecordsBattleMusic] = state.rules.battle_music;
    if (WeatherState* weather = port_current_weather())
        std::memcpy(weather, bf + rb::kWeather, sizeof(WeatherState));
    TileCodeTable_Load();
    MapHeader& header = *state.map_header_ptr;
    // Must follow the header copy and precede the changed tiles, which are placed through these
    // row starts.
    Map_BuildRowStarts();
    if (!rbat_design_map(header.map_id)) {
        // For catalog maps the player count and name are taken from the catalog instead of the
        // record.
        header.player_count = static_cast<uint8_t>(Map_GetPlayerCount(header.map_id));
        String_Copy(header.name, Map_GetName(header.map_id), sizeof(header.name));
        const uint32_t cells = static_cast<uint32_t>(header.width) * header.height;
        const std::vector<uint16_t> tiles = rbat_catalog_tiles(header.map_id, cells);
        // The catalog tiles are laid down first and the saved changes over them. If the catalog
        // map cannot be loaded, the grid holds zeros apart from those changes.
        std::memset(state.map_grid_ptr->tile_codes, 0, sizeof(state.map_grid_ptr->tile_codes));
        for (uint32_t i = 0; i < tiles.size(); ++i)
            state.map_grid_ptr->tile_codes[i] = tiles[i];
        for (uint32_t e = 0; e <= rb::kChangedTileLimit; ++e) {
            const uint8_t* entry = bf + rb::kChangedTiles + 4 * e;
            const uint16_t code = byte_cursor::load_u16le(entry + 2);
            if (code == kRetailTileEnd)
                break;
            // A change outside the map is skipped, so it cannot write beyond the grid's rows.
            if (entry[0] < header.width && entry[1] < header.height)
                state.map_grid_ptr->tile_codes[state.map_grid_ptr->row_starts[entry[1]] + entry[0]] = code;
        }
    }
    std::memcpy(&state.players_ptr[1], bf + rb::kPlayers, kPlayerCount * kPlayerRecordSize);
    state.players_ptr[0].army = 0;
    // The whole unit array is cleared, because the copies below fill only the first kUnitsPerArmy
    // slots of each army and older units would otherwise remain in the rest.
    std::memset(state.units_ptr, 0, sizeof(state.units));
    for (uint32_t army = 0; army < kPlayerCount; ++army)
        std::memcpy(&state.units_ptr[army * kUnitSlotsPerPlayer],
            bf + rb::kUnits + army * rb::kUnitsPerArmy * kUnitRecordSize, rb::kUnitsPerArmy * kUnitRecordSize);
    std::memset(state.map_objects, 0, sizeof(state.map_objects));
    for (uint32_t o = 0; o < kMapObjectSlots; ++o)
        MapObject_Restore(bf + rb::kMapObjects + 8 * o, o);
    TileHp_Unpack(bf + rb::kTileHp);
}

// Rearranges the battlefield as a native save record so that battle_save_rules_valid can judge
// both formats, then checks the layers that the native rules do not cover. The live battle is not
// written to.
int validate_retail_map(const uint8_t* bf, int is_current_front, int hard)
{
    std::unique_ptr<uint8_t[]> scratch(new (std::nothrow) uint8_t[kBattleSaveSize]);
    if (scratch == nullptr) {
        battle_save_set_message(kRetailBattleNoMemory);
        return 0;
    }
    uint8_t* record = scratch.get();
    std::memset(record, 0, kBattleSaveSize);
    const uint32_t width = rbat_width(bf);
    const uint32_t height = rbat_height(bf);
    byte_cursor::store_u16le(record + battle_save::kMapId, rbat_map(bf));
    byte_cursor::store_u16le(record + battle_save::kWidth, width);
    byte_cursor::store_u16le(record + battle_save::kHeight, height);
    std::memcpy(record + battle_save::kDay, bf + rb::kDay, 2);
    std::memcpy(record + battle_save::kCurrentPlayer, bf + rb::kCurrentPlayer, 2);
    // Four bytes take cursor x and y together, so the two fields must stay adjacent in both
    // layouts.
    std::memcpy(record + battle_save::kCursorX, bf + rb::kCursorX, 4);
    std::memcpy(record + battle_save::kRules, bf + rb::kRules, kRuleBlockSize);
    std::memcpy(record + battle_save::kHeader, bf + rb::kHeader, kMapHeaderSaveSize);
    // The native record also has a player record 0, so the armies' records go in one place further
    // on; record 0 stays zero.
    std::memcpy(
        record + battle_save::kPlayers + kPlayerRecordSize, bf + rb::kPlayers, kPlayerCount * kPlayerRecordSize);
    // Unit slots past kUnitsPerArmy stay zero, that is empty, in the native layout.
    for (uint32_t army = 0; army < kPlayerCount; ++army)
        std::memcpy(record + battle_save::kUnits + army * kUnitSlotsPerPlayer * kUnitRecordSize,
            bf + rb::kUnits + army * rb::kUnitsPerArmy * kUnitRecordSize, rb::kUnitsPerArmy * kUnitRecordSize);
    BattleSaveCheck check;
    check.retail = true;
    check.current_front = is_current_front != 0;
    check.hard = hard != 0;
    if (!battle_save_rules_valid(record, check))
        return 0;
    // The front that play resumes on must not be finished already; the other front may be.
    if (is_current_front != 0 && byte_cursor::load_u32le(bf + rb::kHeaderFinished) != 0)
        return 0;
    return rbat_layers_valid(bf, width, height) ? 1 : 0;
}

// Checks a record and, unless check_only is set, makes it the running battle; returns 1 on
// success. `hard` comes from the caller because it is not read from the record. The game's state
// is left alone up to the check_only return, apart from the message.
int restore_retail_battle(const uint8_t* record, int check_only, int hard)
{
    const SavesHooks& hooks = saves_hooks();
    const uint8_t* bf0 = record + kRetailBattlefieldOffset[0];
    const uint8_t* bf1 = record + kRetailBattlefieldOffset[1];
    const uint32_t map = rbat_map(bf0);
    const uint32_t linked = byte_cursor::load_u16le(bf0 + rb::kLinkedMap);
    const uint32_t game_kind = bf0[rb::kRules];
    const uint32_t saved_front = record[rb::kCurrentFront];
    // Set in advance, so the refusals below that have no message of their own report an
    // unsupported battle.
    battle_save_set_message(kRetailBattleUnsupported);
    // Resuming on the second front makes sense only when the record names a linked map.
    if (record[0] >= 2 || saved_front > 1 || (saved_front != 0 && linked == 0))
        return 0;
    const bool supported = port_battle_map_supported(map) != 0;
    // The header table is indexed only for a supported map; 0xFFFF equals neither of the
    // categories tested below.
    const uint32_t category = supported ? map_tables.Ov000_gMapHeaders[map].category : 0xFFFF;
    bool ok = false;
    if (game_kind == kGameKindCampaign) {
        // Outside the campaign the two-front flag must agree with the linked map, and a campaign
        // map is refused.
        ok = hooks.port_campaign_map(map) != 0 && port_battle_campaign_second_map(map) == linked;
    } else if (bf0[rb::kTwoFront] == (linked != 0 ? 1 : 0) && hooks.port_campaign_map(map) == 0) {
        switch (game_kind) {
        case GAME_SURVIVAL: ok = linked == 0 && supported && category == kRetailSurvivalCategory; break;
        case kGameKindWarRoom:
            ok = supported && category == kRetailWarCategory && hooks.port_war_second_map(map) == linked;
            break;
        case kGameKindFreeBattle: ok = true; break;
        default: ok = false; break;
        }
    }
    if (!ok || validate_retail_map(bf0, saved_front == 0 ? 1 : 0, hard) == 0)
        return 0;
    // The second battlefield names its own map as the linked one, not the first map; suspending
    // copies the field that way. Both fronts must also have the same game kind.
    if (linked != 0) {
        const bool second_ok = rbat_map(bf1) == linked && byte_cursor::load_u16le(bf1 + rb::kLinkedMap) == linked
            && bf1[rb::kRules] == game_kind && (game_kind == kGameKindCampaign || bf1[rb::kTwoFront] <= 1)
            && (game_kind != kGameKindFreeBattle
                || (port_battle_versus_qv_map(map) != 0 && port_battle_versus_qv_map(linked) != 0))
            && validate_retail_map(bf1, saved_front == 1 ? 1 : 0, hard) != 0;
        if (!second_ok) {
            battle_save_set_message(kRetailBattleSecond);
            return 0;
        }
    }
    const uint8_t* scene_bytes = record + rb::kScene;
    const uint32_t missiles = byte_cursor::load_u32le(scene_bytes + 4 * kRetailSceneMissiles);
    const uint32_t charge = byte_cursor::load_u32le(scene_bytes + 4 * kRetailSceneCharge);
    // The satellite words are checked on that map alone, as they are not used for any other: at
    // most 9 missiles and 36000 charge.
    if (map == kBattleSaveSatelliteMap && (missiles > kRetailMaxMissiles || charge > kRetailMaxCharge)) {
        battle_save_set_message(kRetailBattleSatellite);
        return 0;
    }
    battle_save_set_message("");
    if (check_only != 0)
        return 1;

    // From here on the running battle is replaced. The preparation functions return 0 on success,
    // and the hard campaign one is given only the first map.
    const int prepared = hard != 0 ? port_battle_prepare_hard_campaign(map)
        : linked != 0              ? port_battle_prepare_two_maps(map, linked)
                                   : port_battle_prepare(map);
    if (prepared != 0)
        return 0;
    if (linked == 0)
        port_battle_no_co_init();
    const uint32_t fronts = linked != 0 ? 2 : 1;
    for (uint32_t f = 0; f < fronts; ++f) {
        set_current_front(f);
        BattleState& state = *port_current_battle();
        // Loading must come before the terrain rebuild, which derives terrain from the restored
        // tile codes; property counts and unit tiles are then refreshed from the loaded front.
        BattleSave_LoadMap(record + kRetailBattlefieldOffset[f]);
        if (!rbat_rebuild_terrain(state)) {
            battle_save_set_message(kRetailBattleProperty);
            return 0;
        }
        port_weather_restore_versus();
        state.sites_ptr = state.sites;
        func_020c4448();
        Map_CountPlayerProperties();
        // Cleared on both fronts, even if the record had one of them finished.
        state.map_header_ptr->front_finished = 0;
        // A tile is 16 pixels wide, so cursor x = 5 becomes pixel 80.
        state.cursor_pixel_x = static_cast<int16_t>(state.cursor_x * 16);
        state.cursor_pixel_y = static_cast<int16_t>(state.cursor_y * 16);
        Map_RebuildUnitTiles();
    }
    if (linked != 0) {
        // In the live rules each front names the other's map, whereas both battlefields of the
        // record name the second map.
        data_02183b08.rules.linked_map_id = static_cast<uint16_t>(linked);
        data_02183b08.rules.two_front = 1;
        data_02189cd8.rules.linked_map_id = static_cast<uint16_t>(map);
        data_02189cd8.rules.two_front = 1;
        // While the second front is still in CO selection, a war room or hard campaign battle
        // starts on front 0 instead of resuming the saved front.
        const bool stay = data_02189cd8.rules.co_select_phase != 0
            && (game_kind == kGameKindWarRoom || (game_kind == kGameKindCampaign && hard != 0));
        if (stay) {
            set_current_front(0);
        } else if (port_two_front_restore(saved_front) == 0) {
            return 0;
        }
    } else {
        set_current_front(0);
    }
    // Uses the values range-checked above.
    if (map == kBattleSaveSatelliteMap)
        hooks.port_campaign_satellite_restore(static_cast<int32_t>(missiles), charge);
    // The scene words, flags and random state go in after the preparation and front calls, so the
    // saved values are the ones left standing.
    for (uint32_t w = 0; w < kSceneWords; ++w)
        two_front_state.scene[w] = byte_cursor::load_u32le(scene_bytes + 4 * w);
    std::memcpy(&data_022977a4, record + rb::kEventState, 12);
    std::memcpy(game_records.gGameFlagsLow, record + rb::kGameFlags, sizeof(game_records.gGameFlagsLow));
    hw_rng.gRngState = byte_cursor::load_u32le(record + rb::kRng);
    // Skill sets are stored from entry 1 on, one per army; entry 0 is not part of the record.
    std::memcpy(
        powers_state.data_022a72c8[1], record + rb::kSkillSets, kPlayerCount * sizeof(powers_state.data_022a72c8[0]));
    // Fetched again because the front may have changed since the loading loop.
    BattleState& state = *port_current_battle();
    hooks.port_cutscene_enable(state.rules.battle_animations != 0 ? 1 : 0);
    battle_save_set_checkpoint(0, game_kind == kGameKindCampaign ? 1 : 0);
    // A battle still in CO selection has not begun, so the match start below is skipped for it, as
    // it is for two-front battles.
    const bool setup
        = state.rules.co_select_phase != 0 && (game_kind == kGameKindCampaign || game_kind == kGameKindWarRoom);
    if (linked == 0 && !setup)
        port_match_start();
    battle_save_set_message(kBattleSaveContinued);
    return 1;
}

// The result is both the record's place in the image and its bit in the battle mask. Only the
// campaign uses the profile, which must be 0 to 2: profile 2 gives record 4.
uint32_t retail_battle_record_of(uint32_t kind, uint32_t profile)
{
    switch (kind) {
    case kBattleSaveCampaign: return kRetailRecordCampaign + profile;
    case kBattleSaveWarRoom: return kRetailRecordWarRoom;
    case kBattleSaveSurvival: return kRetailRecordSurvival;
    default: return kRetailRecordVersus;
    }
}

int port_retail_battle_read(uint8_t* record, uint32_t kind)
{
    int hard = 0;
    // The hard flag is dropped here; a caller that needs it uses the profile version directly.
    return port_retail_battle_read_profile(record, kind, port_campaign_active_profile(), &hard);
}

int port_retail_battle_read_profile(uint8_t* record, uint32_t kind, uint32_t profile, int* hard)
{
    *hard = 0;
    if (profile > 2)
        return 0;
    RetailImagePtr image = rbat_open_source(kind);
    const uint32_t id = retail_battle_record_of(kind, profile);
    // The mask bit decides whether a battle exists, so leftover bytes in a record without its bit
    // are not returned.
    if (!image || !image_has_battle(image.get(), id))
        return 0;
    std::memcpy(record, image_battle_record(image.get(), id), kRetailBattleRecordSize);
    // Hard mode is kept in the campaign profile, not in the battle record, so it is read from the
    // same image and handed back beside the record.
    if (kind == kBattleSaveCampaign)
        *hard = image_profile(image.get(), profile)[kCampaignProfileHardByte] != 0 ? 1 : 0;
    return 1;
}

// Stores a finished record with the fields that announce it: mask bit, suspended byte and, for the
// campaign, the profile. Survival goes through its own commit; the other kinds go to the retail
// save.
int port_retail_battle_write(const uint8_t* record, uint32_t kind)
{
    if (kind == kBattleSaveSurvival)
        return port_survival_progress_commit(record, 1);
    RetailImagePtr image = open_retail_image();
    if (!image)
        return 0;
    uint8_t* img = image.get();
    // Must come before the suspended bytes are set, because it overwrites the image's play records
    // with the game's.
    image_take_game(img);
    uint8_t* play = img + kRetailImagePlayRecords;
    const uint32_t profile = port_campaign_active_profile();
    const uint32_t id = retail_battle_record_of(kind, profile);
    std::memcpy(image_battle_record(img, id), record, kRetailBattleRecordSize);
    // Adds this battle's bit and keeps the others; the war room record 5 adds 0x20.
    byte_cursor::store_u32le(
        img + kRetailImageBattleMask, byte_cursor::load_u32le(img + kRetailImageBattleMask) | (1u << id));
    if (kind == kBattleSaveWarRoom) {
        play[kRetailPlayRecordsWarSuspended] = 1;
    } else if (kind == kBattleSaveVersus) {
        play[kRetailPlayRecordsVersusSuspended] = 1;
        // A versus battle also clears the image's extra mask.
        byte_cursor::store_u32le(img + kRetailImageExtraMask, 0);
    } else {
        const uint8_t* bf = record + kRetailBattlefieldOffset[0];
        const uint32_t map = rbat_map(bf);
        const uint8_t* game_profile = port_campaign_profile();
        uint8_t* stored = image_profile(img, profile);
        // The game's profile is the base and the suspend fields are written over the copy, so the
        // profile in memory stays unchanged.
        std::memcpy(stored, game_profile, kCampaignProfileSize);
        stored[0] = static_cast<uint8_t>(profile);
        if (stored[kProfileStarted] == 0)
            stored[kProfileStarted] = 1;
        stored[kProfileSuspended] = 1;
        byte_cursor::store_u16le(stored + kProfileSuspendedDay, byte_cursor::load_u16le(bf + rb::kDay));
        byte_cursor::store_u16le(stored + kProfileSuspendedMap, map);
        // The stored best value is reset when the battle is on a different map from the one last
        // suspended in the game's profile.
        if (map != byte_cursor::load_u16le(game_profile + kProfileSuspendedMap))
            byte_cursor::store_u16le(stored + kProfileSuspendedBest, 0);
        std::memcpy(stored + kCampaignProfileFlags, save_records_state.gGameFlagsHigh, kGameFlagsHighSize);
        // The summary is the first 16 bytes of the profile record, so it is copied after the
        // fields above are final. Profile 2's summary lies at 840 + 32 = 872.
        std::memcpy(play + kPlayRecordsSummaries + kPlayRecordsSummarySize * profile, stored, kPlayRecordsSummarySize);
        play[kPlayRecordsProfileSuspended + profile] = 1;
        uint8_t* campaign_state = image_campaign_state(img, profile);
        // Missions count from map 224, so map 230 is mission 6; last and current mission are both
        // set to it.
        campaign_state[0] = static_cast<uint8_t>(map - kProgressFirstCampaignMap);
        campaign_state[1] = static_cast<uint8_t>(map - kProgressFirstCampaignMap);
        play[kPlayRecordsActiveProfile] = static_cast<uint8_t>(profile);
    }
    // The game's play records take the new suspended bytes only after the save is written, so a
    // failed write leaves them as they were.
    if (write_retail_image(img) == 0)
        return 0;
    std::memcpy(save_records_state.gPlayRecords, play, kPlayRecordsSize);
    return 1;
}

// Reads and restores, or only checks, a stored battle. Returns its first map id, or 0 when there
// is none, its game kind does not match or it is refused.
uint32_t read_retail_battle(uint32_t kind, uint32_t profile, int check_only)
{
    std::unique_ptr<uint8_t[]> record(new (std::nothrow) uint8_t[kRetailBattleRecordSize]);
    int hard = 0;
    if (record == nullptr || port_retail_battle_read_profile(record.get(), kind, profile, &hard) == 0)
        return 0;
    const uint8_t* bf = record.get() + kRetailBattlefieldOffset[0];
    if (bf[rb::kRules] != battle_save_expected_game_kind(kind))
        return 0;
    if (restore_retail_battle(record.get(), check_only, hard) == 0)
        return 0;
    return rbat_map(bf);
}

// Builds the record from the running battle, proves that it can be restored and stores it; returns
// 1 on success. The message is set on each outcome.
int retail_battle_suspend()
{
    BattleState* state = port_current_battle();
    const uint32_t game_kind = state->rules.game_kind;
    // Game kinds above GAME_SURVIVAL have no place in the handheld record.
    if (game_kind > GAME_SURVIVAL) {
        battle_save_set_message(kRetailBattleNeedsNative);
        return 0;
    }
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kRetailBattleRecordSize]);
    if (buffer == nullptr) {
        battle_save_set_message(kRetailBattleNoMemory);
        return 0;
    }
    uint8_t* record = buffer.get();
    // Zero is the empty value for units and map objects, so a second battlefield that is not used
    // stays blank.
    std::memset(record, 0, kRetailBattleRecordSize);
    const uint32_t fronts = state->rules.two_front != 0 ? 2 : 1;
    const uint32_t saved_front = current_front();
    {
        // Selecting fronts in the loop changes the current front; the scope puts it back before
        // the rest of the record is filled, also after a refusal.
        const RetailFrontScope scope;
        for (uint32_t f = 0; f < fronts; ++f) {
            set_current_front(f);
            if (const char* refusal = rbat_front_refusal(*port_current_battle())) {
                battle_save_set_message(refusal);
                return 0;
            }
            BattleSave_StoreMap(record + kRetailBattlefieldOffset[f]);
        }
    }
    const BattleState& front0 = data_02183b08;
    const uint32_t map = front0.map_header_ptr->map_id;
    record[rb::kCurrentFront] = static_cast<uint8_t>(saved_front);
    byte_cursor::store_u32le(record + rb::kRng, hw_rng.gRngState);
    std::memcpy(record + rb::kGameFlags, game_records.gGameFlagsLow, sizeof(game_records.gGameFlagsLow));
    std::memcpy(record + rb::kEventState, &data_022977a4, 12);
    std::memcpy(
        record + rb::kSkillSets, powers_state.data_022a72c8[1], kPlayerCount * sizeof(powers_state.data_022a72c8[0]));
    uint32_t words[kSceneWords];
    // Works on a copy, so the overrides below reach the record but not the running scene. Later
    // ones win: the two-front value can replace the campaign's word 0.
    std::memcpy(words, two_front_state.scene, sizeof(words));
    if (game_kind == kGameKindCampaign) {
        bool found = false;
        const uint32_t value = rbat_campaign_scene(map, &found);
        if (found)
            words[0] = value;
    }
    if (map == kBattleSaveSatelliteMap) {
        const SavesHooks& hooks = saves_hooks();
        // The missile count and charge are asked from the campaign code, since the copied scene
        // words are not relied on for them.
        const auto missiles = static_cast<uint32_t>(hooks.port_campaign_satellite_missiles_left());
        words[0] = 2;
        words[kRetailSceneMissiles] = missiles;
        words[kRetailSceneMissileLimit] = kRetailMaxMissiles;
        words[kRetailSceneArmed] = missiles != 0 ? 1 : 0;
        words[kRetailSceneChargeLimit] = kRetailMaxCharge;
        words[kRetailSceneCharge] = hooks.port_campaign_satellite_charge_frames();
    }
    if (game_kind == GAME_SURVIVAL && fronts == 1) {
        words[0] = 0;
        words[1] = 1;
        words[2] = 5;
        words[3] = 5;
    }
    if (fronts == 2) {
        uint8_t* bf1 = record + kRetailBattlefieldOffset[1];
        // Word 0 becomes 4 only while the second front is unfinished; otherwise the value chosen
        // above stays.
        if (byte_cursor::load_u32le(bf1 + rb::kHeaderFinished) == 0)
            words[0] = 4;
        // Gives the second battlefield the first one's linked map, which is its own id, as the
        // restore check demands.
        std::memcpy(bf1 + rb::kLinkedMap, record + kRetailBattlefieldOffset[0] + rb::kLinkedMap, 2);
    }
    for (uint32_t w = 0; w < kSceneWords; ++w)
        byte_cursor::store_u32le(record + rb::kScene + 4 * w, words[w]);
    const uint8_t* profile = port_campaign_profile();
    const int hard = game_kind == kGameKindCampaign && profile[kCampaignProfileHardByte] != 0 ? 1 : 0;
    // The same checks that loading would make run before anything is written, so a record that
    // could not be resumed is refused while the battle is still in memory. Their message is
    // replaced by a general one.
    if (restore_retail_battle(record, 1, hard) == 0) {
        battle_save_set_message(kRetailBattleIncompatible);
        return 0;
    }
    // The save kind selects the storage place and differs from the game kind; what is neither
    // survival, war room nor campaign counts as versus.
    const uint32_t kind = game_kind == GAME_SURVIVAL ? kBattleSaveSurvival
        : game_kind == kGameKindWarRoom              ? kBattleSaveWarRoom
        : game_kind == kGameKindCampaign             ? kBattleSaveCampaign
                                                     : kBattleSaveVersus;
    const int stored = kind == kBattleSaveSurvival ? saves_hooks().port_survival_save_battle(record)
                                                   : port_retail_battle_write(record, kind);
    battle_save_set_message(stored != 0 ? kRetailBattleSaved : kRetailBattleIncompatible);
    return stored != 0 ? 1 : 0;
}

// Makes a handheld record the running battle and then saves that battle through
// port_battle_save_write, whose result is returned. If that write fails, the restored battle is
// already in place.
int port_battle_save_import_retail(const uint8_t* record)
{
    if (record == nullptr)
        return 0;
    const uint32_t linked = byte_cursor::load_u16le(record + kRetailBattlefieldOffset[0] + rb::kLinkedMap);
    // Two-front records are accepted only in retail mode, and this is tested before the restore
    // replaces the running battle.
    if (linked != 0 && port_save_mode() != SaveMode::Retail) {
        battle_save_set_message(kBattleSaveTwoFront);
        return 0;
    }
    // The record alone does not tell hard mode, so an imported battle is restored as a normal one.
    if (restore_retail_battle(record, 0, 0) == 0)
        return 0;
    return port_battle_save_write();
}

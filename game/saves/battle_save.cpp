#include "game/saves/battle_save.h"

#include "game/rules/battle_fronts.h"
#include "game/rules/map_load.h"
#include "game/rules/powers.h"
#include "game/rules/units.h"
#include "game/rules/victory.h"
#include "game/rules/vision.h"
#include "game/rules/weather.h"
#include "game/saves/campaign_progress.h"
#include "game/saves/progress_image.h"
#include "game/saves/retail_battle.h"
#include "game/saves/save_files.h"
#include "game/saves/save_records.h"
#include "game/saves/saves_hooks.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/runtime/game_records.h"
#include "platform/fs.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>
#include <zlib.h>

namespace {

namespace bs = battle_save;

// The magic of the native suspend file.
constexpr uint8_t kBattleSaveMagic[8] = { 'K', 'E', 'S', 'T', 'N', 'B', 0x00, 0x01 };
// Limits of the satellite and of the record's fields.
constexpr uint32_t kBattleSaveMaxCharge = 36000;
constexpr uint32_t kBattleSaveMaxMissiles = 9;
constexpr uint32_t kBattleSaveMaxCo = 27;
constexpr uint32_t kBattleSaveMaxUnitType = 26;
constexpr uint32_t kBattleSaveMaxTerrain = 159;
constexpr int32_t kBattleSaveMaxSite = 91;
constexpr uint32_t kBattleSaveMaxHp = 100;
constexpr uint32_t kBattleSaveCarriedFlag = 0x08;
constexpr uint32_t kBattleSaveBadUnitFlags = 0x06;
constexpr uint32_t kBattleSaveWarCategory = 7;
constexpr uint32_t kBattleSaveWarSecondCategory = 8;
// Rule bytes of the record that a check or the continue reads (record offsets).
constexpr uint32_t kBattleSaveWarOption = bs::kRules + 1;
constexpr uint32_t kBattleSaveCutscenes = bs::kRules + 42;
constexpr uint32_t kBattleSaveMusic = bs::kRules + 43;
constexpr uint32_t kBattleSaveLinked = bs::kRules + 48; // 48..50: linked map id and the two-front byte
// Player-entry bytes of the player rules.
constexpr uint32_t kBattleSavePlayerArmy = 25;
constexpr uint32_t kBattleSavePlayerController = 26;
constexpr uint32_t kBattleSavePlayerColour = 45;
constexpr uint32_t kBattleSavePlayerMode = 46;
constexpr uint32_t kBattleSavePlayerCo = 108;
constexpr uint32_t kBattleSavePlayerPartner = 112;

// The module state: the selected kind, the checkpoint values and the last message.
struct BattleSaveState {
    uint32_t continue_campaign = kBattleSaveVersus;
    uint32_t campaign_save_checkpoint = 0;
    uint32_t campaign_retail_checkpoint = 0;
    const char* battle_save_message = "";
};
BattleSaveState battle_save_state;

// The CRC of a record of `size` bytes with its CRC field taken as zero.
uint32_t bsave_record_crc(const uint8_t* record, uint32_t size)
{
    constexpr uint8_t kZeroField[4] = {};
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, record, bs::kCrc);
    crc = crc32(crc, kZeroField, sizeof(kZeroField));
    crc = crc32(crc, record + bs::kCrc + 4, size - bs::kCrc - 4);
    return static_cast<uint32_t>(crc);
}

uint32_t bsave_size_of_kind(uint32_t kind)
{
    switch (kind) {
    case 1: return kBattleSaveSizeKind1;
    case 2: return kBattleSaveSizeKind2;
    case 3: return kBattleSaveSize;
    default: return 0;
    }
}

// The player rules of one 152-byte entry. The army (byte 25) and the colour slot (byte 45) are held to 5: a colour
// slot of 6 makes the record invalid. The five bonus counters of bytes 32..36 (the destroyed map objects by kind and
// the special kills) have no limit here; they are carried as they are and the battle score weighs them.
bool bsave_player_valid(const uint8_t* entry)
{
    const uint8_t controller = entry[kBattleSavePlayerController];
    const uint8_t army = entry[kBattleSavePlayerArmy];
    const uint8_t colour = entry[kBattleSavePlayerColour];
    if (controller > 2 || army > 5 || colour > 5 || entry[kBattleSavePlayerMode] > 3)
        return false;
    if (controller != 0 && (army == 0 || colour == 0))
        return false;
    for (uint32_t at : { kBattleSavePlayerCo, kBattleSavePlayerPartner }) {
        if ((entry[at] & 0x7F) > kBattleSaveMaxCo || ((entry[at + 1] >> 2) & 3) == 3)
            return false;
    }
    return true;
}

// The unit rules of the 256 slots.
bool bsave_units_valid(const uint8_t* record, uint32_t width, uint32_t height)
{
    const uint8_t* units = record + bs::kUnits;
    for (uint32_t slot = 0; slot < kUnitSlotCount; ++slot) {
        const uint8_t* unit = units + slot * kUnitRecordSize;
        if (unit[0] == 0)
            continue;
        const uint32_t hp = byte_cursor::load_u16le(unit + 6) & 0x7F;
        const uint32_t index = slot % kUnitSlotsPerPlayer;
        if (unit[0] > kBattleSaveMaxUnitType || unit[2] >= width || unit[3] >= height || hp == 0
            || hp > kBattleSaveMaxHp || (unit[1] & kBattleSaveBadUnitFlags) != 0 || index == 0
            || index > kUnitSlotsUsedPerPlayer)
            return false;
        for (uint32_t c = 0; c < 2; ++c) {
            const uint32_t cargo = unit[4 + c];
            if (cargo == 0)
                continue;
            const uint8_t* carried = units + cargo * kUnitRecordSize;
            if (cargo == slot || cargo / kUnitSlotsPerPlayer != slot / kUnitSlotsPerPlayer || carried[0] == 0
                || (carried[1] & kBattleSaveCarriedFlag) == 0)
                return false;
        }
    }
    return true;
}

// Reads a suspend file (or its ".bak" file when the name is missing) into a zeroed record; the message says why it
// failed.
bool bsave_read(const std::string& path, uint8_t* record)
{
    // Fixed: only the name itself was read, so a kill between the suspend's two renames (the old suspend under
    // ".bak", the new one still ".tmp") lost the suspended battle.
    // A suspend that is there but cannot be read (an open or a read that fails) is kept: the next suspend of its kind
    // does not replace it. It is named as an invalid suspend, not as none, since one is there.
    std::string name;
    std::vector<uint8_t> bytes;
    const SaveRead read = read_own_save_or_backup(path, kBattleSaveSize + 1, &bytes, &name);
    if (read != SaveRead::Read) {
        battle_save_state.battle_save_message
            = read == SaveRead::Missing || read == SaveRead::NotAFile ? kBattleSaveNotFound : kBattleSaveInvalid;
        return false;
    }
    if (!battle_save_parse(bytes.data(), bytes.size(), record)) {
        // Fixed: a suspend whose bytes are damaged (its size, magic or CRC) counted as no suspend and the next
        // suspend of its kind replaced it; it is named as damaged, so that the write keeps it aside first. One whose
        // bytes hold but whose battle the rules refuse is not damaged.
        // The ".bak" file beside a damaged suspend may hold the last good one: it is kept aside as well. The read
        // above is the suspend's own (the ".bak" file only in place of a missing name, and its own texts); the
        // check is every save's.
        (void)save_check_read(path, name, kBattleSaveSize, battle_save_damage, bytes);
        battle_save_state.battle_save_message = kBattleSaveInvalid;
        return false;
    }
    return true;
}

// The map id of the native suspend of a kind and profile when its game kind is the kind's, else 0; the retail
// record of the native import file where the file does not exist in native mode, and the handheld records in retail
// mode and for Survival.
int bsave_map_for(uint32_t kind, uint32_t profile)
{
    if (kind == kBattleSaveSurvival || port_save_mode() == SaveMode::Retail)
        return static_cast<int>(read_retail_battle(kind, profile, 1));
    const std::string path = battle_save_path(kind, profile);
    if (path.empty())
        return 0;
    if (port_save_mode() == SaveMode::Native && !save_file_present(path))
        return static_cast<int>(read_retail_battle(kind, profile, 1));
    auto record = std::make_unique<uint8_t[]>(kBattleSaveSize);
    if (!bsave_read(path, record.get()))
        return 0;
    if (record[bs::kRules] != battle_save_expected_game_kind(kind))
        return 0;
    return byte_cursor::load_u16le(record.get() + bs::kMapId);
}

// The refusals of any suspend: a busy battle.
bool bsave_busy(const BattleState& state)
{
    const SavesHooks& hooks = saves_hooks();
    const uint32_t current = state.current_player;
    const bool human = current >= 1 && current <= kPlayerCount && state.players_ptr[current].controller == 1;
    return hooks.port_campaign_busy() != 0 || hooks.port_battle_selection_active() != 0
        || hooks.port_battle_motion_active() != 0 || hooks.port_cutscene_active() != 0
        || hooks.port_power_present_active() != 0 || port_match_finished() != 0 || !human;
}

// A new checkpoint stamp for a record built so far: its CRC (1 instead of 0), one more when the campaign progress
// already knows it.
uint32_t bsave_new_stamp(const uint8_t* record)
{
    uint32_t stamp = bsave_record_crc(record, kBattleSaveSize);
    if (stamp == 0)
        stamp = 1;
    if (port_campaign_progress_checkpoint_best(stamp) != 0)
        stamp = stamp == 0xFFFFFFFFu ? 1 : stamp + 1;
    return stamp;
}

// The native suspend: build, check and write.
int bsave_write_native(BattleState& state)
{
    const uint32_t game_kind = state.rules.game_kind;
    const uint8_t* profile = port_campaign_profile();
    if (game_kind == kGameKindCampaign && profile != nullptr && profile[2] != 0) {
        battle_save_state.battle_save_message = kBattleSaveHard;
        return 0;
    }
    const uint32_t kind = game_kind == kGameKindWarRoom ? kBattleSaveWarRoom
        : game_kind == kGameKindCampaign                ? kBattleSaveCampaign
                                                        : kBattleSaveVersus;
    const std::string path = battle_save_path(kind, port_campaign_active_profile());
    if (path.empty() || path.size() >= 1024) {
        battle_save_state.battle_save_message = kBattleSavePathTooLong;
        return 0;
    }
    std::unique_ptr<uint8_t[]> record(new (std::nothrow) uint8_t[kBattleSaveSize]);
    if (record == nullptr) {
        battle_save_state.battle_save_message = kBattleSaveNoMemory;
        return 0;
    }
    std::memset(record.get(), 0, kBattleSaveSize);
    battle_save_fill(record.get());
    if (game_kind == kGameKindCampaign) {
        if (battle_save_state.campaign_retail_checkpoint != 0)
            byte_cursor::store_u16le(record.get() + bs::kRetailCheckpoint, 1);
        const uint32_t stamp = battle_save_state.campaign_save_checkpoint != 0
            ? battle_save_state.campaign_save_checkpoint
            : bsave_new_stamp(record.get());
        byte_cursor::store_u32le(record.get() + bs::kCheckpoint, stamp);
    }
    if (state.map_header_ptr->map_id == kBattleSaveSatelliteMap) {
        const SavesHooks& hooks = saves_hooks();
        byte_cursor::store_u32le(record.get() + bs::kChargeFrames, hooks.port_campaign_satellite_charge_frames());
        record[bs::kMissiles] = static_cast<uint8_t>(hooks.port_campaign_satellite_missiles_left());
    }
    byte_cursor::store_u32le(record.get() + bs::kCrc, bsave_record_crc(record.get(), kBattleSaveSize));
    auto check = std::make_unique<uint8_t[]>(kBattleSaveSize);
    if (!battle_save_parse(record.get(), kBattleSaveSize, check.get())) {
        battle_save_state.battle_save_message = kBattleSaveCannot;
        return 0;
    }
    SaveReplaceFailure failure = SaveReplaceFailure::None;
    if (replace_save_file_backup_first(path.c_str(), record.get(), kBattleSaveSize, &failure) == 0) {
        switch (failure) {
        case SaveReplaceFailure::Name: battle_save_state.battle_save_message = kBattleSavePathTooLong; break;
        case SaveReplaceFailure::Create: battle_save_state.battle_save_message = kBattleSaveOpenFailed; break;
        case SaveReplaceFailure::Backup:
        case SaveReplaceFailure::Aside:
        case SaveReplaceFailure::Kept: battle_save_state.battle_save_message = kBattleSaveReplaceFailed; break;
        case SaveReplaceFailure::Finish: battle_save_state.battle_save_message = kBattleSaveFinishFailed; break;
        default: battle_save_state.battle_save_message = kBattleSaveWriteFailed; break;
        }
        return 0;
    }
    // Every suspend leaves its record's stamp as the module's: a campaign battle's own, 0 for any other battle.
    battle_save_state.campaign_save_checkpoint = byte_cursor::load_u32le(record.get() + bs::kCheckpoint);
    battle_save_state.battle_save_message = kBattleSaveSaved;
    return 1;
}

} // namespace

uint32_t battle_save_expected_game_kind(uint32_t kind)
{
    switch (kind) {
    case kBattleSaveCampaign: return kGameKindCampaign;
    case kBattleSaveWarRoom: return kGameKindWarRoom;
    case kBattleSaveSurvival: return GAME_SURVIVAL;
    default: return kGameKindFreeBattle;
    }
}

uint32_t battle_save_crc32(const uint8_t* data, size_t length)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    while (length > 0) {
        const uInt chunk = static_cast<uInt>(std::min<size_t>(length, 1u << 30));
        crc = crc32(crc, data, chunk);
        data += chunk;
        length -= chunk;
    }
    return static_cast<uint32_t>(crc);
}

std::string battle_save_path(uint32_t kind, uint32_t profile)
{
    const std::string base = port_save_path(kSaveVersusVariable, kSaveVersusDefault);
    switch (kind) {
    case kBattleSaveCampaign: return profile == 0 ? base : base + "." + std::to_string(profile + 1);
    case kBattleSaveWarRoom: return base + ".war";
    case kBattleSaveSurvival: return "";
    default: return base;
    }
}

bool battle_save_rules_valid(const uint8_t* record, const BattleSaveCheck& check)
{
    const SavesHooks& hooks = saves_hooks();
    const uint32_t map = byte_cursor::load_u16le(record + bs::kMapId);
    const uint32_t width = byte_cursor::load_u16le(record + bs::kWidth);
    const uint32_t height = byte_cursor::load_u16le(record + bs::kHeight);
    const uint32_t day = byte_cursor::load_u16le(record + bs::kDay);
    const uint32_t current = byte_cursor::load_u16le(record + bs::kCurrentPlayer);
    const uint32_t game_kind = record[bs::kRules];
    const uint8_t setup = record[bs::kSetupPending];
    // Map rules.
    const int size_ok
        = check.hard ? port_battle_hard_map_size(map, width, height) : port_battle_map_size(map, width, height);
    if (size_ok == 0 || byte_cursor::load_u32le(record + bs::kChargeFrames) > kBattleSaveMaxCharge
        || record[bs::kMissiles] > kBattleSaveMaxMissiles || width == 0 || height == 0 || height > kMapMaxSide
        || width * height > kMapMaxCells || current == 0 || current > record[bs::kHeaderPlayers])
        return false;
    if (day == 0 && !((game_kind == kGameKindWarRoom || game_kind == GAME_SURVIVAL) && setup == 1))
        return false;
    if (byte_cursor::load_u16le(record + bs::kCursorX) >= width
        || byte_cursor::load_u16le(record + bs::kCursorY) >= height)
        return false;
    const uint8_t* header = record + bs::kHeader;
    if (byte_cursor::load_u16le(header + offsetof(MapHeader, map_id)) != map
        || byte_cursor::load_u16le(header + offsetof(MapHeader, width)) != width
        || byte_cursor::load_u16le(header + offsetof(MapHeader, height)) != height
        || header[offsetof(MapHeader, player_count)] != port_battle_map_players(map))
        return false;
    if (record[196] > 1 || record[199] > 1 || record[197] > 3 || record[198] > 3 || record[200] > 3 || record[201] > 3)
        return false;
    // Mode rules.
    if ((hooks.port_campaign_map(map) != 0) != (game_kind == kGameKindCampaign))
        return false;
    if (game_kind == kGameKindWarRoom) {
        const uint32_t category = port_battle_map_supported(map) != 0 ? map_tables.Ov000_gMapHeaders[map].category : 0;
        const bool category_ok
            = category == kBattleSaveWarCategory || (check.retail && category == kBattleSaveWarSecondCategory);
        if (record[kBattleSaveWarOption] > 3 || !category_ok || (!check.retail && hooks.port_war_second_map(map) != 0)
            || setup > 1 || (setup == 1 && day != 0))
            return false;
    }
    if (game_kind > GAME_SURVIVAL || (!check.retail && game_kind == GAME_SURVIVAL))
        return false;
    if (record[kBattleSaveCutscenes] > 4 || record[kBattleSaveMusic] > 1)
        return false;
    if (check.current_front && record[bs::kPlayers + current * kPlayerRecordSize + kBattleSavePlayerController] != 1)
        return false;
    // Player rules.
    for (uint32_t p = 0; p <= kPlayerCount; ++p)
        if (!bsave_player_valid(record + bs::kPlayers + p * kPlayerRecordSize))
            return false;
    // Cell rules.
    for (uint32_t i = 0; i < width * height; ++i) {
        if (byte_cursor::load_u16le(record + bs::kTileCodes + 2 * i) > kMapMaxTileCode
            || record[bs::kTerrain + i] > kBattleSaveMaxTerrain
            || static_cast<int8_t>(record[bs::kSiteIndex + i]) > kBattleSaveMaxSite)
            return false;
    }
    return bsave_units_valid(record, width, height);
}

std::string battle_save_damage(const uint8_t* bytes, size_t length)
{
    if (length < bs::kFileSize + 4)
        return std::to_string(length) + " bytes, too short for a suspended battle";
    const uint32_t kind = byte_cursor::load_u32le(bytes + bs::kKind);
    const uint32_t size = byte_cursor::load_u32le(bytes + bs::kFileSize);
    if (bsave_size_of_kind(kind) == 0 || size != bsave_size_of_kind(kind))
        return "its kind " + std::to_string(kind) + " and size field " + std::to_string(size) + " do not match";
    if (length != size)
        return save_size_reason(length, size);
    if (std::memcmp(bytes + bs::kMagic, kBattleSaveMagic, sizeof(kBattleSaveMagic)) != 0)
        return "its magic is not KESTNB";
    if (byte_cursor::load_u32le(bytes + bs::kCrc) != bsave_record_crc(bytes, size))
        return "its CRC-32 does not match its bytes";
    return {};
}

bool battle_save_parse(const uint8_t* bytes, size_t length, uint8_t* record)
{
    std::memset(record, 0, kBattleSaveSize);
    if (!battle_save_damage(bytes, length).empty())
        return false;
    const uint32_t size = byte_cursor::load_u32le(bytes + bs::kFileSize);
    std::memcpy(record, bytes, size);
    const uint32_t map = byte_cursor::load_u16le(record + bs::kMapId);
    if (port_battle_campaign_second_map(map) != 0 || record[kBattleSaveLinked] != 0
        || record[kBattleSaveLinked + 1] != 0 || record[kBattleSaveLinked + 2] != 0)
        return false;
    return battle_save_rules_valid(record, BattleSaveCheck {});
}

void battle_save_fill(uint8_t* record)
{
    const BattleState* current = port_current_battle();
    if (current == nullptr)
        return;
    const BattleState& state = *current;
    std::memcpy(record + bs::kMagic, kBattleSaveMagic, sizeof(kBattleSaveMagic));
    byte_cursor::store_u32le(record + bs::kKind, 3);
    byte_cursor::store_u32le(record + bs::kFileSize, kBattleSaveSize);
    byte_cursor::store_u32le(record + bs::kRng, hw_rng.gRngState);
    byte_cursor::store_u16le(record + bs::kMapId, state.map_header_ptr->map_id);
    byte_cursor::store_u16le(record + bs::kWidth, state.map_header_ptr->width);
    byte_cursor::store_u16le(record + bs::kHeight, state.map_header_ptr->height);
    byte_cursor::store_u16le(record + bs::kDay, state.day);
    byte_cursor::store_u16le(record + bs::kCurrentPlayer, state.current_player);
    byte_cursor::store_u16le(record + bs::kCursorX, static_cast<uint16_t>(state.cursor_x));
    byte_cursor::store_u16le(record + bs::kCursorY, static_cast<uint16_t>(state.cursor_y));
    std::memcpy(record + bs::kRules, &state.rules, kRuleBlockSize);
    std::memcpy(record + bs::kHeader, state.map_header_ptr, kMapHeaderSaveSize);
    if (const WeatherState* weather = port_current_weather())
        std::memcpy(record + bs::kWeather, weather, sizeof(WeatherState));
    std::memcpy(record + bs::kPlayers, state.players_ptr, sizeof(state.players));
    std::memcpy(record + bs::kSkillSets, powers_state.data_022a72c8, sizeof(powers_state.data_022a72c8));
    std::memcpy(record + bs::kGameFlags, game_records.gGameFlagsLow, sizeof(game_records.gGameFlagsLow));
    std::memcpy(record + bs::kUnits, state.units_ptr, sizeof(state.units));
    std::memcpy(record + bs::kMapObjects, state.map_objects, sizeof(state.map_objects));
    const MapGrid& grid = *state.map_grid_ptr;
    for (uint32_t i = 0; i < kMapMaxCells; ++i)
        byte_cursor::store_u16le(record + bs::kTileCodes + 2 * i, grid.tile_codes[i]);
    std::memcpy(record + bs::kTerrain, grid.terrain, kMapMaxCells);
    std::memcpy(record + bs::kTileHp, state.tile_hp, kMapMaxCells);
    std::memcpy(record + bs::kSites, state.sites_ptr, sizeof(state.sites));
    std::memcpy(record + bs::kSiteList, state.terrain_list, sizeof(state.terrain_list));
    std::memcpy(record + bs::kSiteIndex, grid.site_index, kMapMaxCells);
}

void battle_save_apply(const uint8_t* record)
{
    BattleState* live = port_current_battle();
    if (live == nullptr)
        return;
    BattleState& state = *live;
    port_battle_no_co_init();
    std::memcpy(&state.rules, record + bs::kRules, kRuleBlockSize);
    std::memcpy(state.map_header_ptr, record + bs::kHeader, kMapHeaderSaveSize);
    if (WeatherState* weather = port_current_weather())
        std::memcpy(weather, record + bs::kWeather, sizeof(WeatherState));
    port_weather_restore_versus();
    std::memcpy(powers_state.data_022a72c8, record + bs::kSkillSets, sizeof(powers_state.data_022a72c8));
    std::memcpy(game_records.gGameFlagsLow, record + bs::kGameFlags, sizeof(game_records.gGameFlagsLow));
    std::memcpy(state.players_ptr, record + bs::kPlayers, sizeof(state.players));
    std::memcpy(state.units_ptr, record + bs::kUnits, sizeof(state.units));
    std::memcpy(state.map_objects, record + bs::kMapObjects, sizeof(state.map_objects));
    MapGrid& grid = *state.map_grid_ptr;
    for (uint32_t i = 0; i < kMapMaxCells; ++i)
        grid.tile_codes[i] = byte_cursor::load_u16le(record + bs::kTileCodes + 2 * i);
    std::memcpy(grid.terrain, record + bs::kTerrain, kMapMaxCells);
    std::memcpy(state.tile_hp, record + bs::kTileHp, kMapMaxCells);
    std::memcpy(state.sites, record + bs::kSites, sizeof(state.sites));
    state.sites_ptr = state.sites;
    std::memcpy(state.terrain_list, record + bs::kSiteList, sizeof(state.terrain_list));
    std::memcpy(grid.site_index, record + bs::kSiteIndex, kMapMaxCells);
    const uint16_t current = byte_cursor::load_u16le(record + bs::kCurrentPlayer);
    state.day = byte_cursor::load_u16le(record + bs::kDay);
    state.current_player = current;
    state.current_owner_code = static_cast<uint16_t>(current * 32);
    state.current_first_slot = static_cast<uint16_t>((current - 1) * kUnitSlotsPerPlayer);
    state.viewing_player = current;
    state.cursor_x = static_cast<int16_t>(byte_cursor::load_u16le(record + bs::kCursorX));
    state.cursor_y = static_cast<int16_t>(byte_cursor::load_u16le(record + bs::kCursorY));
    state.cursor_pixel_x = static_cast<int16_t>(state.cursor_x * 16);
    state.cursor_pixel_y = static_cast<int16_t>(state.cursor_y * 16);
    state.map_header_ptr->front_finished = 0;
    save_records_state.gPlayRecords[kPlayRecordsCutscenes] = state.rules.battle_animations;
    save_records_state.gPlayRecords[kPlayRecordsBattleMusic] = state.rules.battle_music;
    hw_rng.gRngState = byte_cursor::load_u32le(record + bs::kRng);
}

int port_battle_save_write()
{
    BattleState* state = port_current_battle();
    if (state == nullptr) {
        battle_save_state.battle_save_message = kBattleSaveCannot;
        return 0;
    }
    if (port_battle_is_design() != 0) {
        battle_save_state.battle_save_message = kBattleSaveCustom;
        return 0;
    }
    if (bsave_busy(*state)) {
        battle_save_state.battle_save_message = kBattleSaveBusy;
        return 0;
    }
    const bool two_front = state->rules.two_front != 0;
    if (state->rules.game_kind == GAME_SURVIVAL || port_save_mode() == SaveMode::Retail)
        return retail_battle_suspend();
    if (two_front) {
        battle_save_state.battle_save_message = kBattleSaveTwoFront;
        return 0;
    }
    return bsave_write_native(*state);
}

void port_battle_save_select(uint32_t kind)
{
    battle_save_state.continue_campaign = kind;
}

uint32_t port_battle_save_map()
{
    return static_cast<uint32_t>(bsave_map_for(battle_save_state.continue_campaign, port_campaign_active_profile()));
}

int port_battle_save_map_for(uint32_t kind)
{
    return bsave_map_for(kind, port_campaign_active_profile());
}

int port_battle_save_map_for_profile(uint32_t kind, uint32_t profile)
{
    return bsave_map_for(kind, profile);
}

int port_battle_save_load()
{
    const uint32_t kind = battle_save_state.continue_campaign;
    const uint32_t profile = port_campaign_active_profile();
    const std::string path = battle_save_path(kind, profile);
    if (kind == kBattleSaveSurvival || port_save_mode() == SaveMode::Retail
        || (port_save_mode() == SaveMode::Native && !save_file_present(path)))
        return read_retail_battle(kind, profile, 0) != 0 ? 1 : 0;
    std::unique_ptr<uint8_t[]> record(new (std::nothrow) uint8_t[kBattleSaveSize]);
    if (record == nullptr) {
        battle_save_state.battle_save_message = kBattleSaveLoadNoMemory;
        return 0;
    }
    if (!bsave_read(path, record.get()))
        return 0;
    if (record[bs::kRules] != battle_save_expected_game_kind(kind)) {
        battle_save_state.battle_save_message = kBattleSaveOtherMode;
        return 0;
    }
    const uint32_t map = byte_cursor::load_u16le(record.get() + bs::kMapId);
    if (port_battle_prepare(map) != 0)
        return 0;
    BattleState* state = port_current_battle();
    if (state == nullptr || state->map_header_ptr->width != byte_cursor::load_u16le(record.get() + bs::kWidth)
        || state->map_header_ptr->height != byte_cursor::load_u16le(record.get() + bs::kHeight)) {
        battle_save_state.battle_save_message = kBattleSaveSizeMismatch;
        return 0;
    }
    battle_save_apply(record.get());
    const SavesHooks& hooks = saves_hooks();
    if (hooks.port_campaign_map(map) != 0) {
        const uint32_t stamp = byte_cursor::load_u32le(record.get() + bs::kCheckpoint);
        battle_save_state.campaign_save_checkpoint
            = stamp != 0 ? stamp : byte_cursor::load_u32le(record.get() + bs::kCrc);
        battle_save_state.campaign_retail_checkpoint
            = byte_cursor::load_u16le(record.get() + bs::kRetailCheckpoint) == 1 ? 1 : 0;
    } else {
        battle_save_state.campaign_save_checkpoint = 0;
        battle_save_state.campaign_retail_checkpoint = 0;
    }
    if (map == kBattleSaveSatelliteMap)
        hooks.port_campaign_satellite_restore(
            record[bs::kMissiles], byte_cursor::load_u32le(record.get() + bs::kChargeFrames));
    hw_rng.gRngState = byte_cursor::load_u32le(record.get() + bs::kRng);
    Map_RebuildUnitTiles();
    hooks.port_cutscene_enable(state->rules.battle_animations != 0 ? 1 : 0);
    if (!(state->rules.game_kind == kGameKindWarRoom && state->rules.co_select_phase != 0))
        port_match_start();
    battle_save_state.battle_save_message = kBattleSaveContinued;
    return 1;
}

int port_battle_save_clear_war()
{
    if (port_save_mode() == SaveMode::Retail)
        return 1;
    const std::string path = battle_save_path(kBattleSaveWarRoom, 0);
    // The ".bak" file goes too: a reader would take it for the suspend once the name is gone. A suspend that could
    // not be read in this run is kept as it is.
    // Fixed: the ".bak" file went after the suspend, so a kill between the two (or a ".bak" that could not be
    // removed) left it to be offered as the suspended battle, though it holds an older one. It goes first, and the
    // suspend stays when it cannot.
    if (save_file_kept(path))
        return 0;
    // Fixed: only a file was removed, so a link at ".bak" that leads nowhere stayed; with the suspend gone the next
    // start took it for the suspend's last copy, kept it as one that cannot be read, and refused every later War
    // Room suspend. A link is removed itself (never what it leads to), unless it leads to a folder, which is left as
    // a folder is (Windows removes no folder link as a file); a folder, a FIFO or a device holds no save.
    for (const std::string& name : { path + ".bak", path })
        if ((platform::file_exists(name) || (platform::path_is_link(name) && !platform::dir_exists(name)))
            && !remove_save_file(name))
            return 0;
    return 1;
}

uint32_t port_battle_campaign_checkpoint()
{
    return battle_save_state.campaign_save_checkpoint;
}

uint32_t port_battle_campaign_retail_checkpoint()
{
    return battle_save_state.campaign_retail_checkpoint;
}

void port_battle_campaign_checkpoint_reset()
{
    battle_save_state.campaign_save_checkpoint = 0;
    battle_save_state.campaign_retail_checkpoint = 0;
}

const char* port_battle_save_message()
{
    return battle_save_state.battle_save_message;
}

void battle_save_set_message(const char* message)
{
    battle_save_state.battle_save_message = message;
}

void battle_save_set_checkpoint(uint32_t stamp, uint32_t retail_flag)
{
    battle_save_state.campaign_save_checkpoint = stamp;
    battle_save_state.campaign_retail_checkpoint = retail_flag;
}

void port_battle_save_reset()
{
    battle_save_state = BattleSaveState {};
}
KEST_MODULE_RESET(Subsystem, port_battle_save_reset)

/*
 * Prepares battles: it puts the rules back to defaults, unpacks a catalog map into the grid, sets
 * up campaign, War Room or survival rules and places the units the map starts with. Most functions
 * work on whatever battle() answers, so a caller must make the right screen context current first;
 * a two-front battle repeats the later steps once per context. The order matters: settings are
 * reset before the map id and game kind are written, the tile-code table is loaded before the map,
 * and units are placed after the map size is known. The unpacked map lives in a shared buffer
 * between Map_LoadData and func_020c3e5c. Two further entry points write a Design Room map
 * straight into the current battle.
 */
#include "game/rules/map_load.h"

#include "game/campaign/campaign_events.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/co_modifiers.h"
#include "game/rules/funds.h"
#include "game/rules/map_objects.h"
#include "game/rules/powers.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/rules_shared.h"
#include "game/rules/tile_code_table.h"
#include "game/rules/two_front.h"
#include "game/rules/units.h"
#include "game/rules/victory.h"
#include "game/rules/weather.h"
#include "game/saves/save_records.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/memory.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_startup.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/game_records.h"
#include "game/shell/runtime/lz77.h"
#include "game/shell/runtime/screen_context.h"

#include <cstring>

using namespace rules;

// Holds the buffer of the map being unpacked, which is null outside a load, and the flag telling
// whether the current battle came from the Design Room.
MapLoadState map_load_state;

namespace {

// The last Versus category whose two-player maps can be one front of a two-front Versus battle.
constexpr uint16_t kTwoFrontLastCategory = 6;
// Maps with a rule of their own.
constexpr uint32_t kMapCampaignFinale = 248;
constexpr uint32_t kSpecialMissionMaps[3] = { 232, 242, 248 };
// Rule defaults.
constexpr uint32_t kDefaultFundsPerProperty = 1000;
constexpr uint8_t kDefaultComputerLevel = 2;
// Indexed by player - 1, so player 3 starts with the pair 23 and 9.
constexpr uint8_t kDefaultCoPairs[kPlayerCount][2] = { { 20, 21 }, { 22, 17 }, { 23, 9 }, { 24, 19 } };
// Bytes of gPlayRecords with the battle settings.
constexpr uint32_t kPlayRecordsBattleMusic = 14;
constexpr uint32_t kPlayRecordsBattleAnimations = 18;
// The Design Room's save record of its maps.
constexpr uint32_t kDesignSaveRecord = 10;
// Predeployed unit records.
constexpr uint32_t kRecordX = 0;
// In a player marker record this byte holds the player number instead of a row.
constexpr uint32_t kRecordY = 1;
constexpr uint32_t kRecordType = 2;
constexpr uint32_t kRecordFlags = 3;
constexpr uint32_t kRecordHp = 4;
constexpr uint32_t kRecordAmmo = 5;
constexpr uint32_t kRecordFuel = 6;
// Two bytes, 7 and 8, one for each cargo place. Each is a 1-based position among the units created
// for the same player, and 0 means no cargo.
constexpr uint32_t kRecordCargo = 7;
constexpr uint32_t kRecordOrder = 9;
constexpr uint32_t kRecordOrderFlag = 10;
// Two bytes, 11 and 12, of which only the low six bits are used.
constexpr uint32_t kRecordTarget = 11;
// This value asks for the full ammunition of the unit type. The unit first gets kAmmoMax, then the
// cap at the end of the record lowers it to the type's own maximum.
constexpr uint8_t kAmmoFromType = 99;
constexpr uint8_t kAmmoMax = 15;
// Computer orders that keep their target from the list.
constexpr uint8_t kOrderTargetFirst = 8;
constexpr uint8_t kOrderTargetLast = 10;
// Design Room maps: terrain lists hold at most 32 brushes; attribute bytes at most 159 (owner 0..4).
constexpr uint32_t kDesignMaxBrushes = 32;
constexpr uint8_t kMaxAttribute = 159;
constexpr uint16_t kMaxTileCode = 1023;
// The brush byte whose tile code is searched from code 42 on.
constexpr uint8_t kBrushSearchedLate = 7;
// Codes 0 to 41 are skipped for that brush. If codes 5 and 60 both had attribute 7, the search
// would pick 60.
constexpr uint32_t kBrushLateFirstCode = 42;

// Runs `work` with `context` (and its graphics context) current, then restores both; nothing without a context.
template <typename Work> void with_context(ScreenContext* context, Work work)
{
    if (context == nullptr)
        return;
    // Screen_SetCurrentBoth replaces the screen context and the graphics context, so both are
    // saved. The two may belong to different screens, which is why the graphics pointer is put
    // back on its own after Screen_SetCurrent.
    ScreenContext* saved = current_context();
    GraphicsContext* saved_gfx = screen_contexts.data_027c0280;
    Screen_SetCurrentBoth(context);
    // The battle is looked up after the switch, so the work gets the battle of the given context
    // and not the caller's.
    work(*port_current_battle());
    Screen_SetCurrent(saved);
    screen_contexts.data_027c0280 = saved_gfx;
}

// True when a fault is latched in the current runtime.
bool fault_latched()
{
    // A runtime without a latch counts as having no fault.
    const FaultLatch* latch = port_fault_current();
    return latch != nullptr && latch->flag != 0;
}

void clear_units_and_players(BattleState& state)
{
    // Both members are pointers, so the sizes come from the counts. Player records are indexed by
    // player number, hence one more than kPlayerCount to cover index 0 as well as the last player.
    std::memset(state.units_ptr, 0, sizeof(UnitRecord) * kUnitSlotCount);
    std::memset(state.players_ptr, 0, sizeof(PlayerRecord) * (kPlayerCount + 1));
}

// The end of applying a Design Room map: no map objects, units or tile HP, the site lists rebuilt, and the
// battle marked as a Design Room battle.
void finish_design_map(BattleState& state)
{
    std::memset(state.map_objects, 0, sizeof(state.map_objects));
    std::memset(state.units_ptr, 0, sizeof(UnitRecord) * kUnitSlotCount);
    std::memset(state.tile_hp, 0, sizeof(state.tile_hp));
    // The list pointer goes back to this battle's own array before the rebuild, which needs the
    // new cells to be in the grid already.
    state.sites_ptr = state.sites;
    func_020c4448();
    map_load_state.design_battle = 1;
}

} // namespace

// --- Preparation -------------------------------------------------------------------------------------------------

int port_battle_prepare(uint32_t id)
{
    return prepare_map(id, 0);
}

// Answers 0 on success and -1 on failure, and leaves the first screen context current either way
// once the checks have passed. The checks come before the resets, so a refused map leaves the
// rules and grid of the running battle alone, though the Design Room flag is already cleared.
int prepare_map(uint32_t id, uint32_t hard)
{
    map_load_state.design_battle = 0;
    // This check comes first because the id is used below as an index into the header table.
    if (!port_battle_map_supported(id)) {
        port_diagnostic("Battle preparation: map %u is not supported", id);
        port_task_fault("direct battle supports unsupported native Versus map ID");
        return -1;
    }
    if (!port_native_maps_load() || !rules_hooks().port_native_presentation_load()) {
        port_task_fault("original map or presentation data are missing or invalid");
        return -1;
    }
    uint16_t category = map_tables.Ov000_gMapHeaders[id].category;
    // Only campaign and survival maps need the event data, so other categories load without it.
    if ((category == kMapCategoryCampaign || category == kMapCategorySurvival) && !port_native_campaign_load()) {
        port_task_fault("original campaign event data is missing or invalid");
        return -1;
    }
    if (screen_contexts.data_027c0288[0] == nullptr) {
        port_task_fault("battle prepared before the screen contexts");
        return -1;
    }
    set_current_front(0);
    Screen_SetCurrentBoth(screen_contexts.data_027c0288[0]);

    port_two_front_reset();
    rules_hooks().port_day_banner_reset();
    rules_hooks().port_corner_panel_reset();
    port_match_reset();
    // The memory reset has to come before Map_LoadIntoState, which allocates the buffer for the
    // unpacked map.
    port_memory_reset();
    port_native_register_map_tiles();

    // Game_ResetSettings makes every controller human through MapRules_SetDefaults, and
    // VersusTask_SetDefaultRules then turns players 2 to 4 over to the computer. In the opposite
    // order all four would stay human.
    Game_ResetSettings();
    Map_SetCoSelectPhase(0);
    VersusTask_SetDefaultRules();

    BattleState& state = battle();
    state.rules.two_front = 0;
    state.rules.linked_map_id = 0;
    // Written after the settings reset, which sets the map id to 1.
    state.map_header_ptr->map_id = static_cast<uint16_t>(id);
    // The game kind and the profile byte must both be set before the map is loaded, because
    // Campaign_IsHardMode reads them to choose between normal and hard map data. The finale
    // without the hard bit is a campaign battle with normal data.
    if (id == kMapCampaignFinale || (hard & 1u) != 0)
        state.rules.game_kind = kGameKindCampaign;
    // The byte is written for 0 too, so a hard battle prepared earlier does not make this one
    // hard.
    if (uint8_t* profile = rules_hooks().port_campaign_profile(); profile != nullptr)
        profile[kCampaignProfileHardByte] = static_cast<uint8_t>(hard);

    // Fixed: a tile-code table or a map that cannot be loaded fails the preparation instead of reporting success.
    bool loaded = TileCodeTable_Load() != 0 && Map_LoadIntoState(id) != 0;
    map_load_state.data_0229eadc = nullptr;
    return loaded ? 0 : -1;
}

int port_battle_prepare_two_maps(uint32_t first, uint32_t second)
{
    return prepare_two_maps(first, second, 0);
}

// Puts the first map on the first screen context and the second on the secondary one, then links
// them. The caller's contexts and front number are put back on success and on each failure that
// comes after the switch.
int prepare_two_maps(uint32_t first, uint32_t second, uint32_t hard)
{
    if (first == 0 || second == 0)
        return -1;
    ScreenContext* saved = current_context();
    GraphicsContext* saved_gfx = screen_contexts.data_027c0280;
    uint32_t saved_front = current_front();
    // The front number belongs to what is restored because prepare_map sets it to 0.
    auto restore = [&] {
        Screen_SetCurrent(saved);
        screen_contexts.data_027c0280 = saved_gfx;
        set_current_front(saved_front);
    };
    // Both maps are checked before anything changes. Each front must be a two-player map.
    if (!port_battle_map_supported(first) || !port_battle_map_supported(second) || port_battle_map_players(first) != 2
        || port_battle_map_players(second) != 2)
        return -1;
    if (screen_contexts.data_027c0288[0] == nullptr) {
        port_task_fault("battle prepared before the screen contexts");
        return -1;
    }

    Screen_SetCurrentBoth(screen_contexts.data_027c0288[0]);
    // The first map goes through the full preparation, which also resets state common to both
    // fronts, so it has to run before the second map is touched.
    if (prepare_map(first, hard) != 0) {
        restore();
        return -1;
    }

    Screen_SetCurrentBoth(&screen_contexts.secondary_screen);
    // The second front gets only default rules and its map. Running prepare_map for it would
    // select the first context again and overwrite the first map.
    MapRules_SetDefaults();
    BattleState& front1 = battle();
    // Needed before the load, since Campaign_IsHardMode looks at the game kind of the current
    // battle. The profile byte was already written by prepare_map.
    if (hard != 0)
        front1.rules.game_kind = kGameKindCampaign;
    front1.map_header_ptr->map_id = static_cast<uint16_t>(second);
    bool loaded = TileCodeTable_Load() != 0 && Map_LoadIntoState(second) != 0;
    map_load_state.data_0229eadc = nullptr;
    if (!loaded) {
        restore();
        return -1;
    }

    ScreenContext* fronts[2] = { screen_contexts.data_027c0288[0], &screen_contexts.secondary_screen };
    const uint32_t own[2] = { first, second };
    // Units are placed only when both maps have loaded, so a failure of the second map leaves no
    // half-populated pair.
    for (uint32_t front = 0; front < 2; ++front) {
        Screen_SetCurrentBoth(fronts[front]);
        BattleState& state = battle();
        // Cleared before the players are set up and the units placed, as both write into these
        // records.
        clear_units_and_players(state);
        if (hard != 0) {
            SetupMapRules();
            // Runs after SetupMapRules and replaces the default teams and armies with those of the
            // map's row.
            Map_LoadHeaderSetup(state.map_header_ptr->map_id);
        }
        Map_SetCoSelectPhase(hard);
        port_battle_no_co_init();
        Map_LoadPredeployedUnits();
        state.map_header_ptr->map_id = static_cast<uint16_t>(own[front]);
        // Each front names the other one: with maps 10 and 11, front 0 holds map 10 linked to 11
        // and front 1 holds map 11 linked to 10.
        state.rules.linked_map_id = static_cast<uint16_t>(own[1 - front]);
        state.rules.two_front = 1;
        state.map_header_ptr->front_finished = 0;
    }
    restore();
    // The steps in the loop report no result of their own, so a fault latched on the way is what
    // turns the whole preparation into a failure.
    return fault_latched() ? -1 : 0;
}

// A campaign map with a supported linked map becomes a two-front battle, which also requires two
// players on each map. Otherwise the single front goes through the same steps as one pass of the
// loop in prepare_two_maps.
int port_battle_prepare_hard_campaign(uint32_t id)
{
    if (!port_battle_map_supported(id) || map_tables.Ov000_gMapHeaders[id].category != kMapCategoryCampaign)
        return -1;
    uint32_t linked = map_tables.Ov000_gMapHeaders[id].linked_map_id;
    if (linked != 0 && port_battle_map_supported(linked))
        return prepare_two_maps(id, linked, 1);
    if (prepare_map(id, 1) != 0)
        return -1;
    // prepare_map leaves the first context current, so this is the battle it has just loaded.
    BattleState& state = battle();
    clear_units_and_players(state);
    SetupMapRules();
    Map_LoadHeaderSetup(state.map_header_ptr->map_id);
    Map_SetCoSelectPhase(1);
    port_battle_no_co_init();
    Map_LoadPredeployedUnits();
    return fault_latched() ? -1 : 0;
}

// Answers the linked map under the same test port_battle_prepare_hard_campaign uses to choose two
// fronts. The answer 0 stands for no second map, whether the map is unsupported, is outside the
// campaign or has no usable link.
uint32_t port_battle_campaign_second_map(uint32_t id)
{
    if (!port_battle_map_supported(id) || map_tables.Ov000_gMapHeaders[id].category != kMapCategoryCampaign)
        return 0;
    uint32_t linked = map_tables.Ov000_gMapHeaders[id].linked_map_id;
    return linked != 0 && port_battle_map_supported(linked) ? linked : 0;
}

int port_battle_versus_qv_map(uint32_t id)
{
    if (!port_battle_map_supported(id))
        return 0;
    uint16_t category = map_tables.Ov000_gMapHeaders[id].category;
    return category >= kMapCategoryVersusFirst && category <= kTwoFrontLastCategory && port_battle_map_players(id) == 2
        ? 1
        : 0;
}

// All sizes and cells are checked before the first write, so a refused map leaves the current
// battle unchanged. Codes and attributes are taken as given; neither is derived from the other.
int port_battle_apply_design_cells(const uint16_t* codes, const uint8_t* attributes, uint32_t width, uint32_t height)
{
    // The sides are tested before the product, so the multiplication is reached only with small
    // values and cannot overflow. The cell limit is a separate rule from the side limit.
    if (codes == nullptr || attributes == nullptr || width < 1 || width > kMapMaxSide || height < 1
        || height > kMapMaxSide || width * height > kMapMaxCells)
        return 0;
    for (uint32_t cell = 0; cell < width * height; ++cell)
        if (codes[cell] > kMaxTileCode || attributes[cell] > kMaxAttribute)
            return 0;
    BattleState& state = battle();
    state.map_header_ptr->width = static_cast<uint16_t>(width);
    state.map_header_ptr->height = static_cast<uint16_t>(height);
    // Uses the width and height just written to the header.
    Map_BuildRowStarts();
    MapGrid& grid = *state.map_grid_ptr;
    for (uint32_t cell = 0; cell < width * height; ++cell) {
        grid.tile_codes[cell] = codes[cell];
        grid.terrain[cell] = attributes[cell];
    }
    finish_design_map(state);
    return 1;
}

// Each cell of the design map is a brush index, and each brush is a terrain attribute. The brushes
// are first turned into tile codes, then the grid gets both the code and the attribute of every
// cell. All refusals come before the first write to the battle.
int port_battle_apply_design_terrain(
    const uint8_t* design_map, const uint8_t* terrains, uint32_t count, uint32_t width, uint32_t height)
{
    if (design_map == nullptr || terrains == nullptr || count < 1 || count > kDesignMaxBrushes || width < 1
        || width > kMapMaxSide || height < 1 || height > kMapMaxSide || width * height > kMapMaxCells)
        return 0;
    // Guarantees that the lookups in codes and terrains further down stay within the given
    // brushes.
    for (uint32_t cell = 0; cell < width * height; ++cell)
        if (design_map[cell] >= count)
            return 0;
    BattleState& state = battle();
    uint16_t codes[kDesignMaxBrushes];
    for (uint32_t brush = 0; brush < count; ++brush) {
        // Fixed: an attribute byte with an owner above 4 is refused, as for maps given cell by cell.
        if (terrains[brush] > kMaxAttribute)
            return 0;
        uint32_t first = terrains[brush] == kBrushSearchedLate ? kBrushLateFirstCode : 0;
        // The first matching code wins, so two brushes with the same attribute get the same tile
        // code.
        uint32_t code = first;
        while (code < kTileCodeCount && state.tile_codes_ptr[code] != terrains[brush])
            ++code;
        // No tile code carries this attribute, so the brush cannot be drawn and the map is
        // refused.
        if (code == kTileCodeCount)
            return 0;
        codes[brush] = static_cast<uint16_t>(code);
    }
    state.map_header_ptr->width = static_cast<uint16_t>(width);
    state.map_header_ptr->height = static_cast<uint16_t>(height);
    MapGrid& grid = *state.map_grid_ptr;
    for (uint32_t cell = 0; cell < width * height; ++cell) {
        grid.tile_codes[cell] = codes[design_map[cell]];
        grid.terrain[cell] = terrains[design_map[cell]];
    }
    Map_BuildRowStarts();
    // The hook runs on the complete grid with its row starts, before the site lists are rebuilt.
    rules_hooks().port_design_refit_map();
    finish_design_map(state);
    return 1;
}

int port_battle_is_design()
{
    return map_load_state.design_battle;
}

uint8_t Map_GetLoadedPlayerCount()
{
    const BattleState& state = rules::battle();
    return state.map_header_ptr != nullptr ? state.map_header_ptr->player_count : 0;
}

// Prepares one map outside the campaign with every player from 2 up controlled by a human.
int port_battle_prepare_direct(uint32_t id)
{
    // The campaign is reset first, ahead of prepare_map, which writes the hard byte when a profile
    // is present.
    rules_hooks().port_campaign_reset();
    if (port_battle_prepare(id) != 0)
        return -1;
    BattleState& state = battle();
    // Map_PlacePredeployedUnits switches the current player while it works and then returns to
    // this value, so player 2 is still current at the end and current_first_slot points to that
    // player's block.
    state.current_player = 2;
    port_battle_no_co_init();
    Map_LoadPredeployedUnits();
    uint32_t players = state.map_header_ptr->player_count;
    // Changes the player records, not the rules, where VersusTask_SetDefaultRules has set players
    // 2 to 4 to the computer. On a three-player map players 2 and 3 are changed.
    for (uint32_t player = 2; player <= players && player <= kPlayerCount; ++player)
        state.players_ptr[player].controller = kControllerHuman;
    return fault_latched() ? -1 : 0;
}

// --- Rules ---------------------------------------------------------------------------------------------------

void Game_ResetSettings()
{
    battle().rules.battle_music = 1;
    // Both contexts are set, so neither front keeps the campaign kind of an earlier battle.
    with_context(
        screen_contexts.data_027c0288[0], [](BattleState& state) { state.rules.game_kind = kGameKindFreeBattle; });
    with_context(
        &screen_contexts.secondary_screen, [](BattleState& state) { state.rules.game_kind = kGameKindFreeBattle; });
    BattleState& state = battle();
    state.rules.war_room_option = 0;
    state.map_header_ptr->map_id = 1;
    state.rules.battle_animations = 1;
    MapRules_SetDefaults();
    Link_ClearPlay();
}

// Fills the rules of the current battle only, while fog, land and weather are cleared in both
// screen contexts.
void MapRules_SetDefaults()
{
    BattleRules& rules = battle().rules;
    for (uint32_t player = 1; player <= kPlayerCount; ++player) {
        rules.controller[player] = kControllerHuman;
        // With these defaults player 3 has army 3, the CO pair 23 and 9, and, from
        // MapRules_SetDefaultTeams, team 2.
        rules.army[player] = static_cast<uint8_t>(player);
        rules.co_pair[player][0] = kDefaultCoPairs[player - 1][0];
        rules.co_pair[player][1] = kDefaultCoPairs[player - 1][1];
    }
    MapRules_SetDefaultTeams();
    rules.time_limit = 0;
    rules.day_limit = 0;
    rules.property_goal = 0;
    rules.funds_per_property = kDefaultFundsPerProperty;
    auto clear_weather = [](BattleState& state) {
        MapHeader& header = *state.map_header_ptr;
        header.fog = 0;
        header.land = 0;
        header.base_weather = 0;
        header.weather = 0;
        header.random_weather = 0;
        header.next_weather = 0;
    };
    // Weather sits in each front's map header, so both headers are cleared; otherwise a second
    // front could start with the weather of its last battle.
    with_context(screen_contexts.data_027c0288[0], clear_weather);
    with_context(&screen_contexts.secondary_screen, clear_weather);
    BattleRules& current = battle().rules;
    // Fixed: the defaults left the map header's victory rules alone, so only the campaign's event commands ever set
    // them and no Versus, War Room, Survival or Design Room battle routed a player or ended on a captured
    // headquarters. Both rules hold by default; campaign scripts may change them afterwards.
    battle().map_header_ptr->victory_rules = kVictoryRuleRout | kVictoryRuleHq;
    current.computer_level = kDefaultComputerLevel;
    current.no_luck = 0;
    current.transfer_rule = 0;
    current.linked_map_id = 0;
    current.co_effects_on = 1;
    current.power_meters_on = 1;
    current.skills_for_humans = 1;
    current.skills_for_computer = 1;
    std::memset(current.unk_0C, 0, sizeof(current.unk_0C));
    std::memset(current.unk_52, 0, sizeof(current.unk_52));
    current.unk_2C = 1;
    // The player's stored choices for animations and music win over whatever the rules held before
    // this call.
    current.battle_animations = save_records_state.gPlayRecords[kPlayRecordsBattleAnimations];
    current.battle_music = save_records_state.gPlayRecords[kPlayRecordsBattleMusic];
    Map_SetCoSelectPhase(0);
    func_0200a630();
}

// Players 1 to 4 get teams 0 to 3, so nobody has an ally until a map row or a menu says otherwise.
void MapRules_SetDefaultTeams()
{
    BattleRules& rules = battle().rules;
    for (uint32_t player = 1; player <= kPlayerCount; ++player)
        rules.team[player] = static_cast<uint8_t>(player - 1);
}

void Map_SetCoSelectPhase(uint32_t phase)
{
    battle().rules.co_select_phase = static_cast<uint8_t>(phase);
}

// Only the value 1 counts as the phase; any other non-zero value answers 0.
int Map_IsCoSelectPhase()
{
    return battle().rules.co_select_phase == 1 ? 1 : 0;
}

void VersusTask_SetDefaultRules()
{
    BattleRules& rules = battle().rules;
    rules.controller[1] = kControllerHuman;
    for (uint32_t player = 2; player <= kPlayerCount; ++player)
        rules.controller[player] = kControllerComputer;
    // On the secondary front player 1 is also given to the computer, unlike on the current one.
    with_context(&screen_contexts.secondary_screen, [](BattleState& other) {
        for (uint32_t player = 1; player <= kPlayerCount; ++player)
            other.rules.controller[player] = kControllerComputer;
    });
    BattleRules& current = battle().rules;
    current.funds_per_property = kDefaultFundsPerProperty;
    current.day_limit = 0;
    current.property_goal = 0;
}

// Applies the catalog row of the current map according to the game kind. A map without a row
// changes nothing, and a kind without a case of its own gets only the weather and land at the end.
void SetupMapRules()
{
    BattleState& state = battle();
    const MapCatalogRow* row = MapHeader_Get(state.map_header_ptr->map_id);
    if (row == nullptr)
        return;
    BattleRules& rules = state.rules;
    switch (rules.game_kind) {
    case kGameKindWarRoom: {
        rules.controller[1] = kControllerHuman;
        for (uint32_t player = 2; player <= kPlayerCount; ++player)
            rules.controller[player] = kControllerComputer;
        // The option carries two choices. Values 0 and 1 give player 1 of the second front to the
        // computer, 2 and 3 to a human; the even values switch skills off and the odd ones on.
        // Option 2 is thus a human on the second front without skills.
        uint8_t option = rules.war_room_option;
        if (row->linked_map_id != 0) {
            with_context(&screen_contexts.secondary_screen, [option](BattleState& other) {
                other.rules.controller[1] = option <= 1 ? kControllerComputer : kControllerHuman;
                for (uint32_t player = 2; player <= kPlayerCount; ++player)
                    other.rules.controller[player] = kControllerComputer;
            });
        }
        if (option == 0 || option == 2)
            rules.skills_for_humans = rules.skills_for_computer = 0;
        else if (option == 1 || option == 3)
            rules.skills_for_humans = rules.skills_for_computer = 1;
        break;
    }
    case GAME_SURVIVAL:
        rules.controller[1] = kControllerHuman;
        for (uint32_t player = 2; player <= kPlayerCount; ++player)
            rules.controller[player] = kControllerComputer;
        // Fog is only ever switched on here; a row without fog leaves the header's value as it
        // was.
        if (row->fog != 0)
            state.map_header_ptr->fog = 1;
        rules.skills_for_humans = rules.skills_for_computer = 1;
        break;
    case kGameKindCampaign:
        // Writes to the battle of the first screen context, whichever context is current, while
        // the weather and land after the switch go to the current battle.
        with_context(screen_contexts.data_027c0288[0], [row](BattleState& front0) {
            uint32_t players = front0.map_header_ptr->player_count;
            // The last player of the map is the computer and the rest are human: with two players,
            // player 2 gets the computer.
            for (uint32_t player = 1; player <= kPlayerCount; ++player)
                front0.rules.controller[player] = player == players ? kControllerComputer : kControllerHuman;
            if (row->fog != 0)
                front0.map_header_ptr->fog = 1;
            front0.rules.time_limit = 0;
            // Index 0 of the limits is for the normal campaign and index 1 for the hard one.
            uint32_t pick = Campaign_IsHardMode() ? 1 : 0;
            front0.rules.day_limit = static_cast<uint8_t>(row->day_limit[pick]);
            front0.rules.property_goal = static_cast<uint8_t>(row->property_goal[pick]);
            front0.rules.skills_for_humans = front0.rules.skills_for_computer = 1;
        });
        break;
    default: break;
    }
    SetMapWeather(row->weather);
    battle().map_header_ptr->land = row->land;
}

// Gives the players the teams and armies of the map's row. Kinds other than campaign, War Room and
// survival keep the defaults, but front_finished is cleared for all of them.
void Map_LoadHeaderSetup(uint32_t id)
{
    BattleState& state = battle();
    state.map_header_ptr->front_finished = 0;
    const MapCatalogRow* row = MapHeader_Get(id);
    uint8_t kind = state.rules.game_kind;
    if (row == nullptr || (kind != kGameKindCampaign && kind != kGameKindWarRoom && kind != GAME_SURVIVAL))
        return;
    for (uint32_t player = 1; player <= kPlayerCount; ++player) {
        // The row's arrays start with player 1 at index 0, while the rules are indexed by player
        // number.
        state.rules.team[player] = row->team[player - 1];
        state.rules.army[player] = row->army[player - 1];
    }
    if (row->fog != 0)
        state.map_header_ptr->fog = 1;
}

// --- Loading -----------------------------------------------------------------------------------------------------

int Map_LoadIntoState(uint32_t id)
{
    if (id >= kDesignMapFirstId && id <= kDesignMapLastId)
        return Map_LoadCustomIntoState(id);
    // Fixed: data that fails the checks is not written into the map header and grid.
    if (!Map_LoadData(id)) {
        // Map_LoadData leaves its buffer allocated when unpacking or validation fails, so it is
        // released here.
        func_020c3e5c();
        return 0;
    }
    rules_hooks().port_map_camera_reset_preset();
    BattleState& state = battle();
    MapHeader& header = *state.map_header_ptr;
    const uint8_t* data = map_load_state.data_0229eadc;
    // The first two bytes are the map's size. They must be in the header before Map_BuildRowStarts
    // and cell_count, which both work from it.
    header.width = data[0];
    header.height = data[1];
    header.scroll_x = header.scroll_y = 0;
    header.scroll_copy_x = header.scroll_copy_y = 0;
    header.scroll_cell_x = header.scroll_cell_y = 0;
    header.scroll_direction = 0;
    String_Copy(header.name, Map_GetName(id), sizeof(header.name));
    header.player_count = static_cast<uint8_t>(Map_GetPlayerCount(id));
    Map_BuildRowStarts();
    MapGrid& grid = *state.map_grid_ptr;
    for (uint32_t cell = 0; cell < cell_count(state); ++cell) {
        uint16_t code = port_native_map_tile(data, cell);
        grid.tile_codes[cell] = code;
        // The terrain attribute is looked up from the tile code, which is why callers load the
        // tile-code table before the map.
        grid.terrain[cell] = state.tile_codes_ptr[code];
    }
    func_020c3e5c();
    return 1;
}

int Map_LoadData(uint32_t id)
{
    if (id >= kDesignMapFirstId && id <= kDesignMapLastId) {
        auto* buffer = static_cast<uint8_t*>(Mem_Alloc(kDesignRecordBufferSize));
        Map_SetDataBuffer(buffer);
        if (buffer == nullptr)
            return 0;
        Save_LoadRecord(kDesignSaveRecord, buffer);
        return 0;
    }
    // Answers non-zero only when the map was unpacked and passed validation. The caller releases
    // the buffer in either case.
    const MapCatalogRow* row = MapHeader_Get(id);
    auto* buffer = static_cast<uint8_t*>(Mem_Alloc(kMapDataBufferSize));
    // The buffer is recorded before the checks, so func_020c3e5c can find and free it after any
    // failure.
    Map_SetDataBuffer(buffer);
    if (buffer == nullptr || row == nullptr)
        return 0;
    // A hard campaign falls back to the normal map data when the row has no hard version.
    const uint8_t* source = Campaign_IsHardMode() && row->hard_map_data != nullptr ? row->hard_map_data : row->map_data;
    if (!Unpack_Lz77ByHalfwords(source, buffer))
        return 0;
    return PortNative_ValidateMapData(buffer, port_native_map_declared_size(source));
}

// Only stores the pointer; a buffer held before is not freed, so it must have been released by
// then.
void Map_SetDataBuffer(uint8_t* buffer)
{
    map_load_state.data_0229eadc = buffer;
}

void func_020c3e5c()
{
    Mem_Free(map_load_state.data_0229eadc);
    // Cleared so that the freed buffer is not used or freed again through the shared pointer.
    map_load_state.data_0229eadc = nullptr;
}

// Each entry is the index of a row's first cell: with width 20 the rows start at 0, 20 and 40, and
// cell (3, 2) is 43. It must run again whenever the width changes.
void Map_BuildRowStarts()
{
    BattleState& state = battle();
    const MapHeader& header = *state.map_header_ptr;
    for (uint32_t y = 0; y < header.height && y < kMapMaxSide; ++y)
        state.map_grid_ptr->row_starts[y] = static_cast<uint16_t>(y * header.width);
}

// Depends on the map id and size in the current header, so the map must have been loaded before.
void Map_LoadPredeployedUnits()
{
    const MapCatalogRow* row = MapHeader_Get(battle().map_header_ptr->map_id);
    if (row == nullptr)
        return;
    // Unlike the map data, the list has no fallback: a hard battle whose row has no hard list
    // starts without predeployed units.
    const uint8_t* list = Campaign_IsHardMode() ? row->hard_predeployed : row->predeployed;
    if (list != nullptr)
        Map_PlacePredeployedUnits(list);
}

// Walks fixed-size records up to the end mark. A marker record selects a player, and the unit
// records after it belong to that player until the next marker.
void Map_PlacePredeployedUnits(const uint8_t* list)
{
    BattleState& state = battle();
    const MapHeader& header = *state.map_header_ptr;
    // Fixed: the list is outside data; its players, cells, types and cargo indexes are checked against the map
    // before anything is placed, so that no unit lands outside the grid and no cargo names a slot not created.
    if (!PortNative_ValidatePredeployedUnits(list, header.width, header.height))
        return;
    // The current player serves as the cursor of the walk, so the caller's value is kept and put
    // back at the end.
    uint16_t saved_player = state.current_player;
    // Slot numbers of the units created since the last player marker, in list order. Cargo indexes
    // refer to this array.
    uint8_t run[kUnitSlotsUsedPerPlayer];
    uint32_t run_count = 0;
    for (const uint8_t* record = list; record[kRecordX] != kPredeployedEnd; record += kPredeployedRecordSize) {
        if (record[kRecordX] == kPredeployedPlayer) {
            uint32_t player = record[kRecordY];
            state.current_player = static_cast<uint16_t>(player);
            // Every player owns a block of slots: player 1 starts at 0 and player 3 at twice
            // kUnitSlotsPerPlayer.
            state.current_first_slot = static_cast<uint16_t>((player - 1) * kUnitSlotsPerPlayer);
            run_count = 0;
            continue;
        }
        uint32_t type = record[kRecordType];
        UnitRecord* unit = Unit_Create(record[kRecordX], record[kRecordY], type);
        // Without a new unit the rest of the list is dropped, but the code after the loop still
        // restores the current player and refreshes the layers.
        if (unit == nullptr)
            break;
        // A run never holds more units than a player's block has slots.
        if (run_count < kUnitSlotsUsedPerPlayer)
            run[run_count++] = static_cast<uint8_t>(slot_of(state, unit));

        uint32_t ammo = record[kRecordAmmo] == kAmmoFromType ? kAmmoMax : record[kRecordAmmo] & 0x0Fu;
        // Keeps the capture bits that Unit_Create left and replaces the HP and ammunition fields,
        // which share the same word.
        unit->status = static_cast<uint16_t>(
            (unit->status & kStatusCaptureMask) | (record[kRecordHp] & kStatusHpMask) | ammo << kStatusAmmoShift);
        unit->fuel = static_cast<uint8_t>(record[kRecordFuel] & kFuelMask);
        unit->flags = record[kRecordFlags];
        uint8_t order = static_cast<uint8_t>(record[kRecordOrder] & 0x0Fu);
        unit->computer_target = kNoTarget;
        // Only orders 8 to 10 carry a target. Its low six bits come from the first byte and the
        // next six from the second: bytes 5 and 3 give 5 + 3 x 64 = 197.
        if (order >= kOrderTargetFirst && order <= kOrderTargetLast)
            unit->computer_target
                = static_cast<uint16_t>((record[kRecordTarget] & 63u) | (record[kRecordTarget + 1] & 63u) << 6);
        // The order takes bits 0 to 3 and the flag bit 4, so order 9 with the flag set is stored
        // as 25.
        unit->computer_order = static_cast<uint8_t>(order | (record[kRecordOrderFlag] & 1u) << 4);
        for (uint32_t which = 0; which < 2; ++which) {
            uint32_t index = record[kRecordCargo + which];
            // Index 2 means run[1], the second unit of this player. A carried unit must therefore
            // stand before its carrier in the list; an index beyond the units created so far is
            // ignored.
            if (index != 0 && index <= run_count)
                unit->cargo[which] = run[index - 1];
        }
        const UnitTypeStats& stats = presentation_tables.Ov000_gUnitStats[type];
        // Fuel and ammunition are capped last, when the record's values are in place. A type with
        // at most 9 rounds turns the 15 that stands for full ammunition into 9.
        if (unit_fuel(*unit) > (stats.max_fuel & kFuelMask))
            unit->fuel = static_cast<uint8_t>(stats.max_fuel & kFuelMask);
        if (unit_ammo(*unit) > (stats.max_ammo & 0x0Fu))
            unit->status = static_cast<uint16_t>(
                (unit->status & ~kStatusAmmoMask) | (stats.max_ammo & 0x0Fu) << kStatusAmmoShift);
    }
    state.current_player = saved_player;
    func_020c8888();
    // Matches the slot block to the restored player: player 2 gives kUnitSlotsPerPlayer, and a
    // value that is no player gives 0.
    state.current_first_slot
        = static_cast<uint16_t>(is_player(state.current_player) ? (state.current_player - 1) * kUnitSlotsPerPlayer : 0);
}

// A missing row or text gives an empty string, so callers can copy the result without a null
// check.
const char* Map_GetName(uint32_t id)
{
    if (id >= kDesignMapFirstId && id <= kDesignMapLastId)
        return DesignMap_GetName(id);
    const MapCatalogRow* row = MapHeader_Get(id);
    const char* text = row != nullptr ? Text_Get(row->name_text_id) : nullptr;
    return text != nullptr ? text : "";
}

uint32_t Map_GetPlayerCount(uint32_t id)
{
    if (id >= kDesignMapFirstId && id <= kDesignMapLastId)
        return DesignMap_GetPlayerCount(id);
    const MapCatalogRow* row = MapHeader_Get(id);
    return row != nullptr ? row->player_count & 0xFFu : 0;
}

const char* Map_GetCurrentName()
{
    return battle().map_header_ptr->name;
}

// Answers null for an id past the table, which callers must test before reading the row.
const MapCatalogRow* MapHeader_Get(uint32_t id)
{
    return id < kMapHeaderRowCount ? &map_tables.Ov000_gMapHeaders[id] : nullptr;
}

// Always ends the copy with a zero unless the capacity is 0, when nothing is written. A capacity
// of 4 turns "Island" into "Isl", and a null text becomes an empty string.
void String_Copy(char* destination, const char* text, uint32_t capacity)
{
    if (capacity == 0)
        return;
    uint32_t length = 0;
    if (text != nullptr)
        while (length + 1 < capacity && text[length] != 0)
            ++length;
    if (length != 0)
        std::memcpy(destination, text, length);
    destination[length] = 0;
}

// Needs both the campaign kind in the current battle and the profile byte, so a hard byte left in
// the profile has no effect on a Versus battle. The answer can differ between contexts, as each
// has its own game kind.
int Campaign_IsHardMode()
{
    if (battle().rules.game_kind != kGameKindCampaign)
        return 0;
    const uint8_t* profile = rules_hooks().port_campaign_profile();
    return profile != nullptr && profile[kCampaignProfileHardByte] != 0 ? 1 : 0;
}

int CoExp_IsSpecialMission()
{
    if (battle().rules.game_kind != kGameKindCampaign)
        return 0;
    // The map id comes from data_02183b08, not from battle(), which supplies the game kind above.
    // Without a map header the id is 0, which matches no entry of the list.
    uint16_t id = data_02183b08.map_header_ptr != nullptr ? data_02183b08.map_header_ptr->map_id : 0;
    for (uint32_t special : kSpecialMissionMaps)
        if (id == special)
            return 1;
    return 0;
}

// Three answers: -1 when the hard campaign is already bought, 1 when the normal campaign is
// cleared and it is not yet bought, and 0 otherwise. The bought flag is tested first and therefore
// wins.
int Shop_HardCampaign()
{
    if (rules_hooks().GameFlag_IsSet(kFlagHardCampaignBought))
        return -1;
    return rules_hooks().GameFlag_IsSet(kFlagNormalCampaignCleared) ? 1 : 0;
}

int Map_LoadCustomIntoState(uint32_t id)
{
    port_task_fault("custom map loading not implemented");
    return 0;
}

const char* DesignMap_GetName(uint32_t id)
{
    port_task_fault("custom map names not implemented");
    return "";
}

uint32_t DesignMap_GetPlayerCount(uint32_t id)
{
    port_task_fault("custom map player count not implemented");
    return 0;
}

// Returns the module's state to its defaults, so neither the Design Room flag nor a buffer pointer
// carries over into the next use.
void port_map_load_reset()
{
    map_load_state = MapLoadState {};
}
KEST_MODULE_RESET(Rules, port_map_load_reset)

/*
 * Applies the unit, player and cell rules to the current battle state. A new unit goes from a free
 * slot through initialisation to its player's build counts. A change of a cell's owner rewrites
 * its attribute and tile code, then recounts properties, income and headquarters from the terrain
 * layer. Queries read these stored values, so CurrentPlayer_SyncState must follow a change of
 * current player, and Players_RecordControllers must run before slot relations are asked for.
 */
#include "game/rules/units.h"

#include "game/ai/cpu_data.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/co_modifiers.h"
#include "game/rules/funds.h"
#include "game/rules/map_objects.h"
#include "game/rules/powers.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/rules_shared.h"
#include "game/rules/two_front.h"
#include "game/rules/victory.h"
#include "game/rules/vision.h"
#include "game/rules/weather.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/runtime/game_records.h"
#include "game/shell/runtime/screen_context.h"

#include <cstring>

using namespace rules;

UnitsState units_state;

namespace {

// Kinds 8, 10, 11, 14 and 22 as a bit mask.
constexpr uint32_t kHqBaseAirportPortTowerMask = 0x404D00;
// Bit 7 of the headquarters x byte: no headquarters. The column and row are the low 7 bits of the x and y bytes.
constexpr uint8_t kNoHq = 0x80;
constexpr uint8_t kHqCellMask = 0x7F;
// Saturating counters.
constexpr uint8_t kCountMax = 255;
// A fresh unit: full HP, computer target 63/63 without marks, order 0 with its flag.
constexpr uint16_t kFullHp = 100;
constexpr uint8_t kOrderFlag = 0x10;
// Kind flags of a type that gets no terrain stars.
constexpr uint8_t kNoTerrainStarsFlags = 16;
// The scroll window of Tile_IsOnScreen, in cells.
constexpr int32_t kScreenCellsWide = 32;
constexpr int32_t kScreenCellsHigh = 24;
// gOwnerCellCodes: u16 codes in groups of five owners, ended by 0xFFFF.
constexpr uint32_t kOwnerCodeCount = sizeof(gOwnerCellCodes) / 2;
// The position in a group is the owner: 0 for neutral, then players 1 to 4, so MapCell_SetOwner
// can swap owners by index alone.
constexpr uint32_t kOwnerGroupSize = 5;
constexpr uint16_t kOwnerCodesEnd = 0xFFFF;

// The battle state of front 0 (front == 0) or front 1, addressed through the context pair as the handheld game
// did; the current state when the contexts are not prepared.
BattleState* front_state(uint32_t front)
{
    // Only the context is chosen by front; the battle index is the current front in both cases.
    // With current front 1, front 0 is data_027c0288[1]->battle[1] and front 1 is
    // data_027c0288[0]->battle[1].
    uint32_t current = current_front();
    ScreenContext* context = screen_contexts.data_027c0288[front == 0 ? current : 1 - current];
    if (context == nullptr)
        return port_current_battle();
    return context->battle[current];
}

uint16_t owner_cell_code(uint32_t index)
{
    return static_cast<uint16_t>(gOwnerCellCodes[2 * index] | gOwnerCellCodes[2 * index + 1] << 8);
}

} // namespace

// --- Units -----------------------------------------------------------------------------------------------------

UnitRecord* Unit_FindFreeSlot(uint32_t player)
{
    if (!is_player(player))
        return nullptr;
    BattleState& state = battle();
    // Player 2 has first = 64, so the search starts at slot 65. The first slot of each block is
    // skipped, which keeps slot 0 free to mean no unit in the map layers.
    uint32_t first = (player - 1) * kUnitSlotsPerPlayer;
    for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer; ++slot)
        if (state.units_ptr[slot].type == 0)
            return &state.units_ptr[slot];
    return nullptr;
}

// Leaves x and y alone, so the caller must set them as Unit_Create does. Writing a nonzero type is
// what reserves the slot; until then Unit_FindFreeSlot returns the same record again.
UnitRecord* Unit_Init(UnitRecord* unit, uint32_t type)
{
    uint32_t ammo = 0;
    uint32_t fuel = 0;
    if (type < kUnitTypeCount) {
        ammo = presentation_tables.Ov000_gUnitStats[type].max_ammo & 0x0Fu;
        fuel = presentation_tables.Ov000_gUnitStats[type].max_fuel & kFuelMask;
    }
    unit->type = UnitType { type };
    unit->flags = 0;
    unit->cargo[0] = 0;
    unit->cargo[1] = 0;
    unit->status = static_cast<uint16_t>(kFullHp | ammo << kStatusAmmoShift);
    unit->fuel = static_cast<uint8_t>(fuel);
    unit->computer_target = kNoTarget;
    unit->computer_order = kOrderFlag;
    return unit;
}

// Builds for the current player and counts nothing when the block is full. The map's unit layers
// are not updated here.
UnitRecord* Unit_Create(uint32_t x, uint32_t y, uint32_t type)
{
    uint32_t player = battle().current_player;
    UnitRecord* unit = Unit_FindFreeSlot(player);
    if (unit == nullptr)
        return nullptr;
    Unit_Init(unit, type);
    unit->x = static_cast<uint8_t>(x);
    unit->y = static_cast<uint8_t>(y);
    Player_CountUnitBuilt(player, type);
    return unit;
}

uint32_t Player_IncUnitCount(uint32_t player)
{
    if (!is_player(player))
        return 0;
    PlayerRecord& record = battle().players_ptr[player];
    if (record.unit_count != kCountMax)
        ++record.unit_count;
    return record.unit_count;
}

void Player_CountUnitBuilt(uint32_t player, uint32_t type)
{
    if (!is_player(player))
        return;
    Player_IncUnitCount(player);
    if (type < kUnitTypeCount) {
        uint8_t& built = battle().players_ptr[player].units_built[type];
        if (built != kCountMax)
            ++built;
    }
}

uint32_t Player_CountArrivingUnit(uint32_t player)
{
    return Player_IncUnitCount(player);
}

int Unit_IsCurrentPlayers(uint32_t slot)
{
    // Relies on current_first_slot being in step with current_player. Slot 0 passes while player 1
    // is current, so a caller must rule out an empty cell itself.
    return (slot & kSlotPlayerMask) == battle().current_first_slot ? 1 : 0;
}

// --- Current player and controllers ------------------------------------------------------------------------------

void CurrentPlayer_SyncState()
{
    BattleState& state = battle();
    uint32_t player = state.current_player;
    // The owner sits above the five kind bits of a terrain attribute, hence the factor 32. Player
    // 3 gives owner code 96 and, below, first slot 128.
    state.current_owner_code = static_cast<uint16_t>(player * 32);
    // The table Ov000_gPlayerFirstUnitSlot holds (player - 1) * 64; computed here so that no data can move a
    // player's block.
    state.current_first_slot = static_cast<uint16_t>(is_player(player) ? (player - 1) * kUnitSlotsPerPlayer : 0);
    state.viewing_player = static_cast<uint16_t>(player);
    Players_AssignVisionGrids();
}

void CurrentPlayer_LoadPalettes()
{
    rules_hooks().Palette_LoadPlayerArmyBgRow(battle().current_player);
    units_state.port_player_ui_dirty = 1;
}

int port_player_ui_take_dirty()
{
    // Reading clears the flag, so several changes before one read are reported as a single change.
    if (units_state.port_player_ui_dirty == 0)
        return 0;
    units_state.port_player_ui_dirty = 0;
    return 1;
}

void Players_RecordControllers()
{
    // Front 0 is the base whichever front is current; front 1 can only turn an entry into human. A
    // player run by the computer on front 0 and by a human on front 1 is recorded as human.
    const BattleState* front0 = front_state(0);
    for (uint32_t player = 1; player <= kPlayerCount; ++player)
        units_state.gSlotControllers[player] = front0->players_ptr[player].controller;
    if (battle().rules.linked_map_id == 0)
        return;
    const BattleState* front1 = front_state(1);
    if (front1->map_header_ptr->front_finished != 0)
        return;
    for (uint32_t player = 1; player <= kPlayerCount; ++player)
        if (front1->players_ptr[player].controller == kControllerHuman)
            units_state.gSlotControllers[player] = kControllerHuman;
}

int Player_IsInGame(uint32_t player)
{
    if (!is_player(player))
        return 0;
    const PlayerRecord& record = battle().players_ptr[player];
    return record.controller != 0 && record.defeat_day == 0 ? 1 : 0;
}

int Players_AnyHumanInGame()
{
    auto any_human = [](const BattleState* state) {
        for (uint32_t player = 1; player <= kPlayerCount; ++player) {
            const PlayerRecord& record = state->players_ptr[player];
            if (record.controller == kControllerHuman && record.defeat_day == 0)
                return true;
        }
        return false;
    };
    if (any_human(front_state(0)))
        return 1;
    if (battle().rules.two_front == 0)
        return 0;
    const BattleState* front1 = front_state(1);
    return front1->map_header_ptr->front_finished == 0 && any_human(front1) ? 1 : 0;
}

int Player_GetSlotRelation(uint32_t a, uint32_t b)
{
    // Only b is tested for absence, against the recorded controllers, which ignore defeat: a
    // beaten player still gets a team relation. Equal arguments give ally.
    if (!is_player(a) || !is_player(b) || units_state.gSlotControllers[b] == 0)
        return kRelationAbsent;
    const PlayerRecord* players = battle().players_ptr;
    return players[a].team == players[b].team ? kRelationAlly : kRelationEnemy;
}

int Player_HasHq(uint32_t player)
{
    if (!is_player(player))
        return 0;
    return (battle().players_ptr[player].hq_x & kNoHq) == 0 ? 1 : 0;
}

int Player_GetHqCell(uint32_t player, int32_t* x, int32_t* y)
{
    if (Player_HasHq(player) == 0)
        return 0;
    // Bit 7 of the y byte is no part of the row: the map count ORs the catalogue's second headquarters byte into y
    // whole, so it may be set there.
    const PlayerRecord& record = battle().players_ptr[player];
    *x = record.hq_x & kHqCellMask;
    *y = record.hq_y & kHqCellMask;
    return 1;
}

void Player_CursorToHq(uint32_t player)
{
    int32_t x = 0;
    int32_t y = 0;
    if (Player_GetHqCell(player, &x, &y) == 0)
        return;
    battle().cursor_x = static_cast<int16_t>(x);
    battle().cursor_y = static_cast<int16_t>(y);
}

uint32_t Player_CountPropertiesPlusOne(uint32_t player)
{
    if (!is_player(player))
        return 0;
    const PlayerRecord& record = battle().players_ptr[player];
    // The added one is unconditional, so 0 is left to mean an invalid player. 2 bases, 4 cities
    // and 1 airport give 8; a headquarters is not counted.
    return record.bases + record.cities + record.airports + record.ports + record.comm_towers + 1u;
}

// Sets up a battle without CO effects. The helper modules are reset first, then the player records
// are filled from the rules, and weather and unit tiles are redone once those records stand.
void port_battle_no_co_init()
{
    rules_hooks().PortRetailAi_CaptureViewReset();
    rules_hooks().PortRetailAi_LiveMapReset();
    rules_hooks().port_cpu_reset_profile();
    rules_hooks().port_power_reset();
    rules_hooks().port_cutscene_reset();
    port_movement_prepare();
    rules_hooks().port_battle_cancel();

    BattleState& state = battle();
    state.rules.co_effects_on = 0;
    state.current_player = 1;
    state.current_first_slot = 0;
    state.vision_grid_a = 0;
    state.vision_grid_b = 1;
    for (uint32_t player = 1; player <= kPlayerCount; ++player) {
        PlayerRecord& record = state.players_ptr[player];
        record.team = state.rules.team[player];
        record.controller = state.rules.controller[player];
        record.army = state.rules.army[player];
        record.colour_slot = static_cast<uint8_t>(player);
    }
    port_weather_reset();
    Map_RebuildUnitTiles();
}

// --- Teams and cells -------------------------------------------------------------------------------------------

int Unit_IsTileOwnedByTeam(uint32_t slot, uint32_t attribute)
{
    uint32_t owner = attribute_owner(attribute);
    // Owner 0 is neutral, and the owner bits of an attribute can also hold 5 to 7, which have no
    // player record.
    if (owner == 0 || owner > kPlayerCount || slot >= kUnitSlotCount)
        return 0;
    const PlayerRecord* players = battle().players_ptr;
    return players[owner].team == players[slot_owner(slot)].team ? 1 : 0;
}

int Map_IsTileOwnedByTeamOf(uint32_t player, int32_t x, int32_t y)
{
    const BattleState& state = battle();
    uint32_t cell;
    if (!is_player(player) || !cell_index(state, x, y, &cell))
        return 0;
    uint32_t owner = attribute_owner(state.map_grid_ptr->terrain[cell]);
    if (owner == 0 || owner > kPlayerCount)
        return 0;
    return state.players_ptr[owner].team == state.players_ptr[player].team ? 1 : 0;
}

// Kept: the unit is looked up in the all-units layer, hidden units included. The computer player's account of
// its fog test reads the viewer's unit layer here; the rules' reading is kept because the rules own this query and
// every fog test, the computer player's among them, asks this one function.
int Tile_HasTeammateUnit(uint32_t player, int32_t x, int32_t y)
{
    const BattleState& state = battle();
    uint32_t cell;
    if (!is_player(player) || !cell_index(state, x, y, &cell))
        return 0;
    uint32_t slot = state.map_grid_ptr->all_units[cell];
    if (slot == 0)
        return 0;
    return state.players_ptr[slot_owner(slot)].team == state.players_ptr[player].team ? 1 : 0;
}

int Map_IsCapturableByActingUnit(int32_t x, int32_t y)
{
    const BattleState& state = battle();
    uint32_t cell;
    if (!cell_index(state, x, y, &cell))
        return 0;
    uint32_t attribute = state.map_grid_ptr->terrain[cell];
    // Property of the acting unit's whole team is ruled out; neutral property goes on, because
    // owner 0 does not count as team-owned. Whether the unit itself is able to capture is not
    // tested.
    if (Unit_IsTileOwnedByTeam(state.acting_slot, attribute))
        return 0;
    return Ov000_gUrbanTerrain[attribute_kind(attribute)] != 0 ? 1 : 0;
}

int Map_IsSiloOrCapturableTile(int32_t x, int32_t y)
{
    const BattleState& state = battle();
    uint32_t cell;
    if (!cell_index(state, x, y, &cell))
        return 0;
    if (attribute_kind(state.map_grid_ptr->terrain[cell]) == kKindSilo)
        return 1;
    return Map_IsCapturableByActingUnit(x, y);
}

int Map_IsFreeDeployCity(int32_t x, int32_t y)
{
    const BattleState& state = battle();
    uint32_t cell;
    if (!cell_index(state, x, y, &cell) || state.map_grid_ptr->visible_units[cell] != 0)
        return 0;
    return DeployCity(state.map_grid_ptr->terrain[cell]);
}

int Map_IsOwnedNonRepairTile(int32_t x, int32_t y)
{
    const BattleState& state = battle();
    uint32_t cell;
    if (!cell_index(state, x, y, &cell))
        return 0;
    uint32_t attribute = state.map_grid_ptr->terrain[cell];
    return attribute_owner(attribute) == state.current_player
            && cpu_data_state.gTerrainSupplyKind[attribute_kind(attribute)] == 0
        ? 1
        : 0;
}

int Terrain_IsHqBaseAirportPortOrTower(uint32_t kind)
{
    // The range test guards the shift, which is undefined from 32 up. Kind 14 shifts the mask down
    // to 0x101, whose low bit gives 1; kind 9 meets a clear bit and gives 0.
    return kind < kTerrainKindCount && ((kHqBaseAirportPortTowerMask >> kind) & 1u) != 0 ? 1 : 0;
}

int Terrain_IsProperty(uint32_t attribute)
{
    return cpu_data_state.gTerrainIsProperty[attribute_kind(attribute)] != 0 ? 1 : 0;
}

int Terrain_IsPropertyNotSilo(uint32_t attribute)
{
    uint32_t kind = attribute_kind(attribute);
    return kind != kKindSilo && cpu_data_state.gTerrainIsProperty[kind] != 0 ? 1 : 0;
}

int Tile_IsOnScreen(int32_t x, int32_t y)
{
    const MapHeader& header = *battle().map_header_ptr;
    // Scroll counts sixteenths of a cell, so scroll_x 32 makes column 2 the first and column 33
    // the last of the window.
    int32_t first_x = HwDiv32(header.scroll_x, 16);
    int32_t first_y = HwDiv32(header.scroll_y, 16);
    return x >= first_x && x <= first_x + kScreenCellsWide - 1 && y >= first_y && y <= first_y + kScreenCellsHigh - 1
        ? 1
        : 0;
}

int32_t Unit_GetTerrainStars(uint32_t player, uint32_t type, uint32_t kind)
{
    if (type >= kUnitTypeCount || kind >= kTerrainKindCount)
        return 0;
    if (type != 0 && presentation_tables.Ov000_gUnitStats[type].kind_flags == kNoTerrainStarsFlags)
        return 0;
    const BattleState& state = battle();
    // Works in tenths of a star, in 64 bits so that the cuts cannot overflow. Terrain with 4 stars
    // starts at 40; two opponents in the game whose first COs each cut 1 star leave 20.
    int64_t stars = static_cast<int64_t>(presentation_tables.Ov000_gTerrainStats[kind].defence_stars) * 10;
    if (is_player(player)) {
        for (uint32_t other = 1; other <= kPlayerCount; ++other) {
            const PlayerRecord& record = state.players_ptr[other];
            if (!Player_IsInGame(other) || record.team == state.players_ptr[player].team)
                continue;
            uint32_t co = co_id(record.co_slot[0]);
            if (co < kCoCount)
                stars -= 10 * static_cast<int64_t>(co_tables.gCoTable[co].levels[0].enemy_terrain_star_cut);
        }
    }
    if (stars < 0)
        return 0;
    return stars > INT32_MAX ? INT32_MAX : static_cast<int32_t>(stars);
}

void Tile_SetOwner(int32_t x, int32_t y)
{
    BattleState& state = battle();
    uint32_t cell;
    if (!cell_index(state, x, y, &cell))
        return;
    uint8_t& attribute = state.map_grid_ptr->terrain[cell];
    // Keeps the kind and swaps the owner part: kind 8 under player 3 becomes 8 + 96 = 104. The new
    // owner is the one CurrentPlayer_SyncState last stored.
    attribute = static_cast<uint8_t>(attribute_kind(attribute) + state.current_owner_code);
    MapCell_SetOwner(x, y, state.current_owner_code);
    func_020c4018();
    func_020c4448();
    // Must come after the attribute is written, because the recount reads the terrain layer; it
    // settles the totals of both the old and the new owner.
    Map_CountPlayerProperties();
}

void MapCell_SetOwner(int32_t x, int32_t y, uint32_t owner_code)
{
    BattleState& state = battle();
    uint32_t cell;
    uint32_t owner = owner_code / 32;
    if (!cell_index(state, x, y, &cell) || owner > kPlayerCount)
        return;
    uint16_t& code = state.map_grid_ptr->tile_codes[cell];
    for (uint32_t index = 0; index < kOwnerCodeCount; ++index) {
        uint16_t listed = owner_cell_code(index);
        if (listed == kOwnerCodesEnd)
            return;
        if (listed != code)
            continue;
        // Goes back to the start of the group, then forward by the new owner: index 12 lies in the
        // group from 10, so owner 3 picks index 13.
        uint32_t replacement = index - index % kOwnerGroupSize + owner;
        // Fixed: a group cut short by the end of the table leaves the code unchanged.
        if (replacement < kOwnerCodeCount)
            code = owner_cell_code(replacement);
        return;
    }
}

void Map_CountPlayerProperties()
{
    BattleState& state = battle();
    for (uint32_t player = 0; player <= kPlayerCount; ++player) {
        PlayerRecord& record = state.players_ptr[player];
        record.bases = record.cities = record.airports = record.ports = record.comm_towers = 0;
        record.income = 0;
        // Only the flag is raised; the old column stays in the low bits until a headquarters cell
        // writes a fresh x without bit 7.
        record.hq_x = static_cast<uint8_t>(record.hq_x | kNoHq);
    }
    const MapHeader& header = *state.map_header_ptr;
    const MapGrid& grid = *state.map_grid_ptr;
    for (uint32_t y = 0; y < header.height; ++y) {
        for (uint32_t x = 0; x < header.width; ++x) {
            uint32_t attribute = grid.terrain[grid.row_starts[y] + x];
            uint32_t owner = attribute_owner(attribute);
            // Fixed: owners 5..7 of a damaged tile-code table have no player record and are not counted.
            if (owner == 0 || owner > kPlayerCount)
                continue;
            PlayerRecord& record = state.players_ptr[owner];
            switch (attribute_kind(attribute)) {
            case kKindCity: record.cities = static_cast<uint8_t>(record.cities + 1); break;
            case kKindAirport: record.airports = static_cast<uint8_t>(record.airports + 1); break;
            case kKindPort: record.ports = static_cast<uint8_t>(record.ports + 1); break;
            case kKindBase: record.bases = static_cast<uint8_t>(record.bases + 1); break;
            case kKindTower: record.comm_towers = static_cast<uint8_t>(record.comm_towers + 1); break;
            case kKindHq:
                record.hq_x = static_cast<uint8_t>(x);
                record.hq_y = static_cast<uint8_t>(y);
                break;
            default: continue;
            }
            // Reached for the six kinds above, the headquarters included; other owned terrain has
            // already gone on to the next cell. The unsigned sum wraps where a signed one would be
            // undefined on overflow.
            uint32_t income = static_cast<uint32_t>(record.income)
                + static_cast<uint32_t>(IncreaseFunds(owner, attribute_kind(attribute)));
            record.income = static_cast<int32_t>(income);
        }
    }
    // Must follow the scan, which assigns hq_x and hq_y outright and would wipe out the
    // catalogue's bits.
    Map_ApplySlotFlags();
    uint8_t rule = game_records.data_022a7b80[kSurvivalRuleByte];
    // With rule byte 1 or 4 in survival, human players lose the income just summed but keep their
    // property counts.
    if (state.rules.game_kind == GAME_SURVIVAL && (rule == 1 || rule == 4))
        for (uint32_t player = 1; player <= kPlayerCount; ++player)
            if (state.players_ptr[player].controller == kControllerHuman)
                state.players_ptr[player].income = 0;
}

void Map_ApplySlotFlags()
{
    BattleState& state = battle();
    uint32_t id = state.map_header_ptr->map_id;
    if (id >= kMapHeaderRowCount)
        return;
    const MapCatalogRow& row = map_tables.Ov000_gMapHeaders[id];
    for (uint32_t player = 1; player <= kPlayerCount; ++player) {
        const uint8_t* bytes = row.headquarters[player - 1];
        if (bytes[0] == 0xFF)
            continue;
        PlayerRecord& record = state.players_ptr[player];
        // ORing can set bits but not clear them: a catalogue byte with bit 7 hides a headquarters
        // the scan found, while no byte can bring back one it did not find.
        record.hq_x = static_cast<uint8_t>(record.hq_x | bytes[0]);
        record.hq_y = static_cast<uint8_t>(record.hq_y | bytes[1]);
    }
}

void TileMap_Fill(uint8_t* layer, uint32_t value)
{
    BattleState& state = battle();
    const MapHeader& header = *state.map_header_ptr;
    const uint16_t* row_starts = state.map_grid_ptr->row_starts;
    // Each row gets header.width bytes, so cells right of the map keep their old content. The
    // layer must share the grid's row layout, and only the low byte of value is stored.
    for (uint32_t y = 0; y < header.height && y < kMapMaxSide; ++y)
        std::memset(layer + row_starts[y], static_cast<uint8_t>(value), header.width);
    RangeMap_SetBuffer(state.map_grid_ptr->range_marks);
}

int func_02099520()
{
    return 1;
}

void func_020b81bc() { }

void func_020b81c0() { }

void func_020b81a8() { }

// --- Unit badges -------------------------------------------------------------------------------------------------

int32_t KeyIcon_GetTextureOffset(uint32_t mask)
{
    struct Triple {
        int32_t a, b, d;
    };
    Triple triple { -1, 10, 0 };
    // When several group bits are set, 0x80 wins over 0x10, then 0x20, then 0x40. Each group spans
    // four tiles, for example 22 to 25 for 0x10.
    if (mask & 0x80)
        triple = { 15, 26, 16 };
    else if (mask & 0x10)
        triple = { 11, 22, 12 };
    else if (mask & 0x20)
        triple = { 7, 18, 8 };
    else if (mask & 0x40)
        triple = { 3, 14, 4 };

    int32_t tile;
    bool bit1 = (mask & 0x02) != 0;
    bool bit2 = (mask & 0x04) != 0;
    // Bit 0x08 overrides the rest with tile 30. Otherwise mask 0x12 gives 11 + 12 = 23, 0x14 gives
    // 24, 0x16 gives 12 + 13 = 25 and 0x10 alone 22. A mask with none of the tested bits returns
    // -1.
    if (mask & 0x08)
        tile = 30;
    else if (bit1 && bit2)
        tile = triple.d + 13;
    else if (bit1)
        tile = triple.a + 12;
    else if (bit2)
        tile = triple.a + 13;
    else if (triple.a == -1)
        return -1;
    else
        tile = triple.b;
    // Four frames, each held for 16 counts; tiles 11 to 30 make 20 per frame, at 32 bytes a tile.
    // At count 40 the frame is 2, so tile 23 gives (23 + 40) * 32 = 2016.
    int32_t frame = static_cast<int32_t>((rules_hooks().MainLoop_GetFrameCount() / 16) % 4);
    return (tile + 20 * frame) * 32;
}

int32_t Digit3d_GetTextureOffset(uint32_t digit, uint32_t mask)
{
    // Bit 0 replaces the digit by the tile after 9, at 10 * 32 = 320. Without it digit 7 gives
    // 224.
    if (mask & 1u)
        return 320;
    return static_cast<int32_t>((digit & 0xFFFFu) * 32);
}

void port_units_reset()
{
    // The recorded controllers are dropped too, so Players_RecordControllers has to run again
    // before Player_GetSlotRelation is used.
    units_state = UnitsState {};
}
KEST_MODULE_RESET(Rules, port_units_reset)

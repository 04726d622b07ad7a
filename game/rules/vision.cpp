/*
 * Works out which map cells are seen and which units show, under fog, rain, hiding terrain and
 * hidden units. Map_RebuildUnitTiles drives a full refresh: in fog it gives players their grid
 * masks by team and fills the unit layers, then it calls Map_RebuildVision and fills the layers
 * again, filtered by the result. Map_RebuildVision resets both grids and, in fog, adds one count
 * per unit, property or map object that sees a cell, so nonzero means seen. A player's vision_mask
 * picks the grids its units and properties count in. The visibility queries read the masks, layers
 * and grid A, so their answers are current only after a rebuild.
 */
#include "game/rules/vision.h"

#include "game/rules/co_modifiers.h"
#include "game/rules/funds.h"
#include "game/rules/map_load.h"
#include "game/rules/map_objects.h"
#include "game/rules/powers.h"
#include "game/rules/rules_cells.h"
#include "game/rules/two_front.h"
#include "game/rules/units.h"
#include "game/rules/victory.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_presentation.h"

#include <algorithm>
#include <cstring>

using namespace rules;

namespace {

// Vision mask bits: bit 0 counts in grid A, bit 1 in grid B.
constexpr uint32_t kMaskGridA = 1;
constexpr uint32_t kMaskGridB = 2;
// Attribute bytes of cells that are always seen (kinds 15 and 16 without an owner).
constexpr uint8_t kAlwaysSeenA = 15;
constexpr uint8_t kAlwaysSeenB = 16;
// Hiding terrain: kinds 4 and 19.
constexpr uint32_t kHidingKindMask = 0x80010;
// Unit categories that see into hiding terrain when they stand on it (the air categories).
constexpr uint8_t kAirCategoryA = 3;
constexpr uint8_t kAirCategoryB = 4;
// The terrain kind from which the foot types see farther.
constexpr int32_t kHighGroundBonus = 3;
// Skills read by vision.
constexpr uint32_t kSkillSeeHidingTerrain = 4;
constexpr uint32_t kSkillVisionPlus1 = 59;
constexpr uint32_t kSkillVisionPlus2 = 60;
// Entries of data_02139348 (i16 vision masks by controller kind).
constexpr uint32_t kVisionMaskEntries = sizeof(data_02139348) / 2;

// The player (1..4) `step` places after `player`, wrapping after 4.
uint32_t player_after(uint32_t player, uint32_t step)
{
    // The shift to 0..3 makes the remainder wrap cleanly: player 3 with step 2 gives (2 + 2) % 4 +
    // 1 = 1. Steps 1 to 3 visit the other players without returning to the start.
    return (player - 1 + step) % kPlayerCount + 1;
}

uint8_t* grid_cells(BattleState& state, uint32_t grid)
{
    // The mask keeps the index at 0 or 1, the two vision grids a map has.
    return state.map_grid_ptr->vision[grid & 1u];
}

// Grid A (always grid 0) of the current state.
const uint8_t* grid_a(const BattleState& state)
{
    return state.map_grid_ptr->vision[state.vision_grid_a & 1u];
}

// The vision mask of data_02139348 for a controller kind; 0 for a kind outside the table.
int32_t controller_vision_mask(uint32_t controller)
{
    if (controller >= kVisionMaskEntries)
        return 0;
    // Entries are stored low byte first; the cast makes the joined 16 bits signed.
    return static_cast<int16_t>(data_02139348[2 * controller] | data_02139348[2 * controller + 1] << 8);
}

// True when the unit stands on the map and counts in the unit layers (it has a type and is not carried).
bool on_map(const BattleState& state, const UnitRecord& unit, uint32_t* cell)
{
    // The cell is meant to be used only when this returns true, since an empty or carried unit
    // ends the test before cell_index runs.
    return unit.type != 0 && (unit.flags & kFlagCarried) == 0 && cell_index(state, unit.x, unit.y, cell);
}

// Zeroes both layers row by row through row_starts, touching just the map's width in each row.
// Slot 0 in a layer means an empty cell, which is why the loops that fill the layers start at slot
// 1.
void clear_unit_layers(BattleState& state)
{
    const MapHeader& header = *state.map_header_ptr;
    MapGrid& grid = *state.map_grid_ptr;
    for (uint32_t y = 0; y < header.height && y < kMapMaxSide; ++y) {
        std::memset(grid.visible_units + grid.row_starts[y], 0, header.width);
        std::memset(grid.all_units + grid.row_starts[y], 0, header.width);
    }
}

} // namespace

// Rain counts as fog even when the map's own fog setting is off.
int Map_IsFoggy()
{
    const MapHeader& header = *battle().map_header_ptr;
    return header.fog != 0 || header.weather == kWeatherRain ? 1 : 0;
}

// Shares the two grids out from the current player's controller kind: first the current player and
// its allies, then the human enemies, then a fallback that gives grid B to someone. The masks are
// cleared first, so players that no step reaches contribute no vision.
void Players_AssignVisionGrids()
{
    BattleState& state = battle();
    PlayerRecord* players = state.players_ptr;
    for (uint32_t player = 0; player <= kPlayerCount; ++player)
        players[player].vision_mask = 0;
    Players_RecordControllers();

    uint32_t current = state.current_player;
    if (is_player(current)) {
        int32_t mask = controller_vision_mask(units_state.gSlotControllers[current]);
        // A table mask of 1 grows to 3 when a human ally is in play, so the side counts in both
        // grids.
        if (mask == 1)
            mask = Player_HasKindOneAlly(current) ? 3 : 1;
        players[current].vision_mask = static_cast<uint8_t>(mask);
        Player_SetAlliesVisionGrids(current, static_cast<uint32_t>(mask));

        if (Player_FacesOneHumanTeam(current)) {
            // Flipping both bits gives the opposing humans the grids the current side does not
            // use: 1 becomes 2, 2 becomes 1, and 3 becomes 0, which leaves them none.
            uint32_t other_side = static_cast<uint8_t>(mask ^ 3);
            for (uint32_t step = 1; step < kPlayerCount; ++step) {
                uint32_t enemy = player_after(current, step);
                if (Player_GetSlotRelation(current, enemy) == kRelationEnemy
                    && units_state.gSlotControllers[enemy] == kControllerHuman) {
                    players[enemy].vision_mask = static_cast<uint8_t>(other_side);
                    Player_SetAlliesVisionGrids(enemy, other_side);
                }
            }
        }

        // The search ends at the first player in the game who is human or already counts in grid
        // B.
        bool shown_side = false;
        for (uint32_t player = 1; player <= kPlayerCount && !shown_side; ++player) {
            if (!Player_IsInGame(player))
                continue;
            shown_side = units_state.gSlotControllers[player] == kControllerHuman
                || (players[player].vision_mask & kMaskGridB);
        }
        if (!shown_side) {
            // With no such player, the current side takes grid B as well and keeps what it had:
            // mask 1 becomes 3. The allies get the same widened mask.
            players[current].vision_mask = static_cast<uint8_t>(players[current].vision_mask | kMaskGridB);
            Player_SetAlliesVisionGrids(current, players[current].vision_mask);
        }
    }
    state.vision_grid_a = 0;
    state.vision_grid_b = 1;
}

// Tells whether the humans opposing a non-human player all belong to one team. It also returns 1
// when no human opposes it, and 0 for a human player or an invalid number.
int Player_FacesOneHumanTeam(uint32_t player)
{
    if (!is_player(player) || units_state.gSlotControllers[player] == kControllerHuman)
        return 0;
    const PlayerRecord* players = battle().players_ptr;
    bool found = false;
    uint8_t first_team = 0;
    for (uint32_t other = 1; other <= kPlayerCount; ++other) {
        if (units_state.gSlotControllers[other] != kControllerHuman || !Player_IsInGame(other)
            || players[other].team == players[player].team)
            continue;
        if (!found) {
            found = true;
            first_team = players[other].team;
        } else if (players[other].team != first_team) {
            return 0;
        }
    }
    return 1;
}

// Looks for a human-controlled ally; the player itself is not considered, because the steps start
// at 1.
int Player_HasKindOneAlly(uint32_t player)
{
    if (!is_player(player))
        return 0;
    for (uint32_t step = 1; step < kPlayerCount; ++step) {
        uint32_t other = player_after(player, step);
        if (Player_GetSlotRelation(player, other) == kRelationAlly
            && units_state.gSlotControllers[other] == kControllerHuman)
            return 1;
    }
    return 0;
}

// Writes the mask to the allies but not to the player itself, so callers set the player's own mask
// separately.
void Player_SetAlliesVisionGrids(uint32_t player, uint32_t mask)
{
    if (!is_player(player))
        return;
    PlayerRecord* players = battle().players_ptr;
    for (uint32_t step = 1; step < kPlayerCount; ++step) {
        uint32_t other = player_after(player, step);
        if (Player_GetSlotRelation(player, other) == kRelationAlly)
            players[other].vision_mask = static_cast<uint8_t>(mask);
    }
}

// Rebuilds all_units (who stands where) and visible_units (who is shown) in stages that depend on
// each other: masks, a provisional fill, the vision grids, the final fill, then the passes that
// take undetected units out of visible_units.
void Map_RebuildUnitTiles()
{
    BattleState& state = battle();
    MapHeader& header = *state.map_header_ptr;
    MapGrid& grid = *state.map_grid_ptr;
    PlayerRecord* players = state.players_ptr;
    // The scroll position becomes a cell number at 16 units per cell: 48 gives 3.
    header.scroll_cell_x = static_cast<int16_t>(HwDiv32(header.scroll_x, 16));
    header.scroll_cell_y = static_cast<int16_t>(HwDiv32(header.scroll_y, 16));
    header.scroll_copy_x = header.scroll_x;
    header.scroll_copy_y = header.scroll_y;

    uint32_t current = state.current_player;
    bool computer_turn = is_player(current) && players[current].controller == kControllerComputer;
    bool foggy = Map_IsFoggy() != 0;
    // In fog the masks are set afresh from the teams, replacing those of
    // Players_AssignVisionGrids. Without fog the existing masks stay in force.
    if (foggy && is_player(current)) {
        uint32_t viewer = current;
        // On a computer's turn the viewer is the lowest-numbered human; with no human it stays the
        // current player.
        if (computer_turn) {
            for (uint32_t player = 1; player <= kPlayerCount; ++player) {
                if (players[player].controller == kControllerHuman) {
                    viewer = player;
                    break;
                }
            }
        }
        players[0].vision_mask = 0;
        for (uint32_t player = 1; player <= kPlayerCount; ++player) {
            uint32_t mask = 0;
            if (players[player].controller != 0) {
                // Grid A follows the current player's team and grid B the viewer's. If computer
                // player 2 moves against human player 1 on another team, player 2 gets 1 and
                // player 1 gets 2. On a human's turn both bits go to the same team, giving 3.
                mask += players[player].team == players[current].team ? kMaskGridA : 0;
                mask += players[player].team == players[viewer].team ? kMaskGridB : 0;
            }
            players[player].vision_mask = static_cast<uint8_t>(mask);
        }
        // This provisional fill has to come before Map_RebuildVision, because VisionGrid_AddArea
        // looks up in all_units who stands on hiding terrain. Without fog no areas are added, so
        // it is skipped.
        clear_unit_layers(state);
        for (uint32_t slot = 1; slot < kUnitSlotCount; ++slot) {
            uint32_t cell;
            if (on_map(state, state.units_ptr[slot], &cell)) {
                grid.all_units[cell] = static_cast<uint8_t>(slot);
                grid.visible_units[cell] = static_cast<uint8_t>(slot);
            }
        }
    }

    Map_RebuildVision();
    clear_unit_layers(state);
    const uint8_t* seen = grid_a(state);
    for (uint32_t slot = 1; slot < kUnitSlotCount; ++slot) {
        const UnitRecord& unit = state.units_ptr[slot];
        uint32_t cell;
        // An unshown unit is left out unless it also has kFlagYields; such a unit enters all_units
        // but not visible_units.
        if (!on_map(state, unit, &cell) || ((unit.flags & kFlagUnshown) && !(unit.flags & kFlagYields)))
            continue;
        // A unit that yields gives up its cell to a later slot, while one that does not keeps it.
        // Where one of each shares a cell, the one that does not yield ends up in all_units
        // whichever slot comes first.
        uint32_t there = grid.all_units[cell];
        if (there != 0 && !(state.units_ptr[there].flags & kFlagYields))
            continue;
        grid.all_units[cell] = static_cast<uint8_t>(slot);
        if (!(unit.flags & kFlagUnshown) && (computer_turn || seen[cell] != 0))
            grid.visible_units[cell] = static_cast<uint8_t>(slot);
    }

    // This is a separate pass because UnitSlot_IsVisible checks the four neighbouring cells in
    // all_units, which is complete only after the loop above.
    if (!computer_turn) {
        for (uint32_t slot = 1; slot < kUnitSlotCount; ++slot) {
            const UnitRecord& unit = state.units_ptr[slot];
            uint32_t cell;
            if (!on_map(state, unit, &cell) || (unit.flags & kFlagUnshown))
                continue;
            if (!UnitSlot_IsVisible(slot) || seen[cell] == 0)
                grid.visible_units[cell] = 0;
        }
    }

    // In fog, shown units must also pass the test from the current player's side, on computer
    // turns too. The scan order does not matter: the neighbour test relies on units of the current
    // team in seen cells, and this pass does not clear those.
    if (foggy) {
        for (uint32_t y = 0; y < header.height && y < kMapMaxSide; ++y) {
            for (uint32_t x = 0; x < header.width; ++x) {
                uint32_t cell = grid.row_starts[y] + x;
                if (seen[cell] == 0)
                    grid.visible_units[cell] = 0;
                else if (grid.visible_units[cell] != 0 && !Unit_IsVisibleToCurrentPlayer(grid.visible_units[cell]))
                    grid.visible_units[cell] = 0;
            }
        }
    }
}

// Without fog both grids are filled with 1 and nothing is added, so all cells count as seen. In
// fog they start at 0 and the players' units and properties add to them.
void Map_RebuildVision()
{
    BattleState& state = battle();
    bool foggy = Map_IsFoggy() != 0;
    uint32_t value = foggy ? 0 : 1;
    VisionGrid_Reset(state.vision_grid_a, value);
    VisionGrid_Reset(state.vision_grid_b, value);
    if (!foggy)
        return;
    for (uint32_t player = 1; player <= kPlayerCount; ++player)
        Player_AddVision(player);

    const MapHeader& header = *state.map_header_ptr;
    uint8_t* cells = grid_cells(state, state.vision_grid_a);
    // Map objects make the cells they cover seen in grid A alone, whoever's turn it is. The first
    // empty record ends the list, so objects must be stored without gaps. Parts beyond the map
    // edge are cut off.
    for (uint32_t index = 0; index < kMapObjectSlots; ++index) {
        const MapObject& object = state.map_objects[index];
        if (MapObject_Kind(object) == kObjectNone)
            break;
        uint32_t width = MapObject_Width(object);
        uint32_t height = MapObject_Height(object);
        for (uint32_t y = object.y; y < object.y + height && y < header.height; ++y)
            for (uint32_t x = object.x; x < object.x + width && x < header.width; ++x) {
                uint8_t& count = cells[state.map_grid_ptr->row_starts[y] + x];
                count = static_cast<uint8_t>(count + 1);
            }
    }
}

void VisionGrid_Reset(uint32_t grid, uint32_t value)
{
    BattleState& state = battle();
    const MapHeader& header = *state.map_header_ptr;
    const MapGrid& map = *state.map_grid_ptr;
    uint8_t* cells = grid_cells(state, grid);
    for (uint32_t y = 0; y < header.height && y < kMapMaxSide; ++y) {
        for (uint32_t x = 0; x < header.width; ++x) {
            uint32_t cell = map.row_starts[y] + x;
            uint8_t attribute = map.terrain[cell];
            // The always-seen attributes start at 1 even in fog, so they need no unit near them.
            cells[cell] = attribute == kAlwaysSeenA || attribute == kAlwaysSeenB ? 1 : static_cast<uint8_t>(value);
        }
    }
}

// Adds what a player's units and properties see. A player without a controller or with an empty
// mask adds nothing.
void Player_AddVision(uint32_t player)
{
    BattleState& state = battle();
    if (!is_player(player))
        return;
    const PlayerRecord& record = state.players_ptr[player];
    if (record.controller == 0 || record.vision_mask == 0)
        return;
    // Slots lie in one block per player, starting at 0 for player 1. The loop includes both ends
    // of the used range; Unit_AddVision ignores empty records.
    uint32_t first = (player - 1) * kUnitSlotsPerPlayer;
    for (uint32_t slot = first; slot <= first + kUnitSlotsUsedPerPlayer; ++slot)
        Unit_AddVision(&state.units_ptr[slot], 1);

    const MapHeader& header = *state.map_header_ptr;
    const MapGrid& grid = *state.map_grid_ptr;
    // An owned property has radius 0 and so reveals just its own cell.
    for (uint32_t y = 0; y < header.height && y < kMapMaxSide; ++y)
        for (uint32_t x = 0; x < header.width; ++x)
            if (attribute_owner(grid.terrain[grid.row_starts[y] + x]) == player)
                Vision_AddArea(static_cast<int32_t>(x), static_cast<int32_t>(y), 0, record.vision_mask, 1, player);
}

// Adds one unit's view around its position. The unit must point into the battle's unit array,
// since its owner is worked out from its slot there.
void Unit_AddVision(const UnitRecord* unit, uint32_t amount)
{
    BattleState& state = battle();
    uint32_t cell;
    if (unit == nullptr || !on_map(state, *unit, &cell)
        || ((unit->flags & kFlagUnshown) && !(unit->flags & kFlagYields)))
        return;
    uint32_t owner = slot_owner(slot_of(state, unit));
    int32_t range = Player_GetUnitVision(owner, unit->type);
    // The mountain bonus comes after the rain penalty and the minimum of 1 have been applied, so a
    // foot unit reduced to 1 by rain still sees 4 cells from a mountain.
    if ((unit->type == kTypeFoot || unit->type == kTypeHeavyFoot)
        && attribute_kind(state.map_grid_ptr->terrain[cell]) == kKindMountain)
        range += kHighGroundBonus;
    Vision_AddArea(unit->x, unit->y, range, state.players_ptr[owner].vision_mask, amount, owner);
}

// Mask 3 adds the area to both grids, mask 0 to neither.
void Vision_AddArea(int32_t x, int32_t y, int32_t radius, uint32_t mask, uint32_t amount, uint32_t player)
{
    const BattleState& state = battle();
    if (mask & kMaskGridA)
        VisionGrid_AddArea(x, y, radius, state.vision_grid_a, amount, player);
    if (mask & kMaskGridB)
        VisionGrid_AddArea(x, y, radius, state.vision_grid_b, amount, player);
}

// Adds amount to the cells within radius, counted in horizontal plus vertical steps, leaving out
// hiding terrain that cannot be looked into from a distance. Cells are 8-bit counters, so the sum
// is taken modulo 256.
void VisionGrid_AddArea(int32_t x, int32_t y, int32_t radius, uint32_t grid, uint32_t amount, uint32_t player)
{
    BattleState& state = battle();
    const MapHeader& header = *state.map_header_ptr;
    const MapGrid& map = *state.map_grid_ptr;
    uint8_t* cells = grid_cells(state, grid);
    // Radius 0 counts the centre cell whatever its terrain; a negative radius adds nothing.
    if (radius <= 0) {
        uint32_t cell;
        if (radius == 0 && cell_index(state, x, y, &cell))
            cells[cell] = static_cast<uint8_t>(cells[cell] + amount);
        return;
    }
    bool sees_hiding
        = is_player(player) && CheckSkillsEquipped(state.players_ptr[player].skills[0], kSkillSeeHidingTerrain);
    int32_t first_row = std::max(0, y - radius);
    int32_t last_row = std::min(static_cast<int32_t>(header.height) - 1, y + radius);
    for (int32_t row = first_row; row <= last_row; ++row) {
        // Each row away from the centre shortens the reach by one, which makes a diamond: with
        // radius 3, the row two below has reach 1 and covers three columns. The limits on rows and
        // columns cut it at the map edges.
        int32_t reach = radius - (row > y ? row - y : y - row);
        int32_t first_column = std::max(0, x - reach);
        int32_t last_column = std::min(static_cast<int32_t>(header.width) - 1, x + reach);
        for (int32_t column = first_column; column <= last_column; ++column) {
            uint32_t cell = map.row_starts[row] + static_cast<uint32_t>(column);
            int32_t distance = (column > x ? column - x : x - column) + (row > y ? row - y : y - row);
            uint32_t kind = attribute_kind(map.terrain[cell]);
            // Hiding terrain is open at distance 0 and 1. From 2 cells on it is skipped unless the
            // player has the skill or the checks below find an air unit standing there.
            if (!sees_hiding && distance >= 2 && ((kHidingKindMask >> kind) & 1u)) {
                // What matters is the unit in the cell being looked at, whoever owns it, not the
                // unit that is looking. An empty hiding cell stays unseen.
                uint32_t slot = map.all_units[cell];
                if (slot == 0)
                    continue;
                const UnitRecord& unit = state.units_ptr[slot];
                uint8_t category
                    = unit.type < kUnitTypeCount ? presentation_tables.Ov000_gUnitStats[unit.type].unit_class : 0;
                if (category != kAirCategoryA && category != kAirCategoryB)
                    continue;
                // A hidden stealth unit does not open its cell unless
                // Unit_IsVisibleToActivePlayers finds it, so its presence is not given away.
                if (unit.type == kTypeStealth && (unit.flags & kFlagHidden)
                    && !Unit_IsVisibleToActivePlayers(&unit, column, row))
                    continue;
            }
            cells[cell] = static_cast<uint8_t>(cells[cell] + amount);
        }
    }
}

// The minimum is applied last, after bonuses and rain: a base of 1 without bonuses would drop to 0
// in rain and is raised back to 1.
int32_t Player_GetUnitVision(uint32_t player, uint32_t type)
{
    int32_t range = UnitType_GetVision(type) + VisionIncrease(player);
    if (battle().map_header_ptr->weather == kWeatherRain)
        range -= 1;
    return range < 1 ? 1 : range;
}

int32_t UnitType_GetVision(uint32_t type)
{
    return type < kUnitTypeCount ? presentation_tables.Ov000_gUnitStats[type].vision : 0;
}

// Sums the CO's vision bonus for its present power level and the skill bonuses. Just the first CO
// slot and its skills are read.
int32_t VisionIncrease(uint32_t player)
{
    const BattleState& state = battle();
    if (!is_player(player))
        return 0;
    const PlayerRecord& record = state.players_ptr[player];
    int32_t bonus = 0;
    uint32_t co = co_id(record.co_slot[0]);
    uint32_t level = power_state(record);
    // Fixed: a power state of 3 (no such block) or a CO id past the table gives no CO bonus.
    if (state.rules.co_effects_on != 0 && co < kCoCount && level < 3)
        bonus = co_tables.gCoTable[co].levels[level].vision;
    // During CO selection the skills are left out and the CO's bonus alone is returned.
    if (Map_IsCoSelectPhase())
        return bonus;
    if (CheckSkillsEquipped(record.skills[0], kSkillVisionPlus1))
        bonus += 1;
    // The two skills add up: a player with both gets 3 on top of the CO's bonus.
    if (CheckSkillsEquipped(record.skills[0], kSkillVisionPlus2))
        bonus += 2;
    return bonus;
}

int UnitSlot_IsVisible(uint32_t slot)
{
    if (slot >= kUnitSlotCount)
        return 0;
    const UnitRecord& unit = battle().units_ptr[slot];
    return Unit_IsVisibleToActivePlayers(&unit, unit.x, unit.y);
}

// Tests whether a hidden unit would be detected at (x, y) by the players whose masks include grid
// B. The position is passed separately, so it need not be where the unit's record places it. A
// null, empty or unhidden unit gives 1, since this test covers hiding alone and not fog.
int Unit_IsVisibleToActivePlayers(const UnitRecord* unit, int32_t x, int32_t y)
{
    if (unit == nullptr || unit->type == 0 || !(unit->flags & kFlagHidden))
        return 1;
    const BattleState& state = battle();
    const PlayerRecord* players = state.players_ptr;
    if (players[slot_owner(slot_of(state, unit))].vision_mask & kMaskGridB)
        return 1;
    uint32_t cell;
    if (cell_index(state, x, y, &cell)) {
        uint32_t owner = attribute_owner(state.map_grid_ptr->terrain[cell]);
        // Standing on a property of a grid B player gives a hidden unit away.
        if (owner <= kPlayerCount && (players[owner].vision_mask & kMaskGridB))
            return 1;
    }
    return Tile_HasActivePlayerUnit(x - 1, y) || Tile_HasActivePlayerUnit(x + 1, y)
            || Tile_HasActivePlayerUnit(x, y - 1) || Tile_HasActivePlayerUnit(x, y + 1)
        ? 1
        : 0;
}

// Reads all_units rather than visible_units, so a unit that is not shown still detects its
// neighbours.
int Tile_HasActivePlayerUnit(int32_t x, int32_t y)
{
    const BattleState& state = battle();
    uint32_t cell;
    if (!cell_index(state, x, y, &cell))
        return 0;
    uint32_t slot = state.map_grid_ptr->all_units[cell];
    return slot != 0 && (state.players_ptr[slot_owner(slot)].vision_mask & kMaskGridB) ? 1 : 0;
}

// The counterpart of Unit_IsVisibleToActivePlayers for the current player: it compares teams
// instead of grid B masks. A hidden unit shows to its own team, on a tile that team owns, or next
// to one of the team's units.
int Unit_IsVisibleToCurrentPlayer(uint32_t slot)
{
    const BattleState& state = battle();
    if (slot >= kUnitSlotCount)
        return 0;
    const UnitRecord& unit = state.units_ptr[slot];
    if (!(unit.flags & kFlagHidden))
        return 1;
    const PlayerRecord* players = state.players_ptr;
    uint32_t current = state.current_player;
    if (is_player(current) && players[slot_owner(slot)].team == players[current].team)
        return 1;
    uint32_t cell;
    if (cell_index(state, unit.x, unit.y, &cell)
        && Unit_IsTileOwnedByTeam(state.current_first_slot, state.map_grid_ptr->terrain[cell]))
        return 1;
    int32_t x = unit.x, y = unit.y;
    return Map_IsTeamUnitAt(x - 1, y) || Map_IsTeamUnitAt(x + 1, y) || Map_IsTeamUnitAt(x, y - 1)
            || Map_IsTeamUnitAt(x, y + 1)
        ? 1
        : 0;
}

// Tells whether a unit of the current player's team at the cell can detect a hidden neighbour. The
// cell must be seen in grid A, and the unit must be the one shown there or have kFlagYields.
int Map_IsTeamUnitAt(int32_t x, int32_t y)
{
    const BattleState& state = battle();
    uint32_t cell;
    if (!cell_index(state, x, y, &cell) || !is_player(state.current_player))
        return 0;
    const MapGrid& grid = *state.map_grid_ptr;
    uint32_t slot = grid.all_units[cell];
    if (slot == 0 || grid_a(state)[cell] == 0)
        return 0;
    const PlayerRecord* players = state.players_ptr;
    if (players[slot_owner(slot)].team != players[state.current_player].team)
        return 0;
    return grid.visible_units[cell] == slot || (state.units_ptr[slot].flags & kFlagYields) ? 1 : 0;
}

// Reports a cell as not visible when visible_units holds a hidden unit the current player has not
// detected, even if grid A counts the cell as seen.
int Map_IsTileVisible(int32_t x, int32_t y)
{
    const BattleState& state = battle();
    uint32_t cell;
    if (!cell_index(state, x, y, &cell))
        return 0;
    uint32_t slot = state.map_grid_ptr->visible_units[cell];
    if (slot != 0 && !Unit_IsVisibleToCurrentPlayer(slot))
        return 0;
    return grid_a(state)[cell] != 0 ? 1 : 0;
}

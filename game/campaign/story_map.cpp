/*
 * Supplies the yes/no tests and the effects that campaign map events are built from, all working
 * on the current battle. The tests return 1 or 0 after walking a player's unit slots, looking up a
 * map cell or scanning the map objects, and they change nothing. The effects switch battle rules,
 * game flags, weather, camera or sound, or decide the match. A decided match passes through
 * Game_EnterState20, which tidies the defeat records and runs a script list before the state
 * changes. Most map positions, players and unit types are fixed in the functions themselves.
 */
#include "game/campaign/story_map.h"

#include "game/campaign/campaign_hooks.h"
#include "game/campaign/event_scripts.h"
#include "game/campaign/game_flags.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/map_load.h"
#include "game/rules/map_objects.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_shared.h"
#include "game/rules/units.h"
#include "game/rules/victory.h"
#include "game/rules/weather.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/runtime/screen_context.h"

#include <initializer_list>
#include <utility>

namespace {

// The game state of a decided match.
constexpr uint16_t kStoryStateDecided = 20;
// The sound of the two sound actions.
constexpr uint32_t kStorySound = 155;
// The scripted missile's cell and damage.
constexpr int32_t kStoryMissileX = 13;
constexpr int32_t kStoryMissileY = 5;
constexpr int32_t kStoryMissileDamage = 100;
// The period of func_ov001_02351cc8 in days.
constexpr uint32_t kStoryDayPeriod = 6;

// The slots of a player's units: first + 1 .. first + 50.
template <typename Visit> void story_each_unit(uint32_t player, Visit visit)
{
    // A player outside the valid range has no units to visit, so each caller keeps its starting
    // answer.
    if (player < 1 || player > kPlayerCount)
        return;
    BattleState& state = rules::battle();
    // Each player's block starts one slot later than a plain multiple, because the first slot of
    // the range is skipped.
    const uint32_t first = (player - 1) * kUnitSlotsPerPlayer;
    for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer; ++slot) {
        UnitRecord& unit = state.units_ptr[slot];
        // Empty slots never reach the visitor. A visitor returns false to end the walk early.
        if (unit.type != kTypeNone && !visit(unit))
            return;
    }
}

uint32_t story_current()
{
    return rules::battle().current_player;
}

bool story_acted(const UnitRecord& unit)
{
    return (unit.flags & rules::kFlagActed) != 0;
}

uint32_t story_fuel(const UnitRecord& unit)
{
    // The fuel field has bits outside the mask, so comparing it unmasked could give a wrong
    // amount.
    return unit.fuel & rules::kFuelMask;
}

bool story_type_in(uint32_t type, std::initializer_list<uint32_t> types)
{
    for (uint32_t t : types)
        if (t == type)
            return true;
    return false;
}

// 1 when the player has no unit of the type.
int story_lacks_type(uint32_t player, uint32_t type)
{
    bool found = false;
    story_each_unit(player, [&](const UnitRecord& unit) {
        // Overwriting the result on each visit is fine only because the walk stops at the first
        // match; otherwise a later unit would erase it.
        found = unit.type == type;
        return !found;
    });
    return found ? 0 : 1;
}

// Whether the current player has an unacted unit of one of the types.
bool story_has_ready(std::initializer_list<uint32_t> types)
{
    bool found = false;
    story_each_unit(story_current(), [&](const UnitRecord& unit) {
        // Both conditions must hold for the same unit: an acted unit of a listed type does not
        // count as ready.
        found = !story_acted(unit) && story_type_in(unit.type, types);
        return !found;
    });
    return found;
}

// Whether the current player has an acted unit of one of the types.
bool story_has_acted(std::initializer_list<uint32_t> types)
{
    bool found = false;
    story_each_unit(story_current(), [&](const UnitRecord& unit) {
        found = story_acted(unit) && story_type_in(unit.type, types);
        return !found;
    });
    return found;
}

// The owner code 0..7 of a cell, or 0 outside the map.
uint32_t story_owner(int32_t x, int32_t y)
{
    const BattleState& state = rules::battle();
    uint32_t index = 0;
    // A cell outside the map gives the same 0 as owner code 0, so a caller listing 0 as an owner
    // could not tell the two apart.
    if (!rules::cell_index(state, x, y, &index))
        return 0;
    return rules::attribute_owner(state.map_grid_ptr->terrain[index]);
}

uint32_t story_kind(int32_t x, int32_t y)
{
    const BattleState& state = rules::battle();
    uint32_t index = 0;
    if (!rules::cell_index(state, x, y, &index))
        return 0;
    return rules::attribute_kind(state.map_grid_ptr->terrain[index]);
}

int story_owned_by(int32_t x, int32_t y, std::initializer_list<uint32_t> owners)
{
    return story_type_in(story_owner(x, y), owners) ? 1 : 0;
}

// The number of map objects of a kind (and, when full_only, undamaged).
uint32_t story_count_objects(uint32_t kind, bool full_only)
{
    uint32_t count = 0;
    for (const MapObject& object : rules::battle().map_objects) {
        // The object list ends at its first empty entry; anything after it is ignored.
        if (MapObject_Kind(object) == kObjectNone)
            break;
        // Objects count whether or not they are standing, unlike in MapObjects_HasKind.
        if (MapObject_Kind(object) == kind && (!full_only || object.hp == kObjectFullHp))
            ++count;
    }
    return count;
}

// Whether the stealth's fuel is at most the maximum divided by `divisor`, the maximum being non-zero.
bool story_stealth_low(const UnitRecord& unit, uint32_t divisor)
{
    // The division rounds down: a maximum of 61 with divisor 2 gives a limit of 30. The test for a
    // non-zero maximum keeps a stealth with fuel 0 from counting as low when no maximum is known.
    const uint32_t maximum = rules::max_fuel(kTypeStealth);
    return unit.type == kTypeStealth && maximum != 0 && story_fuel(unit) <= maximum / divisor;
}

// Time is up: a time limit is set and nothing is left of it.
int story_time_up()
{
    int32_t left = 0;
    // The remaining time is looked at only when a limit is set; without that test, the starting 0
    // would read as time up.
    return TimeLimit_GetRemaining(&left) != 0 && left == 0 ? 1 : 0;
}

bool story_in_game(uint32_t player)
{
    return Player_IsInGame(player) != 0;
}

// The first unit of type 26 in row order on a cell the viewer sees; false when none.
bool story_find_seen_zadide(int32_t* cell_x, int32_t* cell_y)
{
    const BattleState& state = rules::battle();
    const MapGrid& grid = *state.map_grid_ptr;
    for (int32_t y = 0; y < state.map_header_ptr->height; ++y) {
        for (int32_t x = 0; x < state.map_header_ptr->width; ++x) {
            uint32_t index = 0;
            // cell_index has to succeed before the vision layer is read, since it supplies the
            // index.
            if (!rules::cell_index(state, x, y, &index) || grid.vision[1][index] == 0)
                continue;
            const uint8_t slot = grid.all_units[index];
            // Slot 0 means an empty cell. When nothing is found, the caller's coordinates stay as
            // they were.
            if (slot != 0 && state.units_ptr[slot].type == kTypeSpecial) {
                *cell_x = x;
                *cell_y = y;
                return true;
            }
        }
    }
    return false;
}

} // namespace

// Gives the raw CO byte of a player, or 0 for a bad player, a bad selector or no current battle.
// The meaning of `which` depends on the battle: normally it picks the CO slot, but while a linked
// second front is still running it picks the front, 0 for the current one and 1 for the other, and
// the first CO slot is read from it.
uint32_t Player_GetCoByte(uint32_t player, uint32_t which)
{
    if (player < 1 || player > kPlayerCount || which > 1)
        return 0;
    const BattleState* state = port_current_battle();
    if (state == nullptr)
        return 0;
    const BattleState& own = *state;
    const BattleState& other = state == &data_02189cd8 ? data_02183b08 : data_02189cd8;
    // The second front's map header may be null, so it is tested before its finished mark is read.
    // Once that front has finished, `which` selects a CO slot again.
    const bool linked = own.rules.linked_map_id != 0 && data_02189cd8.map_header_ptr != nullptr
        && data_02189cd8.map_header_ptr->front_finished == 0;
    if (linked)
        return (which == 0 ? own : other).players_ptr[player].co_slot[0] & 0xFFu;
    return own.players_ptr[player].co_slot[which] & 0xFFu;
}

int32_t Player_GetCoId(uint32_t player, uint32_t which)
{
    return static_cast<int32_t>(rules::co_id(Player_GetCoByte(player, which)));
}

// Decides by army first, then by map, then by type, and the first rule that applies wins. An
// invader army may therefore build every type, even the one refused to everybody else at the end.
// A player outside the valid range just skips the army rule.
int Campaign_CanPlayerBuildUnit(uint32_t player, uint32_t type)
{
    const BattleState& state = rules::battle();
    if (player >= 1 && player <= kPlayerCount && state.players_ptr[player].army == kArmyInvader)
        return 1;
    const uint32_t map = state.map_header_ptr->map_id;
    auto within = [map](uint32_t first, uint32_t last) { return map >= first && map <= last; };
    // This comes before the switch because these four types would otherwise reach its default and
    // be allowed.
    if (within(224, 228) && story_type_in(type, { kTypeAssaultTank, kTypeGiantTank, kTypeRockets, kTypeMissiles }))
        return 0;
    switch (type) {
    // The heavy tank is available on two more maps than the stealth and carrier: on 237 and 251 it
    // is allowed while they are not.
    case kTypeHeavyTank: return within(237, 248) || map == 251 || within(254, 256) ? 1 : 0;
    case kTypeStealth:
    case kTypeCarrier: return within(238, 248) || within(254, 256) ? 1 : 0;
    // The next three types depend on a cleared lab map instead of the current map number.
    case kTypeRareraderu: return GameFlag_IsSet(kFlagLab27Cleared);
    case kTypeBlackBomb: return GameFlag_IsSet(kFlagLab26Cleared);
    case kTypeBlackBoat: return GameFlag_IsSet(kFlagLab25Cleared);
    case kTypeSpecial: return 0;
    default: return 1;
    }
}

int MapObjects_HasKind(uint32_t kind)
{
    for (const MapObject& object : rules::battle().map_objects) {
        if (MapObject_Kind(object) == kObjectNone)
            break;
        // An object of the right kind that is no longer standing does not count, and the search
        // goes on to the next one.
        if (MapObject_Kind(object) == kind && MapObject_IsStanding(&object) != 0)
            return 1;
    }
    return 0;
}

void LinkPlayers_DefeatTeam(uint32_t player, uint32_t reason)
{
    if (player >= 1 && player <= kPlayerCount) {
        const BattleState& state = rules::battle();
        const uint8_t team = state.players_ptr[player].team;
        // The given player is on the team too, so it is marked along with its teammates if still
        // in the game. Players already out are not marked again and keep their earlier reason.
        for (uint32_t p = 1; p <= kPlayerCount; ++p)
            if (state.players_ptr[p].team == team && story_in_game(p))
                LinkPlayer_MarkDefeated(p, reason);
    }
    // The match is decided even when the player number is out of range and nobody was marked.
    Game_EnterState20();
}

void LinkPlayers_DefeatOtherTeams(uint32_t player, uint32_t reason)
{
    if (player >= 1 && player <= kPlayerCount) {
        const BattleState& state = rules::battle();
        const uint8_t team = state.players_ptr[player].team;
        // Every team but the given player's loses, so the reason is recorded for all opponents
        // still in the game.
        for (uint32_t p = 1; p <= kPlayerCount; ++p)
            if (state.players_ptr[p].team != team && story_in_game(p))
                LinkPlayer_MarkDefeated(p, reason);
    }
    Game_EnterState20();
}

void Game_EnterState20()
{
    // The order matters: the script list runs with the defeat records already tidied but the game
    // state not yet changed, so its scripts see the state from before the decision.
    Players_ClearTeammatesDefeated();
    MapScript_RunList14();
    rules::battle().game_state = kStoryStateDecided;
}

// Wipes the defeat day and reason of a player whose teammate is still in the game. With players 1
// and 2 on one team and only 1 in the game, 2 is wiped and 1 is not, since a player is never its
// own teammate here. A team with nobody in the game keeps its records.
void Players_ClearTeammatesDefeated()
{
    BattleState& state = rules::battle();
    for (uint32_t a = 1; a <= kPlayerCount; ++a) {
        if (!story_in_game(a))
            continue;
        for (uint32_t b = 1; b <= kPlayerCount; ++b) {
            PlayerRecord& other = state.players_ptr[b];
            if (b != a && other.controller != kControllerAbsent && other.team == state.players_ptr[a].team) {
                other.defeat_day = 0;
                other.defeat_reason = 0;
            }
        }
    }
}

int Player1Team_HasPlayerInGame()
{
    const BattleState& state = rules::battle();
    // Player 1 itself may be out: one teammate in the game is enough.
    for (uint32_t player = 1; player <= kPlayerCount; ++player)
        if (story_in_game(player) && state.players_ptr[player].team == state.players_ptr[1].team)
            return 1;
    return 0;
}

uint32_t Player_GetCurrentOrFirstInGame()
{
    const uint32_t current = story_current();
    if (story_in_game(current))
        return current;
    for (uint32_t player = 1; player <= kPlayerCount; ++player)
        if (story_in_game(player))
            return player;
    // 0 is no valid player number, so callers can take it as nobody being in the game.
    return 0;
}

void LinkPlayerDefeatTask_Create(uint32_t player, uint32_t reason)
{
    // The defeat is recorded before the match check, so that the check can take it into account.
    LinkPlayer_MarkDefeated(player, reason);
    port_match_check();
}

void func_020f5878(int32_t x, int32_t y)
{
    campaign_hooks().port_camera_scroll_tile(x, y, 1);
}

// ---- Conditions ----------------------------------------------------------------------------------------------------

int Ov001_ActingUnitDestXAbove7()
{
    // Strictly greater, so column 8 is the first that counts.
    return rules::battle().destination_x > 7 ? 1 : 0;
}

int Ov001_AllCurrentPlayerUnitsOutOfFuel()
{
    // Starts true, so a player without units counts as having every unit out of fuel.
    bool all = true;
    story_each_unit(story_current(), [&](const UnitRecord& unit) {
        all = story_fuel(unit) == 0;
        return all;
    });
    return all ? 1 : 0;
}

int Ov001_AllCurrentPlayerUnitsWaited()
{
    // As with fuel, having no units at all also gives 1.
    bool all = true;
    story_each_unit(story_current(), [&](const UnitRecord& unit) {
        all = story_acted(unit);
        return all;
    });
    return all ? 1 : 0;
}

int Ov001_InfantryAndApcWaitedAndArtilleryHasWaited()
{
    // The two halves treat missing units differently: owning no infantry or APC passes the first,
    // but the second needs an artillery unit that exists and has acted.
    return !story_has_ready({ kTypeFoot, kTypeApc }) && story_has_acted({ kTypeArtillery }) ? 1 : 0;
}

int Ov001_RocketsAndMissilesWaitedAndAntiAirHasWaited()
{
    return !story_has_ready({ kTypeRockets, kTypeMissiles }) && story_has_acted({ kTypeAntiAir }) ? 1 : 0;
}

int Ov001_HasNoReadyShipOrBCopter()
{
    // Owning none of these types also gives 1, not only having moved them all.
    return story_has_ready({ kTypeBattleCopter, kTypeBattleship, kTypeCruiser, kTypeLander, kTypeSub }) ? 0 : 1;
}

int Ov001_CurrentPlayerHasWaitedFootUnit()
{
    return story_has_acted({ kTypeFoot, kTypeHeavyFoot }) ? 1 : 0;
}

int Ov001_Player1HasNoInfantry()
{
    return story_lacks_type(1, kTypeFoot);
}

int Ov001_Player2HasNoRareraderu()
{
    return story_lacks_type(2, kTypeRareraderu);
}

int Ov001_HasNoPlayer1Lander()
{
    return story_lacks_type(1, kTypeLander);
}

int Ov001_HasNoPlayer3HeavyTank()
{
    return story_lacks_type(3, kTypeHeavyTank);
}

int ActingUnit_IsWaitedCarrier()
{
    // No unit may be acting, so the pointer is tested before it is used.
    const UnitRecord* unit = rules::battle().acting_unit;
    return unit != nullptr && unit->type == kTypeCarrier && story_acted(*unit) ? 1 : 0;
}

int Ov001_HasStealthLowOnFuel()
{
    bool found = false;
    story_each_unit(story_current(), [&](const UnitRecord& unit) {
        // Half the maximum fuel is the limit here, while Ov001_ShowLowFuelStealth uses a third.
        // With a maximum of 60, a stealth with 25 fuel counts here but is not shown there.
        found = story_stealth_low(unit, 2);
        return !found;
    });
    return found ? 1 : 0;
}

int Ov001_IsActingStealthLowOnFuel()
{
    const UnitRecord* unit = rules::battle().acting_unit;
    return unit != nullptr && story_stealth_low(*unit, 2) ? 1 : 0;
}

int Ov001_IsMoveDestPlayer1Airport()
{
    const BattleState& state = rules::battle();
    // Both the building kind and its owner must match; an airport belonging to anyone but player 1
    // gives 0.
    return story_kind(state.destination_x, state.destination_y) == kKindAirport
            && story_owner(state.destination_x, state.destination_y) == 1
        ? 1
        : 0;
}

int Ov001_IsMoveDestComTowerOfPlayer1Or2()
{
    const BattleState& state = rules::battle();
    return story_kind(state.destination_x, state.destination_y) == kKindTower
            && story_owned_by(state.destination_x, state.destination_y, { 1, 2 }) != 0
        ? 1
        : 0;
}

int Ov001_IsTileOwnedByPlayer1_x9y1()
{
    return story_owned_by(9, 1, { 1 });
}

int Ov001_IsTileOwnedByPlayer1_x7y6()
{
    return story_owned_by(7, 6, { 1 });
}

int Ov001_IsTileOwnedByPlayer1_x23y14()
{
    return story_owned_by(23, 14, { 1 });
}

int Ov001_IsTileOwnedByPlayer1Or2_x17y1()
{
    return story_owned_by(17, 1, { 1, 2 });
}

int func_ov001_02351640()
{
    return story_owned_by(14, 1, { 1, 2 });
}

int func_ov001_02351744()
{
    // Both cells must belong to player 1; one alone is not enough.
    return story_owned_by(8, 2, { 1 }) != 0 && story_owned_by(8, 15, { 1 }) != 0 ? 1 : 0;
}

int func_ov001_02351804()
{
    // One cell not held by player 1 settles the answer, so 1 needs all four.
    for (const auto& cell : { std::pair { 7, 7 }, std::pair { 7, 12 }, std::pair { 12, 7 }, std::pair { 12, 12 } })
        if (story_owned_by(cell.first, cell.second, { 1 }) == 0)
            return 0;
    return 1;
}

int func_ov001_02351b88()
{
    // The reverse of an ownership goal: 1 means that player 3 holds none of these cells, whoever
    // else does.
    for (const auto& cell : { std::pair { 1, 4 }, std::pair { 16, 1 }, std::pair { 4, 16 }, std::pair { 19, 13 } })
        if (story_owned_by(cell.first, cell.second, { 3 }) != 0)
            return 0;
    return 1;
}

int Ov001_IsKind4ObjectCountNot4()
{
    // Any other count passes, five as well as three.
    return story_count_objects(kObjectMinicannon, false) != 4 ? 1 : 0;
}

int Ov001_IsFullHpKind4ObjectCountNot4()
{
    // Damage to one of exactly four minicannons is enough, because it drops out of the full-HP
    // count.
    return story_count_objects(kObjectMinicannon, true) != 4 ? 1 : 0;
}

int func_ov001_02351c58()
{
    return story_count_objects(kObjectBlackCrystal, false) != 3 ? 1 : 0;
}

int Ov001_MapLacksObjectKind4()
{
    return MapObjects_HasKind(kObjectMinicannon) == 0 ? 1 : 0;
}

int Ov001_MapLacksObjectKind9()
{
    return MapObjects_HasKind(kObjectBlackCrystal) == 0 ? 1 : 0;
}

int Ov001_MapLacksObjectKind10()
{
    return MapObjects_HasKind(kObjectBlackObelisk) == 0 ? 1 : 0;
}

int Ov001_MapLacksObjectKinds11To13()
{
    // The three weak point kinds have consecutive numbers, so a single standing object of any of
    // them gives 0.
    for (uint32_t kind = kObjectWeakPoint; kind <= kObjectWeakPoint + 2; ++kind)
        if (MapObjects_HasKind(kind) != 0)
            return 0;
    return 1;
}

int Map_HasZadideOnMarkedTile()
{
    int32_t x = 0;
    int32_t y = 0;
    return story_find_seen_zadide(&x, &y) ? 1 : 0;
}

int func_ov001_02350900()
{
    return story_time_up();
}

int func_ov001_023516c8()
{
    return story_time_up();
}

int func_ov001_02351cc8()
{
    const uint32_t day = rules::battle().day;
    // True on days 6, 12, 18 and so on. Day 0 is excluded explicitly because 0 % 6 is also 0.
    return day != 0 && day % kStoryDayPeriod == 0 ? 1 : 0;
}

// ---- Actions -------------------------------------------------------------------------------------------------------

void func_02019b94()
{
    rules::battle().rules.power_meters_on = 0;
}

void func_02019bc0()
{
    rules::battle().rules.no_luck = 1;
}

void func_ov001_02350d44()
{
    // A start that returns 0 is reported as a fault, so the missile does not go missing silently.
    if (campaign_hooks().PortBlast_ScriptedMissileStart(kStoryMissileX, kStoryMissileY, kStoryMissileDamage, nullptr)
        == 0)
        port_task_fault("campaign scripted missile task unavailable");
}

void func_ov001_02350e34()
{
    // The lab flag is only ever set here: without the mission mark it keeps its present value.
    if (GameFlag_IsSet(kFlagMissionMark0) != 0)
        GameFlag_Set(kFlagLab25Open, 1);
}

void func_ov001_02350fb8()
{
    if (GameFlag_IsSet(kFlagMissionMark1) != 0)
        GameFlag_Set(kFlagLab26Open, 1);
}

void func_ov001_023510c4()
{
    if (GameFlag_IsSet(kFlagMissionMark0) != 0)
        GameFlag_Set(kFlagLab27Open, 1);
}

void func_ov001_02351d28()
{
    // Together with func_ov001_02351d3c this switches one flag, so whichever runs last decides it.
    GameFlag_Set(kFlagRankWall1Chosen, 0);
}

void func_ov001_02351d3c()
{
    GameFlag_Set(kFlagRankWall1Chosen, 1);
}

void Ov001_SetWeatherClear()
{
    Weather_Change(kWeatherClear);
}

void func_ov001_023516b8()
{
    Weather_Change(kWeatherClear);
}

void func_ov001_02350fa8()
{
    Weather_Change(kWeatherSnow);
}

void func_ov001_023517f4()
{
    Weather_Change(kWeatherRain);
}

void Ov001_ShowLowFuelStealth()
{
    const UnitRecord* found = nullptr;
    story_each_unit(story_current(), [&](const UnitRecord& unit) {
        // The first match in slot order wins, not the stealth with the least fuel.
        if (story_stealth_low(unit, 3))
            found = &unit;
        return found == nullptr;
    });
    // With no stealth low enough, the camera stays where it is.
    if (found != nullptr)
        func_020f5878(found->x, found->y);
}

void func_ov001_02351538()
{
    int32_t x = 0;
    int32_t y = 0;
    // Searches the map itself and does not rely on an earlier Map_HasZadideOnMarkedTile, so it
    // shows the unit's position at this moment.
    if (story_find_seen_zadide(&x, &y))
        func_020f5878(x, y);
}

void func_ov001_023516a4()
{
    // Marks player 3 defeated with reason 2. The match check decides whether that ends the match;
    // this does not enter the decided state directly.
    LinkPlayerDefeatTask_Create(3, 2);
}

void func_ov001_02352250()
{
    // Silent in hard mode, whereas func_ov001_02352280 plays the same sound in both modes.
    if (Campaign_IsHardMode() == 0)
        campaign_hooks().Sound_PlaySe(kStorySound);
}

void func_ov001_02352280()
{
    campaign_hooks().Sound_PlaySe(kStorySound);
}

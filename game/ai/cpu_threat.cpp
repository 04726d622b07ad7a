/*
 * Fills the direct and indirect threat layers of the AI maps with the harm enemies could do on a
 * cell, seen from the acting unit or an assumed type. A builder clears both layers, writes the
 * cells of map objects about to fire, then walks the enemy players' units. add_enemy_unit filters
 * and rates a unit and spreads its value over the cells it can strike; the variant decides which
 * filters apply and whether values add up or the largest stays. The range map and viewing_player
 * are shared working state: movement floods replace the one, and walking a player's units changes
 * the other.
 */
#include "game/ai/cpu_threat.h"

#include "game/ai/cpu_attack_score.h"
#include "game/ai/cpu_domains.h"
#include "game/ai/cpu_search.h"
#include "game/ai/cpu_state.h"
#include "game/ai/cpu_turn.h"
#include "game/ai/cpu_unit_fields.h"
#include "game/rules/co_modifiers.h"
#include "game/rules/combat.h"
#include "game/rules/map_objects.h"
#include "game/rules/powers.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/turn.h"
#include "game/rules/units.h"
#include "game/rules/vision.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_presentation.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace ai_cpu;
using namespace rules;

namespace {

using namespace ai_domain;

// Domain flags.
constexpr uint8_t kDomainFlags = 0x37;
// The skill that sees into hiding terrain (forest, reef) under fog.
constexpr uint32_t kSkillSeesHidden = 4;
// Threat arithmetic.
constexpr int32_t kRatedMinimum = 24; // a rated damage at or below this adds nothing
// Added to the HP of an enemy on a flagged cell, so it counts as stronger than it is, up to the
// cap below.
constexpr int32_t kInvaderHpBonus = 20;
constexpr int32_t kHpCap = 100;
// Layer cells are single bytes. This is the highest value one can hold, and it is also what map
// objects write.
constexpr int32_t kThreatMax = 255;
// Counter-first: an enemy this weak against the acting unit is no direct threat.
constexpr int32_t kCounterFirstLimit = 4500;
// Counter-first of the hypothetical Fighter and Anti-Air units, and their own-tile damage limit.
constexpr int32_t kProbeCounterLimit = 44;
// The probes ignore an enemy that the assumed unit would hit for at least this base damage.
constexpr int32_t kProbeTileLimit = 50;
// AI modes, tag state and the CO with its own threat rule.
constexpr uint8_t kTagStateOne = 1;
// While its super power is ready, this CO lets units other than foot units ignore the threat maps
// in the early phases of the turn.
constexpr uint32_t kPowerWaitingCo = 9;
// The last phase in which that waiting applies in clear weather; the next constant is the limit
// under fog or rain.
constexpr uint8_t kPhaseThreatsFrom = 26;
constexpr uint8_t kPhaseThreatsFromFog = 31;
// Anti-air units that clear cover: more HP than this.
constexpr uint32_t kCoverHp = 60;
// The reach mark of the probe builders and the object kind and countdown that fire at the next turn start.
constexpr uint8_t kReachMark = 1;
// A countdown of 1 marks an object due at the next turn start; other countdowns add no threat yet.
constexpr uint32_t kFiresNextTurn = 1;
// The volcano's shot lists by its variant (bits 6..7 of the direction byte); variant 3 has none.
constexpr uint32_t kVolcanoVariants = 4;

// The four enemy-threat variants.
enum class Variant { Acting, Fighter, AntiAir, DuzodAvad, IndirectOnly };

PlayerRecord* current_record()
{
    BattleState& s = battle();
    return is_player(s.current_player) ? &s.players_ptr[s.current_player] : nullptr;
}

uint8_t* layer(uint32_t index)
{
    return battle().map_grid_ptr->ai_maps[index];
}

// Rain hides units just as the map's own fog setting does.
bool map_fogged()
{
    const MapHeader& header = *battle().map_header_ptr;
    return header.fog != 0 || header.weather == kWeatherRain;
}

// Calls fn(x, y, index) for every cell of the box (cx, cy) ± hi inside the map whose distance d lies in lo..hi.
template <class Fn> void for_ring(int32_t cx, int32_t cy, int32_t lo, int32_t hi, Fn&& fn)
{
    any_cell_within(cx, cy, lo, hi, [&](int32_t x, int32_t y, uint32_t index) {
        fn(x, y, index);
        return false;
    });
}

// Calls fn(x, y, index) for every cell of the map in scan order.
template <class Fn> void for_cells(Fn&& fn)
{
    const BattleState& s = battle();
    const MapHeader& header = *s.map_header_ptr;
    for (int32_t y = 0; y < header.height; ++y)
        for (int32_t x = 0; x < header.width; ++x)
            fn(x, y, s.map_grid_ptr->row_starts[y] + static_cast<uint32_t>(x));
}

// The sum is formed as an int before it is capped: 200 plus 80 gives 255 instead of wrapping to
// 24.
void add_saturating(uint8_t& cell, int32_t value)
{
    cell = static_cast<uint8_t>(std::min(kThreatMax, cell + value));
}

// The enemy's movement reach (its moves, blocked by units of other teams, and the ring next to them) in the range
// map; fn(x, y, index) for every reached cell.
template <class Fn> void for_move_reach(const UnitRecord& enemy, uint32_t owner, Fn&& fn)
{
    BattleState& s = battle();
    RangeMap_SetBuffer(s.map_grid_ptr->range_marks);
    RangeMap_FillMoves(enemy.x, enemy.y, enemy.type, Player_GetUnitMoveRange(owner, enemy.type), 1);
    RangeMap_MarkAdjacentTiles(kAiReachRing);
    for_cells([&](int32_t x, int32_t y, uint32_t index) {
        if (static_cast<int8_t>(s.map_grid_ptr->range_marks[index]) >= 0)
            fn(x, y, index);
    });
}

// The fire ring of an indirect enemy.
template <class Fn> void for_fire_ring(const UnitRecord& enemy, uint32_t owner, Fn&& fn)
{
    const int32_t range = GetUnitBaseMaxRange(owner, enemy.type);
    for_ring(enemy.x, enemy.y, stats_of(enemy.type).attack_kind, range, fn);
}

// Ai_EnemyWithinReach with the acting unit's usable movement already known.
bool within_reach(const UnitRecord* acting, int32_t usable, const UnitRecord* enemy, int32_t extra)
{
    if (acting->cargo[0] != 0 && UnitType_GetAttackKind(acting->type) == kAttackUnarmed)
        ++extra;
    const int32_t d = std::abs(acting->x - enemy->x) + std::abs(acting->y - enemy->y);
    const uint32_t owner = slot_owner(slot_of(battle(), enemy));
    int32_t reach = usable;
    if (UnitType_GetAttackKind(enemy->type) != kAttackDirect)
        reach += GetUnitBaseMaxRange(owner, enemy->type);
    else
        reach += Player_GetUnitMoveRange(owner, enemy->type) + 1;
    return extra + reach >= d;
}

// One enemy unit under a variant's rules; usable is the acting unit's usable movement.
void add_enemy_unit(Variant variant, uint32_t player, uint32_t slot, uint32_t skip_reach, int32_t usable)
{
    BattleState& s = battle();
    UnitRecord& enemy = s.units_ptr[slot];
    const UnitRecord* acting = s.acting_unit;
    const uint32_t acting_type = acting != nullptr ? acting->type : 0;
    const uint8_t acting_flags = stats_of(acting_type).kind_flags;
    const bool enemy_air = (stats_of(enemy.type).kind_flags & kDomainAir) != 0;
    const bool dived_acting = acting != nullptr && (acting->flags & kFlagHidden) != 0;
    const uint32_t current = s.current_player;

    // The type whose damage is rated. The probes replace it with their assumed type; the other
    // variants rate the acting unit itself.
    uint32_t target = acting_type;
    if (variant == Variant::Fighter)
        target = kTypeFighter;
    else if (variant == Variant::AntiAir)
        target = kTypeAntiAir;

    // The reach filters differ by variant: IndirectOnly allows one cell of margin, DuzodAvad asks
    // only when skip_reach is 0, and the probes take enemies at any distance.
    if (variant == Variant::IndirectOnly && enemy_air)
        return;
    if (variant == Variant::Acting && !within_reach(acting, usable, &enemy, 0))
        return;
    if (variant == Variant::DuzodAvad && skip_reach == 0 && !within_reach(acting, usable, &enemy, 0))
        return;
    if (variant == Variant::IndirectOnly && !within_reach(acting, usable, &enemy, 1))
        return;
    // A hidden acting unit has nothing to fear from a type that cannot damage it while it is
    // dived.
    if ((variant == Variant::Acting || variant == Variant::DuzodAvad) && dived_acting
        && Ai_BestDamageVsDived(enemy.type, acting_type, 0) == 0)
        return;
    // Submerged or stealthy enemies the current player cannot see are left out, so the computer
    // does not react to what it should not know of.
    if (variant != Variant::IndirectOnly && (enemy.type == kTypeSub || enemy.type == kTypeStealth)
        && Unit_IsVisibleToCurrentPlayer(slot) == 0)
        return;
    if (Player_CanSeeUnitAt(current, enemy.x, enemy.y) == 0)
        return;
    const int32_t enemy_kind = UnitType_GetAttackKind(enemy.type);
    // An enemy the assumed Fighter hits for 50 or more counts as prey, not as a danger. The
    // AntiAir probe applies this to direct enemies only, so an indirect enemy stays a threat
    // however weak it is.
    if (variant == Variant::Fighter && UnitType_BestBaseDamage(kTypeFighter, enemy.type) >= kProbeTileLimit)
        return;
    if (variant == Variant::AntiAir && enemy_kind == kAttackDirect
        && UnitType_BestBaseDamage(kTypeAntiAir, enemy.type) >= kProbeTileLimit)
        return;

    // Only a negative value means no threat. A badly hurt enemy can be rated 0 and still goes on,
    // which matters where reach marks are set.
    const int32_t threat = Ai_UnitThreatValue(&enemy, target);
    if (threat < 0)
        return;
    uint8_t* direct = layer(kDirectThreatLayer);
    uint8_t* indirect = layer(kIndirectThreatLayer);
    uint8_t* marks = layer(kAiMarksLayer);

    // Indirect fire adds up in the layer: two enemies worth 40 and 60 on the same cell make 100.
    if (enemy_kind != kAttackDirect) {
        switch (variant) {
        case Variant::Acting:
        case Variant::IndirectOnly: {
            if (variant == Variant::Acting) {
                uint32_t index = 0;
                // A ground unit ignores an indirect enemy whose cell has no entry in vision[0];
                // other types count it all the same.
                const bool seen_cell = cell_index(s, enemy.x, enemy.y, &index) && s.map_grid_ptr->vision[0][index] != 0;
                if (!seen_cell && (acting_flags & kDomainGround) != 0)
                    return;
            }
            const bool air = (acting_flags & kDomainAir) != 0;
            // The question here is what the enemy can see: a cell that hides the acting unit from
            // that player gets no threat. Air units find no cover in terrain, so the test is
            // skipped for them.
            for_fire_ring(enemy, player, [&](int32_t x, int32_t y, uint32_t index) {
                if (air || Player_CanSeeUnitAt(player, x, y) == 1)
                    add_saturating(indirect[index], threat);
            });
            return;
        }
        case Variant::Fighter:
        case Variant::AntiAir:
            for_fire_ring(
                enemy, player, [&](int32_t, int32_t, uint32_t index) { add_saturating(indirect[index], threat); });
            return;
        case Variant::DuzodAvad:
            // Cells under fire from an enemy that is not an air unit are also marked.
            // Ai_ClearThreatInAntiAirCover leaves marked cells alone, since anti-air units give no
            // cover against such an enemy.
            for_fire_ring(enemy, player, [&](int32_t, int32_t, uint32_t index) {
                add_saturating(indirect[index], threat);
                if (!enemy_air)
                    marks[index] = kReachMark;
            });
            return;
        }
        return;
    }

    // A direct enemy.
    const bool mode_skip = ai_mode() == kAiModeUpper
        && (UnitType_GetAttackKind(acting_type) == kAttackDirect
            || UnitType_GetAttackKind(acting_type) == kAttackUnarmed);
    switch (variant) {
    case Variant::Acting: {
        if (mode_skip)
            return;
        // When the current player counters first, a direct acting unit that hits hard enough
        // disregards the attacker. Base damage 60 at 80 HP gives 4800 and passes the limit of
        // 4500; at 70 HP it gives 4200 and the enemy stays a threat.
        if (UnitType_GetAttackKind(acting_type) == kAttackDirect && CounterFirst(current) == 1
            && UnitType_BestBaseDamage(acting_type, enemy.type) * static_cast<int32_t>(unit_hp(*acting))
                >= kCounterFirstLimit)
            return;
        const bool air = (acting_flags & kDomainAir) != 0;
        // Direct threats take the maximum, so enemies worth 40 and 60 leave 60 on a shared cell.
        for_move_reach(enemy, player, [&](int32_t x, int32_t y, uint32_t index) {
            if (air || Player_CanSeeUnitAt(player, x, y) == 1)
                direct[index] = static_cast<uint8_t>(std::max<int32_t>(direct[index], threat));
        });
        return;
    }
    case Variant::Fighter:
        // Enemies at 50 or more were dropped earlier, so this limit only takes out base damages of
        // 45 to 49.
        if (CounterFirst(current) == 1 && UnitType_BestBaseDamage(kTypeFighter, enemy.type) > kProbeCounterLimit)
            return;
        // Unlike the other variants, the Fighter probe adds direct threats up: 40 and 60 make 100.
        for_move_reach(enemy, player, [&](int32_t, int32_t, uint32_t index) { add_saturating(direct[index], threat); });
        return;
    case Variant::AntiAir:
    case Variant::DuzodAvad:
        if (variant == Variant::AntiAir && CounterFirst(current) == 1
            && UnitType_BestBaseDamage(kTypeAntiAir, enemy.type) > kProbeCounterLimit)
            return;
        if (variant == Variant::DuzodAvad && mode_skip)
            return;
        // The largest value stays, and every cell reached by an enemy that is not an air unit is
        // marked, even where its threat is no higher than what is already there.
        for_move_reach(enemy, player, [&](int32_t, int32_t, uint32_t index) {
            direct[index] = static_cast<uint8_t>(std::max<int32_t>(direct[index], threat));
            if (!enemy_air)
                marks[index] = kReachMark;
        });
        return;
    case Variant::IndirectOnly: return;
    }
}

// Sets viewing_player to the enemy and leaves it so; a caller that needs the old viewer saves it
// first.
void add_enemy_player(Variant variant, uint32_t player, uint32_t skip_reach)
{
    BattleState& s = battle();
    s.viewing_player = static_cast<uint16_t>(player);
    // Looked up once for all slots, as it does not depend on the enemy. Without an acting unit it
    // is 0.
    const int32_t usable = s.acting_unit != nullptr ? Unit_GetUsableMovement(s.acting_unit) : 0;
    const uint32_t first = (player - 1) * kUnitSlotsPerPlayer;
    for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer; ++slot) {
        const UnitRecord& unit = s.units_ptr[slot];
        if (unit.type == 0)
            continue;
        // Stands before the carried and paralysed test, so a special unit in that state still
        // threatens its neighbours. Other types that are carried or paralysed add nothing.
        Ai_AddZadideThreat(&unit);
        if ((unit.flags & (kFlagCarried | kFlagParalysed)) != 0)
            continue;
        add_enemy_unit(variant, player, slot, skip_reach, usable);
    }
}

// Players 1..4 in the game on another team than the current player's.
template <class Fn> void for_enemy_players(Fn&& fn)
{
    const uint32_t team = team_of(battle().current_player);
    for (uint32_t player = 1; player <= kPlayerCount; ++player)
        if (Player_IsInGame(player) == 1 && team_of(player) != team)
            fn(player);
}

// The fill goes to whatever buffer is set, so the buffer is switched to the marks layer and back;
// left there, the next flood would overwrite the marks.
void fill_ai_marks(uint8_t value)
{
    BattleState& s = battle();
    RangeMap_SetBuffer(layer(kAiMarksLayer));
    RangeMap_Fill(value);
    RangeMap_SetBuffer(s.map_grid_ptr->range_marks);
}

// One of the probe builders: clear, map objects, then every enemy player under the variant.
void build_probe(Variant variant, uint32_t uses_type, uint32_t skip_reach)
{
    BattleState& s = battle();
    const uint16_t viewer = s.viewing_player;
    Ai_ClearThreatMaps();
    Ai_AddObjectThreat();
    Ai_MarkObjectTileThreat();
    for_enemy_players([&](uint32_t player) {
        if (Ai_UnitUsesThreatMaps(uses_type) == 1)
            add_enemy_player(variant, player, skip_reach);
    });
    s.viewing_player = viewer;
}

// The volcano shot list of a variant: u16 {x, y} pairs ended by x = 0xFFFF; null for none.
const uint8_t* volcano_list(uint32_t variant, uint32_t* bytes)
{
    switch (variant) {
    case 0: *bytes = sizeof(data_02167e94); return data_02167e94;
    case 1: *bytes = sizeof(data_02167f50); return data_02167f50;
    case 2: *bytes = sizeof(data_02167f84); return data_02167f84;
    default: *bytes = 0; return nullptr;
    }
}

} // namespace

// Raises two pairings above their table value so that a Fighter is more wary of them. A base
// damage of 55 becomes 82 between Fighters (165 halved, rounded down) and 110 from an Anti-Air
// unit.
int32_t Ai_RatedBaseDamage(uint32_t attacker, uint32_t target)
{
    const int32_t d = UnitType_BestBaseDamage(attacker, target);
    if (attacker == kTypeFighter && target == kTypeFighter)
        return (3 * d) >> 1;
    if (attacker == kTypeAntiAir && target == kTypeFighter)
        return 2 * d;
    return d;
}

// Scales rated damage by the HP the enemy may have when it strikes. Rated 82 with 50 HP on a cell
// that repairs 2 gives 50 + 20 = 70 HP and 82 * 70 / 100 = 57. Damage of 24 or less answers -1,
// meaning the enemy is to be skipped.
int32_t Ai_UnitThreatValue(const UnitRecord* enemy, uint32_t target_type)
{
    const int32_t rated = Ai_RatedBaseDamage(enemy->type, target_type);
    if (rated <= kRatedMinimum)
        return -1;
    const uint32_t owner = slot_owner(slot_of(battle(), enemy));
    int32_t hp = static_cast<int32_t>(unit_hp(*enemy));
    if (Unit_IsInvaderOnFlaggedTile(enemy, enemy->x, enemy->y) == 1)
        hp += kInvaderHpBonus;
    if (Unit_CanRepairAt(enemy, enemy->x, enemy->y) == 1)
        hp += 10 * Player_GetRepairHp(owner, 0, 0);
    // The cap comes after both bonuses, so together they cannot make an enemy stronger than one at
    // full HP.
    hp = std::min(hp, kHpCap);
    return std::min(HwDiv32(rated * hp, 100), kThreatMax);
}

int Ai_EnemyWithinReach(const UnitRecord* acting, const UnitRecord* enemy, int32_t extra)
{
    return within_reach(acting, Unit_GetUsableMovement(acting), enemy, extra) ? 1 : 0;
}

// Asks whether terrain hides a unit at this cell from the player; sight distance is not tested.
// Without fog or rain the answer is 1 before the coordinates are looked at, so only in fog does a
// cell off the map give 0.
int Player_CanSeeUnitAt(uint32_t player, int32_t x, int32_t y)
{
    const BattleState& s = battle();
    if (!map_fogged())
        return 1;
    uint32_t index = 0;
    if (!cell_index(s, x, y, &index))
        return 0;
    const uint32_t kind = attribute_kind(s.map_grid_ptr->terrain[index]);
    if (kind != kKindForest && kind != kKindReef)
        return 1;
    if (is_player(player) && CheckSkillsEquipped(Player_GetSkillSet(player, 0), kSkillSeesHidden) == 1)
        return 1;
    if (Tile_HasTeammateUnit(player, x, y) == 1)
        return 1;
    // Read from all_units, so that a unit missing from the visible layer is found too. A pure air
    // unit above forest or reef is not hidden by it.
    const uint32_t slot = s.map_grid_ptr->all_units[index];
    if (slot != 0 && (stats_of(s.units_ptr[slot].type).kind_flags & kDomainFlags) == kDomainAir)
        return 1;
    // A teammate on one of the four neighbouring cells uncovers the hiding place; diagonal cells
    // do not count.
    for (const auto& d : kNeighboursUpDownLeftRight) {
        uint32_t near = 0;
        if (cell_index(s, x + d[0], y + d[1], &near) && Tile_HasTeammateUnit(player, x + d[0], y + d[1]) == 1)
            return 1;
    }
    return 0;
}

// Answers 0 when the current player ignores danger: no valid player, the tag state, or the
// cautious mode. For most COs the rest is 1. The type matters only as foot or not, so all other
// types get the same answer.
int Ai_UnitUsesThreatMaps(uint32_t type)
{
    const BattleState& s = battle();
    const PlayerRecord* record = current_record();
    if (record == nullptr || record->power_used == kTagStateOne || record->computer_mode == kAiModeCautious)
        return 0;
    if (co_id(record->co_slot[0]) != kPowerWaitingCo)
        return 1;
    if (type == kTypeFoot || type == kTypeHeavyFoot)
        return 1;
    const uint8_t phase_limit = map_fogged() ? kPhaseThreatsFromFog : kPhaseThreatsFrom;
    // In clear weather phase 27 uses the maps again, while under fog phases up to 31 still wait.
    if (cpu_turn_state.gAiTurnState[kAiPhaseIndex] > phase_limit)
        return 1;
    // With a second CO, threats are ignored only when both super-power queries succeed; with one
    // CO, its own query decides.
    if (co_id(record->co_slot[1]) != 0) {
        if (CanUseSuperPower(s.current_player, 0) == 0)
            return 1;
        return CanUseSuperPower(s.current_player, 1) == 0 ? 1 : 0;
    }
    return CanUseSuperPower(s.current_player, 0) == 0 ? 1 : 0;
}

// Clears whole layers at the maximum map size, so no values remain beyond the current map. The
// marks layer is not touched.
void Ai_ClearThreatMaps()
{
    std::memset(layer(kDirectThreatLayer), 0, kMapMaxCells);
    std::memset(layer(kIndirectThreatLayer), 0, kMapMaxCells);
}

// Gives the highest threat to the four neighbours the special unit could enter; its own cell and
// blocked neighbours stay as they are. One hidden from the current player is ignored.
void Ai_AddZadideThreat(const UnitRecord* unit)
{
    if (unit->type != kTypeSpecial || Player_CanSeeUnitAt(battle().current_player, unit->x, unit->y) == 0)
        return;
    const BattleState& s = battle();
    for (const auto& d : kNeighboursUpDownLeftRight) {
        uint32_t index = 0;
        if (!cell_index(s, unit->x + d[0], unit->y + d[1], &index))
            continue;
        if (UnitType_CanEnterTerrain(kTypeSpecial, attribute_kind(s.map_grid_ptr->terrain[index])) == 1)
            layer(kIndirectThreatLayer)[index] = kThreatMax;
    }
}

void Ai_AddObjectThreat()
{
    BattleState& s = battle();
    if ((cpu_turn_state.gAiTurnState[kAiTurnFlags] & kAiTurnObjectTargets) == 0)
        return;
    if (s.acting_unit == nullptr || Ai_UnitUsesThreatMaps(s.acting_unit->type) == 0)
        return;
    // MapObject_MarkFireRange writes to the current range-map buffer, so the indirect layer takes
    // that place during the loop. It must be switched back, or the next movement flood would
    // overwrite the threats.
    RangeMap_SetBuffer(layer(kIndirectThreatLayer));
    // The first empty slot ends the loop, so the objects must be stored without gaps.
    for (uint32_t i = 0; i < kMapObjectSlots && MapObject_Kind(s.map_objects[i]) != kObjectNone; ++i)
        if (s.map_objects[i].countdown == kFiresNextTurn)
            MapObject_MarkFireRange(&s.map_objects[i], kThreatMax);
    RangeMap_SetBuffer(s.map_grid_ptr->range_marks);
}

// Handles the first volcano due at the next turn start and then returns; later ones in the list
// are not looked at.
void Ai_MarkObjectTileThreat()
{
    BattleState& s = battle();
    if (s.acting_unit == nullptr || Ai_UnitUsesThreatMaps(s.acting_unit->type) == 0)
        return;
    for (uint32_t i = 0; i < kMapObjectSlots && MapObject_Kind(s.map_objects[i]) != kObjectNone; ++i) {
        const MapObject& object = s.map_objects[i];
        if (MapObject_Kind(object) != kObjectVolcano || object.countdown != kFiresNextTurn)
            continue;
        uint32_t bytes = 0;
        // The top two bits of the 16-bit shape word select the list: 0x4000 gives variant 1.
        const uint8_t* list = volcano_list((object.shape >> 14) % kVolcanoVariants, &bytes);
        // Fixed: the list is read within its table; a list without its end mark stops at the table's end.
        for (uint32_t at = 0; list != nullptr && at + 4 <= bytes; at += 4) {
            // Coordinates are stored low byte first, four bytes to a pair: the bytes 5, 0, 10, 0
            // mean cell (5, 10).
            const uint16_t x = static_cast<uint16_t>(list[at] | list[at + 1] << 8);
            const uint16_t y = static_cast<uint16_t>(list[at + 2] | list[at + 3] << 8);
            if (x == 0xFFFF)
                break;
            uint32_t index = 0;
            // Shots that fall outside the current map are dropped here.
            if (cell_index(s, x, y, &index))
                layer(kIndirectThreatLayer)[index] = kThreatMax;
        }
        return;
    }
}

// Needs an acting unit, whose type is read straight away. It adds to the layers without clearing
// them, so several players can be added in turn, and it leaves viewing_player on the last one.
void Ai_AddEnemyThreat(uint32_t player)
{
    if (Ai_UnitUsesThreatMaps(battle().acting_unit->type) == 1)
        add_enemy_player(Variant::Acting, player, 0);
}

void Ai_AddEnemyThreatToFighter(uint32_t player)
{
    if (Ai_UnitUsesThreatMaps(kTypeFighter) == 1)
        add_enemy_player(Variant::Fighter, player, 0);
}

// Asking with the Fighter type gives the same answer as asking with Anti-Air, because only foot
// types are treated apart.
void AiEndActions_AddEnemyThreat(uint32_t player)
{
    if (Ai_UnitUsesThreatMaps(kTypeFighter) == 1)
        add_enemy_player(Variant::AntiAir, player, 0);
}

void AiBlackBomb_AddEnemyThreat(uint32_t player, uint32_t skip_reach)
{
    if (Ai_UnitUsesThreatMaps(kTypeBlackBomb) == 1)
        add_enemy_player(Variant::DuzodAvad, player, skip_reach);
}

// Adds on top of what the indirect layer holds and leaves the direct layer to special cases
// outside this variant. An acting unit must be set, since its reach filters the enemies.
void Ai_AddIndirectEnemyThreat(uint32_t player)
{
    BattleState& s = battle();
    const uint16_t viewer = s.viewing_player;
    // Unlike the other adders this one asks no Ai_UnitUsesThreatMaps: the launch check needs the shelled cells in
    // every AI mode and tag state.
    add_enemy_player(Variant::IndirectOnly, player, 0);
    s.viewing_player = viewer;
}

// Builds once and then returns at once until kAiTurnThreatBuilt is cleared. The other builders
// write the same two layers without touching the flag, so code that needs the acting unit's maps
// after one of them must clear it first.
void Ai_BuildThreatMaps()
{
    if ((cpu_turn_state.gAiTurnState[kAiTurnFlags] & kAiTurnThreatBuilt) != 0)
        return;
    cpu_turn_state.gAiTurnState[kAiTurnFlags]
        = static_cast<uint8_t>(cpu_turn_state.gAiTurnState[kAiTurnFlags] | kAiTurnThreatBuilt);
    build_probe(Variant::Acting, battle().acting_unit->type, 0);
}

void Ai_BuildFighterThreatMaps()
{
    build_probe(Variant::Fighter, kTypeFighter, 0);
}

void AiEndActions_BuildThreatMaps()
{
    build_probe(Variant::AntiAir, kTypeFighter, 0);
}

// The marks must be 0 before the build, because the cover step takes 0 to mean that no enemy other
// than an air unit strikes the cell. Afterwards the layer is filled with the unreached value, so
// the marks do not pass for reach values.
void func_0209b2b0(uint32_t skip_reach)
{
    fill_ai_marks(0);
    build_probe(Variant::DuzodAvad, kTypeBlackBomb, skip_reach);
    if (ai_mode() != kAiModeLower)
        Ai_ClearThreatInAntiAirCover();
    fill_ai_marks(kRangeUnreached);
}

// Counts only special units and does not ask whether the player uses threat maps, so these cells
// are known in every AI mode. viewing_player stays unchanged.
void AiZadide_BuildThreatMaps()
{
    BattleState& s = battle();
    Ai_ClearThreatMaps();
    for_enemy_players([&](uint32_t player) {
        const uint32_t first = (player - 1) * kUnitSlotsPerPlayer;
        for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer; ++slot)
            if (s.units_ptr[slot].type != 0)
                Ai_AddZadideThreat(&s.units_ptr[slot]);
    });
}

// Wipes the threat from cells covered by the current player's own units that can hit a Fighter.
// Such a unit must be uncarried, have more than 60 HP and hold ammunition. Needs the marks from
// the DuzodAvad variant and overwrites the range map.
void Ai_ClearThreatInAntiAirCover()
{
    BattleState& s = battle();
    const uint32_t player = s.current_player;
    if (!is_player(player))
        return;
    uint8_t* direct = layer(kDirectThreatLayer);
    uint8_t* indirect = layer(kIndirectThreatLayer);
    const uint8_t* marks = layer(kAiMarksLayer);
    auto clear = [&](int32_t, int32_t, uint32_t index) {
        // Only unmarked cells are wiped, so threats from enemies that are not air units survive
        // even under good cover.
        if (marks[index] == 0) {
            direct[index] = 0;
            indirect[index] = 0;
        }
    };
    const int32_t acting_min = s.acting_unit != nullptr ? stats_of(s.acting_unit->type).attack_kind : 0;
    const uint32_t first = (player - 1) * kUnitSlotsPerPlayer;
    for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer; ++slot) {
        const UnitRecord& unit = s.units_ptr[slot];
        if (unit.type == 0 || UnitType_BestBaseDamage(unit.type, kTypeFighter) == 0)
            continue;
        if ((unit.flags & kFlagCarried) != 0 || unit_hp(unit) <= kCoverHp || unit_ammo(unit) == 0)
            continue;
        if (UnitType_GetAttackKind(unit.type) != kAttackDirect) {
            // Quirk: the inner edge is the acting unit's minimum range, and both edges are left out.
            const int32_t range = GetUnitBaseMaxRange(player, unit.type);
            for_ring(unit.x, unit.y, acting_min + 1, range - 1, clear);
        } else {
            // Each direct unit gets a fresh flood of its own movement, without the attack ring, so
            // the cover ends at the cells it can move to.
            RangeMap_SetBuffer(s.map_grid_ptr->range_marks);
            RangeMap_FillUnitMoves(&unit);
            for_cells([&](int32_t x, int32_t y, uint32_t index) {
                if (static_cast<int8_t>(s.map_grid_ptr->range_marks[index]) >= 0)
                    clear(x, y, index);
            });
        }
    }
}

/*
 * Turns a computer unit's stored order into a goal tile and, through the movers, into an action
 * toward it. A search first fills the shared range map from the acting unit, then keeps the
 * reachable cell or enemy with the lowest range value that passes its test. Goals to be fired on
 * go on to AiUnit_FindFiringTile, which may replace them in place with a cell to shoot from. A new
 * fill replaces the last one, so a scan must directly follow its own fill. Only a result of 1
 * makes the out tile valid.
 */
#include "game/ai/cpu_finders.h"

#include "game/ai/cpu_attack_score.h"
#include "game/ai/cpu_build_pickers.h"
#include "game/ai/cpu_domains.h"
#include "game/ai/cpu_foot.h"
#include "game/ai/cpu_map_query.h"
#include "game/ai/cpu_marks.h"
#include "game/ai/cpu_move.h"
#include "game/ai/cpu_profile.h"
#include "game/ai/cpu_sea.h"
#include "game/ai/cpu_search.h"
#include "game/ai/cpu_state.h"
#include "game/ai/cpu_threat.h"
#include "game/ai/cpu_tiles.h"
#include "game/ai/cpu_transport.h"
#include "game/ai/cpu_turn.h"
#include "game/ai/cpu_unit_fields.h"
#include "game/rules/map_load.h"
#include "game/rules/map_objects.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/transport.h"
#include "game/rules/two_front.h"
#include "game/rules/units.h"
#include "game/rules/vision.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/data/native_presentation.h"

using namespace ai_cpu;
using namespace rules;

CpuFindersState cpu_finders_state;

namespace {

using namespace ai_domain;

// The HP above which a unit no longer wants repair.
constexpr uint32_t kRepairDoneHp = 60;
// The orders.
constexpr uint32_t kOrderHqFire = 2;
constexpr uint32_t kOrderCapture = 3;
constexpr uint32_t kOrderFetch = 4;
constexpr uint32_t kOrderDefend = 5;
constexpr uint32_t kOrderHq = 6;
constexpr uint32_t kOrderFireOnTarget = 8;
constexpr uint32_t kOrderGoToTarget = 9;
constexpr uint32_t kOrderFireOnTarget2 = 10;
// The other-front action.
constexpr uint8_t kActionOtherFront = 26;
// Damage bands of the enemy target.
constexpr int32_t kWeakDamage = 20;
// Damage of 50 or more is strong, 20 to 49 weak, and 19 or less drops the enemy from the search.
constexpr int32_t kStrongDamage = 50;
// The enemy search of the capture and property finders: a foot unit's reach of 5.
constexpr int32_t kThreatSearchMoves = 5;
// The landmass claim, the factory domain bits of turn-state byte 11.
constexpr uint8_t kFactoryDomains = 0x0E;

bool sea_type(uint32_t type)
{
    return type < kUnitTypeCount && (presentation_tables.Ov000_gUnitStats[type].kind_flags & kDomainSea) != 0;
}

bool acting_indirect()
{
    return UnitType_GetAttackKind(acting().type) == kAttackIndirect;
}

uint32_t order_of(const UnitRecord& unit)
{
    return unit.computer_order & kAiOrderMask;
}

bool write(int16_t* out, int32_t x, int32_t y)
{
    out[0] = static_cast<int16_t>(x);
    out[1] = static_cast<int16_t>(y);
    return true;
}

// Visits every cell row by row; `take(x, y, value)` answers whether the cell becomes the best (the caller keeps the
// rule); returns whether any cell was taken.
template <class Take> bool scan_reach(Take take)
{
    // The take rule runs in the middle of the scan, so it must not refill the range map that the
    // loop is still reading.
    const MapHeader& header = *battle().map_header_ptr;
    bool found = false;
    for (int32_t y = 0; y < header.height; ++y)
        for (int32_t x = 0; x < header.width; ++x)
            if (range_at(x, y) >= 0 && take(x, y, range_at(x, y)))
                found = true;
    return found;
}

// Uses the whole-map budget without attack rings: cells several turns away count, but cells the
// unit could only fire on do not.
void fill_own_reach()
{
    const UnitRecord& unit = acting();
    RangeMap_FillMoves(unit.x, unit.y, unit.type, kWholeMapMoves, 0);
}

// The lowest-value cell that `accept` lets through; a later cell wins a tie.
template <class Accept> bool lowest_cell(int16_t* out, Accept accept)
{
    int32_t best = kNoBest;
    return scan_reach([&](int32_t x, int32_t y, int32_t value) {
        // The value is compared first, so the costlier accept test runs only for cells that could
        // win. Values 7, 4, 4, 5 in scan order take the 7, the first 4, then the second 4, and
        // refuse the 5.
        if (value > best || !accept(x, y))
            return false;
        best = value;
        return write(out, x, y);
    });
}

// Reads the range map as the caller left it, so fill_own_reach must come first. A property
// qualifies only with an enemy close by, which makes this a search for places to defend.
int find_own_property(int16_t* out)
{
    BattleState& s = battle();
    bool indirect = acting_indirect();
    return lowest_cell(out,
               [&](int32_t x, int32_t y) {
                   uint32_t attribute = s.map_grid_ptr->terrain[cell_of(x, y)];
                   if (Terrain_IsProperty(attribute) == 0 || attribute_owner(attribute) != s.current_player)
                       return false;
                   if (Ai_HasEnemyWithinMoves(x, y, kTypeFoot, kThreatSearchMoves) != 1)
                       return false;
                   // Only indirect units look at the threat layer, and without an active unit
                   // profile they have no limit either. The comparison is strict: a cell whose
                   // threat equals the limit is refused.
                   return !indirect || cpu_profile_state.gAiActiveUnitProfile == nullptr
                       || s.map_grid_ptr->ai_maps[kIndirectThreatLayer][cell_of(x, y)]
                       < cpu_profile_state.gAiActiveUnitProfile->indirectThreatLimit;
               })
        ? 1
        : 0;
}

int find_own_hq(int16_t* out)
{
    BattleState& s = battle();
    const PlayerRecord& me = s.players_ptr[s.current_player];
    int32_t x = me.hq_x & 0x7F;
    int32_t y = me.hq_y & 0x7F;
    uint32_t cell = 0;
    // The cell_index test must stay left of range_at, which must not be asked about a cell off the
    // map.
    if (!cell_index(s, x, y, &cell) || range_at(x, y) < 0)
        return 0;
    write(out, x, y);
    return 1;
}

int enemy_hq_fire_tile(int16_t* out)
{
    // The rings are marked first because Ai_FindNearestEnemyHqTile reads this range map, and an HQ
    // that the unit cannot enter may have a value only as a cell to fire on.
    AiActingUnit_MarkAttackRange(AiActingUnit_GetSearchMovement());
    if (Ai_FindNearestEnemyHqTile(out) != 1)
        return 0;
    return AiUnit_FindFiringTile(out);
}

// Whether the unit has a target that lies on the map (map records and saves carry 6-bit cells unchecked).
bool target_on_map(const UnitRecord& unit)
{
    const MapHeader& header = *battle().map_header_ptr;
    return has_target(unit) && target_x(unit) < header.width && target_y(unit) < header.height;
}

int target_fire_tile(int16_t* out)
{
    AiActingUnit_MarkAttackRange(AiActingUnit_GetSearchMovement());
    const UnitRecord& unit = acting();
    // Fixed: a target outside the map read the range map beyond its rows; it answers 0 like an unreached cell.
    if (!target_on_map(unit) || range_at(target_x(unit), target_y(unit)) < 0)
        return 0;
    write(out, target_x(unit), target_y(unit));
    return AiUnit_FindFiringTile(out);
}

// A finder can fail after writing its goal, so the result decides and the tile does not. On any
// answer but 1 the unit gets no action from here.
void move_to(int (*finder)(int16_t*))
{
    int16_t tile[2] = { 0, 0 };
    if (finder(tile) == 1)
        AiUnit_MoveTowardTile(tile[0], tile[1]);
}

} // namespace

void AiTargetList_Clear()
{
    transport_state.data_022a6dd4 = 0;
}

void AiTargetList_Add(int32_t x, int32_t y, uint32_t slot, uint32_t damage)
{
    // Fixed: a full list keeps its entries instead of writing past its end.
    if (transport_state.data_022a6dd4 < 0 || static_cast<uint32_t>(transport_state.data_022a6dd4) >= kAiTargetListSize)
        return;
    // Slot, damage and cell are cut to 16 bits. With a count of 151 this fills the last of the 152
    // entries, and the next call returns early. The write goes through the pointer, so whatever
    // list it names needs room for 152.
    cpu_finders_state.data_022a6dcc[transport_state.data_022a6dd4] = AiTargetEntry { static_cast<uint16_t>(slot),
        static_cast<uint16_t>(damage), static_cast<uint16_t>(x), static_cast<uint16_t>(y) };
    ++transport_state.data_022a6dd4;
}

// Clears the mode bits whatever mode they hold. At exactly 60 HP they stay; 61 is the first value
// that clears them.
void func_0208d3fc(UnitRecord* unit)
{
    if ((unit->status & kStatusHpMask) > kRepairDoneHp)
        unit->computer_target = static_cast<uint16_t>(unit->computer_target & ~kAiServiceModeMask);
}

int func_0209dd7c()
{
    BattleState& s = battle();
    uint32_t team = s.players_ptr[s.current_player].team;
    for (uint32_t p = 1; p <= kPlayerCount; ++p)
        if (Player_IsInGame(p) == 1 && s.players_ptr[p].team != team && Player_HasHq(p) == 1)
            return 1;
    return 0;
}

int func_0209dec0()
{
    const BattleState& s = battle();
    // A free battle is answered before the catalog lookup; in other games a map without a catalog
    // row counts as having the flag clear and gives 1.
    if (s.rules.game_kind == kGameKindFreeBattle)
        return 1;
    const MapCatalogRow* row = MapHeader_Get(s.map_header_ptr->map_id);
    return row != nullptr && (row->map_type & 1u) != 0 ? 0 : 1;
}

void func_020b81b0() { }

int func_020b4d04()
{
    return 1;
}

int func_020b4e84()
{
    return 1;
}

int func_020b52cc()
{
    return 1;
}

int Ai_FindCaptureSiteTile(int16_t* out)
{
    BattleState& s = battle();
    bool indirect = acting_indirect();
    AiActingUnit_MarkAttackRange(AiActingUnit_GetSearchMovement());
    uint8_t limit = cpu_profile_state.gAiProfile->captureThreatLimit;
    bool found = lowest_cell(out, [&](int32_t x, int32_t y) {
        if (Map_IsCapturableByActingUnit(x, y) != 1)
            return false;
        uint8_t index = s.map_grid_ptr->site_index[cell_of(x, y)];
        // A site holds one threat value for indirect units and one for the rest. A cell outside
        // the site list counts as threat 0, which still fails when the limit is 0.
        uint8_t threat = index < kSiteListSize ? s.sites_ptr[index].ai[indirect ? 1 : 0] : 0;
        return threat < limit && Ai_HasEnemyWithinMoves(x, y, kTypeFoot, kThreatSearchMoves) == 1;
    });
    if (!found)
        return 0;
    return AiUnit_FindFiringTile(out);
}

int Ai_FindNearestOwnPropertyTile(int16_t* out)
{
    if (sea_type(acting().type))
        return 0;
    fill_own_reach();
    return find_own_property(out);
}

int Ai_FindOwnHqTile(int16_t* out)
{
    if (sea_type(acting().type) || Player_HasHq(battle().current_player) != 1)
        return 0;
    fill_own_reach();
    return find_own_hq(out);
}

int Ai_FindReachableAiTarget(int16_t* out)
{
    fill_own_reach();
    const UnitRecord& unit = acting();
    if (!target_on_map(unit) || range_at(target_x(unit), target_y(unit)) < 0)
        return 0;
    write(out, target_x(unit), target_y(unit));
    return 1;
}

int func_020aac60(int16_t* out)
{
    return enemy_hq_fire_tile(out);
}

int func_020a9f9c(int16_t* out)
{
    return target_fire_tile(out);
}

// Walks the enemy slots and keeps two candidates, the closest strong one and the closest weak one.
// Any strong one wins over every weak one: damage 55 at range value 30 is chosen before damage 45
// at value 3.
int AiUnit_FindEnemyTarget(int16_t* out)
{
    BattleState& s = battle();
    AiActingUnit_MarkAttackRange(AiActingUnit_GetSearchMovement());
    const UnitRecord& me = acting();
    uint32_t team = s.players_ptr[s.current_player].team;
    bool directAttacker = UnitType_GetAttackKind(me.type) == kAttackDirect;
    int32_t strongR = kNoBest;
    int32_t weakR = kNoBest;
    int32_t strong[2] = { -1, -1 };
    int32_t weak[2] = { -1, -1 };
    for (uint32_t p = 1; p <= kPlayerCount; ++p) {
        if (Player_IsInGame(p) != 1 || s.players_ptr[p].team == team)
            continue;
        uint32_t first = (p - 1) * kUnitSlotsPerPlayer;
        for (uint32_t slot = first + 1; slot <= first + kUnitSlotsUsedPerPlayer; ++slot) {
            const UnitRecord& target = s.units_ptr[slot];
            uint32_t cell = 0;
            if (target.type == 0 || (target.flags & kFlagCarried) != 0 || !cell_index(s, target.x, target.y, &cell))
                continue;
            int32_t value = range_at(target.x, target.y);
            if (value < 0)
                continue;
            // Direct attackers skip this sight test, so they may head for an enemy that the player
            // cannot see; the submarine and stealth tests below still apply to them.
            if (!directAttacker && Player_CanSeeUnitAt(s.current_player, target.x, target.y) != 1)
                continue;
            if (target.type == kTypeSub && me.type != kTypeCruiser && Unit_IsVisibleToCurrentPlayer(slot) != 1)
                continue;
            if (target.type == kTypeStealth && Unit_IsVisibleToCurrentPlayer(slot) != 1)
                continue;
            if ((target.flags & kFlagHidden) != 0 && Ai_BestDamageVsDived(me.type, target.type, 0) == 0)
                continue;
            int32_t damage = Ai_BestDamage(me.type, target.type, 0);
            // A cruiser rates a submarine at a quarter of its range value: 20 counts as 5 and
            // beats another strong target at 6.
            int32_t r = me.type == kTypeCruiser && target.type == kTypeSub ? value >> 2 : value;
            if (damage < kWeakDamage)
                continue;
            if (damage >= kStrongDamage) {
                if (r <= strongR) {
                    strongR = r;
                    strong[0] = target.x;
                    strong[1] = target.y;
                }
            } else if (r <= weakR) {
                weakR = r;
                weak[0] = target.x;
                weak[1] = target.y;
            }
        }
    }
    // An x of -1 marks an empty candidate, so a weak target is used only when no strong one was
    // found.
    const int32_t* chosen = strong[0] >= 0 ? strong : weak;
    if (chosen[0] < 0)
        return 0;
    write(out, chosen[0], chosen[1]);
    return AiUnit_FindFiringTile(out);
}

// Only picks the goal and moves nothing. The sea checks and fills stand here on behalf of
// find_own_property and find_own_hq, which do neither; the public finders fill the range map
// themselves.
int AiUnit_PickOrderSite(int16_t* out)
{
    UnitRecord& unit = acting();
    bool sea = sea_type(unit.type);
    switch (order_of(unit)) {
    case 0:
    case 1: return AiUnit_FindEnemyTarget(out) == 1 ? 1 : 0;
    case kOrderHqFire:
        // This asks whether an enemy HQ exists, not whether it can be reached. If one exists but
        // is out of reach, the answer is 0 with no fallback to an enemy unit.
        if (func_0209dd7c() == 1)
            return enemy_hq_fire_tile(out);
        return AiUnit_FindEnemyTarget(out) == 1 ? 1 : 0;
    case kOrderCapture: return Ai_FindCaptureSiteTile(out);
    case kOrderFetch: return sea ? 0 : AiTransport_PickFootUnit(out);
    case kOrderDefend:
        if (sea)
            return 0;
        fill_own_reach();
        return find_own_property(out);
    case kOrderHq:
        if (Player_HasHq(battle().current_player) == 1) {
            if (sea)
                return 0;
            fill_own_reach();
            return find_own_hq(out);
        }
        if (sea)
            return 0;
        fill_own_reach();
        return find_own_property(out);
    case kOrderHold: write(out, unit.x, unit.y); return 1;
    case kOrderFireOnTarget:
    case kOrderFireOnTarget2: return target_fire_tile(out);
    case kOrderGoToTarget: return Ai_FindReachableAiTarget(out);
    default: return 0;
    }
}

void func_020aac28()
{
    move_to(func_020aac60);
}

void func_020aa9c4()
{
    move_to(Ai_FindCaptureSiteTile);
}

void func_020aa4a4()
{
    if (sea_type(acting().type))
        return;
    move_to(AiTransport_PickFootUnit);
}

void func_020aa1ec()
{
    move_to(Ai_FindNearestOwnPropertyTile);
}

void func_020aa068()
{
    move_to(Ai_FindOwnHqTile);
}

void func_020a9f64()
{
    move_to(func_020a9f9c);
}

void func_020a9e44()
{
    move_to(Ai_FindReachableAiTarget);
}

void AiUnit_MoveToEnemyTarget()
{
    move_to(AiUnit_FindEnemyTarget);
}

void AiUnit_MoveToEnemyProperty()
{
    BattleState& s = battle();
    AiActingUnit_MarkAttackRange(AiActingUnit_GetSearchMovement());
    int16_t tile[2] = { 0, 0 };
    bool found = lowest_cell(tile, [&](int32_t x, int32_t y) {
        uint32_t attribute = s.map_grid_ptr->terrain[cell_of(x, y)];
        return attribute_owner(attribute) != 0 && Unit_IsTileOwnedByTeam(s.acting_slot, attribute) == 0
            && func_020a3dfc(acting().type, attribute) == 1;
    });
    if (found && AiUnit_FindFiringTile(tile) == 1)
        AiUnit_MoveTowardTile(tile[0], tile[1]);
}

int AiUnit_CanUseOtherMapFrom(const UnitRecord* unit, int32_t x, int32_t y)
{
    if (Map_CanSendToOtherMapFrom(0, x, y) == 0 || Unit_LacksOtherMapSlots(unit) == 1)
        return 0;
    // The search gets copies because it may shift the landing cell; only whether a landing exists
    // matters here.
    int32_t landX = x;
    int32_t landY = y;
    return Unit_FindOtherMapTile(unit, &landX, &landY) == 1 ? 1 : 0;
}

void AiUnit_MoveToOtherMap()
{
    BattleState& s = battle();
    if (s.rules.game_kind == kGameKindCampaign || s.rules.two_front == 0)
        return;
    // The other front's finished flag and the current front are read through the two-front control, which switches
    // the contexts and switches them back.
    if (port_two_front_other_open() != 1 || port_two_front_current() != 0)
        return;
    const UnitRecord& unit = acting();
    // A unit with the landmass claim stays. The turn-state byte needs at least one of bits 1 to 3:
    // 0x01 stops here, 0x02 goes on.
    if ((unit.computer_order & kAiLandmassClaim) != 0
        || (cpu_turn_state.gAiTurnState[kAiDomainHigh] & kFactoryDomains) == 0)
        return;
    // The leaving action is carried out on the found tile at once, so this fill uses the unit's
    // own moves and not the whole-map budget.
    RangeMap_FillUnitMoves(&unit);
    int16_t tile[2] = { 0, 0 };
    if (lowest_cell(tile, [&](int32_t x, int32_t y) { return AiUnit_CanUseOtherMapFrom(&unit, x, y) == 1; }))
        AiUnit_PerformAction(tile[0], tile[1], kActionOtherFront, 0, 0);
}

void port_cpu_finders_reset()
{
    // The default pointer names the storage inside cpu_finders_state itself, so the assignment
    // leaves the list usable. The entry count lives in transport_state and is not touched here;
    // AiTargetList_Clear sets it to 0.
    cpu_finders_state = CpuFindersState {};
}
KEST_MODULE_RESET(Subsystem, port_cpu_finders_reset)

// Rebuilds the threat maps from indirect fire only (the wait upgrade before hand-over): both layers cleared, the
// map-object threat and object-tile marks added, then every player in the game on another team's indirect fire; the
// viewing player is kept.
void func_0209c1f8()
{
    BattleState& s = *port_current_battle();
    // Taken before the threat steps because they may change the viewing player; the last line puts
    // it back.
    const uint16_t viewer = s.viewing_player;
    Ai_ClearThreatMaps();
    Ai_AddObjectThreat();
    Ai_MarkObjectTileThreat();
    const uint32_t team = s.players_ptr[s.current_player].team;
    for (uint32_t player = 1; player <= kPlayerCount; ++player)
        if (Player_IsInGame(player) == 1 && s.players_ptr[player].team != team)
            Ai_AddIndirectEnemyThreat(player);
    s.viewing_player = viewer;
}

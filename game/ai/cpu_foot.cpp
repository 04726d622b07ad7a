/*
 * Chooses and carries out the turn of an acting foot unit: going on with a capture, starting one,
 * launching a silo, attacking, joining a capturing unit, walking to a distant site or boarding a
 * transport. Each public function tries one such step and either hands over an action, after which
 * control does not come back, or returns so that another step can be tried. Bookkeeping must
 * therefore be done before the action. The steps share the acting unit's record, the claim counts
 * of the capture sites and one range map, which each scan refills before reading and which a
 * nested call may overwrite.
 */
#include "game/ai/cpu_foot.h"

#include "game/ai/cpu_attack_score.h"
#include "game/ai/cpu_build_pickers.h"
#include "game/ai/cpu_finders.h"
#include "game/ai/cpu_map_query.h"
#include "game/ai/cpu_marks.h"
#include "game/ai/cpu_move.h"
#include "game/ai/cpu_playback.h"
#include "game/ai/cpu_sea.h"
#include "game/ai/cpu_search.h"
#include "game/ai/cpu_state.h"
#include "game/ai/cpu_threat.h"
#include "game/ai/cpu_tiles.h"
#include "game/ai/cpu_transport.h"
#include "game/ai/cpu_turn.h"
#include "game/ai/cpu_unit_fields.h"
#include "game/rules/map_objects.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/strike_target.h"
#include "game/rules/turn.h"
#include "game/rules/units.h"
#include "game/rules/vision.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_presentation.h"

using namespace ai_cpu;
using namespace rules;

namespace {

// Action kinds.
constexpr uint8_t kActionCapture = 3;
constexpr uint8_t kActionAttack = 4;
constexpr uint8_t kActionJoin = 10;
constexpr uint8_t kActionSilo = 22;
// Limits of the capture pick and the joins.
constexpr int32_t kOnlySilosAbove = 4;
// Lies below any score a reached cell can get, since those start from a range value of 0 or more.
// Two scores left at this value compare equal, so no silo is launched when nothing was found.
constexpr int32_t kNoScore = -1;
// Above the 510 that two byte-sized threat layers can add up to.
constexpr int32_t kNoDanger = 32767;
constexpr uint8_t kRandomTieHalf = 50;
constexpr int32_t kNearestSiloStart = 110;
constexpr uint32_t kWeakFootHp = 30;
constexpr int32_t kFastCapture = 11;
constexpr int32_t kSurvivorDamageLimit = 14;
constexpr int32_t kFullShownHp = 10;
constexpr int32_t kStrongShownHp = 6;
constexpr int32_t kNearTurns = 4;
constexpr int32_t kFarScore = 5;
// Rounds up to steps of ten, so 30 gives 3, 31 gives 4 and 100 gives 10. Zero is handled apart
// because the unsigned hp - 1 would wrap around.
int32_t shown_hp(const UnitRecord& unit)
{
    uint32_t hp = hp_of(unit);
    return hp == 0 ? 0 : static_cast<int32_t>((hp - 1) / 10 + 1);
}

// The progress sits in the upper bits of the status word, which also holds the ammo; 0 means that
// no capture is under way.
int32_t capture_progress(const UnitRecord& unit)
{
    return unit.status >> kStatusCaptureShift;
}

// Does no bounds check, so coordinates that do not come from a map scan must pass in_map first.
// Slot 0 means that no unit is seen there.
uint32_t visible_slot_unchecked(int32_t x, int32_t y)
{
    return battle().map_grid_ptr->visible_units[cell_of(x, y)];
}

// An index of kSiteListSize or more marks a cell without a site entry, which gives nullptr;
// callers have to test for it.
SiteEntry* site_at(int32_t x, int32_t y)
{
    uint8_t index = battle().map_grid_ptr->site_index[cell_of(x, y)];
    return index < kSiteListSize ? &battle().sites_ptr[index] : nullptr;
}

// Counts one more unit bound for the site, which normally makes AiFoot_HeadForCaptureSite pass
// over it for other units. A cell without an entry is ignored.
void claim(int32_t x, int32_t y)
{
    if (SiteEntry* site = site_at(x, y))
        site->claims = static_cast<uint8_t>(site->claims + 1);
}

uint32_t foot_danger_at(int32_t x, int32_t y)
{
    const MapGrid& grid = *battle().map_grid_ptr;
    return static_cast<uint32_t>(grid.ai_maps[kDirectThreatLayer][cell_of(x, y)])
        + grid.ai_maps[kIndirectThreatLayer][cell_of(x, y)];
}

// Replaces only the two-bit mark in bits 14 and 15 and keeps the rest of the target word; mark 2,
// for example, is stored as 0x8000.
void set_target_mark(UnitRecord& unit, uint32_t mark)
{
    unit.computer_target = static_cast<uint16_t>((unit.computer_target & ~kTargetMarkBits) | (mark & 3u) << 14);
}

// Guards stored targets and neighbour cells, which may lie off the map, before the unchecked cell
// lookups.
bool in_map(int32_t x, int32_t y)
{
    const MapHeader& header = *battle().map_header_ptr;
    return x >= 0 && y >= 0 && x < header.width && y < header.height;
}

// Calls `visit(x, y, value)` for every cell with a range value of 0 or more, in row order.
template <class Visit> void for_each_reached(Visit visit)
{
    const MapHeader& header = *battle().map_header_ptr;
    for (int32_t y = 0; y < header.height; ++y)
        for (int32_t x = 0; x < header.width; ++x)
            if (range_at(x, y) >= 0)
                visit(x, y, static_cast<int32_t>(range_at(x, y)));
}

// Added to the range value, so a base with value 2 scores 22 and beats an airport with value 9,
// which scores 19. Capturable kinds not named here compete with their range value alone.
int32_t capture_bonus(uint32_t kind)
{
    switch (kind) {
    case kKindHq: return 25;
    case kKindAirport: return 10;
    case kKindPort:
    case kKindTower: return 5;
    case kKindBase: return 20;
    default: return 0;
    }
}

// Transport kinds for boarding.
enum class Carrier { None, Apc, Copter, Boat, Lander };

// Returns a kind only while there is room: the APC and the copter must have their first cargo slot
// empty, the boat and the lander their second, so these two still qualify with one unit aboard.
Carrier carrier_of(const UnitRecord& unit)
{
    switch (unit.type) {
    case kTypeApc: return unit.cargo[0] == 0 ? Carrier::Apc : Carrier::None;
    case kTypeTCopter: return unit.cargo[0] == 0 ? Carrier::Copter : Carrier::None;
    case kTypeBlackBoat: return unit.cargo[1] == 0 ? Carrier::Boat : Carrier::None;
    case kTypeLander: return unit.cargo[1] == 0 ? Carrier::Lander : Carrier::None;
    default: return Carrier::None;
    }
}

// Whether a candidate replaces the current choice (free choice, not near mode).
bool replaces(Carrier current, Carrier candidate)
{
    // Ranks the kinds APC, lander, boat, copter from lowest to highest. An equal kind replaces the
    // choice too, except for a copter, so the later cell in row order wins. Meeting an APC, a
    // lander, a boat and another APC in that order ends with the boat.
    switch (current) {
    case Carrier::None: return true;
    case Carrier::Apc: return true;
    case Carrier::Boat: return candidate == Carrier::Boat || candidate == Carrier::Copter;
    case Carrier::Lander:
        return candidate == Carrier::Lander || candidate == Carrier::Boat || candidate == Carrier::Copter;
    case Carrier::Copter: return false;
    }
    return false;
}

// The own transport with room in the acting unit's reach by the choice rules; 0 when none.
uint32_t pick_transport(bool nearMode)
{
    BattleState& s = battle();
    RangeMap_FillUnitMoves(&acting());
    uint32_t chosen = 0;
    Carrier current = Carrier::None;
    for_each_reached([&](int32_t x, int32_t y, int32_t value) {
        uint32_t slot = s.map_grid_ptr->all_units[cell_of(x, y)];
        // Skips the cells with a value above the movement range, empty cells and units of other
        // players, teammates included.
        if (value > kWholeMapMoves || slot == 0 || Unit_IsCurrentPlayers(slot) != 1)
            return;
        Carrier candidate = carrier_of(s.units_ptr[slot]);
        if (candidate == Carrier::None)
            return;
        bool take;
        // The first copter found settles the choice in both modes. Near mode otherwise accepts
        // only APCs, a later one replacing an earlier one, and never a boat or lander.
        if (current == Carrier::Copter)
            take = false;
        else if (nearMode)
            take = (candidate == Carrier::Apc || candidate == Carrier::Copter)
                && (current == Carrier::None || current == Carrier::Apc);
        else
            take = replaces(current, candidate);
        if (take) {
            current = candidate;
            chosen = slot;
        }
    });
    return chosen;
}

// Both target updates come first because the action does not return. Callers must likewise finish
// their changes to the transport and the site claims before calling this.
[[noreturn]] void board(uint32_t transportSlot)
{
    UnitRecord& me = acting();
    const UnitRecord& transport = battle().units_ptr[transportSlot];
    set_target_mark(me, 0);
    Ai_ClearActingUnitTarget();
    AiUnit_PerformAction(transport.x, transport.y, kAiActionBoard, 0, 0);
}

} // namespace

// Returns without effect unless a foot unit has capture progress; otherwise it repeats the capture
// on the cell where the unit stands.
void AiFoot_KeepCapturing()
{
    UnitRecord& me = acting();
    if (!is_foot(me.type) || capture_progress(me) <= 0)
        return;
    // Only a capture needing two or more turns is claimed; one that is down to its last turn has
    // no later turn to reserve the site for.
    if (Unit_CaptureTurnsLeft(&me) > 1)
        claim(me.x, me.y);
    Ai_ClearActingUnitTarget();
    AiUnit_PerformAction(me.x, me.y, kActionCapture, 0, 0);
}

// One scan runs two contests, one for silos and one for properties. The silo is tried first if its
// score is strictly higher, and when no strike site is found for it the best property is captured
// instead.
void AiFoot_PickCaptureTarget()
{
    BattleState& s = battle();
    UnitRecord& me = acting();
    if (!is_foot(me.type))
        return;
    RangeMap_FillUnitMoves(&me);
    int32_t turns = Unit_CaptureTurnsLeft(&me);
    int32_t bestScore = kNoScore;
    uint32_t bestDanger = kNoDanger;
    int32_t captureX = -1;
    int32_t captureY = -1;
    int32_t siloScore = kNoScore;
    int16_t silo[2] = { -1, -1 };
    for_each_reached([&](int32_t x, int32_t y, int32_t value) {
        if (value > kWholeMapMoves || visible_slot_unchecked(x, y) != 0)
            return;
        uint32_t kind = attribute_kind(s.map_grid_ptr->terrain[cell_of(x, y)]);
        // The turn count is that of the acting unit and the same for every cell, so a unit needing
        // five turns or more considers silos only.
        if (kind != kKindSilo && turns > kOnlySilosAbove)
            return;
        if (Map_IsSiloOrCapturableTile(x, y) != 1)
            return;
        // The cell already targeted counts with a flat 4 in place of its range value; a targeted
        // base thus scores 24, whatever its distance.
        int32_t f = has_target(me) && target_x(me) == x && target_y(me) == y ? 4 : value;
        if (kind == kKindSilo) {
            // The comparison includes equality, so of equal silos the last in row order is kept.
            if (f + 15 >= siloScore) {
                siloScore = f + 15;
                silo[0] = static_cast<int16_t>(x);
                silo[1] = static_cast<int16_t>(y);
            }
            return;
        }
        int32_t score = f + capture_bonus(kind);
        uint32_t danger = foot_danger_at(x, y);
        // Equal scores go to the cell with less danger. If that is equal as well, the random
        // number decides; it is not drawn again during the scan, so 50 or more keeps the last such
        // cell and less keeps the first.
        bool take = score > bestScore
            || (score == bestScore
                && (danger < bestDanger
                    || (danger == bestDanger && cpu_turn_state.gAiTurnState[kAiUnitRandom] >= kRandomTieHalf)));
        if (take) {
            bestScore = score;
            bestDanger = danger;
            captureX = x;
            captureY = y;
        }
    });
    if (siloScore > bestScore) {
        // The search gets a copy because site is read back as the strike target, while silo must
        // still hold the cell from which to launch.
        int16_t site[2] = { silo[0], silo[1] };
        if (Strike_FindBestSite(site, s.current_player, 1, 0) == 1)
            AiUnit_PerformAction(
                silo[0], silo[1], kActionSilo, static_cast<uint8_t>(site[0]), static_cast<uint8_t>(site[1]));
    }
    if (captureX < 0)
        return;
    if (Unit_CaptureTurnsLeft(&me) > 1)
        claim(captureX, captureY);
    Ai_ClearActingUnitTarget();
    AiUnit_PerformAction(static_cast<int16_t>(captureX), static_cast<int16_t>(captureY), kActionCapture, 0, 0);
}

// Attacks the first enemy foot unit in row order that is about to finish capturing an HQ, airport
// or base. There is no scoring: the first one that can be attacked is taken.
void AiFoot_AttackCapturingUnit()
{
    BattleState& s = battle();
    UnitRecord& me = acting();
    if (!is_foot(me.type))
        return;
    RangeMap_FillUnitMoves(&me);
    // The ring goes around the filled reach, so the fill must come first. Without it, enemies
    // standing just outside the reach would be skipped by the range test below.
    RangeMap_MarkAdjacentTiles(kRingMark);
    uint32_t myTeam = s.players_ptr[slot_owner(s.acting_slot)].team;
    const MapHeader& header = *s.map_header_ptr;
    for (int32_t y = 0; y < header.height; ++y) {
        for (int32_t x = 0; x < header.width; ++x) {
            if (range_at(x, y) < 0)
                continue;
            uint32_t attribute = s.map_grid_ptr->terrain[cell_of(x, y)];
            uint32_t kind = attribute_kind(attribute);
            if (kind != kKindHq && kind != kKindAirport && kind != kKindBase)
                continue;
            // Unowned properties pass as well as those of the own team; an enemy taking a property
            // from a third team is left alone.
            if (attribute_owner(attribute) != 0 && Map_IsTileOwnedByTeamOf(s.current_player, x, y) != 1)
                continue;
            uint32_t slot = visible_slot_unchecked(x, y);
            if (slot == 0)
                continue;
            const UnitRecord& enemy = s.units_ptr[slot];
            if (!is_foot(enemy.type) || s.players_ptr[slot_owner(slot)].team == myTeam)
                continue;
            int16_t from[2] = { 0, 0 };
            // FindAttackTile comes last and fills the cell to attack from, so it runs only for a
            // visible enemy whose capture is about to end.
            if (Unit_CaptureEndsNextTurn(&enemy) != 1 || Map_IsTileVisible(x, y) != 1
                || FindAttackTile(x, y, from) != 1)
                continue;
            Ai_ClearActingUnitTarget();
            AiUnit_PerformAction(from[0], from[1], kActionAttack, static_cast<uint8_t>(slot), 0);
        }
    }
}

// A single scan finds both the silo with the lowest range value and the best target. The silo is
// tried first, even when a target was found, and the attack follows only if no strike site turns
// up.
void AiFoot_PickAttackTarget()
{
    BattleState& s = battle();
    UnitRecord& me = acting();
    RangeMap_FillUnitMoves(&me);
    RangeMap_MarkAdjacentTiles(kRingMark);
    uint32_t myTeam = s.players_ptr[slot_owner(s.acting_slot)].team;
    int32_t best = 0;
    int32_t nearestSilo = kNearestSiloStart;
    int16_t silo[2] = { -1, -1 };
    int16_t attackFrom[2] = { 0, 0 };
    uint32_t targetSlot = 0;
    bool myAmmo = (me.status & kStatusAmmoMask) != 0;
    for_each_reached([&](int32_t x, int32_t y, int32_t value) {
        uint32_t kind = attribute_kind(s.map_grid_ptr->terrain[cell_of(x, y)]);
        uint32_t slot = visible_slot_unchecked(x, y);
        if (kind == kKindSilo && slot == 0 && value < nearestSilo) {
            nearestSilo = value;
            silo[0] = static_cast<int16_t>(x);
            silo[1] = static_cast<int16_t>(y);
        }
        if (slot == 0 || s.players_ptr[slot_owner(slot)].team == myTeam)
            return;
        const UnitRecord& target = s.units_ptr[slot];
        if (is_foot(target.type)) {
            // An enemy about to finish its capture skips both filters below. Any other foot unit
            // is ignored at 30 hp or less, or up to kFitHp when it is not capturing, and also when
            // the acting unit has more than 11 capture points.
            if (Unit_CaptureEndsNextTurn(&target) != 1) {
                if (hp_of(target) <= kWeakFootHp || (capture_progress(target) == 0 && hp_of(target) <= kFitHp))
                    return;
                if (Unit_CapturePoints(&me) > kFastCapture)
                    return;
            }
        } else if (UnitType_GetAttackKind(target.type) != kAttackIndirect && (me.type == kTypeFoot || !myAmmo)) {
            // A plain foot unit, or any unit without ammo, takes on vehicles only if they attack
            // indirectly.
            return;
        }
        int16_t from[2] = { 0, 0 };
        if (Map_IsTileVisible(x, y) != 1 || FindAttackTile(x, y, from) != 1)
            return;
        int32_t score = AiAttack_Score(slot, from);
        if (score == 0)
            return;
        // Must stay after AiAttack_Score, as it reads the fighter records. A plain foot unit drops
        // a non-foot target that would survive with 14 hp lost or less; a loss of 15 is enough to
        // keep it.
        if (me.type == kTypeFoot && target.type > kTypeHeavyFoot && s.fighters[1].hp > 0
            && s.fighters[1].hp_lost <= kSurvivorDamageLimit)
            return;
        // An equal score goes on and may replace the earlier target. As a score of 0 was rejected
        // above, best is above 0 exactly when a target has been stored.
        if (score < best)
            return;
        bool take = AiUnit_TeammateOutdamages(&target) != 1;
        if (!take) {
            // A target that a teammate would hurt more is still attacked if at least two cells
            // beside it are open, so that one remains for the teammate. A cell is open when it is
            // within the marked range and is empty or holds a unit that has not acted and may yet
            // leave. One open cell is not enough.
            int32_t open = 0;
            for (const auto& step : kNeighboursUpLeftRightDown) {
                int32_t nx = x + step[0];
                int32_t ny = y + step[1];
                if (!in_map(nx, ny) || range_at(nx, ny) < 0)
                    continue;
                uint32_t other = visible_slot_unchecked(nx, ny);
                if (other == 0 || (s.units_ptr[other].flags & kFlagActed) == 0)
                    ++open;
            }
            take = open > 1;
        }
        if (take) {
            best = score;
            attackFrom[0] = from[0];
            attackFrom[1] = from[1];
            targetSlot = slot;
        }
    });
    if (silo[0] >= 0) {
        int16_t site[2] = { silo[0], silo[1] };
        if (Strike_FindBestSite(site, s.current_player, 1, 0) == 1)
            AiUnit_PerformAction(
                silo[0], silo[1], kActionSilo, static_cast<uint8_t>(site[0]), static_cast<uint8_t>(site[1]));
    }
    if (best > 0) {
        Ai_ClearActingUnitTarget();
        AiUnit_PerformAction(attackFrom[0], attackFrom[1], kActionAttack, static_cast<uint8_t>(targetSlot), 0);
    }
}

namespace {

// The join scan; `joins(mine, theirs, onHqClass)` decides.
template <class Joins> void join_scan(Joins joins)
{
    BattleState& s = battle();
    UnitRecord& me = acting();
    RangeMap_FillUnitMoves(&me);
    const MapHeader& header = *s.map_header_ptr;
    for (int32_t y = 0; y < header.height; ++y) {
        for (int32_t x = 0; x < header.width; ++x) {
            int8_t value = range_at(x, y);
            uint32_t slot = visible_slot_unchecked(x, y);
            // The acting unit stands within its own reach and would otherwise be offered as its
            // own partner.
            if (value < 0 || value > kWholeMapMoves || slot == 0 || slot == s.acting_slot
                || Unit_IsCurrentPlayers(slot) != 1)
                continue;
            const UnitRecord& other = s.units_ptr[slot];
            if (other.type != me.type || capture_progress(other) == 0 || shown_hp(other) == kFullShownHp)
                continue;
            uint32_t kind = attribute_kind(s.map_grid_ptr->terrain[cell_of(x, y)]);
            if (joins(shown_hp(me), shown_hp(other), Terrain_IsHqBaseAirportPortOrTower(kind) == 1))
                AiUnit_PerformAction(static_cast<int16_t>(x), static_cast<int16_t>(y), kActionJoin, 0, 0);
        }
    }
}

} // namespace

// Limits the sum of shown hp to 15 on an HQ, base, airport, port or tower. Elsewhere the limit is
// 10 if the acting unit shows more than 6, else 12: 7 and 4 are refused, while 6 and 6 may join.
void AiFoot_JoinCapturingUnit()
{
    join_scan([](int32_t mine, int32_t theirs, bool hqClass) {
        int32_t sum = mine + theirs;
        if (hqClass)
            return sum <= 15;
        return mine > kStrongShownHp ? sum <= 10 : sum <= 12;
    });
}

// Ignores the kind of property. 9 and 6 may join anywhere, which the stricter rule allows only on
// an HQ-class cell, but 7 and 7 are refused everywhere because both exceed 6.
void AiFoot_JoinCapturingUnitLoose()
{
    join_scan([](int32_t mine, int32_t theirs, bool) {
        if (mine > kStrongShownHp && theirs > kStrongShownHp)
            return false;
        return mine + theirs <= 15;
    });
}

// Looks several turns ahead. It first keeps to a stored target that is still free, then picks the
// best reachable site, and if there is none tries to board any transport. On longer ways boarding
// is tried before walking.
void AiFoot_HeadForCaptureSite()
{
    BattleState& s = battle();
    UnitRecord& me = acting();
    // The far-search bit forces near mode in AiFoot_BoardTransportForSite, which rules out boats
    // and landers. It is cleared here when one of them is within this turn's reach. This scan uses
    // its own fill, so it has to precede the multi-turn fill below.
    if ((cpu_turn_state.gAiTurnState[kAiDomainLow] & kOwnSeaDomain) != 0 && (me.computer_order & kAiFarSearch) != 0) {
        RangeMap_FillUnitMoves(&me);
        bool seaTransportNear = false;
        for_each_reached([&](int32_t x, int32_t y, int32_t value) {
            uint32_t slot = visible_slot_unchecked(x, y);
            if (value <= kWholeMapMoves && slot != 0 && Unit_IsCurrentPlayers(slot) == 1
                && (s.units_ptr[slot].type == kTypeBlackBoat || s.units_ptr[slot].type == kTypeLander))
                seaTransportNear = true;
        });
        if (seaTransportNear)
            me.computer_order = static_cast<uint8_t>(me.computer_order & ~kAiFarSearch);
    }
    RangeMap_FillMovesOverTurns(me.x, me.y, me.type, AiActingUnit_GetSearchMovement());
    const uint8_t* turnsLayer = s.map_grid_ptr->ai_maps[kAiMarksLayer];
    bool fit = hp_of(me) > kFitHp;
    if (has_target(me) && fit && in_map(target_x(me), target_y(me))) {
        int32_t tx = target_x(me);
        int32_t ty = target_y(me);
        SiteEntry* site = site_at(tx, ty);
        // The old target is kept only if it is still reachable, capturable, unclaimed and free of
        // visible units.
        if (range_at(tx, ty) >= 0 && Map_IsSiloOrCapturableTile(tx, ty) == 1 && site != nullptr && site->claims == 0
            && visible_slot_unchecked(tx, ty) == 0) {
            site->claims = 1;
            int32_t turn = turnsLayer[cell_of(tx, ty)];
            // From the third turn on a ride is tried first; the call returns only if the unit did
            // not board, and then it walks.
            if (turn > 2)
                AiFoot_BoardTransportForSite(turn);
            AiUnit_MoveTowardTile(tx, ty);
        }
    }
    // Also reached when the walk to the old target found no nearer cell. That site keeps the claim
    // set above, so the scan below skips it unless claimed sites are allowed.
    Ai_ClearActingUnitTarget();
    bool claimedAllowed = (cpu_turn_state.gAiTurnState[kAiUnitFlags] & kUnitFlagClaimedAllowed) != 0;
    int32_t bestScore = 0x7FFF;
    int32_t bestValue = -1;
    int32_t bestX = -1;
    int32_t bestY = -1;
    for_each_reached([&](int32_t x, int32_t y, int32_t value) {
        if (Map_IsSiloOrCapturableTile(x, y) != 1)
            return;
        SiteEntry* site = site_at(x, y);
        if (!claimedAllowed && site != nullptr && site->claims != 0)
            return;
        uint32_t kind = attribute_kind(s.map_grid_ptr->terrain[cell_of(x, y)]);
        int32_t turn = turnsLayer[cell_of(x, y)];
        // Doubling the turn makes it outweigh the property kind, which only decides within a turn:
        // an HQ-class site in turn 3 scores 5, another site in turn 3 scores 6 and one in turn 2
        // scores 4.
        int32_t score = 2 * turn - (Terrain_IsHqBaseAirportPortOrTower(kind) == 1 ? 1 : 0);
        if (score < bestScore || (score == bestScore && value >= bestValue)) {
            bestScore = score;
            bestValue = value;
            bestX = x;
            bestY = y;
        }
    });
    if (bestX >= 0) {
        // A weakened unit heads for the site without reserving it, so fit units can still choose
        // it.
        if (fit)
            claim(bestX, bestY);
        // Must precede the boarding attempt, which reads this target to find the claim to release.
        set_target_cell(me, bestX, bestY);
        // A score of 6 or more means turn 3 for ordinary sites but turn 4 for HQ-class ones.
        // Halving rounds down, so an HQ-class site in turn 4 scores 7 and is passed on as 3 turns.
        if (bestScore > kFarScore && fit && (me.computer_order & kAiLandmassClaim) == 0) {
            AiFoot_BoardTransportForSite(bestScore >> 1);
            // Reached only when no transport was boarded, since boarding sets the mark to 0.
            set_target_mark(me, 1);
        }
        AiUnit_MoveTowardTile(bestX, bestY);
        return;
    }
    if (!fit || (me.computer_order & kAiLandmassClaim) != 0)
        return;
    AiFoot_BoardTransport();
    set_target_mark(me, 2);
}

void AiFoot_BoardTransportForSite(int32_t turns)
{
    BattleState& s = battle();
    UnitRecord& me = acting();
    // Up to four turns, only an APC or a copter is considered.
    bool nearMode = (me.computer_order & kAiFarSearch) != 0 || turns <= kNearTurns;
    uint32_t slot = pick_transport(nearMode);
    if (slot == 0)
        return;
    UnitRecord& transport = s.units_ptr[slot];
    Carrier kind = carrier_of(transport);
    // The APC must be able to reach a capture site itself. If the chosen one cannot, boarding is
    // given up without trying another transport.
    if (kind == Carrier::Apc && AiUnit_CanReachCaptureSite(&transport) != 1)
        return;
    // A unit going by sea gives back its claim on the site so that others may take it; the test
    // above 0 keeps the byte from wrapping to 255. The transport's own target is overwritten with
    // the cell where it stands.
    if (kind == Carrier::Boat || kind == Carrier::Lander) {
        if (has_target(me) && in_map(target_x(me), target_y(me)))
            if (SiteEntry* site = site_at(target_x(me), target_y(me)); site != nullptr && site->claims > 0)
                site->claims = static_cast<uint8_t>(site->claims - 1);
        set_target_cell(transport, transport.x, transport.y);
    }
    board(slot);
}

// Boards without a site in mind, so there is no claim to release and the full ranking of
// transports applies.
void AiFoot_BoardTransport()
{
    BattleState& s = battle();
    UnitRecord& me = acting();
    // The claim is attempted only if the unit does not hold one yet. In both cases a held landmass
    // claim keeps the unit off transports.
    if ((me.computer_order & kAiLandmassClaim) != 0 || AiUnit_ClaimLandmass() == 1) {
        set_target_mark(me, 0);
        return;
    }
    uint32_t slot = pick_transport(false);
    if (slot == 0)
        return;
    UnitRecord& transport = s.units_ptr[slot];
    Carrier kind = carrier_of(transport);
    if (kind == Carrier::Apc && AiUnit_CanReachCaptureSite(&transport) != 1)
        return;
    if (kind == Carrier::Boat || kind == Carrier::Lander)
        set_target_cell(transport, transport.x, transport.y);
    board(slot);
}

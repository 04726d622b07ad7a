/*
 * Decides where a loaded sea transport puts its cargo ashore and whether it lands this turn or
 * sails on. AiSeaTransport_MoveLoaded picks a chain of strategies from the lead cargo's type and
 * order; each strategy is a pair of callbacks, a test and a score. The shore is split into
 * stretches by flooding from it with the cargo's movement, and the pair rates each stretch through
 * the shared range map. The scores land in one map layer, which the unload and heading steps then
 * read. The callbacks take no position, so the right flood must be in the current range buffer
 * before they run.
 */
#include "game/ai/cpu_sea_unload.h"

#include "game/ai/cpu_attack_score.h"
#include "game/ai/cpu_build_pickers.h"
#include "game/ai/cpu_data.h"
#include "game/ai/cpu_finders.h"
#include "game/ai/cpu_foot.h"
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
#include "game/rules/co_modifiers.h"
#include "game/rules/combat.h"
#include "game/rules/range_map.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/turn.h"
#include "game/rules/units.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_presentation.h"

#include <cstdlib>

using namespace ai_cpu;
using namespace rules;

// The callback pair of the strategy being run. Besides driving the scoring, the score pointer
// tells func_020b5bf4 which strategy is active, so it has to stay set until the unload and heading
// steps are done.
CpuSeaUnloadState cpu_sea_unload_state;

namespace {

// Set as soon as one shore cell gets a score. Nothing here clears it, so a later strategy that
// scores nothing still enters func_020b5bf4; that finds no cell, because cells with score 0 are
// skipped there.
constexpr uint8_t kUnitFlagScored = 1u << 3;
constexpr uint8_t kUnitFlagSwapped = 1u << 6;
// A score is one byte: the low seven bits hold the value and this bit marks a preferred landing.
// In a plain comparison a flagged score therefore beats an unflagged one: 0x80 | 3 is 131, above
// the unflagged maximum of 127.
constexpr int32_t kScoreFlag = 0x80;
constexpr int32_t kScoreMax = 127;
constexpr uint8_t kVehicleOrderLimit = 6;

UnitRecord& transport()
{
    return *battle().acting_unit;
}

// Slot 0 means an empty hold and gives null. The index refers to the current order of the holds,
// which AiSeaTransport_MoveLoaded may have swapped for the length of its run.
UnitRecord* cargo(uint32_t index)
{
    uint8_t slot = transport().cargo[index];
    return slot != 0 ? &battle().units_ptr[slot] : nullptr;
}

uint8_t* score_layer()
{
    return battle().map_grid_ptr->ai_maps[kCaptureMapLayer];
}

bool cell_reached_above_zero(int32_t x, int32_t y)
{
    return on_map(x, y) && range_at(x, y) > 0;
}

// The target cell is packed with x in bits 0..5 and y in bits 6..11: 197 is 3 * 64 + 5, so x 5 and
// y 3. A range value of 0 does not count as reached here, unlike in boarding_cell_reached.
bool target_reached(const UnitRecord& unit)
{
    int32_t x = unit.computer_target & 0x3F;
    int32_t y = (unit.computer_target >> 6) & 0x3F;
    return x != kAiTargetNoX && cell_reached_above_zero(x, y);
}

// The transport's boarding cell (its AI target) within the cargo's reach, range value 0 included: a shore cell from
// which the cargo walks back to where it boarded.
bool boarding_cell_reached(const UnitRecord& transport_unit)
{
    int32_t x = transport_unit.computer_target & 0x3F;
    int32_t y = (transport_unit.computer_target >> 6) & 0x3F;
    return x != kAiTargetNoX && on_map(x, y) && range_at(x, y) >= 0;
}

bool own_hq_reached()
{
    const BattleState& s = battle();
    uint32_t player = s.current_player;
    return Player_HasHq(player) == 1
        && cell_reached_above_zero(s.players_ptr[player].hq_x & 0x7F, s.players_ptr[player].hq_y & 0x7F);
}

bool enemy_hq_reached()
{
    const BattleState& s = battle();
    uint32_t team = s.players_ptr[s.current_player].team;
    for (uint32_t p = 1; p <= kPlayerCount; ++p)
        if (Player_IsInGame(p) == 1 && s.players_ptr[p].team != team && Player_HasHq(p) == 1
            && cell_reached_above_zero(s.players_ptr[p].hq_x & 0x7F, s.players_ptr[p].hq_y & 0x7F))
            return true;
    return false;
}

// Tie-breaker for equal candidates: the parity of the frame count decides whether a later one
// replaces an earlier one, so the same position on the map can give different choices.
uint32_t frame_even()
{
    return (rules_hooks().MainLoop_GetFrameCount() & 1u) == 0 ? 1 : 0;
}

// Indirect threat counts double: 3 direct and 2 indirect give 3 + 2 * 2 = 7.
int32_t danger_at(int32_t x, int32_t y)
{
    const MapGrid& grid = *battle().map_grid_ptr;
    return grid.ai_maps[kDirectThreatLayer][cell_of(x, y)] + 2 * grid.ai_maps[kIndirectThreatLayer][cell_of(x, y)];
}

void swap_cargo()
{
    UnitRecord& t = transport();
    uint8_t first = t.cargo[0];
    t.cargo[0] = t.cargo[1];
    t.cargo[1] = first;
}

// Stores the pair, rates the shore and acts on the result. The pair must be stored first, since
// both the scoring and func_020b5bf4 read it from the shared state.
void run_strategy(int (*test)(), int (*score)())
{
    cpu_sea_unload_state.gAiUnloadTest = test;
    cpu_sea_unload_state.gAiUnloadScore = score;
    AiSeaTransport_ScoreUnloadTiles();
    if ((cpu_turn_state.gAiTurnState[kAiUnitFlags] & kUnitFlagScored) != 0)
        func_020b5bf4();
}

int count_free(int32_t x, int32_t y, uint32_t type)
{
    int count = 0;
    for (const auto& step : kNeighboursUpLeftRightDown)
        if (on_map(x + step[0], y + step[1]) && AiTile_IsFreeForUnitType(x + step[0], y + step[1], type) == 1)
            ++count;
    return count;
}

// Floods from the unloading cell as if the second cargo set out from there. This overwrites the
// current range map, so a flood made earlier for the transport is gone afterwards.
void fill_for_second(int32_t x, int32_t y)
{
    UnitRecord* second = cargo(1);
    RangeMap_FillMoves(x, y, second->type, AiUnit_GetUnloadMovement(second), 0);
}

// The candidates of the two heading steps: cells beyond this turn with a score and a free neighbour.
template <class Offer> void for_each_far_candidate(Offer offer)
{
    BattleState& s = battle();
    UnitRecord& t = transport();
    RangeMap_FillMoves(t.x, t.y, t.type, kWholeMapMoves, 1);
    // A usable movement of 0 (no fuel for a step) divides as the handheld's divider does: x / 0 is -1 and x % 0 is
    // x, so every cell beyond counts 0 turns and the scores decide.
    const int32_t usable = cpu_turn_state.gAiTurnState[kAiUsableMovement];
    const MapHeader& header = *s.map_header_ptr;
    for (int32_t y = 0; y < header.height; ++y) {
        for (int32_t x = 0; x < header.width; ++x) {
            int32_t v = range_at(x, y);
            int32_t score = score_layer()[cell_of(x, y)];
            if (v <= usable || score == 0 || AiTransport_CountUnloadTiles(x, y) <= 0)
                continue;
            // Turns are rounded up: a cell at cost 13 with a usable movement of 6 takes 13 / 6 = 2
            // turns plus 1 for the remainder, so 3.
            int32_t turns = HwDiv32(v, usable) + (HwMod32(v, usable) != 0 ? 1 : 0);
            offer(x, y, turns, score);
        }
    }
}

} // namespace

int AiUnit_HasReachableTarget()
{
    return boarding_cell_reached(transport()) ? 1 : 0;
}

// Like the other tests that start with this check, it turns down a stretch from which the cargo
// could walk back to its boarding cell, since landing there would gain nothing.
int AiSeaTransport_CargoReachesTarget()
{
    if (AiUnit_HasReachableTarget() == 1)
        return 0;
    UnitRecord* first = cargo(0);
    return first != nullptr && target_reached(*first) ? 1 : 0;
}

int AiSeaTransport_CargoReachesHq()
{
    if (AiUnit_HasReachableTarget() == 1)
        return 0;
    return own_hq_reached() ? 1 : 0;
}

int AiSeaTransport_CargoReachesEnemyHq()
{
    if (AiUnit_HasReachableTarget() == 1)
        return 0;
    return enemy_hq_reached() ? 1 : 0;
}

int AiSeaTransport_FewArmedUnitsNoTarget()
{
    if (AiUnit_HasReachableTarget() == 1)
        return 0;
    return AiSeaTransport_FewArmedUnitsInRange();
}

// Passes while the team's armed units lead the enemies by at most 4: with 2 enemies in range 6
// armed units still pass and 7 do not. It leaves out the boarding cell check, which suits the
// second cargo, judged at a cell already chosen for the first.
int AiSeaTransport_FewArmedUnitsInRange()
{
    int enemies = Ai_CountEnemyGroundUnitsInRange();
    return enemies > 0 && enemies + 4 >= Ai_CountTeamArmedGroundUnitsInRange() ? 1 : 0;
}

int AiSeaTransport_PropertiesOutweighArmed()
{
    if (Ai_CountEnemyGroundUnitsInRange() == 0)
        return 0;
    return Ai_CountTeamArmedGroundUnitsInRange() < Ai_ScoreReachableEnemyProperties() ? 1 : 0;
}

int func_020b50bc()
{
    return AiSeaTransport_PropertiesOutweighArmed();
}

// With enemies about, one foot unit more than the property score is accepted: a score of 2 allows
// 3 foot units.
int AiSeaTransport_FewFootUnitsNoTarget()
{
    if (AiUnit_HasReachableTarget() == 1)
        return 0;
    int foot = Ai_CountTeamFootUnitsInRange();
    if (Ai_CountEnemyGroundUnitsInRange() > 0) {
        int properties = Ai_ScoreReachableEnemyProperties();
        return properties > 0 && properties + 1 >= foot ? 1 : 0;
    }
    // Without enemies the unclaimed properties count instead and there is no spare unit: a score
    // of 2 allows 2 foot units.
    int unclaimed = Ai_ScoreReachableUnclaimedEnemyProperties();
    return unclaimed > 0 && unclaimed >= foot ? 1 : 0;
}

int AiSeaTransport_FewFootUnitsForProperties()
{
    return Ai_ScoreReachableEnemyProperties() + 1 >= Ai_CountTeamFootUnitsInRange() ? 1 : 0;
}

// Used for the second cargo. The first cargo is counted too when it is a foot unit, because it
// would land at the same spot but is still aboard.
int AiSeaTransport_FootUnitsOutnumberArmed()
{
    UnitRecord* first = cargo(0);
    int foot = Ai_CountTeamFootUnitsInRange() + (first != nullptr && is_foot(first->type) ? 1 : 0);
    return Ai_CountTeamArmedGroundUnitsInRange() < foot ? 1 : 0;
}

int AiTransport_SecondCargoReachesTargetAt()
{
    UnitRecord* second = cargo(1);
    return second != nullptr && target_reached(*second) ? 1 : 0;
}

// The second cargo's enemy-HQ test is the strategies' one, the boarding cell's test included, as its own-HQ test
// (func_020b4da8) is.
int func_020b51ec()
{
    return AiSeaTransport_CargoReachesEnemyHq();
}

// The value grows with the gap between the two sides, and the flag marks stretches where the sides
// are fairly close. With 3 enemies and 1 armed unit the value is 3 and the band is 0..6 exclusive,
// so it is flagged: 131. With 3 enemies and 7 armed units the value is 5 and, 7 being outside the
// band, it stays 5.
int AiSeaTransport_ScoreArmedCount()
{
    int enemies = Ai_CountEnemyGroundUnitsInRange();
    int armed = Ai_CountTeamArmedGroundUnitsInRange();
    int e = std::abs(enemies - armed) + 1;
    int f = enemies < 5 ? enemies : 5;
    int value = e >= 128 ? kScoreMax : e;
    if (enemies - f < armed && armed < enemies + f)
        value |= kScoreFlag;
    return value;
}

// More property score per foot unit already there gives a higher value: a score of 3 with 1 foot
// unit gives 3 + 2 - 1 = 4, and 132 once flagged. The flag is set where
// Ai_TeamFootOrEnemyVehicleInRange reports nothing.
int AiSeaTransport_ScoreFootUnitsVsProperties()
{
    int a = Ai_ScoreReachableEnemyProperties() + 2 - Ai_CountTeamFootUnitsInRange();
    // Quirk: the value is taken as an unsigned byte count; anything outside 0..127 counts as 127.
    int value = a < 0 || a >= 128 ? kScoreMax : a;
    if (Ai_TeamFootOrEnemyVehicleInRange() == 0)
        value |= kScoreFlag;
    return value;
}

int func_020b5098()
{
    return Ai_CountTeamArmedGroundUnitsInRange() < Ai_CountTeamFootUnitsInRange() ? 1 : 0;
}

// Paired with func_020b5098, which passes only when foot units outnumber armed ones, so the
// difference is at least 1 whenever it is used. A score of 0 would mean no landing.
int func_020b507c()
{
    return Ai_CountTeamFootUnitsInRange() - Ai_CountTeamArmedGroundUnitsInRange();
}

// Its partner test AiSeaTransport_PropertiesOutweighArmed guarantees a result of at least 1 here.
int func_020b5198()
{
    return Ai_ScoreReachableEnemyProperties() - Ai_CountTeamArmedGroundUnitsInRange();
}

int func_020b4da8(int32_t x, int32_t y)
{
    fill_for_second(x, y);
    return AiSeaTransport_CargoReachesHq();
}

// Starts from the shore cells the transport can sail to, then repeatedly takes the first one left,
// floods inland from it with the first cargo's movement and gives the whole stretch one score.
// Shore cells inside that flood are struck off the transport's map, so one flood serves many cells
// instead of one flood for each.
void AiSeaTransport_ScoreUnloadTiles()
{
    BattleState& s = battle();
    UnitRecord* first = cargo(0);
    if (first == nullptr)
        return;
    int32_t budget = AiUnit_GetUnloadMovement(first);
    UnitRecord& t = transport();
    RangeMap_FillMoves(t.x, t.y, t.type, kWholeMapMoves, 0);
    const MapHeader& header = *s.map_header_ptr;
    uint8_t* scores = score_layer();
    for (int32_t y = 0; y < header.height; ++y)
        for (int32_t x = 0; x < header.width; ++x)
            scores[cell_of(x, y)] = 0;
    uint8_t* marks = s.map_grid_ptr->ai_maps[kAiMarksLayer];
    uint8_t* range = s.map_grid_ptr->range_marks;
    for (;;) {
        int32_t startX = -1;
        int32_t startY = -1;
        for (int32_t y = 0; y < header.height && startX < 0; ++y)
            for (int32_t x = 0; x < header.width && startX < 0; ++x)
                if (static_cast<int8_t>(range[cell_of(x, y)]) >= 0 && is_shore(x, y)) {
                    startX = x;
                    startY = y;
                }
        if (startX < 0)
            return;
        // The cargo's flood goes into a second buffer, because the transport's map still holds the
        // shore cells to be done. The callbacks read the current buffer, so the switch must come
        // before them.
        RangeMap_SetBuffer(marks);
        RangeMap_FillMoves(startX, startY, first->type, budget, 0);
        bool pass = cpu_sea_unload_state.gAiUnloadTest != nullptr && cpu_sea_unload_state.gAiUnloadTest() == 1;
        int32_t score
            = pass && cpu_sea_unload_state.gAiUnloadScore != nullptr ? cpu_sea_unload_state.gAiUnloadScore() : 0;
        for (int32_t y = 0; y < header.height; ++y) {
            for (int32_t x = 0; x < header.width; ++x) {
                uint32_t cell = cell_of(x, y);
                if (static_cast<int8_t>(marks[cell]) < 0 || !is_shore(x, y))
                    continue;
                // Limited movement lets floods from different starts overlap, so a cell may be
                // rated more than once and keeps its best score. A score of 0 raises nothing and
                // leaves the flag alone.
                if (pass && scores[cell] < score) {
                    scores[cell] = static_cast<uint8_t>(score);
                    cpu_turn_state.gAiTurnState[kAiUnitFlags] |= kUnitFlagScored;
                }
                range[cell] = kUnreached;
            }
        }
        // The start cell is always among them; marking it once more keeps the walk finite whatever the flood did.
        range[cell_of(startX, startY)] = kUnreached;
        // Restored on each round, so the function also returns with the transport's buffer
        // current, as the later range fills and reads need.
        RangeMap_SetBuffer(range);
    }
}

// Landing this turn is tried first, then sailing towards a later landing. The foot strategy gets
// an extra heading step that gives weight to the flag; the plain one follows if that step returns.
void func_020b5bf4()
{
    AiTransport_UnloadInReach();
    if (cpu_sea_unload_state.gAiUnloadScore == AiSeaTransport_ScoreFootUnitsVsProperties)
        AiTransport_HeadForFlaggedUnloadTile();
    AiTransport_HeadForUnloadTile();
}

// Returns the number of free neighbours that counts for the load as a whole, with foot units and
// tanks standing in for the two classes when two units are aboard. For a foot unit first and a
// vehicle second, vehicle cells decide as soon as there is one: 1 vehicle cell and 3 foot cells
// give 1, while 0 and 3 give 3.
int AiTransport_CountUnloadTiles(int32_t x, int32_t y)
{
    UnitRecord* first = cargo(0);
    UnitRecord* second = cargo(1);
    if (first == nullptr)
        return 0;
    if (second == nullptr)
        return count_free(x, y, first->type);
    if (is_foot(second->type)) {
        if (is_foot(first->type))
            return count_free(x, y, kTypeFoot);
        int vehicles = count_free(x, y, kTypeTank);
        return vehicles > 1 ? vehicles : count_free(x, y, kTypeFoot);
    }
    if (!is_foot(first->type))
        return count_free(x, y, kTypeTank);
    int vehicles = count_free(x, y, kTypeTank);
    return vehicles > 0 ? vehicles : count_free(x, y, kTypeFoot);
}

// Looks through the cells the transport can reach this turn, skipping occupied, unscored and
// landlocked ones, and unloads at the best. Needs the score layer filled by
// AiSeaTransport_ScoreUnloadTiles.
void AiTransport_UnloadInReach()
{
    BattleState& s = battle();
    UnitRecord& t = transport();
    RangeMap_FillUnitMoves(&t);
    const MapHeader& header = *s.map_header_ptr;
    int32_t bestKey = 0;
    int32_t bestDanger = 0;
    int32_t bestX = -1;
    int32_t bestY = -1;
    for (int32_t y = 0; y < header.height; ++y) {
        for (int32_t x = 0; x < header.width; ++x) {
            int8_t v = range_at(x, y);
            uint32_t cell = cell_of(x, y);
            int32_t score = score_layer()[cell];
            if (v < 0 || v > kWholeMapMoves || s.map_grid_ptr->visible_units[cell] != 0 || score == 0)
                continue;
            int n = AiTransport_CountUnloadTiles(x, y);
            if (n <= 0)
                continue;
            // A score fits in a byte, so 256 puts room for both cargoes above any score: score 10
            // with two free cells gives 266 and beats a lone 255.
            int32_t key = score + (n > 1 && t.cargo[1] != 0 ? 256 : 0);
            int32_t d = danger_at(x, y);
            bool take = bestX < 0 || key > bestKey
                || (key == bestKey && (d < bestDanger || (d == bestDanger && frame_even() == 1)));
            if (take) {
                bestKey = key;
                bestDanger = d;
                bestX = x;
                bestY = y;
            }
        }
    }
    if (bestX >= 0 && bestKey > 0)
        AiTransport_UnloadAt(bestX, bestY);
}

// Packs the criteria into one number by weight, higher being better; -1 means the cargo cannot
// stand there.
int AiTransport_ScoreDropTile(int32_t x, int32_t y, uint32_t cargoSlot)
{
    BattleState& s = battle();
    if (!on_map(x, y))
        return -1;
    uint32_t cell = cell_of(x, y);
    const UnitRecord& unit = s.units_ptr[cargoSlot];
    uint32_t attribute = s.map_grid_ptr->terrain[cell];
    uint32_t kind = attribute_kind(attribute);
    if (s.map_grid_ptr->visible_units[cell] != 0
        || UnitType_CanEnterTerrain(UnitType { unit.type }, TerrainKind { kind }) != 1)
        return -1;
    int32_t threat = s.map_grid_ptr->ai_maps[kIndirectThreatLayer][cell];
    int32_t stars = Unit_GetTerrainStars(s.current_player, kTypeFoot, kind) / 10;
    bool factory = cpu_data_state.gTerrainFactoryKind[kind] != 0;
    // A factory of the own team loses the terrain part, so among cells of equal threat it comes
    // behind an otherwise equal one. Other cells get 16 per star plus 16: 2 stars give 48.
    int32_t score = factory && Unit_IsTileOwnedByTeam(s.acting_slot, attribute) == 1 ? 0 : (stars + 1) * 16;
    // One point of threat costs 256, more than the usual star counts can make up. The threat is a
    // byte, so at worst 65536 - 65280 = 256 remains and the score cannot drop to the -1 of a
    // refused cell.
    score += 65536 - 256 * threat;
    if (!factory && Unit_CanRepairAt(&unit, x, y) == 1)
        score += 65536;
    // The heaviest term. Even at threat 255 it gives 256 + 131072 = 131328, above a repair cell
    // with no threat and 4 stars at 65536 + 65536 + 80 = 131152.
    if (Unit_IsInvaderOnFlaggedTile(&transport(), x, y) == 1)
        score += 131072;
    return score;
}

// Greedy: the first cargo takes its best neighbour and the second the best of the rest. Returns
// how many cargoes have a cell; without one for the first cargo the result is 0 and the second is
// not looked at. An unused output keeps kNoCell as x.
int AiTransport_FindDropTiles(int32_t x, int32_t y, int16_t* drop1, int16_t* drop2)
{
    UnitRecord& t = transport();
    if (t.cargo[0] == 0)
        return 0;
    auto best_for = [&](uint32_t cargoSlot, const int16_t* skip, int16_t* out) {
        int32_t best = -1;
        out[0] = kNoCell;
        for (const auto& step : kNeighboursUpLeftRightDown) {
            int32_t nx = x + step[0];
            int32_t ny = y + step[1];
            if (skip != nullptr && skip[0] == nx && skip[1] == ny)
                continue;
            int32_t score = AiTransport_ScoreDropTile(nx, ny, cargoSlot);
            if (score < 0)
                continue;
            if (score > best || (score == best && frame_even() == 1)) {
                best = score;
                out[0] = static_cast<int16_t>(nx);
                out[1] = static_cast<int16_t>(ny);
            }
        }
        return out[0] != kNoCell;
    };
    if (!best_for(t.cargo[0], nullptr, drop1))
        return 0;
    if (t.cargo[1] == 0)
        return 1;
    return best_for(t.cargo[1], drop1, drop2) ? 2 : 1;
}

void AiTransport_UnloadAt(int32_t x, int32_t y)
{
    int16_t drop1[2] = { kNoCell, 0 };
    int16_t drop2[2] = { kNoCell, 0 };
    int found = AiTransport_FindDropTiles(x, y, drop1, drop2);
    if (found == 0)
        return;
    uint8_t d1 = static_cast<uint8_t>(Tile_GetDirection(x, y, drop1[0], drop1[1]));
    if (found == 2) {
        // Both land only when the second cargo has something to do here. The check may rewrite
        // that cargo's order and target, so it belongs right before the unloading and not in a
        // mere comparison of cells.
        if (AiTransport_SecondCargoHasTaskAt(x, y) == 1)
            AiUnit_PerformAction(static_cast<int16_t>(x), static_cast<int16_t>(y), kAiActionUnload, d1,
                static_cast<uint8_t>(Tile_GetDirection(x, y, drop2[0], drop2[1])));
        UnitRecord* first = cargo(0);
        UnitRecord* second = cargo(1);
        uint8_t firstOrder = first->computer_order & kAiOrderMask;
        uint8_t secondOrder = second->computer_order & kAiOrderMask;
        // When two vehicles other than APCs both carry orders 0..6, the second takes over the
        // first one's order, keeping its remaining bits, so that the one staying aboard follows
        // the same goal.
        if (!is_foot(first->type) && first->type != kTypeApc && firstOrder <= kVehicleOrderLimit
            && !is_foot(second->type) && second->type != kTypeApc && secondOrder < kVehicleOrderLimit + 1)
            second->computer_order = static_cast<uint8_t>((second->computer_order & ~kAiOrderMask) | firstOrder);
    }
    AiUnit_PerformAction(static_cast<int16_t>(x), static_cast<int16_t>(y), kAiActionUnload, d1, 0);
}

// Floods from the cell with the second cargo's movement and runs the check that fits its type or
// order. If that fails, other goals are tried in a fixed sequence and the first that passes
// becomes its new order. Returning 0 leaves the unit unchanged.
int AiTransport_SecondCargoHasTaskAt(int32_t x, int32_t y)
{
    UnitRecord* second = cargo(1);
    if (second == nullptr)
        return 0;
    uint32_t order = second->computer_order & kAiOrderMask;
    fill_for_second(x, y);
    int first = 0;
    if (is_foot(second->type) || second->type == kTypeApc) {
        first = AiSeaTransport_FewFootUnitsForProperties();
    } else {
        switch (order) {
        case 0:
        case 1: first = AiSeaTransport_FewArmedUnitsInRange(); break;
        case 2: first = func_020b51ec(); break;
        case 3:
        case 5: first = func_020b50bc(); break;
        case 4: first = AiSeaTransport_FootUnitsOutnumberArmed(); break;
        case 6: first = func_020b4da8(x, y); break;
        case 8:
        case 9:
        case 10: first = AiTransport_SecondCargoReachesTargetAt(); break;
        // Orders 7 and 11..15 have no first check: the fallbacks below decide.
        default: first = 0; break;
        }
    }
    if (first == 1)
        return 1;
    // These orders are tied to a target cell, so when their check fails they are not exchanged for
    // a general goal.
    if (order == 8 || order == 9 || order == 10)
        return 0;
    struct Fallback {
        int (*check)();
        uint8_t order;
    };
    static constexpr Fallback kFallbacks[] = { { AiSeaTransport_FewArmedUnitsInRange, 0 }, { func_020b50bc, 3 },
        { AiSeaTransport_FootUnitsOutnumberArmed, 4 }, { func_020b51ec, 2 } };
    for (const Fallback& fallback : kFallbacks) {
        // The checks read the shared range map, so the flood is renewed before each one rather
        // than relying on what the previous check left there.
        fill_for_second(x, y);
        if (fallback.check() != 1)
            continue;
        // Setting the cell bits wipes the old target, which belonged to the order being replaced.
        second->computer_target = static_cast<uint16_t>(second->computer_target | kAiTargetCellBits);
        second->computer_order = static_cast<uint8_t>((second->computer_order & ~kAiOrderMask) | fallback.order);
        return 1;
    }
    return 0;
}

// Fewer turns come before any score: 2 turns with score 5 beat 3 turns with score 200. On a full
// tie the later cell in row order wins because of the >=.
void AiTransport_HeadForUnloadTile()
{
    int32_t bestTurns = kLargest;
    int32_t bestScore = 0;
    int32_t bestX = -1;
    int32_t bestY = -1;
    for_each_far_candidate([&](int32_t x, int32_t y, int32_t turns, int32_t score) {
        if (turns < bestTurns || (turns == bestTurns && score >= bestScore)) {
            bestTurns = turns;
            bestScore = score;
            bestX = x;
            bestY = y;
        }
    });
    if (bestX >= 0 && bestScore > 0)
        AiUnit_MoveTowardTile(bestX, bestY);
}

// Here the flag is worth one turn. A flagged cell 4 turns away replaces an unflagged one at 3, and
// an unflagged cell replaces a flagged one at 4 only from 2 turns down.
void AiTransport_HeadForFlaggedUnloadTile()
{
    int32_t keptTurns = kLargest;
    int32_t keptScore = 0;
    int32_t keptX = -1;
    int32_t keptY = -1;
    for_each_far_candidate([&](int32_t x, int32_t y, int32_t turns, int32_t score) {
        bool flagged = (score & kScoreFlag) != 0;
        bool keptFlagged = (keptScore & kScoreFlag) != 0;
        bool take;
        bool common = false;
        if (turns > keptTurns)
            take = flagged && !keptFlagged && turns <= keptTurns + 1;
        else if (keptFlagged)
            take = flagged ? (common = true) : turns < keptTurns - 1;
        else
            take = flagged ? true : (common = true);
        // Both cells are flagged or both are not, and the candidate is no further away. It wins
        // unless it is equally far with a lower score, so full ties go to the later cell.
        if (common)
            take = !(turns == keptTurns && score < keptScore);
        if (take) {
            keptTurns = turns;
            keptScore = score;
            keptX = x;
            keptY = y;
        }
    });
    if (keptX >= 0)
        AiUnit_MoveTowardTile(keptX, keptY);
}

void func_020b4ca4()
{
    run_strategy(AiSeaTransport_CargoReachesTarget, func_020b4d04);
    func_020b5464();
}

void func_020b4e24()
{
    run_strategy(AiSeaTransport_CargoReachesHq, func_020b4e84);
    func_020b5464();
}

void func_020b501c()
{
    run_strategy(func_020b5098, func_020b507c);
    func_020b5464();
}

void func_020b5138()
{
    run_strategy(AiSeaTransport_PropertiesOutweighArmed, func_020b5198);
    func_020b5464();
}

// Serves both as a strategy of its own and as the fallback of the target, HQ, foot and property
// strategies; it ends in turn with the enemy HQ one. Each run clears the score layer first, so
// scores do not carry over.
void func_020b5464()
{
    run_strategy(AiSeaTransport_FewArmedUnitsNoTarget, AiSeaTransport_ScoreArmedCount);
    func_020b5268();
}

void func_020b5268()
{
    run_strategy(AiSeaTransport_CargoReachesEnemyHq, func_020b52cc);
}

void func_020b5604()
{
    run_strategy(AiSeaTransport_FewFootUnitsNoTarget, AiSeaTransport_ScoreFootUnitsVsProperties);
}

void AiSeaTransport_MoveLoaded()
{
    UnitRecord* first = cargo(0);
    UnitRecord* second = cargo(1);
    if (first == nullptr)
        return;
    // The strategies judge hold 0, so the cargo that should lead is moved there: a foot unit goes
    // before a vehicle, and a non-foot unit before an APC. A tank with infantry behind it is
    // swapped; infantry with an APC behind it is not.
    if (second != nullptr
        && ((is_foot(second->type) && !is_foot(first->type)) || (!is_foot(second->type) && first->type == kTypeApc))) {
        swap_cargo();
        cpu_turn_state.gAiTurnState[kAiUnitFlags] |= kUnitFlagSwapped;
    }
    UnitRecord& lead = *cargo(0);
    // Foot units and APCs ignore their order here and have this one strategy without a fallback.
    if (is_foot(lead.type) || lead.type == kTypeApc) {
        func_020b5604();
    } else {
        switch (lead.computer_order & kAiOrderMask) {
        case 0:
        case 1: func_020b5464(); break;
        case 2:
            // An enemy HQ order goes straight to the HQ strategy when func_0209dd7c gives 1;
            // otherwise the armed units strategy comes first and the HQ one after it.
            if (func_0209dd7c() == 1)
                func_020b5268();
            else
                func_020b5464();
            break;
        case 3:
        case 5: func_020b5138(); break;
        case 4: func_020b501c(); break;
        case 6:
            // Without an own HQ there is nothing to return to, so the property strategy takes
            // over.
            if (Player_HasHq(battle().current_player) == 1)
                func_020b4e24();
            else
                func_020b5138();
            break;
        case 8:
        case 9:
        case 10: func_020b4ca4(); break;
        default: break;
        }
    }
    // Puts the holds back in their real order. The flag must be cleared along with it, or a later
    // pass would swap them again.
    if ((cpu_turn_state.gAiTurnState[kAiUnitFlags] & kUnitFlagSwapped) != 0) {
        swap_cargo();
        cpu_turn_state.gAiTurnState[kAiUnitFlags]
            = static_cast<uint8_t>(cpu_turn_state.gAiTurnState[kAiUnitFlags] & ~kUnitFlagSwapped);
    }
}

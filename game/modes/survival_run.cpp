/*
 * Runs a Survival course: a chain of maps played on one budget of time, funds or days. The run
 * record in game_records holds the course, map index, COs, points and budget, and the driver adds
 * the session and waiting flags. Start or resume opens the session, prepare builds the battle of
 * the current index, the tick and the budget test act during player 1's turns, and finish scores
 * the battle, then waits for the next map or ends the run. Prepare needs the waiting flag set;
 * finish and a battle save need it clear. Abandon puts back the snapshot taken at the latest
 * start, resume or successful save.
 */
#include "game/modes/survival_run.h"

#include "game/modes/survival_hooks.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_score.h"
#include "game/rules/battle_state.h"
#include "game/rules/co_select.h"
#include "game/rules/funds.h"
#include "game/rules/map_load.h"
#include "game/rules/map_objects.h"
#include "game/rules/play_records.h"
#include "game/rules/powers.h"
#include "game/rules/rules_cells.h"
#include "game/rules/units.h"
#include "game/rules/victory.h"
#include "game/saves/save_records.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/runtime/game_records.h"

#include <algorithm>
#include <cstring>

namespace {

// Caps the run's points, the bonus of the hard courses and the sum awarded as experience.
constexpr uint32_t kSurvivalPointsMax = 9999;
constexpr uint32_t kSurvivalCounterMax = 999999;
// A new run's CO. It lies in 1 to 27 and differs from partner 0, as survival_checkpoint demands.
constexpr uint32_t kSurvivalStartCo = 20;
// The index is stored in one byte. A run ends on reaching 255, so the next increment cannot wrap
// it to 0.
constexpr uint32_t kSurvivalIndexNone = 255;
constexpr uint32_t kSurvivalSuspendedSave = 3;
constexpr uint32_t kSurvivalLastCo = 27;
constexpr uint32_t kSurvivalObjectsMax = 15;
constexpr uint32_t kSurvivalComputerMode = 2;
constexpr uint32_t kSurvivalChargeMask = 0x7FF;
// The bits of a CO slot word below its charge meter; they survive when prepare puts a stored
// charge back.
constexpr uint32_t kSurvivalSlotKeep = (1u << kCoSlotMeterShift) - 1;
// Both tables are indexed by survival_kind, so a hard course counts towards the same totals as its
// normal one.
constexpr uint32_t kSurvivalMapsWon[3] = { kSurvivalMapsWonTime, kSurvivalMapsWonFunds, kSurvivalMapsWonTurns };
constexpr uint32_t kSurvivalCleared[3] = { kSurvivalClearedTime, kSurvivalClearedFunds, kSurvivalClearedTurns };
// Map records: the largest values a field holds.
constexpr uint32_t kSurvivalTimeFramesMax = 3932159;
// The spent funds take 24 bits of a record word and the days 10 bits; larger results are not
// recorded.
constexpr uint32_t kSurvivalFundsSpentMax = 0xFFFFFF;
constexpr uint32_t kSurvivalDaysMax = 1023;

// The run's state (one record; port_survival_reset assigns a default one).
struct SurvivalDriverState {
    // 1 from start or resume until the run ends or is abandoned.
    uint32_t session;
    // 1 between maps, when the next battle still has to be prepared; 0 while a battle is being
    // played.
    uint32_t waiting;
    // The four copies that abandon writes back; survival_take_snapshot refreshes them together.
    uint8_t original_records[kPlayRecordsSize];
    uint8_t original_run[kSurvivalRunSize];
    uint8_t original_flags[kGameFlagsMidSize];
    uint8_t original_low[4];
    // Filled when finish ends a run, and kept after the session closes so that the result can
    // still be read.
    SurvivalSummary summary;
};

SurvivalDriverState survival_driver {};

uint8_t* survival_run()
{
    return game_records.data_022a7b80;
}

uint32_t survival_course()
{
    return survival_run()[kSurvivalRunCourse];
}

uint32_t survival_index()
{
    return survival_run()[kSurvivalRunIndex];
}

// The field is stored as raw 32 bits but read as signed, so callers clamp or test for values below
// zero.
int32_t survival_budget_left()
{
    return static_cast<int32_t>(byte_cursor::load_u32le(survival_run() + kSurvivalRunBudgetLeft));
}

void survival_set_budget_left(int32_t value)
{
    byte_cursor::store_u32le(survival_run() + kSurvivalRunBudgetLeft, static_cast<uint32_t>(value));
}

uint32_t survival_points()
{
    return byte_cursor::load_u32le(survival_run() + kSurvivalRunPoints);
}

// Moves the point that abandon returns to. It must run before a new run is written and after a
// commit has succeeded; otherwise abandon would keep unsaved progress or undo saved progress.
void survival_take_snapshot()
{
    SurvivalDriverState& d = survival_driver;
    std::memcpy(d.original_records, save_records_state.gPlayRecords, sizeof(d.original_records));
    std::memcpy(d.original_run, game_records.data_022a7b80, sizeof(d.original_run));
    std::memcpy(d.original_flags, save_records_state.gGameFlagsMid, sizeof(d.original_flags));
    std::memcpy(d.original_low, game_records.gGameFlagsLow, sizeof(d.original_low));
}

// The live battle of the run: the current front when it is a Survival battle.
BattleState* survival_battle()
{
    BattleState* state = port_current_battle();
    return state != nullptr && state->rules.game_kind == GAME_SURVIVAL ? state : nullptr;
}

PlayerRecord& survival_player1(BattleState& state)
{
    return state.players_ptr[1];
}

// The hard courses repeat the order of the normal ones three places later: course 4 gives 4 % 3 =
// 1, the funds kind.
uint32_t survival_kind(uint32_t course)
{
    return course % 3;
}

uint32_t survival_low5(uint32_t co)
{
    return co & 0x1Fu;
}

uint32_t survival_co_byte(uint32_t slot_word)
{
    return slot_word & 0x7Fu;
}

uint32_t survival_read32(uint32_t at)
{
    return byte_cursor::load_u32le(save_records_state.gPlayRecords + at);
}

void survival_write32(uint32_t at, uint32_t value)
{
    byte_cursor::store_u32le(save_records_state.gPlayRecords + at, value);
}

// The map record of a won map (time, funds or turns by the course's budget kind).
void survival_update_map_record(BattleState& state, uint32_t course, uint32_t co, uint32_t partner)
{
    // The index must still be that of the map just won, so this runs before
    // Survival_RecordMapResult raises it.
    const uint32_t r = Survival_GetRecordIndex(course, survival_index());
    if (r >= kSurvivalMapRecordCount)
        return;
    const uint32_t at = kSurvivalMapRecords + kSurvivalMapRecordSize * r;
    uint32_t w0 = survival_read32(at);
    uint32_t w1 = survival_read32(at + 4);
    uint32_t w2 = survival_read32(at + 8);
    // Two 5-bit CO numbers side by side: CO 20 with partner 3 gives 20 | 3 << 5 = 116. Numbers up
    // to 27 fit.
    const uint32_t pair = survival_low5(co) | survival_low5(partner) << 5;
    const PlayerRecord& p1 = survival_player1(state);
    switch (survival_kind(course)) {
    case SURVIVAL_TIME: {
        const uint32_t frames = p1.time_used;
        const uint32_t seconds = frames / 60;
        const uint32_t best_at = kSurvivalBestTimes + 2 * r;
        const uint32_t best = byte_cursor::load_u16le(save_records_state.gPlayRecords + best_at);
        // A CO field of 0 means no record yet, so any time is taken; after that a tie keeps the
        // old holder. The frame limit keeps the seconds within 16 bits: 3932159 / 60 = 65535.
        if (frames <= kSurvivalTimeFramesMax && ((w1 >> 10 & 0x1Fu) == 0 || seconds < best)) {
            byte_cursor::store_u16le(save_records_state.gPlayRecords + best_at, static_cast<uint16_t>(seconds));
            w1 = (w1 & ~(0x3FFu << 10)) | pair << 10;
        }
        break;
    }
    case SURVIVAL_FUNDS: {
        const uint32_t spent = p1.funds_spent;
        // The amount lies in the low 24 bits of the first word, whose top byte is kept, and its CO
        // pair in the low ten bits of the third.
        if (spent <= kSurvivalFundsSpentMax && ((w2 & 0x1Fu) == 0 || spent < (w0 & 0xFFFFFFu))) {
            w0 = (w0 & 0xFF000000u) | spent;
            w2 = (w2 & ~0x3FFu) | pair;
        }
        break;
    }
    default: {
        const uint32_t days = state.day;
        // The days lie in bits 0-9 of the second word and their pair in bits 20-29; bits 10-19
        // belong to the time record and stay as they are.
        if (days <= kSurvivalDaysMax && ((w1 >> 20 & 0x1Fu) == 0 || days < (w1 & 0x3FFu))) {
            w1 = (w1 & ~0x3FFu) | days;
            w1 = (w1 & ~(0x3FFu << 20)) | pair << 20;
        }
        break;
    }
    }
    survival_write32(at, w0);
    survival_write32(at + 4, w1);
    survival_write32(at + 8, w2);
}

// Reads the run after the last battle has been booked, so maps won, points and budget left are
// final values. The COs come from the battle score, not from the run record.
void survival_fill_summary(uint32_t bonus, uint32_t awarded, uint32_t grade, uint32_t cleared, const uint32_t before[2],
    const uint32_t after[2])
{
    SurvivalSummary& s = survival_driver.summary;
    const uint8_t* run = survival_run();
    s.course = run[kSurvivalRunCourse];
    s.maps_won = run[kSurvivalRunIndex];
    s.budget = byte_cursor::load_u32le(run + kSurvivalRunBudget);
    s.budget_left = survival_budget_left();
    s.points = survival_points();
    s.bonus = bonus;
    s.awarded = awarded;
    s.grade = grade;
    s.cleared = cleared;
    s.co = survival_co_byte(battle_score_state.data_022a7a9c.results[0].co[0]);
    s.partner = survival_co_byte(battle_score_state.data_022a7a9c.results[0].co[1]);
    s.co_before = before[0];
    s.co_after = after[0];
    s.partner_before = before[1];
    s.partner_after = after[1];
}

// Called before and after the award to give both ends of the change. A slot without a CO in 1 to
// 27, such as an empty partner slot, reads as 0.
void survival_read_experience(uint32_t out[2])
{
    const uint32_t cos[2] = { survival_co_byte(battle_score_state.data_022a7a9c.results[0].co[0]),
        survival_co_byte(battle_score_state.data_022a7a9c.results[0].co[1]) };
    for (uint32_t i = 0; i < 2; ++i)
        out[i] = cos[i] >= 1 && cos[i] <= kSurvivalLastCo ? survival_hooks().Co_GetExperience(cos[i]) : 0;
}

// Rebuilds the blocked 4 x 4 objects of the map's large structures; false when one cannot be placed.
bool survival_rebuild_structures(const BattleState& state)
{
    const int32_t width = state.map_header_ptr->width;
    const int32_t height = state.map_header_ptr->height;
    uint32_t added = 0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint32_t index = 0;
            if (!rules::cell_index(state, x, y, &index))
                continue;
            // A cell already covered by an object is skipped, so the other cells of a structure
            // add no second object. This needs the object list to be empty of old entries when the
            // scan starts.
            if (rules::attribute_kind(state.map_grid_ptr->terrain[index]) != kKindSurvivalObject
                || Map_FindObjectCovering(x, y) != nullptr)
                continue;
            // The cell needs one column to its left, two to its right, two rows above and one
            // below: on a map 20 wide, x must be 1 to 17. A sixteenth structure also fails, and
            // prepare then gives up.
            if (y < 2 || x == 0 || added >= kSurvivalObjectsMax || x + 3 > width || y + 2 > height)
                return false;
            survival_hooks().Map_AddBlockedObject(x, y, 4, 4);
            ++added;
        }
    }
    return true;
}

// The run's end: bonus, grade, records and experience; the summary's values except the experience after.
void survival_end_run(
    bool save_record, uint32_t& bonus, uint32_t& awarded, uint32_t& grade, uint32_t before[2], uint32_t after[2])
{
    // The order matters: the bonus and grade read the run as the last battle left it, and the
    // experience is read on both sides of the award.
    const uint32_t course = survival_course();
    bonus = Survival_GetExperienceBonus();
    awarded = std::min(survival_points() + bonus, kSurvivalPointsMax);
    // Normal courses are graded by the budget left, hard ones by the number of maps won.
    const int32_t value = course <= SURVIVAL_TURNS ? survival_budget_left() : static_cast<int32_t>(survival_index());
    grade = Survival_GetGrade(course, value);
    survival_read_experience(before);
    if (save_record)
        Survival_SaveRecord();
    Survival_AwardCoExperience();
    survival_read_experience(after);
}

} // namespace

// --- Course tables and rules --------------------------------------------------------------------------------------

int32_t Survival_GetModeBudget(uint32_t course)
{
    return course < kSurvivalCourseCount ? static_cast<int32_t>(presentation_tables.gSurvivalModeBudgets[course]) : 0;
}

const uint16_t* Survival_GetMapList(uint32_t course)
{
    return port_survival_maps(course);
}

uint32_t Survival_GetMapCount(uint32_t course)
{
    return port_survival_map_count(course);
}

// The index wraps round the list, which lets a hard course go on past its last map: with 10 maps,
// index 12 gives entry 2. The answer 0 stands for no map, and prepare refuses it.
uint32_t Survival_GetMapId(uint32_t course, uint32_t index)
{
    const uint16_t* list = Survival_GetMapList(course);
    const uint32_t count = Survival_GetMapCount(course);
    if (list == nullptr || count == 0)
        return 0;
    return list[static_cast<uint32_t>(HwMod32(static_cast<int32_t>(index), static_cast<int32_t>(count)))];
}

// The stored budget is not reduced during a battle, so the frames used are taken off here. Both
// sides are cut to whole seconds first: 3600 frames left and 125 used give (60 - 2) * 60 = 3480.
int32_t Survival_GetTimeLeft()
{
    const BattleState* state = port_current_battle();
    const uint32_t used = state != nullptr ? state->players_ptr[1].time_used : 0;
    const int32_t left = HwDiv32(survival_budget_left(), 60);
    const int32_t spent = HwDiv32(static_cast<int32_t>(used), 60);
    return left < spent ? 0 : (left - spent) * 60;
}

// What the live battle has used of the budget, in the budget's own unit. The day in progress is
// not counted, so a win on day 4 costs 3 days; time is cut to whole seconds, so 125 frames cost
// 120.
uint32_t Survival_GetMapCost(uint32_t course)
{
    const BattleState* state = port_current_battle();
    if (course >= kSurvivalCourseCount || state == nullptr)
        return 0;
    switch (survival_kind(course)) {
    case SURVIVAL_TURNS: return state->day != 0 ? static_cast<uint32_t>(state->day) - 1 : 0; // day 0: no day used
    case SURVIVAL_FUNDS: return state->players_ptr[1].funds_spent;
    default: return state->players_ptr[1].time_used / 60 * 60;
    }
}

// In a funds course player 1's funds are the budget itself, so 0 means spent. With 3 days left,
// days 1 to 3 may be played and day 4 is too many.
int Survival_IsBudgetSpent()
{
    BattleState* state = survival_battle();
    const uint32_t course = survival_course();
    if (state == nullptr || course >= kSurvivalCourseCount)
        return 0;
    switch (survival_kind(course)) {
    case SURVIVAL_FUNDS: return survival_player1(*state).funds == 0 ? 1 : 0;
    case SURVIVAL_TURNS: return survival_budget_left() < static_cast<int32_t>(state->day) ? 1 : 0;
    default: return Survival_GetTimeLeft() == 0 ? 1 : 0;
    }
}

// Hands the budget left to player 1 as funds, which the budget test and the remaining display then
// read. Other courses keep their funds.
void Survival_LoadFunds()
{
    BattleState* state = survival_battle();
    const uint32_t course = survival_course();
    if (state != nullptr && (course == SURVIVAL_FUNDS || course == SURVIVAL_HARD_FUNDS))
        survival_player1(*state).funds = static_cast<uint32_t>(survival_budget_left());
}

// Books the finished battle in the run record. It reads the live battle and the computed score, so
// both must still be in place.
void Survival_RecordMapResult()
{
    BattleState* state = survival_battle();
    if (state == nullptr)
        return;
    uint8_t* run = survival_run();
    const PlayerRecord& p1 = survival_player1(*state);
    run[kSurvivalRunCo] = static_cast<uint8_t>(survival_co_byte(p1.co_slot[0]));
    run[kSurvivalRunPartner] = static_cast<uint8_t>(survival_co_byte(p1.co_slot[1]));
    // The charge is cut to 11 bits and kept apart from the CO number; prepare shifts it back into
    // the slot word for the next map.
    byte_cursor::store_u16le(
        run + kSurvivalRunCoCharge, static_cast<uint16_t>(p1.co_slot[0] >> kCoSlotMeterShift & kSurvivalChargeMask));
    byte_cursor::store_u16le(run + kSurvivalRunPartnerCharge,
        static_cast<uint16_t>(p1.co_slot[1] >> kCoSlotMeterShift & kSurvivalChargeMask));
    // A lost battle empties the budget and leaves the index and points unchanged, so a normal
    // course then earns no bonus for what was left.
    if (survival_hooks().Player1Team_HasPlayerInGame() == 0) {
        survival_set_budget_left(0);
        return;
    }
    run[kSurvivalRunIndex] = static_cast<uint8_t>(run[kSurvivalRunIndex] + 1);
    // A negative score counts as 0 and cannot reduce the points of earlier maps.
    const uint32_t won = static_cast<uint32_t>(std::max(battle_score_state.data_022a7a9c.points_won, 0));
    byte_cursor::store_u32le(run + kSurvivalRunPoints, std::min(survival_points() + won, kSurvivalPointsMax));
    const uint32_t cost = Survival_GetMapCost(survival_course());
    const int32_t left = survival_budget_left();
    // A cost equal to or above the rest leaves 0, never a negative budget. With 10 days left, a
    // win on day 4 leaves 7. Testing left > 0 first keeps the unsigned comparison valid.
    survival_set_budget_left(left > 0 && cost < static_cast<uint32_t>(left) ? left - static_cast<int32_t>(cost) : 0);
}

// Returns 5 down to 2. The steps are exclusive lower bounds: 25000 funds left is above 24999 and
// gives 4, while 24999 gives 3.
uint32_t Survival_GetGrade(uint32_t course, int32_t value)
{
    // Thresholds of grades 5, 4 and 3 (value above each).
    static constexpr int32_t kGradeSteps[4][3] = {
        { 32399, 21599, 10799 }, // time: frames left (9:00, 6:00, 3:00 or more)
        { 49999, 24999, 9999 }, // funds left
        { 24, 14, 4 }, // days left
        { 19, 14, 9 }, // maps cleared
    };
    // The hard courses share the last row, because their value is a number of maps whatever the
    // budget's kind.
    const int32_t* steps = kGradeSteps[course <= SURVIVAL_TURNS ? course : 3];
    for (uint32_t i = 0; i < 3; ++i)
        if (value > steps[i])
            return 5 - i;
    return 2;
}

uint32_t SurvivalRecord_GetRankIcon(uint32_t course)
{
    if (course >= kSurvivalCourseCount)
        return 3;
    const uint32_t at = kSurvivalCourseRecords + kSurvivalCourseRecordSize * course;
    const uint32_t grade = Survival_GetGrade(course, static_cast<int32_t>(survival_read32(at + 4)));
    // Grades 5, 4 and 3 become icons 0, 1 and 2; grade 2 gets icon 3, like an unknown course.
    return grade >= 3 ? 5 - grade : 3;
}

// Uses the run's current values, so the battle must be booked first.
uint32_t Survival_GetExperienceBonus()
{
    const int32_t left = survival_budget_left();
    switch (survival_course()) {
    // One point for every two full seconds: 7200 frames are 120 seconds and give 60.
    case SURVIVAL_TIME: return static_cast<uint32_t>(std::max(HwDiv32(HwDiv32(left, 60), 2), 0));
    // One point for every 200 funds, so 10000 left give 50.
    case SURVIVAL_FUNDS: return static_cast<uint32_t>(std::max(HwDiv32(left, 200), 0));
    case SURVIVAL_TURNS: return static_cast<uint32_t>(std::max(left, 0)) * 10;
    case SURVIVAL_HARD_TIME:
    case SURVIVAL_HARD_FUNDS:
    case SURVIVAL_HARD_TURNS: {
        const uint32_t n = survival_index();
        // Each further map adds five more than the one before: 4 maps give 5 + 10 + 15 + 20 = 50.
        // The cap takes effect from 63 maps, where the sum is 10080.
        return std::min(5 * n * (n + 1) / 2, kSurvivalPointsMax);
    }
    default: return 0;
    }
}

// Each CO of the pair receives the full award, not a share of it; CO 0 is an empty slot. The rank
// total is updated last so that it follows both changes.
void Survival_AwardCoExperience()
{
    SurvivalHooks& hooks = survival_hooks();
    const uint32_t award = std::min(survival_points() + Survival_GetExperienceBonus(), kSurvivalPointsMax);
    for (uint32_t slot = 0; slot < 2; ++slot) {
        const uint32_t co = survival_co_byte(battle_score_state.data_022a7a9c.results[0].co[slot]);
        if (co != 0)
            hooks.Co_SetExperience(co, hooks.Co_GetExperience(co) + award);
    }
    hooks.PlayRecords_UpdateCoRankTotal();
}

void Survival_SaveRecord()
{
    const uint32_t course = survival_course();
    if (course >= kSurvivalCourseCount)
        return;
    // The value matches the one the grade uses: budget left for normal courses, maps won for hard
    // ones. A hard run without a win leaves no record.
    const uint32_t value = course <= SURVIVAL_TURNS ? static_cast<uint32_t>(survival_budget_left()) : survival_index();
    if (course > SURVIVAL_TURNS && value == 0)
        return;
    const uint32_t at = kSurvivalCourseRecords + kSurvivalCourseRecordSize * course;
    // The record's first byte is its CO, so 0 there marks an empty record. An empty one accepts
    // even a budget of 0; a filled one is replaced just by a higher value.
    const bool none = save_records_state.gPlayRecords[at] == 0;
    if (!none && static_cast<int32_t>(survival_read32(at + 4)) >= static_cast<int32_t>(value))
        return;
    survival_write32(at + 4, value);
    save_records_state.gPlayRecords[at]
        = static_cast<uint8_t>(survival_co_byte(battle_score_state.data_022a7a9c.results[0].co[0]));
    save_records_state.gPlayRecords[at + 1]
        = static_cast<uint8_t>(survival_co_byte(battle_score_state.data_022a7a9c.results[0].co[1]));
}

// Gives the map record slot of a course position. The index wraps as in Survival_GetMapId, so a
// repeated map meets its old record.
uint32_t Survival_GetRecordIndex(uint32_t course, uint32_t index)
{
    if (course >= kSurvivalCourseCount)
        return 0;
    const uint32_t count = Survival_GetMapCount(course);
    const uint32_t i = static_cast<uint32_t>(HwMod32(static_cast<int32_t>(index), static_cast<int32_t>(count)));
    if (course <= SURVIVAL_TURNS)
        return i;
    // The normal course with the same kind of budget; a map found in both courses shares one
    // record, at its normal position.
    const uint32_t normal = course - 3;
    const uint32_t map = Survival_GetMapId(course, i);
    const uint16_t* list = Survival_GetMapList(normal);
    const uint32_t normal_count = Survival_GetMapCount(normal);
    for (uint32_t k = 0; k < normal_count; ++k)
        if (list[k] == map)
            return k;
    // A map found just in the hard course is placed behind the normal ones: with 11 normal maps,
    // hard position 14 gives 25.
    return normal_count + i;
}

// --- The run --------------------------------------------------------------------------------------------------------

int port_survival_active()
{
    return static_cast<int>(survival_driver.session);
}

uint32_t port_survival_course_mode()
{
    return survival_course();
}

int port_survival_map_index()
{
    return static_cast<int>(survival_index());
}

uint32_t port_survival_current_map()
{
    return survival_driver.session != 0 ? Survival_GetMapId(survival_course(), survival_index()) : 0;
}

const SurvivalSummary* port_survival_summary()
{
    return &survival_driver.summary;
}

// The budget to display. During play the live battle's use is taken off the stored value, or the
// funds are read directly.
uint32_t port_survival_remaining()
{
    if (survival_driver.session == 0)
        return 0;
    const int32_t stored = std::max(survival_budget_left(), 0);
    BattleState* state = survival_battle();
    // Between maps, during CO selection and after the match the stored value is given as it is.
    // Once the result has been booked, taking the live cost off again would count it twice.
    if (survival_driver.waiting != 0 || state == nullptr || state->rules.co_select_phase != 0
        || port_match_finished() != 0)
        return static_cast<uint32_t>(stored);
    const uint32_t course = survival_course();
    switch (survival_kind(course)) {
    case SURVIVAL_TIME: return static_cast<uint32_t>(Survival_GetTimeLeft());
    case SURVIVAL_FUNDS:
        return static_cast<uint32_t>(std::max(static_cast<int32_t>(survival_player1(*state).funds), 0));
    default: {
        // With 5 days stored, day 3 has cost 2 and shows 3.
        const uint32_t cost = Survival_GetMapCost(course);
        return cost >= static_cast<uint32_t>(stored) ? 0 : static_cast<uint32_t>(stored) - cost;
    }
    }
}

int port_survival_start(uint32_t course)
{
    if (course >= kSurvivalCourseCount || survival_driver.session != 0)
        return 0;
    // Hard courses need the unlock flag of their kind; without it nothing has been changed yet.
    if (course > SURVIVAL_TURNS && port_progress_flag_test(kFlagsSurvivalHardUnlocked[survival_kind(course)]) == 0)
        return 0;
    // Taken before the run record is overwritten, so that abandon brings back the previous one.
    survival_take_snapshot();
    uint8_t* run = survival_run();
    std::memset(run, 0, 16);
    byte_cursor::store_u32le(run + kSurvivalRunPoints, 0);
    run[kSurvivalRunCourse] = static_cast<uint8_t>(course);
    run[kSurvivalRunCo] = kSurvivalStartCo;
    run[kSurvivalRunIndex] = 0;
    // Both budget fields start equal. The second keeps the full amount, which a checkpoint is
    // later compared with.
    survival_set_budget_left(Survival_GetModeBudget(course));
    byte_cursor::store_u32le(run + kSurvivalRunBudget, static_cast<uint32_t>(Survival_GetModeBudget(course)));
    survival_driver.session = 1;
    survival_driver.waiting = 1;
    return 1;
}

namespace {

// The checkpoint's run into `run` and whether it is valid: 0, 1 between maps, 2 with its suspended battle.
int survival_checkpoint(uint8_t run[kSurvivalRunSize])
{
    // Stays 0 unless the reader reports a suspended battle, which selects between results 1 and 2.
    uint32_t suspended = 0;
    if (survival_hooks().port_survival_progress_read(run, &suspended) == 0)
        return 0;
    const uint32_t course = run[kSurvivalRunCourse];
    const uint32_t co = run[kSurvivalRunCo];
    const uint32_t partner = run[kSurvivalRunPartner];
    const uint32_t index = run[kSurvivalRunIndex];
    const auto budget = static_cast<int32_t>(byte_cursor::load_u32le(run + kSurvivalRunBudget));
    const auto left = static_cast<int32_t>(byte_cursor::load_u32le(run + kSurvivalRunBudgetLeft));
    const uint32_t points = byte_cursor::load_u32le(run + kSurvivalRunPoints);
    // Each value must be one that a run in progress can hold: the course's own full budget, a rest
    // of 1 up to that budget, and two different COs. A normal course must have a map left, while a
    // hard one may be past its list because it wraps.
    if (course >= kSurvivalCourseCount || co < 1 || co > kSurvivalLastCo || partner > kSurvivalLastCo || co == partner
        || budget != Survival_GetModeBudget(course) || left <= 0 || left > budget || points > kSurvivalPointsMax
        || index == kSurvivalIndexNone || (course <= SURVIVAL_TURNS && index >= Survival_GetMapCount(course)))
        return 0;
    if (suspended == 0)
        return 1;
    // The suspended battle must be on the run's current map. If not, the whole checkpoint is
    // refused rather than treated as a run between maps.
    const auto suspended_map = static_cast<uint32_t>(survival_hooks().port_battle_save_map_for(kSurvivalSuspendedSave));
    return suspended_map == Survival_GetMapId(course, index) ? 2 : 0;
}

} // namespace

// Reads into a local record, so asking changes neither the live run nor the session.
int port_survival_can_resume()
{
    uint8_t run[kSurvivalRunSize] = {};
    return survival_checkpoint(run);
}

int port_survival_resume()
{
    uint8_t run[kSurvivalRunSize] = {};
    const int result = survival_checkpoint(run);
    if (result == 0 || survival_driver.session != 0)
        return 0;
    // The snapshot comes before the copy below, so abandon returns to the state before the resume.
    survival_take_snapshot();
    survival_driver.session = 1;
    // Between maps the next battle has to be prepared. With a suspended battle the flag stays 0,
    // so prepare refuses and cannot replace that battle.
    survival_driver.waiting = result == 1 ? 1 : 0;
    std::memcpy(game_records.data_022a7b80, run, kSurvivalRunSize);
    return result;
}

// Tells the driver that the present state has been saved, so a later abandon no longer goes back
// past it.
void port_survival_saved()
{
    if (survival_driver.session != 0)
        survival_take_snapshot();
}

// Undoes what the run changed in records, flags and run record since the last snapshot. Without a
// session nothing is restored, so the results of a finished run stay.
void port_survival_abandon()
{
    SurvivalDriverState& d = survival_driver;
    if (d.session != 0) {
        std::memcpy(save_records_state.gPlayRecords, d.original_records, sizeof(d.original_records));
        std::memcpy(game_records.data_022a7b80, d.original_run, sizeof(d.original_run));
        std::memcpy(save_records_state.gGameFlagsMid, d.original_flags, sizeof(d.original_flags));
        std::memcpy(game_records.gGameFlagsLow, d.original_low, sizeof(d.original_low));
        survival_hooks().port_campaign_reset();
    }
    d.waiting = 0;
    d.session = 0;
}

// --- Battle side ----------------------------------------------------------------------------------------------------

int port_survival_prepare()
{
    // Builds the battle from the map and the run record. Each failure returns -1 with the waiting
    // flag still set, though the battle state may already be partly overwritten.
    SurvivalDriverState& d = survival_driver;
    if (d.session == 0 || d.waiting == 0)
        return -1;
    const uint32_t id = Survival_GetMapId(survival_course(), survival_index());
    // The id is tested before it is used to index the header table.
    if (id == 0 || port_battle_map_supported(id) == 0
        || map_tables.Ov000_gMapHeaders[id].category != kMapCategorySurvival)
        return -1;
    if (prepare_map(id, 0) != 0)
        return -1;
    BattleState* live = port_current_battle();
    if (live == nullptr)
        return -1;
    BattleState& state = *live;
    // Player and unit records of an earlier battle are wiped before the map's rules and setup fill
    // them.
    std::memset(state.players, 0, sizeof(state.players));
    std::memset(state.units, 0, sizeof(state.units));
    state.rules.game_kind = GAME_SURVIVAL;
    state.rules.war_room_option = 0;
    SetupMapRules();
    Map_LoadHeaderSetup(id);
    port_battle_no_co_init();

    const MapCatalogRow& row = map_tables.Ov000_gMapHeaders[id];
    const uint32_t players = row.player_count & 0xFFu;
    const uint8_t* run = survival_run();
    // Players are numbered from 1. Those beyond the map's count are marked absent both in the
    // rules and in their own record; a count of 0 makes all of them absent.
    for (uint32_t p = 1; p <= kPlayerCount; ++p) {
        if (players == 0 || p > players) {
            state.rules.controller[p] = kControllerAbsent;
            state.players_ptr[p].controller = kControllerAbsent;
            continue;
        }
        PlayerRecord& record = state.players_ptr[p];
        if (p == 1) {
            // Player 1 takes the pair carried by the run; the other players take theirs from the
            // map's catalogue row.
            if (port_co_assign(1, run[kSurvivalRunCo], run[kSurvivalRunPartner]) == 0)
                return -1;
            const uint32_t charges[2] = { byte_cursor::load_u16le(run + kSurvivalRunCoCharge),
                byte_cursor::load_u16le(run + kSurvivalRunPartnerCharge) };
            // Restores the charge saved after the previous map. The bits below the meter, which
            // hold the CO, are kept and the rest of the word is replaced, so this has to follow
            // the CO assignment.
            for (uint32_t slot = 0; slot < 2; ++slot)
                record.co_slot[slot] = (record.co_slot[slot] & kSurvivalSlotKeep)
                    | (charges[slot] & kSurvivalChargeMask) << kCoSlotMeterShift;
        } else if (port_co_assign(p, row.cos[p][0], row.cos[p][1]) == 0) {
            return -1;
        }
        record.computer_mode = kSurvivalComputerMode;
    }
    Map_LoadPredeployedUnits();
    // The scan below skips covered cells, so an object left from another map could hide a
    // structure.
    std::memset(state.map_objects, 0, sizeof(state.map_objects));
    if (!survival_rebuild_structures(state))
        return -1;
    Map_CountPlayerProperties();
    CurrentPlayer_SyncState();
    // Cleared only now that every step which can fail has succeeded.
    d.waiting = 0;
    // Day 0 and the CO selection phase keep the clock and the budget test idle until play begins.
    state.day = 0;
    Map_SetCoSelectPhase(1);
    state.rules.battle_animations = save_records_state.gPlayRecords[kSurvivalAnimationByte];
    // The cursor goes to player 1's headquarters cell; without headquarters it stays where it was.
    Player_CursorToHq(1);
    return 0;
}

// Counts one frame of player 1's time per call; the time rules take 60 of them as a second. Other
// players' turns, CO selection, held presentation, a busy campaign service and a finished match
// cost nothing. The stored budget is not touched here.
void port_survival_tick()
{
    BattleState* state = survival_battle();
    if (survival_driver.session == 0 || state == nullptr || state->rules.co_select_phase != 0 || state->day == 0
        || state->current_player != 1 || state->presentation_hold != 0 || survival_hooks().port_campaign_busy() != 0
        || port_match_finished() != 0)
        return;
    survival_hooks().Counter_IncrementCapped(&survival_player1(*state).time_used);
}

// Answers 0 outside player 1's own turn, so a budget cannot run out during an opponent's turn or
// before the first day.
int port_survival_budget_spent()
{
    const BattleState* state = survival_battle();
    if (survival_driver.session == 0 || state == nullptr || state->rules.co_select_phase != 0 || state->day == 0
        || state->current_player != 1)
        return 0;
    return Survival_IsBudgetSpent();
}

// Commits the run together with a suspended battle: 1 when saved, 0 when refused or failed.
int port_survival_save_battle(const uint8_t* record)
{
    BattleState* state = survival_battle();
    if (survival_driver.session == 0 || survival_driver.waiting != 0 || state == nullptr)
        return 0;
    // Kept so that a failed commit leaves the run record as it was.
    uint8_t copy[kSurvivalRunSize];
    std::memcpy(copy, game_records.data_022a7b80, sizeof(copy));
    const PlayerRecord& p1 = survival_player1(*state);
    // The battle's present COs replace the stored ones, which may date from before the CO
    // selection.
    survival_run()[kSurvivalRunCo] = static_cast<uint8_t>(survival_co_byte(p1.co_slot[0]));
    survival_run()[kSurvivalRunPartner] = static_cast<uint8_t>(survival_co_byte(p1.co_slot[1]));
    if (survival_hooks().port_survival_progress_commit(record, 1) == 0) {
        std::memcpy(game_records.data_022a7b80, copy, sizeof(copy));
        return 0;
    }
    survival_take_snapshot();
    return 1;
}

// Returns 1 when another map follows, 0 when the run is over and -1 when the commit failed. A
// refused call also gives 0, without touching the session or summary.
int port_survival_finish(int32_t winner)
{
    SurvivalDriverState& d = survival_driver;
    BattleState* state = survival_battle();
    if (d.session == 0 || d.waiting != 0 || state == nullptr || port_match_finished() == 0)
        return 0;
    // Local copies: put back when the commit fails.
    uint8_t records[kPlayRecordsSize];
    uint8_t flags[kGameFlagsMidSize];
    uint8_t run[kSurvivalRunSize];
    std::memcpy(records, save_records_state.gPlayRecords, sizeof(records));
    std::memcpy(flags, save_records_state.gGameFlagsMid, sizeof(flags));
    std::memcpy(run, game_records.data_022a7b80, sizeof(run));
    // Runs after the copies and before any use of the points or the scored COs.
    survival_hooks().BattleScore_Compute();

    const uint32_t course = survival_course();
    const uint32_t kind = survival_kind(course);
    int keep = 0;
    uint32_t cleared = 0;
    // A hard course has no last map, so however it ends its record is considered; a normal one
    // must be cleared first.
    bool save_record = course > SURVIVAL_TURNS;
    if (winner == 1) {
        const PlayerRecord& p1 = survival_player1(*state);
        // Uses the index of the map just won, which Survival_RecordMapResult raises two calls
        // later.
        survival_update_map_record(*state, course, survival_co_byte(p1.co_slot[0]), survival_co_byte(p1.co_slot[1]));
        PlayRecords_AddCoins(static_cast<uint32_t>(std::max(battle_score_state.data_022a7a9c.points_won, 0)));
        Survival_RecordMapResult();
        PlayRecords_Increment(kSurvivalMapsWon[kind], kSurvivalCounterMax);
        // The index has already been raised, so with 10 maps the tenth win makes it 10 and clears
        // the course.
        if (course <= SURVIVAL_TURNS && survival_index() >= Survival_GetMapCount(course)) {
            port_progress_flag_set(kFlagsSurvivalCleared[kind]);
            PlayRecords_Increment(kSurvivalCleared[kind], kSurvivalCounterMax);
            cleared = 1;
            save_record = true;
        } else if (survival_budget_left() > 0 && survival_index() != kSurvivalIndexNone) {
            // The run goes on while budget is left and the one-byte index can still grow;
            // otherwise even a win ends it.
            keep = 1;
        }
    } else {
        Survival_RecordMapResult();
    }
    uint32_t bonus = 0;
    uint32_t awarded = 0;
    uint32_t grade = 0;
    uint32_t before[2] = {};
    uint32_t after[2] = {};
    // Rewards are applied before the commit so that they are saved together with the run's end.
    if (keep == 0)
        survival_end_run(save_record, bonus, awarded, grade, before, after);

    // No battle is passed, since this one is over, and keep says whether the run stays open. On
    // failure the session and waiting flags are unchanged, so finish can be called again.
    if (survival_hooks().port_survival_progress_commit(nullptr, keep) == 0) {
        std::memcpy(save_records_state.gPlayRecords, records, sizeof(records));
        std::memcpy(save_records_state.gGameFlagsMid, flags, sizeof(flags));
        std::memcpy(game_records.data_022a7b80, run, sizeof(run));
        return -1;
    }
    // The result is saved now, so abandoning before the next map must not take it back.
    survival_take_snapshot();
    d.waiting = static_cast<uint32_t>(keep);
    if (keep == 1)
        return 1;
    d.session = 0;
    // Filled after the commit, so a failed one leaves the previous summary in place.
    survival_fill_summary(bonus, awarded, grade, cleared, before, after);
    return 0;
}

// Drops the session and its snapshot without putting the records back, unlike abandon.
void port_survival_reset()
{
    survival_driver = SurvivalDriverState {};
}

KEST_MODULE_RESET(Subsystem, port_survival_reset)

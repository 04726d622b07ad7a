/*
 * Runs the two set-up pages of a versus battle, the CO page and the rules page, and writes the
 * result into the current battle. setup_prepare_for_pick must run first, as it resets the page and
 * leaves valid COs, teams and skill sets in versus_setup. Key and pointer input then goes through
 * setup_keys and setup_click, which move the selected row and step its value, and return a launch
 * code once the player starts. port_front_apply_setup finally stores the skill sets in the play
 * records and copies the choices into the battle. A non-zero versus_list.qv means a two-map
 * battle, where a player's partner leads the second front and so can't be left out.
 */
#include "game/front/front_hooks.h"
#include "game/front/front_launch.h"
#include "game/front/front_shell.h"
#include "game/front/front_state.h"
#include "game/front/shop_catalog.h"
#include "game/front/versus.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/co_select.h"
#include "game/rules/units.h"
#include "game/rules/vision.h"
#include "game/rules/weather.h"
#include "game/saves/game_flag_ranges.h"
#include "game/saves/save_records.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/keypad.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_battle_art.h"

#include <algorithm>
#include <cstring>

// Shared by both pages. row is one number with two meanings: on the CO page it is player slot
// times kSetupRowsPerPlayer plus the line within the slot, on the rules page it is the rule. The
// per-player arrays count from 0, while battle armies count from 1, so slot p is army p + 1.
VersusSetupState versus_setup;

namespace {

// The fallback pairs of a pick that finds a slot's pair invalid.
constexpr uint32_t kSetupFallback[kSetupPlayers][2] = { { 2, 3 }, { 4, 6 }, { 9, 10 }, { 7, 8 } };
// COs 1..27; the pick order's 27 entries and its "no partner" position 27.
constexpr uint32_t kSetupLastCo = 27;
constexpr uint32_t kSetupPickPositions = 28;
// The play records: the battle-animation setting at byte 18; each CO's skill-set word at 58 + 28 co (u16,
// 2 bits per player slot from bit 3).
constexpr uint32_t kSetupVisualRecord = 18;
// A stored setting of 5 or more is out of range, and setup_prepare_for_pick replaces it with 1.
constexpr uint32_t kSetupVisualLimit = 5;
constexpr uint32_t kSetupSkillWordAt = 58;
constexpr uint32_t kSetupCoRecordSize = 28;
constexpr uint32_t kSetupSkillShift = 3;
// Rule limits.
constexpr uint32_t kSetupFundsStep = 500;
constexpr uint32_t kSetupFundsMax = 9500;
constexpr uint32_t kSetupDaysFirst = 5;
constexpr uint32_t kSetupDaysLast = 99;
// Interface sounds.
constexpr uint32_t kSetupMoveSound = 0x10002;
constexpr uint32_t kSetupConfirmSound = 0x10006;
constexpr uint32_t kSetupCancelSound = 0x10009;
// The CO page's player boxes: 48 pixels wide, 56 apart.
constexpr int32_t kSetupBoxWidth = 48;
constexpr int32_t kSetupBoxStride = 56;

// Any CO that is not in the order gives position 27, so a partner of 0 starts its search from the
// "no partner" position.
uint32_t setup_pick_position(uint32_t co)
{
    for (uint32_t i = 0; i < kSetupLastCo; ++i)
        if (art_gCoPickOrder_u8[i] == co)
            return i;
    return kSetupLastCo;
}

// Steps from `from` along the pick order by `delta` for slot p's CO (partner 0) or partner line: the first CO that
// fits; 0 for "no partner" when `allow_none`; `from` when nothing fits.
uint32_t setup_search(uint32_t p, int partner, uint32_t from, int delta, bool allow_none)
{
    uint32_t position = setup_pick_position(from);
    // The CO on the slot's other line, which the search skips so that a player can't hold the same
    // CO twice. Other players may hold it, as no other slot is looked at.
    const uint32_t other = partner != 0 ? versus_setup.co[p] : versus_setup.partner[p];
    // With a step of 1 or -1, 28 tries visit each position once and end on the starting one, so
    // the loop ends even when no CO fits.
    for (uint32_t tries = 0; tries < kSetupPickPositions; ++tries) {
        // Adding 28 before the remainder keeps a step of -1 from going below zero. From position 0
        // it gives (0 + 28 - 1) % 28 = 27, the "no partner" position.
        position = (position + kSetupPickPositions + static_cast<uint32_t>(delta)) % kSetupPickPositions;
        const uint32_t candidate = position < kSetupLastCo ? art_gCoPickOrder_u8[position] : 0;
        if (position == kSetupLastCo || candidate == 0) {
            if (allow_none)
                return 0;
            continue;
        }
        if (candidate > kSetupLastCo || setup_co_unlocked(candidate) == 0 || candidate == other)
            continue;
        return candidate;
    }
    return from;
}

bool setup_flag_skills()
{
    return front_hooks().GameFlag_IsSet(kFlagSkillsUnlocked) != 0;
}

// Compares the first `players` slots with slot 0. A battle needs two sides, so setup_change_team
// and setup_prepare_for_pick use this to avoid a line-up on one team.
bool setup_teams_equal(uint32_t players)
{
    for (uint32_t p = 1; p < players; ++p)
        if (versus_setup.team[p] != versus_setup.team[0])
            return false;
    return true;
}

// The chosen map's property cells: the total, and the largest count one of players 1..4 owns.
void setup_property_counts(uint32_t* total, uint32_t* top)
{
    *total = 0;
    *top = 0;
    const VersusCatalogEntry* entry = versus_chosen();
    if (entry == nullptr || entry->cells == nullptr)
        return;
    // Indexed by owner code. Entry 0 takes the cells with owner code 0, and the search for the
    // maximum starts at 1, so they never raise the top count.
    uint32_t owned[kSetupPlayers + 1] = {};
    const uint32_t cells = entry->width * entry->height;
    for (uint32_t i = 0; i < cells; ++i) {
        const uint8_t cell = entry->cells[i];
        if (Ov000_gUrbanTerrain[attribute_kind(cell)] == 0)
            continue;
        ++*total;
        // An owner code 5..7 names no player: the cell counts in the total and toward no player.
        const uint32_t owner = cell >> kTerrainAttrOwnerShift;
        if (owner <= kSetupPlayers)
            ++owned[owner];
    }
    for (uint32_t owner = 1; owner <= kSetupPlayers; ++owner)
        *top = std::max(*top, owned[owner]);
}

// Steps the property goal through 0 (no goal) and the range from just above the largest starting
// holding up to the map's total. With 10 properties and a top owner of 4, stepping up gives 0, 5,
// 6 and so on to 10, then 0 again; stepping down runs the same ring backwards.
void setup_change_goal(int delta)
{
    uint32_t total = 0;
    uint32_t top = 0;
    setup_property_counts(&total, &top);
    if (total == 0) {
        versus_setup.rules.goal = 0;
        return;
    }
    // Starting above the top count means no player has met the goal before the first move. If one
    // player owns every property, low equals the total, which leaves 0 and the total as the
    // choices.
    const uint32_t low = top < total ? top + 1 : top;
    uint32_t& goal = versus_setup.rules.goal;
    if (delta > 0)
        goal = goal == total ? 0 : goal >= low ? goal + 1 : low;
    else
        goal = goal == 0 ? total : goal > low ? goal - 1 : 0;
}

void setup_change_rule(int delta)
{
    // Changes the selected rule in place. A row with no case here, such as the start row, is left
    // alone.
    VersusRules& r = versus_setup.rules;
    switch (versus_setup.row) {
    case kRuleRowFog: r.fog ^= 1u; break;
    case kRuleRowWeather:
        // Adding the count first lets a step of -1 from 0 wrap to the last weather instead of
        // underflowing.
        r.weather = (r.weather + kSetupWeathers + static_cast<uint32_t>(delta)) % kSetupWeathers;
        break;
    case kRuleRowLand: r.land = (r.land + static_cast<uint32_t>(delta)) & kSetupLandMask; break;
    case kRuleRowFunds: {
        // Worked out as signed so that a downward step can be compared with the limit. Funds stop
        // at the ends rather than wrap: at 9500 a step up gives 10000, which is dropped.
        const int32_t funds = static_cast<int32_t>(r.funds) + static_cast<int32_t>(kSetupFundsStep) * delta;
        if (funds >= static_cast<int32_t>(kSetupFundsStep) && funds <= static_cast<int32_t>(kSetupFundsMax))
            r.funds = static_cast<uint32_t>(funds);
        break;
    }
    // The day limit is 0 for none or 5 to 99, with 1 to 4 skipped. Stepping up goes from 0 to 5
    // and from 99 to 0; stepping down goes from 5 to 0 and from 0 to 99.
    case kRuleRowDays:
        if (delta > 0)
            r.days = r.days == kSetupDaysLast ? 0 : r.days == 0 ? kSetupDaysFirst : r.days + 1;
        else
            r.days = r.days == 0 ? kSetupDaysLast : r.days == kSetupDaysFirst ? 0 : r.days - 1;
        break;
    case kRuleRowGoal: setup_change_goal(delta); break;
    case kRuleRowPowers: r.powers ^= 1u; break;
    case kRuleRowVisual: r.visual = (r.visual + kSetupVisuals + static_cast<uint32_t>(delta)) % kSetupVisuals; break;
    case kRuleRowAi: r.ai = (r.ai + static_cast<uint32_t>(delta)) & kSetupAiMask; break;
    default: break;
    }
}

// Moves the selected player to the next team, passing over one that would put every player on the
// same side. With two players on teams 0 and 1, changing the first tries 1, finds both equal, and
// settles on 2.
void setup_change_team()
{
    const uint32_t players = setup_players();
    const uint32_t p = std::min(versus_setup.row / kSetupRowsPerPlayer, kSetupPlayers - 1);
    do
        versus_setup.team[p] = (versus_setup.team[p] + 1) & kSetupTeamMask;
    while (setup_teams_equal(players));
}

int32_t setup_launch()
{
    return versus_list.qv != 0 ? LAUNCH_TWO_MAP_VERSUS : LAUNCH_VERSUS;
}

// The row goes back to 0 because its meaning differs between the pages; a rule number carried to
// the CO page would select an unrelated player line.
void setup_to_page(uint32_t screen)
{
    front_state.screen = screen;
    versus_setup.row = 0;
}

// The left edge of player box i.
int32_t setup_box_left(uint32_t i, uint32_t players)
{
    const int32_t base = players >= 4 ? 8 : players == 3 ? 40 : 72;
    return base + kSetupBoxStride * static_cast<int32_t>(i);
}

// The caller must keep co within 1 to 27, since the offset into the play records isn't checked
// here. CO 1 has its word at byte 58 + 28 = 86.
uint16_t setup_skill_word(uint32_t co)
{
    const uint32_t at = kSetupSkillWordAt + kSetupCoRecordSize * co;
    return byte_cursor::load_u16le(save_records_state.gPlayRecords + at);
}

void setup_write_skill_word(uint32_t co, uint16_t word)
{
    const uint32_t at = kSetupSkillWordAt + kSetupCoRecordSize * co;
    byte_cursor::store_u16le(save_records_state.gPlayRecords + at, word);
}

int32_t setup_cos_click(int32_t x, int32_t y)
{
    // The button column is tested before the boxes. Four boxes end at x = 8 + 3 * 56 + 47 = 223,
    // so they stop just short of it.
    if (x >= 224 && y >= 160) {
        setup_to_page(FRONT_MAP_LIST);
        return LAUNCH_NONE;
    }
    if (x >= 224 && y >= 128 && y <= 159) {
        setup_to_page(FRONT_SETUP_RULES);
        return LAUNCH_NONE;
    }
    if (setup_flag_skills()) {
        if (x >= 224 && y >= 96 && y <= 127) {
            setup_open_skills();
            return LAUNCH_NONE;
        }
        // These two areas step the skill set of the line selected earlier, so a click here depends
        // on the row a box click or the cursor left behind.
        if (y >= 152 && y <= 183 && x >= 56 && x <= 87) {
            setup_step_set(-1);
            return LAUNCH_NONE;
        }
        if (y >= 152 && y <= 183 && x >= 152 && x <= 183) {
            setup_step_set(1);
            return LAUNCH_NONE;
        }
    }
    const uint32_t players = setup_players();
    for (uint32_t i = 0; i < players; ++i) {
        const int32_t x0 = setup_box_left(i, players);
        if (x < x0 || x > x0 + kSetupBoxWidth - 1)
            continue;
        // The control part of a box. A click on its middle band, y 24 to 39, just selects the row,
        // while the bands above and below also switch between human and computer.
        if (y >= 8 && y <= 55) {
            versus_setup.row = kSetupRowsPerPlayer * i + kSetupRowControl;
            if (y < 24 || y > 39)
                setup_change(1);
            return LAUNCH_NONE;
        }
        // The left 24 pixels belong to the CO and the right 24 to the partner. The top band steps
        // back, the bottom band steps forward and the middle selects. With two players, a click at
        // (140, 70) falls in the second box, which starts at 128, and steps that player's CO back.
        if (y >= 64 && y <= 143) {
            versus_setup.row = kSetupRowsPerPlayer * i + (x <= x0 + 23 ? kSetupRowCo : kSetupRowPartner);
            if (y <= 79)
                setup_change(-1);
            else if (y >= 128)
                setup_change(1);
            return LAUNCH_NONE;
        }
    }
    return LAUNCH_NONE;
}

// A rule takes clicks in three places: the arrow above its 32-pixel icon adds, the arrow below
// subtracts, and the icon itself adds on its right half and subtracts on its left. The row is set
// before setup_change, which works on the selected row.
int32_t setup_rules_click(int32_t x, int32_t y)
{
    if (x >= 224 && y >= 160) {
        setup_to_page(FRONT_SETUP_COS);
        return LAUNCH_NONE;
    }
    if (x >= 224 && y >= 128 && y <= 159)
        return setup_launch();
    for (uint32_t row = 0; row < kSetupRules; ++row) {
        int32_t rx = 0;
        int32_t ry = 0;
        setup_row_position(row, &rx, &ry);
        const bool arrow_column = x >= rx + 8 && x <= rx + 23;
        if (arrow_column && y >= ry - 16 && y <= ry - 1) {
            versus_setup.row = row;
            setup_change(1);
            return LAUNCH_NONE;
        }
        if (arrow_column && y >= ry + 32 && y <= ry + 47) {
            versus_setup.row = row;
            setup_change(-1);
            return LAUNCH_NONE;
        }
        if (x >= rx && x <= rx + 31 && y >= ry && y <= ry + 31) {
            versus_setup.row = row;
            setup_change(x > rx + 15 ? 1 : -1);
            return LAUNCH_NONE;
        }
    }
    return LAUNCH_NONE;
}

} // namespace

uint32_t setup_players()
{
    const VersusCatalogEntry* entry = versus_chosen();
    // With no chosen map the pages work as for the smallest game, so the row arithmetic always has
    // at least that many players.
    if (entry == nullptr)
        return kVersusFewestPlayers;
    return std::clamp<uint32_t>(entry->player_count, kVersusFewestPlayers, kSetupPlayers);
}

int setup_co_unlocked(uint32_t co)
{
    return GameFlagRange_IsSet(kFlagsCoUnlocked, co);
}

// Turns the current row into its place in the left and right order, steps that with wrap-around,
// and turns it back. With two players the order is both control rows, then CO and partner of the
// first, then CO and partner of the second. A row not found counts as the first stop.
void setup_move_cursor(int delta)
{
    const uint32_t m = setup_players();
    // The stops: each player's control row, then the CO and partner rows of each player.
    const uint32_t stops = kSetupRowsPerPlayer * m;
    uint32_t stop = 0;
    for (uint32_t s = 0; s < stops; ++s) {
        const uint32_t row
            = s < m ? kSetupRowsPerPlayer * s + kSetupRowControl : kSetupRowsPerPlayer * ((s - m) / 2) + (s - m) % 2;
        if (row == versus_setup.row) {
            stop = s;
            break;
        }
    }
    stop = (stop + stops + static_cast<uint32_t>(delta)) % stops;
    versus_setup.row = stop < m ? kSetupRowsPerPlayer * stop + kSetupRowControl
                                : kSetupRowsPerPlayer * ((stop - m) / 2) + (stop - m) % 2;
}

void setup_change(int delta)
{
    // The rules page returns before the move sound below, so rule changes make no sound here.
    if (front_state.screen == FRONT_SETUP_RULES) {
        setup_change_rule(delta);
        return;
    }
    const uint32_t m = setup_players();
    // Rows beyond the chosen map's players are ignored, so slots not in play stay as they are.
    if (versus_setup.row >= kSetupRowsPerPlayer * m)
        return;
    const uint32_t p = versus_setup.row / kSetupRowsPerPlayer;
    switch (versus_setup.row % kSetupRowsPerPlayer) {
    case kSetupRowCo: versus_setup.co[p] = setup_search(p, 0, versus_setup.co[p], delta, false); break;
    case kSetupRowPartner:
        // "No partner" is on offer in a one-map battle only; in a two-map battle the partner
        // commands the second front.
        versus_setup.partner[p] = setup_search(p, 1, versus_setup.partner[p], delta, versus_list.qv == 0);
        break;
    default: versus_setup.cpu[p] ^= 1u; break;
    }
    front_hooks().port_unit_audio_effect(kSetupMoveSound);
}

uint32_t setup_step_co(uint32_t p, int partner, uint32_t from)
{
    return setup_search(p, partner, from, 1, partner != 0 && versus_list.qv == 0);
}

void setup_step_set(int delta)
{
    const uint32_t m = setup_players();
    // A control row has no skill set, and its line number must not be used as an index into sets.
    if (versus_setup.row >= kSetupRowsPerPlayer * m || versus_setup.row % kSetupRowsPerPlayer == kSetupRowControl)
        return;
    uint32_t& set = versus_setup.sets[versus_setup.row / kSetupRowsPerPlayer][versus_setup.row % kSetupRowsPerPlayer];
    set = (set + static_cast<uint32_t>(delta)) & kSetupSkillSetMask;
    front_hooks().port_unit_audio_effect(kSetupMoveSound);
}

void setup_open_skills()
{
    if (!setup_flag_skills())
        return;
    FrontHooks& hooks = front_hooks();
    const uint32_t m = setup_players();
    const uint32_t p = versus_setup.row / kSetupRowsPerPlayer;
    const uint32_t k = versus_setup.row % kSetupRowsPerPlayer;
    // Gives 0 for a control row or a row outside the players in play. The refusal below then
    // returns before sets[p][k] is read with such an index.
    const uint32_t co = versus_setup.row >= kSetupRowsPerPlayer * m || k == kSetupRowControl ? 0
        : k == kSetupRowCo                                                                   ? versus_setup.co[p]
                                                                                             : versus_setup.partner[p];
    if (front_state.screen != FRONT_SETUP_COS || co == 0 || hooks.port_campaign_skill_rank(co) == 0) {
        hooks.port_unit_audio_effect(kSetupCancelSound);
        return;
    }
    hooks.port_unit_audio_effect(kSetupConfirmSound);
    // While this is 1, setup_keys and setup_click hand their input to the skill editor and the
    // page beneath stands still. It stays 0 if the editor doesn't open.
    versus_setup.skill_picker = hooks.force_rank_open_for(co, versus_setup.sets[p][k]) != 0 ? 1 : 0;
}

// The order of steps matters: the unlock flags are settled before the CO pairs are checked against
// them, and the skill sets are read last because they belong to the COs finally chosen.
void setup_prepare_for_pick()
{
    setup_to_page(FRONT_SETUP_COS);
    // The valid goals depend on the properties of the chosen map, so a goal from an earlier map
    // can't be kept.
    versus_setup.rules.goal = 0;
    versus_setup.rules.visual = save_records_state.gPlayRecords[kSetupVisualRecord] >= kSetupVisualLimit
        ? 1
        : save_records_state.gPlayRecords[kSetupVisualRecord];
    const uint32_t m = setup_players();
    // If everyone is on one team, moving the last player to the next one is enough to give two
    // sides.
    if (setup_teams_equal(m))
        versus_setup.team[m - 1] = (versus_setup.team[0] + 1) & kSetupTeamMask;
    // A function rather than a stored answer, because seeding the shop's flags can change the
    // result between the two tests.
    const auto no_co = [] { return GameFlagRange_AnySet(kFlagsCoUnlocked) == 0; };
    if (no_co()) {
        // Progress that was never seeded gets the shop's first-use ownership sets.
        if (shop_flags_unseeded() != 0)
            shop_seed_flags();
        // Still no CO unlocked (the whole set clear): every CO 0..27 but those the shop sells.
        if (no_co()) {
            for (uint32_t co = 0; co <= kSetupLastCo; ++co)
                GameFlagRange_Set(kFlagsCoUnlocked, co, 1);
            for (const ShopCatalogRow& row : shop_catalog)
                if (row.kind == kShopKindCo)
                    GameFlagRange_Set(kFlagsCoUnlocked, row.bit, 0);
        }
    }
    // Covers all four slots, not just those on the chosen map. A partner of 0 passes in a one-map
    // battle, but in a two-map battle it makes the whole pair fall back.
    for (uint32_t p = 0; p < kSetupPlayers; ++p) {
        const uint32_t co = versus_setup.co[p];
        const uint32_t partner = versus_setup.partner[p];
        const bool co_ok = co >= 1 && co <= kSetupLastCo && setup_co_unlocked(co) != 0;
        const bool partner_ok = partner != co
            && ((partner == 0 && versus_list.qv == 0)
                || (partner >= 1 && partner <= kSetupLastCo && setup_co_unlocked(partner) != 0));
        if (co_ok && partner_ok)
            continue;
        // Both fallbacks are written before either is tested, because the search for one compares
        // its candidates with the other. The CO is settled first, and the partner is then moved on
        // if it is locked or has become the same CO. If no CO fits, the fallback stays even though
        // it is locked.
        versus_setup.co[p] = kSetupFallback[p][0];
        versus_setup.partner[p] = kSetupFallback[p][1];
        if (setup_co_unlocked(versus_setup.co[p]) == 0)
            versus_setup.co[p] = setup_step_co(p, 0, versus_setup.co[p]);
        if (setup_co_unlocked(versus_setup.partner[p]) == 0 || versus_setup.partner[p] == versus_setup.co[p])
            versus_setup.partner[p] = setup_step_co(p, 1, versus_setup.partner[p]);
    }
    for (uint32_t p = 0; p < kSetupPlayers; ++p) {
        versus_setup.sets[p][0] = port_versus_skill_set(versus_setup.co[p], p + 1);
        versus_setup.sets[p][1] = port_versus_skill_set(versus_setup.partner[p], p + 1);
    }
    versus_setup.skill_picker = 0;
}

// Unpacks one player's 2-bit set from the CO's word: player 1 is in bits 3 and 4, player 4 in bits
// 9 and 10. An invalid CO, including 0 for no partner, or an invalid player gives set 0.
uint32_t port_versus_skill_set(uint32_t co, uint32_t player)
{
    if (co < 1 || co > kSetupLastCo || player < 1 || player > kSetupPlayers)
        return 0;
    return (setup_skill_word(co) >> (kSetupSkillShift + kSetupSkillSetBits * (player - 1))) & kSetupSkillSetMask;
}

void setup_commit_skill_sets()
{
    const uint32_t m = setup_players();
    for (uint32_t p = 0; p < m; ++p) {
        const uint32_t ids[kSetupCosPerPlayer] = { versus_setup.co[p], versus_setup.partner[p] };
        for (uint32_t k = 0; k < kSetupCosPerPlayer; ++k) {
            if (ids[k] < 1 || ids[k] > kSetupLastCo)
                continue;
            const uint32_t shift = kSetupSkillShift + kSetupSkillSetBits * p;
            // The word is read afresh for each write, since two players may have the same CO and
            // share one word. Only this player's two bits change: for the second player the shift
            // is 3 + 2 = 5, so the bits are 5 and 6 and the rest are kept.
            uint16_t word = setup_skill_word(ids[k]);
            word = static_cast<uint16_t>(
                (word & ~(kSetupSkillSetMask << shift)) | (versus_setup.sets[p][k] & kSetupSkillSetMask) << shift);
            setup_write_skill_word(ids[k], word);
        }
    }
    // A failed save is reported but doesn't stop the set-up; the words in memory keep the new
    // sets.
    if (front_hooks().port_versus_progress_save_set_indices() == 0)
        port_diagnostic("Versus: could not persist selected skill sets");
}

// Copies the choices into the current battle. Returns -1 if there is no battle, 1 for a two-map
// battle, whose map view isn't started here, and otherwise the result of starting the map view,
// where non-zero is a failure.
int setup_apply_current(int second_front)
{
    BattleState* state = port_current_battle();
    if (state == nullptr)
        return -1;
    const uint32_t m = std::min<uint32_t>(state->map_header.player_count, kSetupPlayers);
    // Read before the rules change, because the funds correction further down needs the old
    // income.
    const int32_t income_before = state->players_ptr[1].income;
    for (uint32_t j = 1; j <= m; ++j) {
        const uint32_t p = j - 1;
        // On the second front of a two-map battle the partner takes the CO's place, and neither
        // front of such a battle gets a partner.
        const uint32_t co = versus_list.qv == 0 || second_front == 0 ? versus_setup.co[p] : versus_setup.partner[p];
        const uint32_t partner = versus_list.qv == 0 ? versus_setup.partner[p] : 0;
        port_co_assign(j, co, partner);
        // The computer plays every army on the second front, whatever the control rows say.
        const PlayerController controller = versus_setup.cpu[p] != 0 || (versus_list.qv != 0 && second_front != 0)
            ? kControllerComputer
            : kControllerHuman;
        state->players_ptr[j].controller = controller;
        state->rules.controller[j] = controller;
        state->players_ptr[j].computer_mode = static_cast<uint8_t>(versus_setup.rules.ai);
        state->players_ptr[j].team = static_cast<uint8_t>(versus_setup.team[p]);
        state->rules.team[j] = static_cast<uint8_t>(versus_setup.team[p]);
    }
    // Army slots past the map's player count are marked absent in both the player and the rules
    // copy, so the two agree.
    for (uint32_t j = m + 1; j <= kSetupPlayers; ++j) {
        state->players_ptr[j].controller = kControllerAbsent;
        state->rules.controller[j] = kControllerAbsent;
    }
    state->rules.computer_level = static_cast<uint8_t>(versus_setup.rules.ai);
    state->rules.co_effects_on = static_cast<uint8_t>(versus_setup.rules.powers);
    state->rules.power_meters_on = static_cast<uint8_t>(versus_setup.rules.powers);
    state->map_header.land = static_cast<uint8_t>(versus_setup.rules.land);
    state->map_header.fog = static_cast<uint8_t>(versus_setup.rules.fog);
    state->rules.day_limit = static_cast<uint8_t>(versus_setup.rules.days);
    state->rules.property_goal = static_cast<uint8_t>(versus_setup.rules.goal);
    port_weather_configure(versus_setup.rules.weather);
    // The skill sets chosen for each army's CO (and, in a one-map battle, its partner) become its equipped skills,
    // after the COs were set (setting them clears the equipped skills).
    for (uint32_t j = 1; j <= m; ++j) {
        front_hooks().port_versus_skill_apply(j, 0);
        if (versus_list.qv == 0)
            front_hooks().port_versus_skill_apply(j, 1);
    }
    port_co_refresh();
    state->rules.funds_per_property = versus_setup.rules.funds;
    Map_CountPlayerProperties();
    // Army 1's funds move by the change in its income since the first reading. If income went from
    // 5000 to 8000, it gains 3000; the signed sum also allows for a drop.
    if (versus_list.qv == 0)
        state->players_ptr[1].funds = static_cast<uint32_t>(
            static_cast<int32_t>(state->players_ptr[1].funds) + state->players_ptr[1].income - income_before);
    Map_RebuildUnitTiles();
    state->rules.battle_animations = static_cast<uint8_t>(versus_setup.rules.visual);
    // Keeps the animation choice in the play records, where setup_prepare_for_pick reads it as the
    // starting value for the next set-up.
    save_records_state.gPlayRecords[kSetupVisualRecord] = static_cast<uint8_t>(versus_setup.rules.visual);
    front_hooks().port_cutscene_enable(versus_setup.rules.visual != 0 ? 1 : 0);
    if (versus_list.qv != 0)
        return 1;
    const int result = front_hooks().port_map_view_init();
    if (result != 0)
        port_task_fault("selected land graphics could not be loaded");
    return result;
}

// Sets up the first front. The skill sets go into the play records even if there turns out to be
// no current battle and -1 is returned.
int port_front_apply_setup()
{
    setup_commit_skill_sets();
    return setup_apply_current(0);
}

void port_front_setup_enable(int on)
{
    versus_setup.enabled = on != 0 ? 1 : 0;
}

int32_t setup_keys()
{
    // Cursor moves and arrow-key steps follow the repeat word, while page changes and launching
    // need a fresh press, so holding a key down can't run through the pages.
    const uint16_t newly = gKeypad->pressed;
    const uint16_t repeated = gKeypad->repeat;
    if (versus_setup.skill_picker != 0) {
        // The skill editor over the page takes every key until it closes.
        if (front_hooks().force_rank_input(newly, repeated) != 0)
            versus_setup.skill_picker = 0;
        return LAUNCH_NONE;
    }
    if (front_state.screen == FRONT_SETUP_COS) {
        if ((newly & kKeyB) != 0) {
            setup_to_page(FRONT_MAP_LIST);
            return LAUNCH_NONE;
        }
        // These tests don't exclude one another. Keys that arrive together act in this order, so a
        // change or a skill step applies to the row the cursor has just reached.
        if ((repeated & kKeyLeft) != 0)
            setup_move_cursor(-1);
        if ((repeated & kKeyRight) != 0)
            setup_move_cursor(1);
        if ((repeated & kKeyUp) != 0)
            setup_change(-1);
        if ((repeated & kKeyDown) != 0)
            setup_change(1);
        if (setup_flag_skills()) {
            if ((newly & kKeyL) != 0)
                setup_step_set(-1);
            if ((newly & kKeyR) != 0)
                setup_step_set(1);
            if ((newly & (kKeyX | kKeySelect)) != 0) {
                setup_open_skills();
                return LAUNCH_NONE;
            }
        }
        if ((newly & kKeyY) != 0)
            setup_change_team();
        if ((newly & (kKeyA | kKeyStart)) != 0)
            setup_to_page(FRONT_SETUP_RULES);
        return LAUNCH_NONE;
    }
    if ((newly & kKeyB) != 0) {
        setup_to_page(FRONT_SETUP_COS);
        return LAUNCH_NONE;
    }
    // The rules page has one row more than there are rules, the extra one being the start row.
    // Adding kSetupRules modulo that count is a step back by one: with nine rules, row 0 goes up
    // to row 9.
    if ((repeated & kKeyDown) != 0)
        versus_setup.row = (versus_setup.row + 1) % (kSetupRules + 1);
    if ((repeated & kKeyUp) != 0)
        versus_setup.row = (versus_setup.row + kSetupRules) % (kSetupRules + 1);
    if ((repeated & kKeyLeft) != 0)
        setup_change(-1);
    if ((repeated & kKeyRight) != 0)
        setup_change(1);
    if ((newly & kKeyStart) != 0)
        return setup_launch();
    // A launches from the start row; on a rule it steps the value forward, as Right does.
    if ((newly & kKeyA) != 0) {
        if (versus_setup.row == kSetupStartRow)
            return setup_launch();
        setup_change(1);
    }
    return LAUNCH_NONE;
}

int32_t setup_click(int32_t x, int32_t y)
{
    if (versus_setup.skill_picker != 0) {
        if (front_hooks().force_rank_pointer(x, y) != 0)
            versus_setup.skill_picker = 0;
        return LAUNCH_NONE;
    }
    return front_state.screen == FRONT_SETUP_COS ? setup_cos_click(x, y) : setup_rules_click(x, y);
}

// A row past the last rule wraps round to a rule's position, which keeps the table index in range.
// setup_rules_click tests clicks against these positions, so the 8-pixel shift for a one-map
// battle without the dual layout moves the click areas too.
void setup_row_position(uint32_t row, int32_t* x, int32_t* y)
{
    *x = art_gVsSetupSettingRowX_u8[row % kSetupRules];
    *y = art_gVsSetupSettingRowY_u8[row % kSetupRules];
    if (front_state.dual_layout == 0 && versus_list.qv == 0)
        *y += 8;
}

// Players count from 1 here and in the getters below; a number out of range gives 0.
uint32_t port_front_setup_cpu(uint32_t player)
{
    return player >= 1 && player <= kSetupPlayers ? versus_setup.cpu[player - 1] : 0;
}

uint32_t port_front_setup_co(uint32_t player, uint32_t slot)
{
    if (player < 1 || player > kSetupPlayers || slot > 1)
        return 0;
    return slot == 0 ? versus_setup.co[player - 1] : versus_setup.partner[player - 1];
}

uint32_t port_front_setup_skill_set(uint32_t player, uint32_t slot)
{
    return player >= 1 && player <= kSetupPlayers && slot <= 1 ? versus_setup.sets[player - 1][slot] : 0;
}

uint32_t port_front_setup_weather()
{
    return versus_setup.rules.weather;
}

uint32_t port_front_setup_ai()
{
    return versus_setup.rules.ai;
}

uint32_t port_front_setup_option(uint32_t row)
{
    // The caller's row is an index into this list, so the entries must stay in the order of the
    // rule rows.
    const uint32_t values[kSetupRules] = { versus_setup.rules.fog, versus_setup.rules.weather, versus_setup.rules.land,
        versus_setup.rules.funds, versus_setup.rules.days, versus_setup.rules.goal, versus_setup.rules.powers,
        versus_setup.rules.visual, versus_setup.rules.ai };
    return row < kSetupRules ? values[row] : 0;
}

uint32_t port_front_map_players()
{
    return setup_players();
}

// Puts the picks, rules, selected row and enabled flag back to their default values. The chosen
// map and the current page are held elsewhere and aren't touched.
void port_front_versus_reset()
{
    versus_setup = VersusSetupState {};
}
KEST_MODULE_RESET(Subsystem, port_front_versus_reset)

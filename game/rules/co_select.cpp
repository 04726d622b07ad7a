#include "game/rules/co_select.h"

#include "game/rules/co_modifiers.h"
#include "game/rules/play_records.h"
#include "game/rules/powers.h"
#include "game/rules/rules_cells.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/rules_shared.h"
#include "game/rules/turn.h"
#include "game/rules/two_front.h"
#include "game/rules/units.h"
#include "game/rules/victory.h"
#include "game/saves/save_records.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/runtime/game_records.h"
#include "game/shell/runtime/screen_context.h"
#include "game/shell/runtime/task_runtime.h"

#include <cstring>

using namespace rules;

namespace {

// A CO byte: the id in bits 0-6, a flag in bit 7 that needs a non-zero id.
constexpr uint32_t kCoByteMax = 255;
constexpr uint32_t kCoLastId = kCoCount - 1;
constexpr uint32_t kCoFlagAlone = 0x80;
// The power-used field: a tag power runs with the first CO (1), the partner's half has started (2).
constexpr uint8_t kTagFirstHalf = 1;
constexpr uint8_t kTagSecondHalf = 2;
// Power states of the commanding CO.
constexpr uint32_t kPowerCo = 1;
// The partner's half of a tag power.
constexpr uint32_t kActivateSuperPower = 2;
// Campaign maps on which every army counts as allied.
constexpr uint16_t kAlliedCampaignMaps[] = { 224, 234, 236 };
// The settings-table key of the byte offset of the tag swaps made by human players, and the count's cap.
constexpr char kPinPlayTagSwaps[] = "play_records.tag_swaps";
constexpr uint32_t kTagSwapsMax = 999999;
// The CO records of the play records: 28 bytes per CO from byte 32; the last byte holds the palette variant in
// bits 3..5 and the picture variant in bit 6.
constexpr uint32_t kCoPlayRecords = 32;
constexpr uint32_t kCoPlayRecordSize = 28;
constexpr uint32_t kPaletteVariantShift = 3;
constexpr uint32_t kPaletteVariantMask = 7;
constexpr uint32_t kPictureVariantShift = 6;
// Win quotes per CO, and the entries of a tag record read as i32.
constexpr uint32_t kWinQuotes = 3;
constexpr uint32_t kTagRecordEntryBytes = 4;

bool is_human(const PlayerRecord& record)
{
    return record.controller == kControllerHuman;
}

// The CO setting shared by both selections: the slot words, the equipped skills, the colour slot, the power fields,
// the two switches and the refresh.
void set_cos(uint32_t player, uint32_t co, uint32_t partner)
{
    BattleState& state = battle();
    PlayerRecord& record = state.players_ptr[player];
    record.co_slot[1] = partner;
    record.co_slot[0] = co;
    std::memset(powers_state.data_022a72c8[player], 0, sizeof(powers_state.data_022a72c8[player]));
    record.colour_slot = co_id(co) == 0 ? static_cast<uint8_t>(player)
                                        : static_cast<uint8_t>(co_tables.gCoTable[co_id(co)].colour + 1);
    record.power_used = 0;
    record.firepower_bonus = 0;
    record.defence_bonus = 0;
    state.rules.co_effects_on = 0;
    state.rules.power_meters_on = 1;
    const uint32_t count = state.map_header_ptr->player_count;
    for (uint32_t other = 1; other <= count && other <= kPlayerCount; ++other)
        if ((state.players_ptr[other].co_slot[0] & 0xFFu) != 0)
            state.rules.co_effects_on = 1;
    MovementCost();
    units_state.port_player_ui_dirty = 1;
}

// The checks of both selections that do not depend on the partner.
bool may_select(uint32_t player, uint32_t co)
{
    const BattleState& state = battle();
    // Fixed: a damaged player count above 4 does not let a player past the player table through.
    if (player == 0 || player > state.map_header_ptr->player_count || player > kPlayerCount)
        return false;
    if (co > kCoByteMax || co_id(co) > kCoLastId || co == kCoFlagAlone)
        return false;
    return rules_hooks().port_cutscene_active() == 0 && rules_hooks().port_battle_selection_active() == 0;
}

// The guards of both tag swaps for the current player.
bool may_swap()
{
    const BattleState& state = battle();
    if (port_match_finished() != 0 || rules_hooks().port_power_present_active() != 0)
        return false;
    const uint32_t player = state.current_player;
    if (player == 0 || player > state.map_header_ptr->player_count || player > kPlayerCount)
        return false;
    const PlayerRecord& record = state.players_ptr[player];
    if (record.co_slot[1] == 0 || record.power_used == kTagSecondHalf)
        return false;
    if (state.rules.linked_map_id != 0 || state.rules.two_front != 0) {
        if (port_two_front_active() == 0 || port_two_front_other_open() != 0)
            return false;
    }
    return rules_hooks().port_cutscene_active() == 0 && rules_hooks().port_battle_selection_active() == 0;
}

// The start of both swaps: the player's running power ends; answers the power-used field it had.
uint8_t end_power_for_swap(uint32_t player)
{
    const uint8_t tag_state = battle().players_ptr[player].power_used;
    Player_EndPower(player);
    return tag_state;
}

// The hand-over of a tag power to the partner: every unit of the player may act again and the partner's super power
// starts; answers port_power_activate.
int hand_over_power()
{
    Player_RefreshUnits();
    return rules_hooks().port_power_activate(kActivateSuperPower);
}

// The game kind and the map id of the current front, read through the front's primary screen context.
void primary_front_facts(uint8_t* game_kind, uint16_t* map_id)
{
    ScreenContext* saved = current_context();
    GraphicsContext* saved_gfx = screen_contexts.data_027c0280;
    if (screen_contexts.data_027c0288[0] != nullptr)
        Screen_SetCurrentBoth(screen_contexts.data_027c0288[0]);
    const BattleState& state = battle();
    *game_kind = state.rules.game_kind;
    *map_id = state.map_header_ptr->map_id;
    Screen_SetCurrent(saved);
    screen_contexts.data_027c0280 = saved_gfx;
}

uint32_t read_i32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16
        | static_cast<uint32_t>(at[3]) << 24;
}

// The last byte of a CO's play record.
uint8_t co_play_record_flags(uint32_t co)
{
    return save_records_state.gPlayRecords[kCoPlayRecords + kCoPlayRecordSize * co + kCoPlayRecordSize - 1];
}

} // namespace

// --- Selection ----------------------------------------------------------------------------------------------------

int port_co_select(uint32_t player, uint32_t co)
{
    if (!may_select(player, co))
        return 0;
    set_cos(player, co, 0);
    return PortTask_IsHalted() != 0 ? 0 : 1;
}

int port_co_set_pair(uint32_t player, uint32_t co, uint32_t partner)
{
    if (!may_select(player, co))
        return 0;
    if ((co | partner) > kCoByteMax || co_id(partner) > kCoLastId || co_id(partner) == 0 || partner == co
        || co_id(co) == 0)
        return 0;
    set_cos(player, co, partner);
    return PortTask_IsHalted() != 0 ? 0 : 1;
}

int port_co_assign(uint32_t player, uint32_t co, uint32_t partner)
{
    // Fixed: the mode drivers, the Versus setup and the campaign pass partner 0 for "no partner", which
    // port_co_set_pair refuses (a partner byte with id 0) and would leave the player without its CO: partner 0 gives
    // the CO alone through port_co_select. A partner byte 128 (bit 7 on id 0) still goes to the pair and is refused.
    return partner == 0 ? port_co_select(player, co) : port_co_set_pair(player, co, partner);
}

void port_co_refresh()
{
    MovementCost();
}

// --- Tag swap -------------------------------------------------------------------------------------------------------

int port_co_can_swap()
{
    return may_swap() ? 1 : 0;
}

int port_co_swap()
{
    if (!may_swap())
        return 0;
    const uint32_t player = battle().current_player;
    const uint8_t tag_state = end_power_for_swap(player);
    if (tag_state == kTagFirstHalf)
        battle().players_ptr[player].power_used = kTagSecondHalf;
    Player_SwapCos(player);
    if (is_human(battle().players_ptr[player]))
        PlayRecords_IncrementPinned(kPinPlayTagSwaps, kTagSwapsMax);
    units_state.port_player_ui_dirty = 1;
    if (rules_hooks().port_power_swap_start(tag_state != kTagFirstHalf ? 1 : 0, tag_state == kTagFirstHalf ? 1 : 0)
        != 0)
        return 1;
    return tag_state == kTagFirstHalf ? hand_over_power() : port_turn_end();
}

int port_co_swap_ai()
{
    if (!may_swap())
        return 0;
    const uint32_t player = battle().current_player;
    const uint8_t tag_state = end_power_for_swap(player);
    if (tag_state == kTagFirstHalf) {
        battle().players_ptr[player].power_used = kTagSecondHalf;
        Player_SwapCos(player);
        units_state.port_player_ui_dirty = 1;
        return rules_hooks().port_power_swap_start(0, 1) == 0 ? hand_over_power() : 1;
    }
    Player_SwapCos(player);
    units_state.port_player_ui_dirty = 1;
    rules_hooks().port_power_swap_start(0, 0);
    return 1;
}

// --- Music --------------------------------------------------------------------------------------------------------

int32_t port_battle_music()
{
    const BattleState& state = battle();
    if (state.rules.battle_music == 0)
        return kMusicOff;
    const uint32_t player = state.current_player;
    const bool allied = Player_IsAlliedNations(player) != 0;
    const uint32_t power = Player_GetPowerState(player);
    if (power == kPowerCo)
        return allied ? kMusicCoPowerAllied : kMusicCoPower;
    if (power == kPowerSuper) {
        const PlayerRecord& record = state.players_ptr[player];
        const bool tag_power
            = record.co_slot[1] != 0 && (record.power_used == kTagFirstHalf || record.power_used == kTagSecondHalf);
        if (tag_power)
            return allied ? kMusicTagPowerAllied : kMusicTagPower;
        return allied ? kMusicSuperPowerAllied : kMusicSuperPower;
    }
    return rules_hooks().port_campaign_music(Player_GetCoThemeSong(player));
}

uint32_t Player_GetCoThemeSong(uint32_t player)
{
    if (!is_player(player))
        return 0;
    uint32_t row = co_id(battle().players_ptr[player].co_slot[0]);
    return row < kCoCount ? co_tables.gCoTable[row].theme_song : 0;
}

int Player_IsAlliedNations(uint32_t player)
{
    uint8_t game_kind = 0;
    uint16_t map_id = 0;
    primary_front_facts(&game_kind, &map_id);
    if (!is_player(player))
        return 0;
    const PlayerRecord& record = battle().players_ptr[player];
    if (game_kind != kGameKindCampaign)
        return Co_GetNation(record.co_slot[0]) != kArmyInvader ? 1 : 0;
    for (uint16_t allied : kAlliedCampaignMaps)
        if (map_id == allied)
            return 1;
    return is_human(record) ? 1 : 0;
}

// --- Per-CO questions ---------------------------------------------------------------------------------------------

uint32_t Co_GetSavedPictureVariant(uint32_t co)
{
    return co < kCoCount ? (co_play_record_flags(co) >> kPictureVariantShift) & 1u : 0;
}

uint32_t Co_GetSavedPaletteVariant(uint32_t co)
{
    return co < kCoCount ? (co_play_record_flags(co) >> kPaletteVariantShift) & kPaletteVariantMask : 0;
}

int32_t Co_PickWinQuote(uint32_t co)
{
    uint32_t quote = Rng_Next() % kWinQuotes;
    uint32_t row = co_id(co);
    return row < kCoCount ? static_cast<int32_t>(co_tables.gCoTable[row].win_quotes[quote]) : 0;
}

int32_t Co_GetPairWinQuote(uint32_t co, uint32_t partner, uint32_t which, uint32_t variant)
{
    if (co_id(partner) == 0)
        return Co_PickWinQuote(co);
    const uint8_t* record = rules_hooks().Co_GetTagRecord(co, partner);
    if (record == nullptr)
        return Co_PickWinQuote(which != 0 ? partner : co);
    const uint64_t entry = static_cast<uint64_t>(which) + 2u * (variant % 2u);
    // Fixed: an entry past the end of the tag record is not read.
    if ((entry + 1) * kTagRecordEntryBytes > Co_BoundTableLength(record))
        return 0;
    return static_cast<int32_t>(read_i32(record + entry * kTagRecordEntryBytes));
}

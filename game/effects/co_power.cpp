#include "game/effects/co_power.h"

#include "game/effects/co_power_functions.h"
#include "game/effects/effects_common.h"
#include "game/effects/effects_hooks.h"
#include "game/effects/power_cutin.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/co_select.h"
#include "game/rules/play_records.h"
#include "game/rules/powers.h"
#include "game/rules/rules_cells.h"
#include "game/rules/turn.h"
#include "game/rules/victory.h"
#include "game/rules/vision.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/runtime/task_runtime.h"

using namespace rules;

namespace {

using effects_common::kLastCo;

// CO ids with a row of gCoTable that a player may lead with.
constexpr uint32_t kFirstCo = 1;
// Tag entries of a CO record.
constexpr uint32_t kTagEntries = 3;
// The tag states of a player (its power_used field).
constexpr uint8_t kTagNone = 0;
constexpr uint8_t kTagFired = 1;
// The play counters stop here.
constexpr uint32_t kPlayCounterCap = 999999;
// The state byte (bits 8-15 of the main slot word): the bits an activation keeps (active power, low use bits), and
// where the last activated kind goes.
constexpr uint32_t kStateByteShift = 8;
constexpr uint32_t kStateKeptOnActivation = 0xCC;
constexpr uint32_t kStateLastKindShift = 4;
// Slots of a player block that Player_RefreshUnits walks (the block's first 51).
constexpr uint32_t kRefreshedSlots = kUnitSlotsUsedPerPlayer + 1;
// A tag record (20 bytes): four i32 win quote texts, then the u32 text id of the tag power's name (read as the one u32
// after the quotes, byte 16: this place is the project's own reading).
constexpr uint32_t kTagRecordNameOffset = 16;

// The power level block of a CO, or null for an id without a row or a kind above 2.
const CoPowerBlock* power_block(uint32_t co, uint32_t kind)
{
    uint32_t row = co_id(co);
    if (row >= kCoCount || kind > kPowerKindSuper)
        return nullptr;
    return &co_tables.gCoTable[row].levels[kind];
}

// The level's power function is bound to a program function.
bool power_bound(uint32_t co, uint32_t kind)
{
    const CoPowerBlock* block = power_block(co, kind);
    return block != nullptr && block->power != nullptr && block->power != port_co_unavailable;
}

bool valid_co(uint32_t co)
{
    return co >= kFirstCo && co <= kLastCo;
}

bool powers_allowed(const BattleState& state)
{
    return state.rules.power_meters_on != 0 && state.rules.co_effects_on != 0;
}

// Nothing that a power must wait for: the match open, no cutscene, no field cells left to show, no presentation,
// no unit selected.
bool idle()
{
    if (port_match_finished() != 0)
        return false;
    if (effects_hooks().port_cutscene_active() != 0)
        return false;
    if (gPowerField.shown < gPowerField.count || port_power_present_running() != 0)
        return false;
    return effects_hooks().port_battle_selection_active() == 0;
}

// The displayed tenths of an HP value (0..100): (hp + 9) / 10.
int32_t tenths(int32_t hp)
{
    return (hp + 9) / 10;
}

// The charge of one side's loss.
uint32_t loss_charge(const UnitRecord* unit, const Combatant* record)
{
    int32_t lost = tenths(static_cast<int32_t>(unit_hp(*unit))) - tenths(record->hp);
    // Fixed: a record holding more HP than the unit (no fight produces one) gives no charge instead of a negative
    // amount that would wrap to a full meter.
    if (lost < 0)
        lost = 0;
    uint32_t weight = unit->type < kUnitTypeCount ? presentation_tables.Ov000_gUnitStats[unit->type].charge_per_hp : 0;
    return static_cast<uint32_t>(lost) * weight;
}

void count_play(uint32_t offset)
{
    PlayRecords_Increment(offset, kPlayCounterCap);
}

} // namespace

int port_power_can_activate(uint32_t kind)
{
    const BattleState& state = battle();
    const uint32_t player = state.current_player;
    if (!is_player(player) || !powers_allowed(state) || !idle())
        return 0;
    const uint32_t co = co_id(state.players_ptr[player].co_slot[0]);
    if (!valid_co(co))
        return 0;
    if (kind == kPowerKindSuper)
        return power_bound(co, kind) && CanUseSuperPower(player, 0) != 0 ? 1 : 0;
    if (kind == kPowerKindCo)
        return co_tables.gCoTable[co].power_cost != 0 && power_bound(co, kind) && CanUseCoPowerStrict(player, 0) != 0
            ? 1
            : 0;
    return 0;
}

int port_power_can_tag()
{
    const BattleState& state = battle();
    const uint32_t player = state.current_player;
    if (!is_player(player))
        return 0;
    const PlayerRecord& record = state.players_ptr[player];
    if ((record.co_slot[1] & 0xFFu) == 0 || !powers_allowed(state) || !idle())
        return 0;
    const uint32_t co = co_id(record.co_slot[0]);
    if (!valid_co(co) || !power_bound(co, kPowerKindSuper))
        return 0;
    if (CanUseSuperPower(player, 0) == 0 || CanUseSuperPower(player, 1) == 0)
        return 0;
    const uint32_t partner = co_id(record.co_slot[1]);
    return valid_co(partner) && power_bound(partner, kPowerKindSuper) ? 1 : 0;
}

int port_power_activate(uint32_t kind)
{
    BattleState& state = battle();
    const uint32_t player = state.current_player;
    if (!is_player(player))
        return 0;
    if (kind == kPowerKindTag) {
        if (port_power_can_tag() == 0)
            return 0;
        state.players_ptr[player].power_used = kTagFired;
        if (state.players_ptr[player].controller == kControllerHuman)
            count_play(kPlayTagPowers);
        kind = kPowerKindSuper;
    }
    if (port_power_can_activate(kind) == 0)
        return 0;
    // Spends before counting: the price paid is the one the check above compared the meter with (a three-star CO's
    // first power 150, 50 a star); counting first would charge the next use's price (180) for the same power.
    SpendPowerCharge(player, kind);
    CountPowerUse(player);

    PlayerRecord& record = state.players_ptr[player];
    uint32_t stateByte = (record.co_slot[0] >> kStateByteShift) & 0xFFu;
    stateByte = (stateByte & kStateKeptOnActivation) | kind << kStateLastKindShift;
    record.co_slot[0] = (record.co_slot[0] & ~(0xFFu << kStateByteShift)) | stateByte << kStateByteShift;

    const uint32_t co = co_id(record.co_slot[0]);
    const CoPowerBlock& block = co_tables.gCoTable[co].levels[kind];
    power_field_begin(co, kind, port_power_present_enabled() != 0 && state.rules.battle_animations != 0);
    block.power(co, nullptr);
    if (block.callbacks[2] != nullptr)
        block.callbacks[2](co, nullptr);
    const CoCallback filter = block.callbacks[0];
    const CoCallback apply = block.callbacks[1];
    const uint32_t first = (player - 1) * kUnitSlotsPerPlayer + 1;
    for (uint32_t index = 0; index < kUnitSlotsUsedPerPlayer; ++index) {
        UnitRecord& unit = battle().units_ptr[first + index];
        if (unit.type == 0 || filter == nullptr || apply == nullptr || filter(co, &unit) == 0)
            continue;
        apply(co, &unit);
        if ((unit.flags & kFlagCarried) == 0)
            power_field_add(unit.x, unit.y);
    }
    power_field_end();

    PlayerRecord& after = battle().players_ptr[player];
    after.co_slot[0] = (after.co_slot[0] & ~kCoSlotPowerMask) | kind << kCoSlotPowerShift;
    port_co_refresh();
    Map_RebuildUnitTiles();

    const uint8_t tagState = battle().players_ptr[player].power_used;
    if (battle().players_ptr[player].controller == kControllerHuman && tagState == kTagNone)
        count_play(kind == kPowerKindCo ? kPlayCoPowers : kPlaySuperPowers);
    port_power_present_start();
    uint32_t sound = kSoundTagPowerFired;
    if (tagState == kTagNone)
        sound = kind == kPowerKindCo ? kSoundCoPowerFired : kSoundSuperPowerFired;
    effects_hooks().port_unit_audio_effect(sound);
    return PortTask_IsHalted() != 0 ? 0 : 1;
}

void add_charge(uint32_t player, uint32_t slot, uint32_t amount)
{
    BattleState& state = battle();
    if (!is_player(player) || slot > 1)
        return;
    PlayerRecord& record = state.players_ptr[player];
    if ((record.co_slot[slot] & 0xFFu) == 0 || Player_IsPowerActive(player) != 0 || !powers_allowed(state))
        return;
    PowerMeter_Charge(player, slot, static_cast<int32_t>(amount));
    if (slot != 0)
        return;
    uint32_t& word = record.co_slot[0];
    uint32_t mark = (word & kCoSlotNoticeMask) >> kCoSlotNoticeShift;
    if (CanUseSuperPower(player, 0) != 0 && mark <= kNoticeCoPower) {
        word = (word & ~kCoSlotNoticeMask) | kNoticeSuperPower << kCoSlotNoticeShift;
        effects_hooks().port_unit_audio_effect(kSoundSuperPowerReady);
    } else if (CanUseCoPowerStrict(player, 0) != 0 && mark == 0) {
        word = (word & ~kCoSlotNoticeMask) | kNoticeCoPower << kCoSlotNoticeShift;
        effects_hooks().port_unit_audio_effect(kSoundCoPowerReady);
    }
}

void port_power_charge_battle(
    UnitRecord* attacker, UnitRecord* defender, const Combatant* attacker_record, const Combatant* defender_record)
{
    const BattleState& state = battle();
    const uint32_t lossA = loss_charge(attacker, attacker_record);
    const uint32_t lossB = loss_charge(defender, defender_record);
    const uint32_t chargeA = lossA + lossB / 2;
    const uint32_t chargeB = lossB + lossA / 2;
    const uint32_t ownerA = slot_owner(slot_of(state, attacker));
    const uint32_t ownerB = slot_owner(slot_of(state, defender));
    add_charge(ownerA, 0, chargeA);
    add_charge(ownerB, 0, chargeB);
    add_charge(ownerA, 1, chargeA / 2);
    add_charge(ownerB, 1, chargeB / 2);
}

void port_power_start_turn()
{
    Player_EndPower(battle().current_player);
}

void port_power_refresh_units()
{
    BattleState& state = battle();
    const uint32_t first = state.current_first_slot & kSlotPlayerMask;
    bool paralysed[kRefreshedSlots];
    for (uint32_t index = 0; index < kRefreshedSlots; ++index)
        paralysed[index] = (state.units_ptr[first + index].flags & kFlagParalysed) != 0;
    Player_RefreshUnits();
    BattleState& after = battle();
    for (uint32_t index = 0; index < kRefreshedSlots; ++index) {
        UnitRecord& unit = after.units_ptr[first + index];
        if (paralysed[index] && unit.type != 0 && (unit.flags & kFlagCarried) == 0)
            unit.flags = static_cast<uint8_t>(unit.flags | kFlagActed | kFlagParalysed);
    }
}

void port_power_reset()
{
    port_power_present_reset();
    port_power_field_reset();
    BattleState* state = port_current_battle();
    if (state == nullptr)
        return;
    state->power_panel_side = 0;
    state->power_panel_slide = 0;
}

int port_power_supported(uint32_t co, uint32_t kind)
{
    if (!valid_co(co) || (kind != kPowerKindCo && kind != kPowerKindSuper))
        return 0;
    if (kind == kPowerKindCo && co_tables.gCoTable[co].power_cost == 0)
        return 0;
    return power_bound(co, kind) ? 1 : 0;
}

const uint8_t* Co_GetTagRecord(uint32_t co, uint32_t partner)
{
    uint32_t row = co_id(co);
    // Fixed: ids 28..127 have no row; they have no tag record instead of reading past the table.
    if (row >= kCoCount)
        return nullptr;
    const uint8_t* record = nullptr;
    for (uint32_t entry = 0; entry < kTagEntries; ++entry)
        if (co_id(co_tables.gCoTable[row].tags[entry].partner) == co_id(partner))
            record = co_tables.gCoTable[row].tags[entry].record;
    return record;
}

uint32_t Co_GetTagPowerNameId(uint32_t co, uint32_t partner)
{
    const uint8_t* record = Co_GetTagRecord(co, partner);
    if (record == nullptr)
        return kGenericTagPowerName;
    return byte_cursor::load_u32le(record + kTagRecordNameOffset);
}

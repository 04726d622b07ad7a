/*
 * Finds the tag record that links two COs, and carries out a power activation for the current
 * player. An activation first checks that the power may be used, then counts the use, spends the
 * charge and sets the power state in slot 0, and last runs the bound function and refreshes COs
 * and unit layers. A refusal returns 0 before this function writes anything.
 */
#include "game/effects/effects_co_interim.h"

#include "game/rules/co_modifiers.h"
#include "game/rules/co_select.h"
#include "game/rules/powers.h"
#include "game/rules/rules_cells.h"
#include "game/rules/vision.h"
#include "game/shell/data/native_commanders.h"

using namespace rules;

namespace {

// Power kinds of port_power_activate.
constexpr uint32_t kKindCoPower = 1;
constexpr uint32_t kKindSuperPower = 2;
constexpr uint32_t kKindTagPower = 3;
// The power-used field while a tag power runs with the first CO.
constexpr uint8_t kTagPowerFirstHalf = 1;
// Tag entries of a CO record.
constexpr uint32_t kTagEntries = 3;

} // namespace

const uint8_t* Co_GetTagRecord(uint32_t co, uint32_t partner)
{
    uint32_t row = co_id(co);
    if (row >= kCoCount)
        return nullptr;
    const uint8_t* record = nullptr;
    for (uint32_t entry = 0; entry < kTagEntries; ++entry)
        if (co_id(gCoTable[row].tags[entry].partner) == co_id(partner))
            record = gCoTable[row].tags[entry].record;
    return record;
}

int port_power_activate(uint32_t kind)
{
    BattleState& state = battle();
    const uint32_t player = state.current_player;
    if (!is_player(player))
        return 0;
    PlayerRecord& record = state.players_ptr[player];
    if (kind == kKindTagPower) {
        if (record.co_slot[1] == 0 || CanUseSuperPower(player, 0) == 0 || CanUseSuperPower(player, 1) == 0)
            return 0;
        record.power_used = kTagPowerFirstHalf;
        // From here a tag power runs as a super power: the charge spent, the state bits and the
        // block looked up all use kind 2, while power_used keeps the difference.
        kind = kKindSuperPower;
    } else if (kind == kKindCoPower) {
        if (CanUseCoPower(player, 0) == 0)
            return 0;
    } else if (kind == kKindSuperPower) {
        if (CanUseSuperPower(player, 0) == 0)
            return 0;
    } else {
        return 0;
    }
    CountPowerUse(player);
    SpendPowerCharge(player, kind);
    record.co_slot[0] = (record.co_slot[0] & ~kCoSlotPowerMask) | kind << kCoSlotPowerShift;
    const uint32_t co = co_id(record.co_slot[0]);
    const CoPowerBlock* block = Co_GetPowerBlock(co, kind);
    // The power state is already set when the function runs, and the refreshes follow it so that
    // they work on what it changed.
    if (block != nullptr && block->power != nullptr)
        block->power(co, nullptr);
    port_co_refresh();
    Map_RebuildUnitTiles();
    return 1;
}

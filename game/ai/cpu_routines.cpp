/*
 * Decides what the acting unit does by calling a fixed list of tries in order of priority. A try
 * that finds something to do hands its action over and control does not come back, so a call that
 * returns means "nothing found" and the next one gets its chance. run_order holds the chains for
 * orders 0 to 10, while the foot, transport and special-unit routines spell out their own. The
 * tries share the acting unit's record, the threat maps and the flag byte in cpu_turn_state, so
 * the maps must be built or cleared, and flags set, before the tries that should see them.
 */
#include "game/ai/cpu_routines.h"

#include "game/ai/cpu_attack.h"
#include "game/ai/cpu_attack_score.h"
#include "game/ai/cpu_build_pickers.h"
#include "game/ai/cpu_co_routines.h"
#include "game/ai/cpu_finders.h"
#include "game/ai/cpu_foot.h"
#include "game/ai/cpu_map_query.h"
#include "game/ai/cpu_marks.h"
#include "game/ai/cpu_move.h"
#include "game/ai/cpu_sea.h"
#include "game/ai/cpu_search.h"
#include "game/ai/cpu_state.h"
#include "game/ai/cpu_support.h"
#include "game/ai/cpu_threat.h"
#include "game/ai/cpu_tiles.h"
#include "game/ai/cpu_transport.h"
#include "game/ai/cpu_turn.h"
#include "game/ai/cpu_unit_fields.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/rules_cells.h"
#include "game/rules/turn.h"
#include "game/rules/units.h"
#include "game/shell/base/shared_ids.h"

using namespace ai_cpu;
using namespace rules;

namespace {

// Orders with a chain of their own.
constexpr uint8_t kOrderLast = 10;
// AI modes, HP marks and capture points of the foot chains.
constexpr uint32_t kFootHealthyHp = 60;

// computer_order carries other bits besides the order, so it has to be masked before it is
// compared with an order number.
uint8_t order()
{
    return acting().computer_order & kAiOrderMask;
}

uint8_t ai_mode_unchecked()
{
    const BattleState& s = battle();
    return s.players_ptr[s.current_player].computer_mode;
}

// Rain counts as fog even on a map whose fog setting is off.
bool fogged()
{
    const MapHeader& header = *battle().map_header_ptr;
    return header.fog != 0 || header.weather == kWeatherRain;
}

// Bits are only added here, never cleared, so a flag set in the middle of a chain holds for every
// later try of that chain.
void set_unit_flag(uint8_t bit)
{
    cpu_turn_state.gAiTurnState[kAiUnitFlags] = static_cast<uint8_t>(cpu_turn_state.gAiTurnState[kAiUnitFlags] | bit);
}

uint32_t service_mode()
{
    return (acting().computer_target & kAiServiceModeMask) >> kAiServiceModeShift;
}

// Attack tries of the two tables: A, or F (only under fog or rain).
void attack_try(bool fog_only)
{
    // With fog_only set on a clear map this does nothing and the chain goes straight on to its
    // movement tries.
    if (!fog_only || fogged())
        AiUnit_PlanAttack();
}

// Stay: a wait on the own cell, which the adjustment may turn into another action.
[[noreturn]] void stay()
{
    const UnitRecord& unit = acting();
    AiUnit_PerformAction(unit.x, unit.y, kAiActionWait, 0, 0);
}

// The chain of an order; fog_only turns every A into F. with_tests runs the tests of orders 2 and 6.
void run_order(uint8_t o, bool fog_only, bool with_tests)
{
    // Order 2 needs a player of another team who still has an HQ; without one the unit follows
    // order 0. Order 6 needs the current player's own HQ and otherwise becomes order 5. The first
    // test cannot feed the second, since it only yields 0.
    if (with_tests && o == 2 && func_0209dd7c() != 1)
        o = 0;
    if (with_tests && o == 6 && Player_HasHq(battle().current_player) != 1)
        o = 5;
    // Common opening of every chain except those of orders 1, 7 and 10. The threat maps come first
    // so that the steps after them work on this unit's situation, and the retreat comes last, so
    // an attack is preferred to it.
    const auto head = [fog_only] {
        Ai_BuildThreatMaps();
        func_020af5f8();
        attack_try(fog_only);
        AiUnit_RetreatTowardSite();
    };
    // No case has a break: each chain relies on its last call, a wait, not returning. If that call
    // came back, control would run on into the next order's chain. The orders differ mainly in
    // which goal follows the opening and in where the enemy targets and sea transports rank.
    switch (o) {
    case 0:
        head();
        AiUnit_MoveToEnemyTarget();
        AiUnit_SeekSeaTransport();
        AiUnit_HeadForObjectTarget();
        AiUnit_MoveToEnemyProperty();
        func_020aac28();
        AiUnit_MoveToOtherMap();
        AiUnit_WaitInPlace();
    case 1:
        // Order 1 works with empty threat maps, looks for supply directly and skips the retreat,
        // so danger from enemy fire does not hold the unit back.
        Ai_ClearThreatMaps();
        AiUnit_SeekSupply();
        attack_try(fog_only);
        AiUnit_MoveToEnemyTarget();
        AiUnit_SeekSeaTransport();
        AiUnit_HeadForObjectTarget();
        AiUnit_MoveToEnemyProperty();
        func_020aac28();
        AiUnit_MoveToOtherMap();
        AiUnit_WaitInPlace();
    case 2:
        head();
        func_020aac28();
        AiUnit_SeekSeaTransport();
        AiUnit_HeadForObjectTarget();
        AiUnit_MoveToEnemyProperty();
        AiUnit_MoveToEnemyTarget();
        AiUnit_MoveToOtherMap();
        AiUnit_WaitInPlace();
    case 3:
        head();
        func_020aa9c4();
        AiUnit_SeekSeaTransport();
        AiUnit_HeadForObjectTarget();
        AiUnit_MoveToEnemyProperty();
        AiUnit_MoveToEnemyTarget();
        AiUnit_MoveToOtherMap();
        AiUnit_WaitInPlace();
    case 4:
        head();
        func_020aa4a4();
        AiUnit_SeekSeaTransport();
        AiUnit_HeadForObjectTarget();
        AiUnit_MoveToEnemyTarget();
        AiUnit_MoveToEnemyProperty();
        AiUnit_MoveToOtherMap();
        AiUnit_WaitInPlace();
    case 5:
        head();
        func_020aa1ec();
        AiUnit_HeadForObjectTarget();
        AiUnit_MoveToEnemyTarget();
        AiUnit_SeekSeaTransport();
        AiUnit_MoveToEnemyProperty();
        AiUnit_MoveToOtherMap();
        AiUnit_WaitInPlace();
    case 6:
        head();
        func_020aa068();
        AiUnit_SeekSeaTransport();
        AiUnit_HeadForObjectTarget();
        AiUnit_MoveToOtherMap();
        AiUnit_WaitInPlace();
    case kOrderHold:
        // A unit on hold never moves off its cell through this chain. Only the fog_only form tries
        // an attack, and only under fog or rain; the plain form waits at once.
        if (fog_only)
            attack_try(true);
        stay();
    case 8:
        head();
        func_020a9f64();
        AiUnit_SeekSeaTransport();
        AiUnit_HeadForObjectTarget();
        AiUnit_WaitInPlace();
    case 9:
        head();
        func_020a9e44();
        AiUnit_SeekSeaTransport();
        AiUnit_HeadForObjectTarget();
        AiUnit_WaitInPlace();
    case kOrderLast:
        // Order 10 opens like order 1, with cleared maps and no retreat, and then follows the
        // goals of order 8.
        Ai_ClearThreatMaps();
        AiUnit_SeekSupply();
        attack_try(fog_only);
        func_020a9f64();
        AiUnit_SeekSeaTransport();
        AiUnit_HeadForObjectTarget();
        AiUnit_WaitInPlace();
    // Orders 11 to 15 end up here and leave without any action.
    default: return;
    }
}

// The foot chain shared by the two foot routines.
void foot_capture_chain()
{
    // HP decides when the unit tries to join a capturing one: at 60 or less before the service
    // step, at 61 or more only after it has looked for a capture target of its own. A unit whose
    // capture points have reached kCaptureDone looks for a target before anything else. The lower
    // AI mode skips both attack tries.
    const UnitRecord& unit = acting();
    Ai_BuildThreatMaps();
    if (Unit_CapturePoints(&unit) >= kCaptureDone)
        AiFoot_PickCaptureTarget();
    if (ai_mode_unchecked() != kAiModeLower) {
        AiFoot_AttackCapturingUnit();
        AiFoot_PickAttackTarget();
    }
    if (unit_hp(unit) <= kFootHealthyHp)
        AiFoot_JoinCapturingUnit();
    func_020af5f8();
    AiFoot_PickCaptureTarget();
    if (unit_hp(unit) > kFootHealthyHp)
        AiFoot_JoinCapturingUnit();
}

// Threat maps, the service step and the attack.
void threat_service_attack()
{
    Ai_BuildThreatMaps();
    func_020af5f8();
    AiUnit_PlanAttack();
}

void clear_and_attack()
{
    Ai_ClearThreatMaps();
    AiUnit_PlanAttack();
}

} // namespace

void AiUnit_ActByOrder()
{
    run_order(order(), false, true);
}

void AiIndirect_MoveByOrder()
{
    run_order(order(), true, true);
}

// Unlike run_order this has no closing wait, so a unit that finds no service and no attack leaves
// without an action. Order 7 gets only the adjacent attack, and orders above 10 do nothing.
void AiUnit_ActByOrderFog()
{
    if (service_mode() == kAiServiceRepair)
        set_unit_flag(kAiUnitKeepDecision);
    const uint8_t o = order();
    if (o == kOrderHold) {
        AiFogDirect_ActOrder7();
        return;
    }
    if (o <= kOrderLast)
        threat_service_attack();
}

// Sets kAiUnitKeepDecision in exactly the cases where AiUnit_ActByOrderFog leaves it alone, that
// is for every service mode but repair. Orders 1, 7 and 10 attack with cleared threat maps and no
// service step; the other valid orders get both.
void AiUnit_ActByOrderGroup()
{
    if (service_mode() != kAiServiceRepair)
        set_unit_flag(kAiUnitKeepDecision);
    switch (order()) {
    case 0:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 8:
    case 9: threat_service_attack(); return;
    case 1:
    case kOrderHold:
    case kOrderLast: clear_and_attack(); return;
    default: return;
    }
}

// Stops after the capture tries with no wait behind them, so a unit with nothing to capture is
// left without an action.
void AiFoot_ContinueCapture()
{
    const UnitRecord& unit = acting();
    Ai_BuildThreatMaps();
    if (Unit_CapturePoints(&unit) >= kCaptureDone)
        AiFoot_PickCaptureTarget();
    if (ai_mode_unchecked() != kAiModeLower)
        AiFoot_AttackCapturingUnit();
    AiFoot_KeepCapturing();
}

void AiFoot_MoveAndCapture()
{
    foot_capture_chain();
}

void AiFoot_MoveAndAttack()
{
    foot_capture_chain();
    AiUnit_PlanAttack();
    AiFoot_JoinCapturingUnitLoose();
    if (unit_hp(acting()) <= kFootHealthyHp)
        AiUnit_RetreatToRepair();
    AiFoot_HeadForCaptureSite();
    AiUnit_SeekSeaTransport();
    // The site search runs twice: first without kAiUnitClaimedSites and, if that gave nothing,
    // again with it. Setting the flag earlier would make both passes the same.
    set_unit_flag(kAiUnitClaimedSites);
    AiFoot_HeadForCaptureSite();
    AiUnit_MoveToOtherMap();
    AiUnit_WaitInPlace();
}

void AiEmptyTransport_Act()
{
    Ai_BuildThreatMaps();
    func_020af5f8();
    AiEmptyTransport_GoToFootUnit();
    AiEmptyTransport_WaitNearBase();
    AiUnit_MoveToOtherMap();
    AiUnit_WaitInPlace();
}

void AiTransport_Unload()
{
    Ai_BuildThreatMaps();
    AiTransport_UnloadForCapture();
}

// Heads for a site first and unloads only if that fails. The flag set in between also applies to
// the unloading and to the second site search.
void AiLoadedTransport_Act()
{
    Ai_BuildThreatMaps();
    AiLoadedTransport_HeadForSite();
    AiUnit_SeekSeaTransport();
    set_unit_flag(kAiUnitClaimedSites);
    AiTransport_UnloadForCapture();
    AiLoadedTransport_HeadForSite();
    AiUnit_MoveToOtherMap();
    AiUnit_WaitInPlace();
}

void AiSeaTransport_Act()
{
    const UnitRecord& unit = acting();
    Ai_BuildThreatMaps();
    // Only a lander with no cargo takes the general service step; a loaded lander and every black
    // boat just look for supply.
    if (unit.type == kTypeLander && unit.cargo[0] == 0)
        func_020af5f8();
    else
        AiUnit_SeekSupply();
    AiSeaTransport_Move();
    AiUnit_MoveToOtherMap();
    AiUnit_WaitInPlace();
}

void AiClass3_Act()
{
    Ai_BuildThreatMaps();
    AiClass3_SupplyUnit();
}

void AiBlackBoat_Act()
{
    Ai_BuildThreatMaps();
    AiBlackBoat_RepairUnit();
}

void AiBlackBomb_Explode()
{
    AiBlackBomb_ChooseExplosionTile();
}

void AiBlackBomb_Act()
{
    func_0209b2b0(0);
    AiBlackBomb_MoveTowardEnemy();
}

void AiZadide_Act()
{
    AiZadide_BuildThreatMaps();
    AiZadide_MoveToTarget();
}

// This and the following entry points fix the order as a constant: the unit's own order is not
// read, and orders 2 and 6 are never replaced by 0 and 5.
void AiUnit_ActOrder0()
{
    run_order(0, false, false);
}
void AiUnit_ActOrder1()
{
    run_order(1, false, false);
}
void AiUnit_ActOrder2()
{
    run_order(2, false, false);
}
void AiUnit_ActOrder3()
{
    run_order(3, false, false);
}
void AiUnit_ActOrder4()
{
    run_order(4, false, false);
}
void AiUnit_ActOrder5()
{
    run_order(5, false, false);
}
void AiUnit_ActOrder6()
{
    run_order(6, false, false);
}
void AiUnit_ActOrder7()
{
    run_order(kOrderHold, false, false);
}
void AiUnit_ActOrder8()
{
    run_order(8, false, false);
}
void AiUnit_ActOrder9()
{
    run_order(9, false, false);
}
void AiUnit_ActOrder10()
{
    run_order(kOrderLast, false, false);
}
// The same chains with fog_only set, so their attack step runs only under fog or rain.
void AiIndirect_MoveOrder0()
{
    run_order(0, true, false);
}
void AiIndirect_MoveOrder1()
{
    run_order(1, true, false);
}
void AiIndirect_MoveOrder2()
{
    run_order(2, true, false);
}
void AiIndirect_MoveOrder3()
{
    run_order(3, true, false);
}
void AiIndirect_MoveOrder4()
{
    run_order(4, true, false);
}
void AiIndirect_MoveOrder5()
{
    run_order(5, true, false);
}
void AiIndirect_MoveOrder6()
{
    run_order(6, true, false);
}
void AiIndirect_MoveOrder7()
{
    run_order(kOrderHold, true, false);
}
void AiIndirect_MoveOrder8()
{
    run_order(8, true, false);
}
void AiIndirect_MoveOrder9()
{
    run_order(9, true, false);
}
void AiIndirect_MoveOrder10()
{
    run_order(kOrderLast, true, false);
}
void AiFogDirect_ActOtherOrders()
{
    threat_service_attack();
}
void AiFogDirect_ActOrders1_10()
{
    threat_service_attack();
}
// Reached from AiUnit_ActByOrderFog for units on hold: the attack is limited to adjacent targets,
// with the threat maps cleared first.
void AiFogDirect_ActOrder7()
{
    Ai_ClearThreatMaps();
    AiUnit_AttackAdjacent();
}
void AiIndirect_ActOtherOrders()
{
    threat_service_attack();
}
void AiIndirect_ActOrders1_7_10()
{
    clear_and_attack();
}

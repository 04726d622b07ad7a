// The computer player's end-of-turn production: the record the production steps share, the start of production
// (site tables, repair reserve), the queuing of a purchase with the build order the new unit will follow, and the
// purchase itself, which takes two further frames so that the camera can first scroll to the site.
#pragma once

#include "game/ai/cpu_build_sites.h"
#include "game/rules/battle_state.h"

#include <cstdint>

// The production record.
struct AiEndActionsState {
    uint8_t siteCount; // sites in the site table
    uint8_t groupCount; // site groups
    uint8_t step; // the current end-of-turn step; 0 = production not started
    uint8_t buyStep; // 0 idle, 1 purchase queued, 2 scrolling to the site
    uint8_t buySite; // site of the queued purchase
    uint8_t savingOverrides; // 2 at start; counted down while saving
    uint8_t antiAirNeed; // 0..4, written by the unit-type weighting
    uint8_t unitCount; // units at start plus purchases queued since; production ends at 50
    uint8_t footClassCount; // own units of AI class 1, refreshed by the transport and foot tries
    uint32_t repairReserve; // funds kept back for next turn's repairs
    uint32_t savingsTarget; // 0, or the funds to keep back while saving for a unit
};
extern AiEndActionsState gAiEndActions;
// The module's state: the pointer the end-action record is reached through.
struct CpuBuildState {
    AiEndActionsState* data_021619c0 = &gAiEndActions;
};
extern CpuBuildState cpu_build_state;

// The least repair reserve.
inline constexpr uint32_t kAiRepairReserveMin = 1000;

// Collects and groups the sites, resets the record and computes the repair reserve.
void AiEndActions_Start();
// Rolls the build order of the type in argument 1 into argument 2, marks the site queued, counts the unit and
// starts the purchase.
void AiTurn_QueueBuildAtSite(int32_t site);
// The purchase state machine: 1 while a purchase is under way (the frame ends), 0 when nothing is pending.
int AiBuild_BuyAtSite();
// 1 when the current player has an HQ and owns a base within distance 4 of it.
int Ai_HasOwnBaseNearHq();
// The order roll with a mask of left-out orders (bit n leaves order n out; bit 0 weighs order 0 as 0).
int AiBuild_RollOrder(uint32_t type, uint32_t excluded);
// The player's infantry and mech other than the slot whose far-search flag equals `flag` (0 or 1).
int Ai_CountFootUnitsByUnk0c4(uint32_t slot, uint32_t flag);
// cost / 10 x (100 + the CO slot's cost percent without power) / 100.
int Unit_GetValuePerHpNoPower(uint32_t player, uint32_t coSlot, uint32_t type);
// The repair value of one unit as the repair reserve counts it.
int AiUnit_GetRepairValue(uint32_t player, uint32_t coSlot, const UnitRecord* unit);
// Empty.
void AiAction_DebugHook();

// The record's reset.
void port_cpu_build_reset();

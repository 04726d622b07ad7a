#include "game/ai/cpu_routines_pending.h"

// Replaced when the small computer-player routines land: the hook does nothing.
void func_020b81b0() { }

// Replaced when the target and site finders land: no order site, so the retreat measures from the unit's cell.
int AiUnit_PickOrderSite(int16_t*)
{
    return 0;
}

// Replaced when the production site pickers land: the hook does nothing.
void AiStep_DebugHook() { }

#include "game/ai/cpu_threat.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/units.h"

// Replaced when the small computer-player routines land: clears both layers, marks map objects and the volcano,
// and adds each enemy player's indirect fire.
void func_0209c1f8()
{
    BattleState& s = *port_current_battle();
    Ai_ClearThreatMaps();
    Ai_AddObjectThreat();
    Ai_MarkObjectTileThreat();
    const uint32_t team = s.players_ptr[s.current_player].team;
    for (uint32_t player = 1; player <= kPlayerCount; ++player)
        if (Player_IsInGame(player) == 1 && s.players_ptr[player].team != team)
            Ai_AddIndirectEnemyThreat(player);
}

// Replaced when the transports land: the counters of transports sent to each own unit.
uint8_t gAiTransportsSentToUnit[64];

// Replaced when the finders, foot units, transports and sea transports land: no decision.
void AiUnit_MoveToEnemyTarget() { }
void AiUnit_MoveToEnemyProperty() { }
void AiUnit_MoveToOtherMap() { }
void func_020aac28() { }
void func_020aa9c4() { }
void func_020aa4a4() { }
void func_020aa1ec() { }
void func_020aa068() { }
void func_020a9f64() { }
void func_020a9e44() { }
void AiFoot_PickCaptureTarget() { }
void AiFoot_AttackCapturingUnit() { }
void AiFoot_KeepCapturing() { }
void AiFoot_PickAttackTarget() { }
void AiFoot_JoinCapturingUnit() { }
void AiFoot_JoinCapturingUnitLoose() { }
void AiFoot_HeadForCaptureSite() { }
void AiEmptyTransport_GoToFootUnit() { }
void AiEmptyTransport_WaitNearBase() { }
void AiTransport_UnloadForCapture() { }
void AiLoadedTransport_HeadForSite() { }
void AiUnit_SeekSeaTransport() { }
void AiSeaTransport_Move() { }

// Replaced when the small routines land.
int func_0209dd7c()
{
    const BattleState& s = *port_current_battle();
    const uint32_t team = s.players_ptr[s.current_player].team;
    for (uint32_t player = 1; player <= kPlayerCount; ++player)
        if (Player_IsInGame(player) == 1 && s.players_ptr[player].team != team && Player_HasHq(player) == 1)
            return 1;
    return 0;
}

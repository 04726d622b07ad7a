// Small routines of the computer player that the decision routines call and that are being built elsewhere now.
#pragma once

// The empty hook at the end of a wait (replaced when the small computer-player routines land).
void func_020b81b0();
#include <cstdint>

// The goal cell {x, y} of the acting unit's order; 1, or 0 when it has none (replaced when the target and site
// finders land: no site).
int AiUnit_PickOrderSite(int16_t out[2]);
// The empty hook of the service steps (replaced when the production site pickers land).
void AiStep_DebugHook();
// The threat maps of indirect-fire enemies only (replaced when the small computer-player routines land).
void func_0209c1f8();
// Transports sent this turn to each own unit, by slot modulo 64 (replaced when the transports land).
extern uint8_t gAiTransportsSentToUnit[64];

// Goal movers of the target and site finders (replaced when the finders land): each returns with nothing done.
void AiUnit_MoveToEnemyTarget();
void AiUnit_MoveToEnemyProperty();
void AiUnit_MoveToOtherMap();
void func_020aac28();
void func_020aa9c4();
void func_020aa4a4();
void func_020aa1ec();
void func_020aa068();
void func_020a9f64();
void func_020a9e44();
// Foot-unit tries (replaced when the foot units land): each returns with nothing done.
void AiFoot_PickCaptureTarget();
void AiFoot_AttackCapturingUnit();
void AiFoot_KeepCapturing();
void AiFoot_PickAttackTarget();
void AiFoot_JoinCapturingUnit();
void AiFoot_JoinCapturingUnitLoose();
void AiFoot_HeadForCaptureSite();
// Transport tries (replaced when the transports and sea transports land): each returns with nothing done.
void AiEmptyTransport_GoToFootUnit();
void AiEmptyTransport_WaitNearBase();
void AiTransport_UnloadForCapture();
void AiLoadedTransport_HeadForSite();
void AiUnit_SeekSeaTransport();
void AiSeaTransport_Move();
// 1 when a player of another team in the game still has an HQ (replaced when the small routines land).
int func_0209dd7c();

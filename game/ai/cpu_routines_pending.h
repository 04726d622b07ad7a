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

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

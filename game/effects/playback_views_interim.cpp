/*
 * Constant answers of 1, with no state kept and no call order needed.
 */
#include "game/effects/playback_views_interim.h"

int PortRetailAi_DiveViewInit()
{
    return 1;
}

int PortRetailAi_DiveViewReady()
{
    return 1;
}

int PortRetailAi_CargoReady()
{
    return 1;
}

// Both arguments are ignored, so every type gets the same answer.
int PortRetailAi_DiveViewStart(uint32_t, uint32_t)
{
    return 1;
}

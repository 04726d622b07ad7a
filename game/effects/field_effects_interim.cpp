#include "game/effects/field_effects_interim.h"

int PortBlast_PowerMissileStart(int32_t, int32_t)
{
    return 0;
}

int PortRetailAi_CaptureViewDraw(uint32_t*)
{
    return 0;
}

int PortRetailAi_CaptureViewPending()
{
    return 0;
}

void PortTile_Flash(int32_t, int32_t, int32_t, void*) { }

void PortTile_Shake(int32_t, int32_t, void*) { }

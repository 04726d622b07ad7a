/*
 * Answers 0 for every missile without looking at the cell.
 */
#include "game/effects/field_effects_interim.h"

int PortBlast_PowerMissileStart(int32_t, int32_t)
{
    return 0;
}

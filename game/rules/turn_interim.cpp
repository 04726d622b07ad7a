/*
 * SceneMode_IsCurrent answers 0 for every mode, so no mode matches.
 */
#include "game/rules/turn_interim.h"

int SceneMode_IsCurrent(uint32_t mode)
{
    (void)mode;
    return 0;
}

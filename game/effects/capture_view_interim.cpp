/*
 * Answers 1 at once, with nothing loaded or changed.
 */
#include "game/effects/capture_view_interim.h"

int PortRetailAi_CaptureViewInit()
{
    return 1;
}
